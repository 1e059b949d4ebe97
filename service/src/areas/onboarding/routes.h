#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::onboarding {

// GET /api/onboarding, POST /api/onboarding/preview, POST /api/onboarding.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::onboarding
