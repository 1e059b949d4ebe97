/*
 * Binds the nutrition operations to HTTP methods and paths under one base. Each api.add call wraps
 * an operation with operation_route, whose two lists name the path ids and the query values merged
 * into the operation's input. Every route here asks for Access::session.
 */
#include "areas/metrics/routes.h"

#include <boost/json.hpp>

#include "areas/nutrition/food_data.h"
#include "areas/nutrition/operations.h"

namespace qv::nutrition {

void add_routes(http::Api& api, Services& s) {
  // Runs before the first api.add, so an exception here leaves none of these routes registered.
  load_shipped_foods(s.db);
  using http::Access;
  using metrics::operation_route;
  // 262144 bytes, passed on the POST, PUT and PATCH routes, whose input comes in a body; the GET
  // and DELETE routes leave it out.
  constexpr std::size_t kBody = 256 * 1024;
  const std::string base = "/api/nutrition";
  api.add("GET", base + "/foods", Access::session,
          operation_route(s, search_foods, {}, {"q", "mine", "untracked", "limit", "cursor"}));
  api.add("POST", base + "/foods", Access::session, operation_route(s, create_food, {}, {}, 201),
          kBody);
  // The name in the list must match the one in the path's braces, since the operation reads the id
  // from its input under that key.
  api.add("GET", base + "/foods/{foodId}", Access::session,
          operation_route(s, get_food, {"foodId"}, {}));
  api.add("PUT", base + "/foods/{foodId}", Access::session,
          operation_route(s, update_food, {"foodId"}, {}), kBody);
  api.add("DELETE", base + "/foods/{foodId}", Access::session,
          operation_route(s, delete_food, {"foodId"}, {}));
  api.add("POST", base + "/barcodes", Access::session, operation_route(s, find_barcode, {}, {}),
          kBody);
  api.add("GET", base + "/meals", Access::session, operation_route(s, list_meals, {}, {}));
  api.add("POST", base + "/meals", Access::session, operation_route(s, create_meal, {}, {}, 201),
          kBody);
  api.add("PATCH", base + "/meals/{mealId}", Access::session,
          operation_route(s, update_meal, {"mealId"}, {}), kBody);
  api.add("DELETE", base + "/meals/{mealId}", Access::session,
          operation_route(s, delete_meal, {"mealId"}, {}));
  api.add("GET", base + "/day", Access::session, operation_route(s, get_day, {}, {"date"}));
  api.add("GET", base + "/history", Access::session,
          operation_route(s, get_history, {}, {"from", "to"}));
  api.add("GET", base + "/recent", Access::session, operation_route(s, get_recent, {}, {}));
  api.add("POST", base + "/log", Access::session, operation_route(s, log_food, {}, {}, 201), kBody);
  // No POST is registered on /log/{entryId}, so "copy" can't be mistaken for an entry id here.
  // Unlike log_food, this route doesn't pass 201.
  api.add("POST", base + "/log/copy", Access::session, operation_route(s, copy_day, {}, {}), kBody);
  api.add("GET", base + "/log/{entryId}", Access::session,
          operation_route(s, get_entry, {"entryId"}, {}));
  api.add("PATCH", base + "/log/{entryId}", Access::session,
          operation_route(s, update_entry, {"entryId"}, {}), kBody);
  api.add("DELETE", base + "/log/{entryId}", Access::session,
          operation_route(s, delete_entry, {"entryId"}, {}));
  api.add("GET", base + "/targets", Access::session, operation_route(s, get_targets, {}, {}));
  api.add("PUT", base + "/targets", Access::session, operation_route(s, set_targets, {}, {}),
          kBody);
}

}  // namespace qv::nutrition
