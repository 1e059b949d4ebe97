#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::projects {

// /api/projects/* and /api/project-items/*.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::projects
