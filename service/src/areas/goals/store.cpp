/*
 * Keeps the goals of one account in the `goals` table and mirrors each of them into the search
 * index. Reads select a shared column list that goal_of turns back into a Goal by position, and
 * writes bind the same fields in a matching order. Insert, update and remove touch the table and
 * the index through the same connection, so the two change together when the caller has a
 * transaction open. List order comes from `position`, which insert sets and move changes, while
 * update leaves it alone.
 */
#include "areas/goals/store.h"

#include "areas/metrics/store.h"
#include "search/entries.h"

namespace qv::goals {

namespace {

// A goal in the search index: its name, with its notes as the subtitle.
search::Entry search_entry(const Goal& g, const std::string& updated_at) {
  // Empty notes become no subtitle at all rather than an empty one.
  auto subtitle = g.notes.empty() ? std::nullopt : std::optional<std::string>(g.notes);
  return {"goal", g.id, g.name, std::move(subtitle), std::nullopt, updated_at};
}

// The order is a contract: goal_of reads these 23 columns by index, 0 to 22, and insert binds its
// values in the same order after account_id, which makes 24 placeholders. A new column has to be
// added here, in goal_of, in insert's placeholders and values, and in update.
constexpr const char* kColumns =
    "id, position, name, notes, source, metric_id, project_id, tag_id, plan_id, exercise_id,"
    " row_min_weight_kg, row_min_reps, nutrient_key, measure, target_min, target_max, period,"
    " period_every, starts_on, ends_on, archived_at, created_at, updated_at";

// Null is tested before the cell is read, so an unset target or weight stays distinct from 0.
std::optional<double> opt_number(const db::Row& r, std::size_t i) {
  if (r.is_null(i)) return std::nullopt;
  return metrics::number_cell(r, i);
}

// These overloads bind an empty optional as SQL NULL, the counterpart of the optional reads in
// goal_of.
db::Value v(const std::optional<std::string>& s) { return s ? db::Value(*s) : db::Value(nullptr); }
db::Value v(const std::optional<double>& d) { return d ? db::Value(*d) : db::Value(nullptr); }
db::Value v(const std::optional<std::int64_t>& n) { return n ? db::Value(*n) : db::Value(nullptr); }

Goal goal_of(const db::Row& r) {
  Goal g;
  g.id = r.text(0);
  g.position = r.integer(1);
  g.name = r.text(2);
  g.notes = r.text(3);
  g.source = r.text(4);
  g.metric_id = r.optional_text(5);
  g.project_id = r.optional_text(6);
  g.tag_id = r.optional_text(7);
  g.plan_id = r.optional_text(8);
  g.exercise_id = r.optional_text(9);
  g.row_min_weight_kg = opt_number(r, 10);
  g.row_min_reps = r.optional_integer(11);
  g.nutrient_key = r.optional_text(12);
  g.measure = r.text(13);
  g.target_min = opt_number(r, 14);
  g.target_max = opt_number(r, 15);
  g.period = r.optional_text(16);
  g.period_every = r.integer(17);
  g.starts_on = r.text(18);
  g.ends_on = r.optional_text(19);
  g.archived_at = r.optional_text(20);
  g.created_at = r.text(21);
  g.updated_at = r.text(22);
  return g;
}

}  // namespace

std::optional<Goal> Store::goal(const std::string& id) {
  auto r = c_.run(std::string("SELECT ") + kColumns + " FROM goals WHERE account_id = ? AND id = ?",
                  {account_, id});
  if (r.rows.empty()) return std::nullopt;
  return goal_of(r.rows.front());
}

std::vector<Goal> Store::goals(const GoalFilter& f) {
  std::string sql = std::string("SELECT ") + kColumns + " FROM goals WHERE account_id = ?";
  std::vector<db::Value> params{account_};
  // Active and archived goals never share a list; the flag picks one or the other.
  sql += f.archived_only ? " AND archived_at IS NOT NULL" : " AND archived_at IS NULL";
  if (f.source) {
    sql += " AND source = ?";
    params.emplace_back(*f.source);
  }
  if (f.metric_id) {
    sql += " AND metric_id = ?";
    params.emplace_back(*f.metric_id);
  }
  if (f.tag_id) {
    sql += " AND tag_id = ?";
    params.emplace_back(*f.tag_id);
  }
  if (f.untagged) sql += " AND tag_id IS NULL";
  // The id breaks ties between equal positions, so consecutive pages neither repeat nor skip a
  // goal while the data stays the same.
  sql += " ORDER BY position, id LIMIT ? OFFSET ?";
  params.emplace_back(static_cast<std::int64_t>(f.limit));
  params.emplace_back(static_cast<std::int64_t>(f.offset));
  std::vector<Goal> out;
  for (const auto& row : c_.run(sql, params).rows) out.push_back(goal_of(row));
  return out;
}

void Store::insert(Goal& g, const std::string& now) {
  // MAX over no rows is NULL, which COALESCE turns into -1, so an account's first goal gets
  // position 0. Archived goals count too: with positions 0 to 4 taken, the next is 5.
  auto last =
      c_.run("SELECT COALESCE(MAX(position), -1) FROM goals WHERE account_id = ?", {account_});
  g.position = last.rows.front().integer(0) + 1;
  // The position and both times are written back into the caller's goal, so it matches the stored
  // row.
  g.created_at = g.updated_at = now;
  c_.run(std::string("INSERT INTO goals (account_id, ") + kColumns +
             ") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
         {account_,
          g.id,
          g.position,
          g.name,
          g.notes,
          g.source,
          v(g.metric_id),
          v(g.project_id),
          v(g.tag_id),
          v(g.plan_id),
          v(g.exercise_id),
          v(g.row_min_weight_kg),
          v(g.row_min_reps),
          v(g.nutrient_key),
          g.measure,
          v(g.target_min),
          v(g.target_max),
          v(g.period),
          g.period_every,
          g.starts_on,
          v(g.ends_on),
          v(g.archived_at),
          now,
          now});
  search::upsert_entry(c_, account_, search_entry(g, now));
}

void Store::update(const Goal& g, const std::string& now) {
  // Position and created_at are left out, so whatever the passed goal holds in them is ignored.
  c_.run(
      "UPDATE goals SET name = ?, notes = ?, source = ?, metric_id = ?, project_id = ?,"
      " tag_id = ?, plan_id = ?, exercise_id = ?, row_min_weight_kg = ?, row_min_reps = ?,"
      " nutrient_key = ?, measure = ?, target_min = ?, target_max = ?, period = ?,"
      " period_every = ?, starts_on = ?, ends_on = ?, archived_at = ?, updated_at = ?"
      " WHERE account_id = ? AND id = ?",
      {g.name,
       g.notes,
       g.source,
       v(g.metric_id),
       v(g.project_id),
       v(g.tag_id),
       v(g.plan_id),
       v(g.exercise_id),
       v(g.row_min_weight_kg),
       v(g.row_min_reps),
       v(g.nutrient_key),
       g.measure,
       v(g.target_min),
       v(g.target_max),
       v(g.period),
       g.period_every,
       g.starts_on,
       v(g.ends_on),
       v(g.archived_at),
       now,
       account_,
       g.id});
  search::upsert_entry(c_, account_, search_entry(g, now));
}

bool Store::remove(const std::string& id) {
  // The index entry goes first and regardless of whether the goal exists; the result depends only
  // on the row deleted from the table.
  search::remove_entry(c_, account_, "goal", id);
  return c_.run("DELETE FROM goals WHERE account_id = ? AND id = ?", {account_, id}).affected > 0;
}

void Store::move(const std::string& id, std::int64_t index, const std::string& now) {
  metrics::reorder_positions(c_, "goals", account_, id, index, now);
}

}  // namespace qv::goals
