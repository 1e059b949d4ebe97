#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::files {

// /api/files/*: listings, folders, moves, the trash, usage, read addresses
// and uploads.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::files
