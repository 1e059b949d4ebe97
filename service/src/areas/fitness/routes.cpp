/*
 * Connects the exercise, plan, workout and statistics operations to their HTTP paths. Each route
 * is open to a session, and its operation is wrapped by the adapter that metrics also uses, so the
 * functions themselves only see services, an account and one JSON object. Bringing the library up
 * to date comes before the first registration.
 */
#include "areas/fitness/routes.h"

#include "areas/fitness/library.h"
#include "areas/fitness/operations.h"
#include "areas/metrics/routes.h"

namespace qv::fitness {

using http::Access;

void add_routes(http::Api& api, Services& s) {
  upsert_library(s.db);
  // The names in `path` have to match the placeholders in the route's braces and the keys the
  // operation asks for, such as "workoutId" in get_workout. Routes that create something pass 201
  // in place of the default 200.
  auto op = [&s](Operation f, std::vector<std::string> path, std::vector<std::string> query,
                 int status = 200) {
    return metrics::operation_route(s, f, std::move(path), std::move(query), status);
  };
  // 262144 bytes, given to the POST and PATCH routes; GET and DELETE routes keep the default of
  // api.add.
  constexpr std::size_t kBody = 256 * 1024;
  api.add("GET", "/api/exercises", Access::session,
          op(list_exercises, {}, {"q", "category", "equipment", "ids", "cursor", "limit"}));
  api.add("GET", "/api/exercises/filters", Access::session, op(exercise_filters, {}, {}));
  api.add("POST", "/api/exercises/options", Access::session, op(add_option, {}, {}, 201), kBody);
  api.add("POST", "/api/exercises", Access::session, op(create_exercise, {}, {}, 201), kBody);
  api.add("DELETE", "/api/exercises/{exerciseId}", Access::session,
          op(delete_exercise, {"exerciseId"}, {}));
  api.add("GET", "/api/workout-plans", Access::session,
          op(list_plans, {}, {"q", "cursor", "limit"}));
  api.add("POST", "/api/workout-plans", Access::session, op(create_plan, {}, {}, 201), kBody);
  api.add("GET", "/api/workout-plans/{planId}", Access::session, op(get_plan, {"planId"}, {}));
  api.add("PATCH", "/api/workout-plans/{planId}", Access::session, op(update_plan, {"planId"}, {}),
          kBody);
  api.add("DELETE", "/api/workout-plans/{planId}", Access::session,
          op(delete_plan, {"planId"}, {}));
  api.add("GET", "/api/workouts", Access::session,
          op(list_workouts, {}, {"order", "from", "to", "inProgress", "cursor", "limit"}));
  api.add("POST", "/api/workouts", Access::session, op(start_workout, {}, {}, 201), kBody);
  api.add("GET", "/api/workouts/{workoutId}", Access::session, op(get_workout, {"workoutId"}, {}));
  api.add("PATCH", "/api/workouts/{workoutId}", Access::session,
          op(update_workout, {"workoutId"}, {}), kBody);
  api.add("DELETE", "/api/workouts/{workoutId}", Access::session,
          op(delete_workout, {"workoutId"}, {}));
  // Separate from PATCH because finishing takes the server's time and keeps an earlier finish,
  // while PATCH can set or clear finishedAt.
  api.add("POST", "/api/workouts/{workoutId}/finish", Access::session,
          op(finish_workout, {"workoutId"}, {}), kBody);
  // Answers 201 even when the body names a setLogId and an existing log is updated.
  api.add("POST", "/api/workouts/{workoutId}/sets", Access::session,
          op(log_set, {"workoutId"}, {}, 201), kBody);
  api.add("PATCH", "/api/workouts/{workoutId}/sets/{setLogId}", Access::session,
          op(correct_set, {"workoutId", "setLogId"}, {}), kBody);
  api.add("DELETE", "/api/workouts/{workoutId}/sets/{setLogId}", Access::session,
          op(remove_set, {"workoutId", "setLogId"}, {}));
  api.add("GET", "/api/fitness/stats", Access::session, op(fitness_stats, {}, {}));
}

}  // namespace qv::fitness
