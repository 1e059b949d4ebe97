#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::fitness {

// /api/exercises/*, /api/workout-plans/*, /api/workouts/*, /api/fitness/stats.
// Brings the exercise library up to date first (at start).
void add_routes(http::Api& api, Services& services);

}  // namespace qv::fitness
