#pragma once
// Workout plans as the other areas reach them.

#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::fitness {

struct SetInput {
  std::optional<std::int64_t> repetitions, duration;
  std::optional<double> weight;
  std::int64_t rest = 0;
};
struct ItemInput {
  std::string exercise_id;
  std::vector<SetInput> sets;
};

// Creates a plan with its exercises and its search entry inside the caller's
// transaction; returns its id. Every exercise must be the library's or the
// account's own (else not_found). Names and sets are checked by the caller.
std::string insert_plan(db::Connection& c, const std::string& account, const std::string& name,
                        const std::string& notes, const std::vector<ItemInput>& items);

// Whether the account has a live plan of that name, ignoring case.
bool has_plan_named(db::Connection& c, const std::string& account, const std::string& name);

// A plan as its JSON: exercises and sets in position order.
std::optional<boost::json::object> plan_json(db::Connection& c, const std::string& account,
                                             const std::string& id, bool include_deleted);

}  // namespace qv::fitness
