#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::diagrams {

// /api/diagrams/*.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::diagrams
