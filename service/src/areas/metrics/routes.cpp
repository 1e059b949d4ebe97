/*
 * Binds URL paths to the metric and unit operations. A call to add_routes registers each path with
 * a handler, and all but one handler come from operation_route, which gathers body, query and path
 * values into one JSON object, runs the operation for the session's account and turns its answer
 * into a response. The handler that saves an entry is written out by hand, because its status
 * depends on what the operation did. The handlers keep a reference to the Services passed in, so
 * that object must outlive the Api's use of them.
 */
#include "areas/metrics/routes.h"

#include <boost/json.hpp>

namespace qv::metrics {

namespace json = boost::json;
using http::Access;

http::ApiHandler operation_route(Services& s, Operation op, std::vector<std::string> path_names,
                                 std::vector<std::string> query_names, int status) {
  // Only `s` is held by reference; the name lists are copied, since the handler runs long after
  // the registering call has returned.
  return [&s, op, path_names, query_names, status](http::ApiContext& ctx) {
    json::object input;
    // GET and DELETE never read a body, so their input comes from the query and path alone.
    if (ctx.request.method != "GET" && ctx.request.method != "DELETE") input = ctx.body_object();
    for (const auto& name : query_names) {
      // An absent query value leaves its key out, so the operation can tell it from one that was
      // given.
      if (auto v = ctx.request.query_param(name)) input[name] = *v;
    }
    // Path values go in last and win over the body: a PATCH to /api/metrics/m1 whose body says
    // metricId m2 still works on m1.
    for (const auto& name : path_names) input[name] = ctx.param(name);
    auto answer = op(s, ctx.account_id(), input);
    if (answer.is_null()) return http::Response::no_content();
    return http::Response::json(status, answer);
  };
}

void add_routes(http::Api& api, Services& s) {
  const std::vector<std::string> page{"cursor", "limit"};
  auto with_page = [&](std::vector<std::string> names) {
    names.insert(names.end(), page.begin(), page.end());
    return names;
  };
  // 65,536 bytes, passed for the routes that read a body.
  constexpr std::size_t kBody = 64 * 1024;
  api.add("GET", "/api/units", Access::session,
          operation_route(s, list_units, {}, with_page({"q", "kind"})));
  api.add("POST", "/api/units", Access::session, operation_route(s, create_unit, {}, {}, 201),
          kBody);
  api.add(
      "GET", "/api/metrics", Access::session,
      operation_route(s, list_metrics, {},
                      with_page({"q", "includeArchived", "archivedOnly", "unitKind", "unlinked"})));
  api.add("POST", "/api/metrics", Access::session, operation_route(s, create_metric, {}, {}, 201),
          kBody);
  api.add("GET", "/api/metrics/{metricId}", Access::session,
          operation_route(s, get_metric, {"metricId"}, {}));
  api.add("PATCH", "/api/metrics/{metricId}", Access::session,
          operation_route(s, update_metric, {"metricId"}, {}), kBody);
  api.add("DELETE", "/api/metrics/{metricId}", Access::session,
          operation_route(s, delete_metric, {"metricId"}, {}));
  api.add("POST", "/api/metrics/{metricId}/move", Access::session,
          operation_route(s, move_metric, {"metricId"}, {}), kBody);
  api.add("GET", "/api/metrics/{metricId}/days", Access::session,
          operation_route(s, metric_days, {"metricId"}, {"from", "to"}));
  api.add("GET", "/api/metric-logs", Access::session,
          operation_route(s, metric_series, {}, {"from", "to"}));
  api.add("GET", "/api/metrics/{metricId}/logs", Access::session,
          operation_route(s, list_entries, {"metricId"}, with_page({"order", "from", "to"})));
  api.add(
      "POST", "/api/metrics/{metricId}/logs", Access::session,
      [&s](http::ApiContext& ctx) {
        json::object input = ctx.body_object();
        input["metricId"] = ctx.param("metricId");
        // A repeated save that updated an existing entry answers 200 and a new one 201, which the
        // single fixed status of operation_route could not express.
        auto saved = save_entry(s, ctx.account_id(), input);
        return http::Response::json(saved.created ? 201 : 200, saved.entry);
      },
      kBody);
  api.add("GET", "/api/metrics/{metricId}/logs/{logId}", Access::session,
          operation_route(s, get_entry, {"metricId", "logId"}, {}));
  api.add("PATCH", "/api/metrics/{metricId}/logs/{logId}", Access::session,
          operation_route(s, change_entry, {"metricId", "logId"}, {}), kBody);
  api.add("DELETE", "/api/metrics/{metricId}/logs/{logId}", Access::session,
          operation_route(s, delete_entry, {"metricId", "logId"}, {}));
}

}  // namespace qv::metrics
