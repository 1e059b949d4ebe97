#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::account {

// GET, PATCH and DELETE /api/account.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::account
