#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::schedules {

// /api/schedules/* and the today feed, /api/today.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::schedules
