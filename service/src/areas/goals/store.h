/*
 * Declares a goal as it is stored, the filter for listing goals and the store that reads and
 * writes them for one account. The store is built around an open connection, and the callers
 * supply ids and timestamps as text.
 */
#pragma once
// Storage of one account's goals.

#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::goals {

struct Goal {
  std::string id;
  std::int64_t position = 0;
  std::string name;
  std::string notes;
  std::string source;
  std::optional<std::string> metric_id, project_id, tag_id, plan_id, exercise_id;
  std::optional<double> row_min_weight_kg;
  std::optional<std::int64_t> row_min_reps;
  std::optional<std::string> nutrient_key;
  std::string measure;
  std::optional<double> target_min, target_max;
  std::optional<std::string> period;
  std::int64_t period_every = 1;
  std::string starts_on;
  std::optional<std::string> ends_on;
  std::optional<std::string> archived_at;
  std::string created_at, updated_at;
};

// The conditions are combined with AND, so each one set narrows the list further.
struct GoalFilter {
  bool archived_only = false;
  std::optional<std::string> source, metric_id, tag_id, project_id;
  bool untagged = false;
  std::size_t offset = 0;
  std::size_t limit = 50;
};

class Store {
 public:
  // The connection is held by reference and must outlive the store.
  Store(db::Connection& c, std::string account) : c_(c), account_(std::move(account)) {}
  std::optional<Goal> goal(const std::string& id);
  std::vector<Goal> goals(const GoalFilter& filter);
  void insert(Goal& goal, const std::string& now);  // goes last
  // Finds the goal by its id and rewrites its editable fields as a whole, so pass a goal that was
  // loaded first.
  void update(const Goal& goal, const std::string& now);
  // False when the account has no goal with this id.
  bool remove(const std::string& id);
  void move(const std::string& id, std::int64_t index, const std::string& now);

 private:
  db::Connection& c_;
  std::string account_;
};

}  // namespace qv::goals
