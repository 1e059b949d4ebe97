#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::search {

// GET /api/search: one ranked list over every kind of the account's live records.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::search
