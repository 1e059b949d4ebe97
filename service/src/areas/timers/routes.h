#pragma once
// The timer preset routes under /api/timers.

#include "http/api.h"
#include "services.h"

namespace qv::timers {

void add_routes(http::Api& api, Services& s);

}  // namespace qv::timers
