/*
 * Takes telemetry batches by POST, signed in or not, checks them and appends each good one to the
 * telemetry log as a JSON line with the time, the trace id and, given a principal, the account id.
 */
#include "areas/beacon/routes.h"

#include <boost/json.hpp>
#include <memory>

#include "areas/beacon/telemetry_log.h"
#include "core/clock.h"

namespace qv::beacon {

void add_routes(http::Api& api, Services& s) {
  // Shared, because the handler outlives this call and its copies must use one log and one mutex.
  auto log = std::make_shared<TelemetryLog>(s.settings.data_dir / "telemetry" / "telemetry.log");
  api.add(
      "POST", "/api/beacon", http::Access::anyone,
      [log](http::ApiContext& ctx) {
        // Sent as text/plain by the page's beacon facility; read as JSON whatever the type.
        const auto batch = ctx.body_object();
        if (auto problem = check_batch(batch))
          throw bad_request("Malformed telemetry batch: " + *problem);
        boost::json::object line{{"receivedAt", clock::format_instant(clock::now())},
                                 {"traceId", ctx.trace_id},
                                 {"batch", batch}};
        if (ctx.principal) line["accountId"] = ctx.principal->account_id;
        log->append(line);
        return http::Response::no_content();
      },
      64 * 1024);
}

}  // namespace qv::beacon
