#pragma once
// A plan as its JSON: exercises and sets in position order.

#include <boost/json/object.hpp>
#include <optional>
#include <string>

#include "db/database.h"

namespace qv::fitness {

std::optional<boost::json::object> plan_json(db::Connection& c, const std::string& account,
                                             const std::string& id, bool include_deleted);

}  // namespace qv::fitness
