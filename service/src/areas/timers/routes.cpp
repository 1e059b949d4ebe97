/*
 * Binds the timer preset endpoints to their operations through the shared operation_route adapter,
 * all with session access. The names in braces are the path ids and then the query parameters an
 * operation receives in its input; creation answers 201.
 */
#include "areas/timers/routes.h"

#include <boost/json.hpp>

#include "areas/metrics/routes.h"
#include "areas/timers/operations.h"

namespace qv::timers {

using http::Access;

void add_routes(http::Api& api, Services& s) {
  // Passed for POST and PUT, the routes that take a preset payload.
  constexpr std::size_t kBody = 16 * 1024;
  using metrics::operation_route;
  api.add("GET", "/api/timers", Access::session,
          operation_route(s, list_presets, {}, {"cursor", "limit"}));
  api.add("POST", "/api/timers", Access::session, operation_route(s, create_preset, {}, {}, 201),
          kBody);
  api.add("GET", "/api/timers/{timerId}", Access::session,
          operation_route(s, get_preset, {"timerId"}, {}));
  api.add("PUT", "/api/timers/{timerId}", Access::session,
          operation_route(s, update_preset, {"timerId"}, {}), kBody);
  api.add("DELETE", "/api/timers/{timerId}", Access::session,
          operation_route(s, delete_preset, {"timerId"}, {}));
}

}  // namespace qv::timers
