#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "areas/metrics/operations.h"
#include "http/api.h"
#include "services.h"

namespace qv::metrics {

// /api/units, /api/metrics/*, /api/metric-logs.
void add_routes(http::Api& api, Services& services);

// A route that runs an operation on the body merged with the named path
// placeholders and query values (as texts). Answers 204 when the operation
// answers null.
http::ApiHandler operation_route(Services& s, Operation op, std::vector<std::string> path_names,
                                 std::vector<std::string> query_names, int status = 200);

}  // namespace qv::metrics
