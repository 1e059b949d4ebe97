/*
 * Reads and writes units, metrics and their entries in SQL for one account, held in `account_` and
 * bound into the queries, so that another account's rows look the same as missing ones. Fixed
 * column lists pair with row readers that pick cells by position, and the list queries grow their
 * SQL text and parameter list side by side. Writes to a metric also update its search entry over
 * the same connection. Manual ordering is done by reorder_positions, a free function that works on
 * any table with the same position columns.
 */
#include "areas/metrics/store.h"

#include <algorithm>

#include "search/entries.h"

namespace qv::metrics {

namespace {

// A metric in the search index: its name, described by its description.
search::Entry search_entry(const Metric& m, const std::string& updated_at) {
  // An empty description becomes no subtitle at all. The time is a parameter because update_metric
  // gets a const metric whose own updated_at is still the old one.
  auto subtitle = m.description.empty() ? std::nullopt : std::optional<std::string>(m.description);
  return {"metric", m.id, m.name, std::move(subtitle), std::nullopt, updated_at};
}

db::Value nullable(const std::optional<std::string>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}

// The order matters: unit_of reads these cells by position, and kMetricSelect repeats them at its
// end. A change here has to be made in all three places.
constexpr const char* kUnitColumns =
    "id, account_id, code, name, symbol, kind, factor, offset_base";

// `at` is the index of the unit's first cell: 0 for a plain unit query, 11 when the unit follows
// the metric's own columns.
Unit unit_of(const db::Row& r, std::size_t at = 0) {
  Unit u;
  u.id = r.text(at);
  u.account_id = r.optional_text(at + 1);
  u.code = r.text(at + 2);
  u.name = r.text(at + 3);
  u.symbol = r.text(at + 4);
  u.kind = r.text(at + 5);
  u.factor = number_cell(r, at + 6);
  u.offset = number_cell(r, at + 7);
  return u;
}

// Cells 0 to 9 are the metric, 10 is the goal and 11 to 18 the unit. The subquery picks the first
// unarchived goal by position, with the id breaking ties, and gives NULL when there is none. It is
// a subquery and not a join so that a metric with several goals still yields one row.
constexpr const char* kMetricSelect =
    "SELECT m.id, m.position, m.name, m.description, m.allow_multiple, m.daily_agg, m.statement,"
    " m.archived_at, m.created_at, m.updated_at,"
    " (SELECT g.id FROM goals g WHERE g.metric_id = m.id AND g.archived_at IS NULL"
    "  ORDER BY g.position, g.id LIMIT 1),"
    " u.id, u.account_id, u.code, u.name, u.symbol, u.kind, u.factor, u.offset_base"
    " FROM metrics m JOIN units u ON u.id = m.unit_id";

Metric metric_of(const db::Row& r) {
  Metric m;
  m.id = r.text(0);
  m.position = r.integer(1);
  m.name = r.text(2);
  m.description = r.text(3);
  m.allow_multiple = r.flag(4);
  m.daily_agg = r.text(5);
  m.statement = r.optional_text(6);
  m.archived_at = r.optional_text(7);
  m.created_at = r.text(8);
  m.updated_at = r.text(9);
  m.goal_id = r.optional_text(10);
  m.unit = unit_of(r, 11);
  return m;
}

constexpr const char* kEntryColumns = "id, metric_id, occurred_at, value, note, created_at";

Entry entry_of(const db::Row& r) {
  return {r.text(0), r.text(1), r.text(2), number_cell(r, 3), r.text(4), r.text(5)};
}

// Builds a "contains" pattern in which the wildcards of the user's text count as plain characters:
// 50%_a becomes %50\%\_a%. The queries must name the backslash in their ESCAPE clause for this to
// work. Case is left alone, while the columns are compared through LOWER, so `q` should come in
// lower case.
std::string like_pattern(const std::string& q) {
  std::string out = "%";
  for (char ch : q) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

}  // namespace

// Parses the cell's text as a double; std::stod throws when the text does not begin with a number.
double number_cell(const db::Row& row, std::size_t i) { return std::stod(row.text(i)); }

// A unit with no account is shared by all accounts, so it is found here alongside the account's
// own.
std::optional<Unit> Store::unit(const std::string& id) {
  auto r = c_.run(std::string("SELECT ") + kUnitColumns +
                      " FROM units WHERE id = ? AND (account_id IS NULL OR account_id = ?)",
                  {id, account_});
  if (r.rows.empty()) return std::nullopt;
  return unit_of(r.rows.front());
}

std::vector<Unit> Store::units(const std::string& q, const std::optional<std::string>& kind,
                               std::size_t offset, std::size_t limit) {
  std::string sql = std::string("SELECT ") + kUnitColumns +
                    " FROM units WHERE (account_id IS NULL OR account_id = ?)";
  std::vector<db::Value> params{account_};
  if (!q.empty()) {
    sql +=
        " AND (LOWER(code) LIKE ? ESCAPE '\\' OR LOWER(name) LIKE ? ESCAPE '\\'"
        " OR LOWER(symbol) LIKE ? ESCAPE '\\')";
    // The same pattern is bound three times, once for each of code, name and symbol.
    const auto p = like_pattern(q);
    params.insert(params.end(), {p, p, p});
  }
  if (kind) {
    sql += " AND kind = ?";
    params.emplace_back(*kind);
  }
  // Shared units come before the account's own. The id settles equal creation times, which keeps
  // the order fixed from page to page.
  sql +=
      " ORDER BY CASE WHEN account_id IS NULL THEN 0 ELSE 1 END, created_at, id LIMIT ? OFFSET ?";
  params.emplace_back(static_cast<std::int64_t>(limit));
  params.emplace_back(static_cast<std::int64_t>(offset));
  std::vector<Unit> out;
  for (const auto& row : c_.run(sql, params).rows) out.push_back(unit_of(row));
  return out;
}

// The row is always stored under this store's account, whatever u.account_id says, so a shared
// unit cannot be made this way.
void Store::insert_unit(const Unit& u, const std::string& now) {
  c_.run(
      "INSERT INTO units (id, account_id, code, name, symbol, kind, factor, offset_base,"
      " created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {u.id, account_, u.code, u.name, u.symbol, u.kind, u.factor, u.offset, now});
}

std::optional<Metric> Store::metric(const std::string& id) {
  auto r =
      c_.run(std::string(kMetricSelect) + " WHERE m.account_id = ? AND m.id = ?", {account_, id});
  if (r.rows.empty()) return std::nullopt;
  return metric_of(r.rows.front());
}

std::vector<Metric> Store::metrics(const MetricFilter& f) {
  std::string sql = std::string(kMetricSelect) + " WHERE m.account_id = ?";
  std::vector<db::Value> params{account_};
  // archived_only takes precedence over include_archived; with neither set, only unarchived
  // metrics are listed.
  if (f.archived_only) {
    sql += " AND m.archived_at IS NOT NULL";
  } else if (!f.include_archived) {
    sql += " AND m.archived_at IS NULL";
  }
  if (!f.q.empty()) {
    sql += " AND LOWER(m.name) LIKE ? ESCAPE '\\'";
    params.emplace_back(like_pattern(f.q));
  }
  if (f.unit_kind) {
    sql += " AND u.kind = ?";
    params.emplace_back(*f.unit_kind);
  }
  sql += " ORDER BY m.position, m.id LIMIT ? OFFSET ?";
  params.emplace_back(static_cast<std::int64_t>(f.limit));
  params.emplace_back(static_cast<std::int64_t>(f.offset));
  std::vector<Metric> out;
  for (const auto& row : c_.run(sql, params).rows) out.push_back(metric_of(row));
  return out;
}

void Store::insert_metric(Metric& m, const std::string& now) {
  // The new metric goes to the end. The maximum counts archived metrics too, so their positions
  // are not reused: with 0, 1 and an archived 4 the next is 5. Without any metrics, -1 + 1 gives
  // 0.
  auto last =
      c_.run("SELECT COALESCE(MAX(position), -1) FROM metrics WHERE account_id = ?", {account_});
  m.position = last.rows.front().integer(0) + 1;
  // The caller's metric is filled in along with the row, so it can be answered without reading it
  // back.
  m.created_at = m.updated_at = now;
  c_.run(
      "INSERT INTO metrics (id, account_id, position, name, description, unit_id, allow_multiple,"
      " daily_agg, statement, archived_at, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {m.id, account_, m.position, m.name, m.description, m.unit.id,
       static_cast<std::int64_t>(m.allow_multiple), m.daily_agg, nullable(m.statement),
       nullable(m.archived_at), now, now});
  search::upsert_entry(c_, account_, search_entry(m, now));
}

// Position and created_at are not written; the position changes through move_metric. The search
// entry is refreshed even when archived_at is set, so archiving does not take a metric out of the
// index.
void Store::update_metric(const Metric& m, const std::string& now) {
  c_.run(
      "UPDATE metrics SET name = ?, description = ?, unit_id = ?, allow_multiple = ?,"
      " daily_agg = ?, statement = ?, archived_at = ?, updated_at = ?"
      " WHERE account_id = ? AND id = ?",
      {m.name, m.description, m.unit.id, static_cast<std::int64_t>(m.allow_multiple), m.daily_agg,
       nullable(m.statement), nullable(m.archived_at), now, account_, m.id});
  search::upsert_entry(c_, account_, search_entry(m, now));
}

bool Store::delete_metric(const std::string& id) {
  c_.run("DELETE FROM metric_entries WHERE account_id = ? AND metric_id = ?", {account_, id});
  // The goals' search entries need the goal ids, so they are removed while the goal rows still
  // exist. Archived goals are included.
  for (const auto& row :
       c_.run("SELECT id FROM goals WHERE account_id = ? AND metric_id = ?", {account_, id}).rows)
    search::remove_entry(c_, account_, "goal", row.text(0));
  c_.run("DELETE FROM goals WHERE account_id = ? AND metric_id = ?", {account_, id});
  search::remove_entry(c_, account_, "metric", id);
  // The metric row goes last, after the rows that refer to it, and its count tells whether there
  // was such a metric.
  return c_.run("DELETE FROM metrics WHERE account_id = ? AND id = ?", {account_, id}).affected > 0;
}

// Moves one row by dealing the existing position values out again in the new order, so archived
// rows need no update. With a, b, c at 0, 2, 5, moving c to index 0 gives c 0, a 2 and b 5.
void reorder_positions(db::Connection& c, const std::string& table, const std::string& account,
                       const std::string& moved, std::int64_t index, const std::string& now) {
  // `table` is one of our own table names, never input.
  auto rows = c.run("SELECT id, position FROM " + table +
                        " WHERE account_id = ? AND archived_at IS NULL ORDER BY position, id",
                    {account});
  std::vector<std::string> ids;
  std::vector<std::int64_t> slots;
  for (const auto& r : rows.rows) {
    ids.push_back(r.text(0));
    slots.push_back(r.integer(1));
  }
  auto it = std::find(ids.begin(), ids.end(), moved);
  // An unknown or archived id changes nothing, and the caller is not told.
  if (it == ids.end()) return;
  ids.erase(it);
  // The moved id is already out of the list, so the upper bound is the place after the last
  // remaining one: among three rows, index 99 becomes 2 and a negative index 0.
  const auto at = std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(ids.size()));
  ids.insert(ids.begin() + at, moved);
  // Distinct slots, so that equal positions (never made here) cannot tie.
  for (std::size_t i = 1; i < slots.size(); ++i) slots[i] = std::max(slots[i], slots[i - 1] + 1);
  // Putting the id back makes `ids` as long as `slots` again, so each row has a slot. Every row's
  // position is written, but only the moved row gets a new updated_at.
  for (std::size_t i = 0; i < ids.size(); ++i) {
    c.run("UPDATE " + table + " SET position = ?, updated_at = CASE WHEN id = ? THEN ? ELSE" +
              " updated_at END WHERE account_id = ? AND id = ?",
          {slots[i], moved, now, account, ids[i]});
  }
}

void Store::move_metric(const std::string& id, std::int64_t index, const std::string& now) {
  reorder_positions(c_, "metrics", account_, id, index, now);
}

bool Store::has_entries(const std::string& metric_id) {
  return !c_.run("SELECT 1 FROM metric_entries WHERE account_id = ? AND metric_id = ? LIMIT 1",
                 {account_, metric_id})
              .rows.empty();
}

std::optional<Entry> Store::entry(const std::string& metric_id, const std::string& id) {
  auto r = c_.run(std::string("SELECT ") + kEntryColumns +
                      " FROM metric_entries WHERE account_id = ? AND metric_id = ? AND id = ?",
                  {account_, metric_id, id});
  if (r.rows.empty()) return std::nullopt;
  return entry_of(r.rows.front());
}

// The range is half-open: an entry exactly at `from` is included, one exactly at `to` is not, so
// adjoining ranges never share an entry.
std::vector<Entry> Store::entries(const std::string& metric_id, const EntryFilter& f) {
  std::string sql = std::string("SELECT ") + kEntryColumns +
                    " FROM metric_entries WHERE account_id = ? AND metric_id = ?";
  std::vector<db::Value> params{account_, metric_id};
  if (f.from) {
    sql += " AND occurred_at >= ?";
    params.emplace_back(*f.from);
  }
  if (f.to) {
    sql += " AND occurred_at < ?";
    params.emplace_back(*f.to);
  }
  // Continues after the last entry of the previous page, given as its time and id. The id
  // comparison carries on among entries with the same time: after (t, b) ascending, (t, c) still
  // comes and (t, a) does not. Both comparisons must turn with the sort order below, or pages
  // would repeat or skip entries.
  if (f.after) {
    sql += f.ascending ? " AND (occurred_at > ? OR (occurred_at = ? AND id > ?))"
                       : " AND (occurred_at < ? OR (occurred_at = ? AND id < ?))";
    params.insert(params.end(), {f.after->first, f.after->first, f.after->second});
  }
  sql += f.ascending ? " ORDER BY occurred_at, id" : " ORDER BY occurred_at DESC, id DESC";
  sql += " LIMIT ?";
  params.emplace_back(static_cast<std::int64_t>(f.limit));
  std::vector<Entry> out;
  for (const auto& row : c_.run(sql, params).rows) out.push_back(entry_of(row));
  return out;
}

void Store::insert_entry(const Entry& e) {
  c_.run(
      "INSERT INTO metric_entries (id, account_id, metric_id, occurred_at, value, note,"
      " created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {e.id, account_, e.metric_id, e.occurred_at, e.value, e.note, e.created_at});
}

// Only the value and note change; the entry keeps its metric, its time and its created_at.
void Store::update_entry(const Entry& e) {
  c_.run(
      "UPDATE metric_entries SET value = ?, note = ? WHERE account_id = ? AND metric_id = ?"
      " AND id = ?",
      {e.value, e.note, account_, e.metric_id, e.id});
}

bool Store::delete_entry(const std::string& metric_id, const std::string& id) {
  return c_.run("DELETE FROM metric_entries WHERE account_id = ? AND metric_id = ? AND id = ?",
                {account_, metric_id, id})
             .affected > 0;
}

std::vector<Sample> Store::samples(const std::string& metric_id,
                                   const std::optional<std::string>& from,
                                   const std::optional<std::string>& to) {
  std::string sql =
      "SELECT occurred_at, value FROM metric_entries WHERE account_id = ? AND metric_id = ?";
  std::vector<db::Value> params{account_, metric_id};
  if (from) {
    sql += " AND occurred_at >= ?";
    params.emplace_back(*from);
  }
  if (to) {
    sql += " AND occurred_at < ?";
    params.emplace_back(*to);
  }
  // Oldest first, with the id fixing the order of entries at the same time.
  sql += " ORDER BY occurred_at, id";
  std::vector<Sample> out;
  auto rows = c_.run(sql, params).rows;
  out.reserve(rows.size());
  for (const auto& r : rows) {
    out.push_back({*clock::parse_instant(r.text(0)), number_cell(r, 1)});
  }
  return out;
}

// Tells whether the half-open range holds an entry other than `except`, so an entry being changed
// does not count against itself.
bool Store::entry_between(const std::string& metric_id, const std::string& from,
                          const std::string& to, const std::string& except) {
  return !c_.run(
                "SELECT 1 FROM metric_entries WHERE account_id = ? AND metric_id = ? AND"
                " occurred_at >= ? AND occurred_at < ? AND id <> ? LIMIT 1",
                {account_, metric_id, from, to, except})
              .rows.empty();
}

}  // namespace qv::metrics
