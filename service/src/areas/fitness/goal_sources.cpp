/*
 * Turns finished workouts and completed sets into timed samples for goals. Each source names the
 * measures it offers and builds one parameterised query from the goal's filters and a time window,
 * and every row found becomes an instant with a number. The sources hold no state of their own, so
 * the accessors at the end can hand out one shared instance of each.
 */
#include "areas/fitness/goal_sources.h"

#include "areas/fitness/common.h"
#include "core/clock.h"

namespace qv::fitness {

namespace {

// Appends a half-open range: `from` is included and `to` is not, so a row exactly on the boundary
// of two adjoining windows counts in just one. A missing end leaves that side open. The column
// name goes into the SQL text unescaped, so pass only literals.
void add_window(std::string& sql, std::vector<db::Value>& params, const char* column,
                const goals::Window& w) {
  if (w.from) {
    sql += std::string(" AND ") + column + " >= ?";
    params.emplace_back(*w.from);
  }
  if (w.to) {
    sql += std::string(" AND ") + column + " < ?";
    params.emplace_back(*w.to);
  }
}

class WorkoutSource final : public goals::Source {
 public:
  std::vector<std::string> measures(db::Connection&, const std::string&,
                                    const goals::Goal&) const override {
    return {"count", "duration"};
  }
  std::vector<metrics::Sample> rows(db::Connection& c, const std::string& account,
                                    const goals::Goal& goal,
                                    const goals::Window& w) const override {
    std::string sql =
        "SELECT started_at, finished_at FROM workouts WHERE account_id = ? AND finished_at IS NOT"
        " NULL";
    std::vector<db::Value> params{account};
    if (goal.plan_id) {
      sql += " AND plan_id = ?";
      params.emplace_back(*goal.plan_id);
    }
    add_window(sql, params, "started_at", w);
    sql += " ORDER BY started_at, id";
    std::vector<metrics::Sample> out;
    for (const auto& r : c.run(sql, params).rows) {
      // The query has already dropped rows without a finish time. A workout from 10:00:00 to
      // 10:45:30 gives 2730.
      const auto start = *clock::parse_instant(r.text(0));
      const auto end = *clock::parse_instant(r.text(1));
      out.push_back({start, std::chrono::duration<double>(end - start).count()});
    }
    return out;
  }
};

class ExerciseSource final : public goals::Source {
 public:
  std::vector<std::string> measures(db::Connection&, const std::string&,
                                    const goals::Goal&) const override {
    return {"count", "max"};
  }
  std::vector<metrics::Sample> rows(db::Connection& c, const std::string& account,
                                    const goals::Goal& goal,
                                    const goals::Window& w) const override {
    if (!goal.exercise_id) return {};
    std::string sql =
        "SELECT completed_at, COALESCE(weight_kg, 0) FROM set_logs WHERE account_id = ? AND"
        " exercise_id = ? AND completed = 1 AND completed_at IS NOT NULL";
    std::vector<db::Value> params{account, *goal.exercise_id};
    // A set logged without a weight counts as 0 kg, so it fails a minimum of 20 but passes one of
    // 0.
    if (goal.row_min_weight_kg) {
      sql += " AND COALESCE(weight_kg, 0) >= ?";
      params.emplace_back(*goal.row_min_weight_kg);
    }
    if (goal.row_min_reps) {
      sql += " AND COALESCE(repetitions, 0) >= ?";
      params.emplace_back(*goal.row_min_reps);
    }
    add_window(sql, params, "completed_at", w);
    sql += " ORDER BY completed_at, id";
    std::vector<metrics::Sample> out;
    for (const auto& r : c.run(sql, params).rows) {
      out.push_back({*clock::parse_instant(r.text(0)), optional_number(r, 1).value_or(0)});
    }
    return out;
  }
};

}  // namespace

const goals::Source& workout_source() {
  // Built on the first call and kept until the program exits, so the returned reference stays
  // valid.
  static const WorkoutSource s;
  return s;
}
const goals::Source& exercise_source() {
  static const ExerciseSource s;
  return s;
}

}  // namespace qv::fitness
