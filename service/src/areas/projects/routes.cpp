/*
 * Turns each HTTP request for projects and cards into one call of an operation function. The
 * adapter builds a single JSON input from the body, then the query, then the path, passes it on
 * with the caller's account id, and maps the answer to a response. add_routes is the table that
 * pairs paths with operations and names the values to merge. The handlers keep a reference to the
 * Services object, so it must outlive the Api.
 */
#include "areas/projects/routes.h"

#include <boost/json.hpp>

#include "areas/projects/operations.h"

namespace qv::projects {

namespace json = boost::json;
using http::Access;

namespace {

// The operation pointer, the name lists and the status are captured by value because the handler
// runs after add_routes has returned.
http::ApiHandler route(Services& s, Operation op, std::vector<std::string> path_names,
                       std::vector<std::string> query_names, int status = 200) {
  return [&s, op, path_names, query_names, status](http::ApiContext& ctx) {
    json::object input;
    if (ctx.request.method != "GET" && ctx.request.method != "DELETE") input = ctx.body_object();
    for (const auto& name : query_names) {
      // An absent query parameter adds no key, so the operation can tell it from an empty one.
      if (auto v = ctx.request.query_param(name)) input[name] = *v;
    }
    // Path ids are merged last so that they win: a body with projectId "b" sent to /api/projects/a
    // still acts on "a".
    for (const auto& name : path_names) input[name] = ctx.param(name);
    // A fresh copy for each request, since the operation may change it and the captured value is
    // shared by later requests.
    int answer_status = status;
    auto answer = op(s, ctx.account_id(), input, answer_status);
    // A null answer becomes a no-content response, whatever answer_status holds by then.
    if (answer.is_null()) return http::Response::no_content();
    return http::Response::json(answer_status, answer);
  };
}

}  // namespace

void add_routes(http::Api& api, Services& s) {
  constexpr std::size_t kBody = 64 * 1024;
  // A reorder gets eight times the limit of the other bodies.
  constexpr std::size_t kMoves = 512 * 1024;
  const std::vector<std::string> p{"projectId"};
  const std::vector<std::string> i{"itemId"};
  api.add("GET", "/api/projects", Access::session,
          route(s, list_projects, {}, {"includeArchived", "archived", "q", "cursor", "limit"}));
  api.add("POST", "/api/projects", Access::session, route(s, create_project, {}, {}, 201), kBody);
  api.add("GET", "/api/projects/{projectId}", Access::session, route(s, get_board, p, {}));
  api.add("PATCH", "/api/projects/{projectId}", Access::session, route(s, rename_project, p, {}),
          kBody);
  api.add("DELETE", "/api/projects/{projectId}", Access::session, route(s, delete_project, p, {}));
  api.add("PUT", "/api/projects/{projectId}/archived", Access::session,
          route(s, archive_project, p, {}), kBody);
  api.add("POST", "/api/projects/{projectId}/move", Access::session, route(s, move_project, p, {}),
          kBody);
  api.add("PUT", "/api/projects/{projectId}/statuses", Access::session,
          route(s, set_statuses, p, {}), kBody);
  api.add("GET", "/api/projects/{projectId}/archived-items", Access::session,
          route(s, archived_cards, p, {"cursor", "limit"}));
  api.add("POST", "/api/projects/{projectId}/archive-column", Access::session,
          route(s, archive_column, p, {}), kBody);
  api.add("POST", "/api/projects/{projectId}/items", Access::session,
          route(s, create_card, p, {}, 201), kBody);
  api.add("POST", "/api/projects/{projectId}/items/move", Access::session,
          route(s, reorder_cards, p, {}), kMoves);
  api.add("POST", "/api/projects/{projectId}/time", Access::session,
          route(s, record_time, p, {}, 201), kBody);
  api.add("GET", "/api/project-items/{itemId}", Access::session, route(s, get_card, i, {}));
  api.add("PATCH", "/api/project-items/{itemId}", Access::session, route(s, update_card, i, {}),
          kBody);
  api.add("DELETE", "/api/project-items/{itemId}", Access::session, route(s, delete_card, i, {}));
  api.add("POST", "/api/project-items/{itemId}/move", Access::session, route(s, move_card, i, {}),
          kBody);
  api.add("PUT", "/api/project-items/{itemId}/archived", Access::session,
          route(s, archive_card, i, {}), kBody);
}

}  // namespace qv::projects
