#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::beacon {

// POST /api/beacon: the web client's telemetry batches, with or without a session.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::beacon
