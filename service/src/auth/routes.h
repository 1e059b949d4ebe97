#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::auth {

// /api/iam/*: e-mailed sign-in links, the session, sign-out and the desktop hand-off.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::auth
