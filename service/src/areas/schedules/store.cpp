/*
 * Keeps an account's schedules in SQL, together with the completions, skips and moves recorded
 * against single days of them. Schedule rows are read by position from one column list and written
 * from one value list that insert and update share; both also refresh the search entry. Day
 * records are keyed by schedule and original date, so a moved occurrence keeps its completion or
 * skip under the day the rule gave. Range reads return candidate schedules and exceptions
 * separately, leaving it to the caller to combine them.
 */
#include "areas/schedules/store.h"

#include <algorithm>
#include <sstream>

#include "areas/schedules/kinds.h"
#include "areas/notes/text.h"
#include "core/clock.h"
#include "search/entries.h"

namespace qv::schedules {

namespace {

// A schedule in the search index: its name.
search::Entry search_entry(const Schedule& s, const std::string& updated_at) {
  return {"schedule", s.id, s.name, std::nullopt, std::nullopt, updated_at};
}

// from_row reads these by position, so a column added or moved here shifts its indexes: subjects
// sit at 3 to 9, servings at 10, the three derived values at 22 to 24. name_key comes last because
// only the SQL around the select uses it, for search and order. select_rules_from looks for the
// text that opens the first subselect, leading space included.
constexpr const char* kColumns =
    "s.id, s.name, s.kind, s.metric_id, s.project_id, s.plan_id, s.tag_id, s.note_folder_id,"
    " s.recipe_id, s.meal_id, s.servings, s.freq, s.every, s.by_weekday, s.by_monthday,"
    " s.time_of_day, s.starts_on, s.ends_on, s.week_start_day, s.archived_at, s.created_at,"
    " s.updated_at,"
    " (SELECT m.new_date FROM schedule_moves m WHERE m.schedule_id = s.id"
    "   AND m.original_date = s.starts_on AND s.freq = 'once') AS moved_to,"
    " CASE WHEN EXISTS (SELECT 1 FROM schedule_completions c WHERE c.schedule_id = s.id"
    "   AND c.original_date = s.starts_on) THEN 1 ELSE 0 END AS first_done,"
    " CASE WHEN EXISTS (SELECT 1 FROM schedule_skips k WHERE k.schedule_id = s.id"
    "   AND k.original_date = s.starts_on) THEN 1 ELSE 0 END AS first_skipped,"
    " s.name_key";

std::string now() { return clock::format_instant(clock::now()); }

db::Value nullable(const std::optional<std::string>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}

std::string join_ints(const std::vector<int>& list) {
  std::string out;
  for (int v : list) {
    if (!out.empty()) out += ',';
    out += std::to_string(v);
  }
  return out;
}

// Reverses join_ints: "1,3,5" gives 1, 3, 5, and empty text gives an empty list. std::stoi throws
// on a part that does not begin with a number.
std::vector<int> split_ints(const std::string& text) {
  std::vector<int> out;
  std::stringstream in(text);
  std::string part;
  while (std::getline(in, part, ','))
    if (!part.empty()) out.push_back(std::stoi(part));
  return out;
}

// The text must be a date days::parse accepts, since the result is dereferenced untested.
days::Day day(const std::string& text) { return *days::parse(text); }

Schedule from_row(const db::Row& r) {
  Schedule s;
  s.id = r.text(0);
  s.name = r.text(1);
  s.kind = r.text(2);
  for (std::size_t i = 0; i < 7; ++i) s.subjects[i] = r.optional_text(3 + i);
  if (!r.is_null(10)) s.servings = std::stod(r.text(10));
  // Text that parse_freq does not know is read as a one-off.
  s.rule.freq = parse_freq(r.text(11)).value_or(Freq::once);
  s.rule.interval = static_cast<int>(r.integer(12));
  s.rule.by_weekday = split_ints(r.text(13));
  s.rule.by_monthday = split_ints(r.text(14));
  s.time_of_day = r.optional_text(15);
  s.rule.starts_on = day(r.text(16));
  if (!r.is_null(17)) s.rule.ends_on = day(r.text(17));
  s.rule.week_start_day = static_cast<int>(r.integer(18));
  s.archived_at = r.optional_text(19);
  s.created_at = r.text(20);
  s.updated_at = r.text(21);
  s.moved_to = r.optional_text(22);
  s.first_done = r.flag(23);
  s.first_skipped = r.flag(24);
  return s;
}

std::string select_from() { return std::string("SELECT ") + kColumns + " FROM schedules s"; }

// The record alone, without the one-off's move and resolution (what expansion reads).
std::string select_rules_from() {
  std::string columns = kColumns;
  // Cuts just before the first subselect and puts NULL, 0, 0 in places 22 to 24, so from_row works
  // unchanged. Schedules read this way show no move or resolution even where one is stored.
  const auto cut = columns.find(" (SELECT m.new_date");
  return "SELECT " + columns.substr(0, cut) + " NULL, 0, 0, s.name_key FROM schedules s";
}

// Holds the 20 values from name to archived_at in the column order of both statements. insert adds
// id and account in front and two timestamps behind; update adds its timestamp and the WHERE
// values. A new column needs the same place here and in both statements.
std::vector<db::Value> record_values(const Schedule& s) {
  std::vector<db::Value> v{s.name, notes::text::lower(s.name), s.kind};
  for (const auto& subject : s.subjects) v.push_back(nullable(subject));
  v.push_back(s.servings ? db::Value(*s.servings) : db::Value(nullptr));
  v.push_back(std::string(freq_name(s.rule.freq)));
  v.push_back(std::int64_t{s.rule.interval});
  v.push_back(join_ints(s.rule.by_weekday));
  v.push_back(join_ints(s.rule.by_monthday));
  v.push_back(nullable(s.time_of_day));
  v.push_back(days::format(s.rule.starts_on));
  v.push_back(s.rule.ends_on ? db::Value(days::format(*s.rule.ends_on)) : db::Value(nullptr));
  v.push_back(std::int64_t{s.rule.week_start_day});
  v.push_back(nullable(s.archived_at));
  return v;
}

// Escapes LIKE's wildcards so that "%" and "_" match themselves.
std::string like_pattern(const std::string& folded) {
  std::string out = "%";
  for (char ch : folded) {
    // The backslash is escaped too, being the character list names in its ESCAPE clause: 50%_a
    // becomes %50\%\_a%.
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

}  // namespace

// Needs a schedule read with select_from, since rows from meeting have moved_to empty and both
// flags false. A task planned for the 3rd and moved to the 10th starts waiting on the 11th.
// Archiving is not looked at here.
bool awaiting_resolution(const Schedule& s, days::Day today) {
  if (s.kind != "task" || s.rule.freq != Freq::once || s.first_done || s.first_skipped)
    return false;
  const auto on = s.moved_to ? day(*s.moved_to) : s.rule.starts_on;
  return on < today;
}

std::optional<Schedule> Store::find(const std::string& id) {
  auto r = c_.run(select_from() + " WHERE s.account_id = ? AND s.id = ?", {account_, id});
  if (r.rows.empty()) return std::nullopt;
  return from_row(r.rows.front());
}

void Store::insert(const Schedule& s) {
  auto v = record_values(s);
  // Each value goes to the front, so the account is put in first and the id then lands before it.
  v.insert(v.begin(), db::Value(account_));
  v.insert(v.begin(), db::Value(s.id));
  v.push_back(s.created_at);
  v.push_back(s.updated_at);
  c_.run(
      "INSERT INTO schedules (id, account_id, name, name_key, kind, metric_id, project_id,"
      " plan_id, tag_id, note_folder_id, recipe_id, meal_id, servings, freq, every, by_weekday,"
      " by_monthday, time_of_day, starts_on, ends_on, week_start_day, archived_at, created_at,"
      " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      v);
  search::upsert_entry(c_, account_, search_entry(s, s.updated_at));
}

// Stamps the row and the search entry with one fresh time and ignores s.updated_at, so the
// caller's copy keeps its old value. The affected row count is not reported.
void Store::update(const Schedule& s) {
  auto v = record_values(s);
  const auto at = now();
  v.push_back(at);
  v.push_back(account_);
  v.push_back(s.id);
  c_.run(
      "UPDATE schedules SET name = ?, name_key = ?, kind = ?, metric_id = ?, project_id = ?,"
      " plan_id = ?, tag_id = ?, note_folder_id = ?, recipe_id = ?, meal_id = ?, servings = ?,"
      " freq = ?, every = ?, by_weekday = ?, by_monthday = ?, time_of_day = ?, starts_on = ?,"
      " ends_on = ?, week_start_day = ?, archived_at = ?, updated_at = ?"
      " WHERE account_id = ? AND id = ?",
      v);
  search::upsert_entry(c_, account_, search_entry(s, at));
}

// The result tells whether a schedule row was deleted, not whether a search entry was.
bool Store::remove(const std::string& id) {
  search::remove_entry(c_, account_, "schedule", id);
  return c_.run("DELETE FROM schedules WHERE account_id = ? AND id = ?", {account_, id}).affected >
         0;
}

std::vector<Schedule> Store::list(const ListRequest& r, bool& more) {
  const std::string today = days::format(r.today);
  // A schedule expires when its end date, or a one-off's effective day, is before today, but an
  // unresolved one-off task stays current. The IS NOT NULL test matters under NOT: without it an
  // open-ended schedule would make the expression NULL and drop out of the current list.
  const std::string expired =
      "((x.ends_on IS NOT NULL AND x.ends_on < ?) OR (x.freq = 'once'"
      " AND COALESCE(x.moved_to, x.starts_on) < ?"
      " AND NOT (x.kind = 'task' AND x.first_done = 0 AND x.first_skipped = 0)))";
  std::string sql = "SELECT * FROM (" + select_from() + " WHERE s.account_id = ?) AS x WHERE ";
  sql += r.past ? "(x.archived_at IS NOT NULL OR " + expired + ")"
                : "(x.archived_at IS NULL AND NOT " + expired + ")";
  // Bound in placeholder order: the account inside the subselect, then today for both comparisons
  // in expired. Conditions appended below must add their values in the order of their text.
  std::vector<db::Value> v{account_, today, today};
  if (!r.query.empty()) {
    sql += " AND x.name_key LIKE ? ESCAPE '\\'";
    v.push_back(like_pattern(r.query));
  }
  // Continues after the last row already given, with id settling equal names: after (run, b) comes
  // (run, c) but not (run, a). This must match the ORDER BY.
  if (r.after) {
    sql += " AND (x.name_key > ? OR (x.name_key = ? AND x.id > ?))";
    v.push_back(r.after->first);
    v.push_back(r.after->first);
    v.push_back(r.after->second);
  }
  sql += " ORDER BY x.name_key, x.id LIMIT ?";
  // One extra row shows whether another page exists: with a limit of 20, a 21st row sets more and
  // is left out.
  v.push_back(static_cast<std::int64_t>(r.limit + 1));
  auto rows = c_.run(sql, v).rows;
  more = rows.size() > r.limit;
  std::vector<Schedule> out;
  for (std::size_t i = 0; i < rows.size() && i < r.limit; ++i) out.push_back(from_row(rows[i]));
  return out;
}

// Returns candidates, not proven occurrences: a one-off has no end date, so one from long ago
// still comes back, and falls_on has to settle each day.
std::vector<Schedule> Store::meeting(days::Day from, days::Day to) {
  auto rows = c_.run(select_rules_from() +
                         " WHERE s.account_id = ? AND s.archived_at IS NULL AND s.starts_on <= ?"
                         " AND (s.ends_on IS NULL OR s.ends_on >= ?)",
                     {account_, days::format(to), days::format(from)})
                  .rows;
  std::vector<Schedule> out;
  for (const auto& r : rows) out.push_back(from_row(r));
  return out;
}

std::vector<Schedule> Store::unarchived() {
  std::vector<Schedule> out;
  for (const auto& r : c_.run(select_from() +
                                  " WHERE s.account_id = ? AND s.archived_at IS NULL"
                                  " ORDER BY s.name_key, s.id",
                              {account_})
                           .rows)
    out.push_back(from_row(r));
  return out;
}

std::vector<days::Day> Store::skips_of(const std::string& id) {
  std::vector<days::Day> out;
  for (const auto& r : c_.run("SELECT original_date FROM schedule_skips WHERE account_id = ?"
                              " AND schedule_id = ? ORDER BY original_date",
                              {account_, id})
                           .rows)
    out.push_back(day(r.text(0)));
  return out;
}

std::vector<Move> Store::moves_of(const std::string& id) {
  std::vector<Move> out;
  for (const auto& r :
       c_.run("SELECT schedule_id, original_date, new_date, time_of_day FROM schedule_moves"
              " WHERE account_id = ? AND schedule_id = ? ORDER BY original_date",
              {account_, id})
           .rows)
    out.push_back(Move{r.text(0), day(r.text(1)), day(r.text(2)), r.optional_text(3)});
  return out;
}

// Selects by the new day, so the original may lie outside the range. The join leaves out archived
// schedules.
std::vector<Move> Store::moved_into(days::Day from, days::Day to) {
  auto rows = c_.run(
                    "SELECT m.schedule_id, m.original_date, m.new_date, m.time_of_day"
                    " FROM schedule_moves m JOIN schedules s ON s.id = m.schedule_id"
                    " WHERE m.account_id = ? AND m.new_date >= ? AND m.new_date <= ?"
                    " AND s.archived_at IS NULL",
                    {account_, days::format(from), days::format(to)})
                  .rows;
  std::vector<Move> out;
  for (const auto& r : rows)
    out.push_back(Move{r.text(0), day(r.text(1)), day(r.text(2)), r.optional_text(3)});
  return out;
}

// Collects what is recorded against original days in the inclusive range; a key missing from a map
// means nothing is recorded. A move out of the range is found by its original day, while one into
// it from outside has to be named in extra.
Exceptions Store::exceptions(days::Day from, days::Day to, const std::vector<DayKey>& extra) {
  Exceptions e;
  const std::vector<db::Value> range{account_, days::format(from), days::format(to)};
  for (const auto& r :
       c_.run("SELECT schedule_id, original_date, new_date, time_of_day FROM schedule_moves"
              " WHERE account_id = ? AND original_date >= ? AND original_date <= ?",
              range)
           .rows) {
    Move m{r.text(0), day(r.text(1)), day(r.text(2)), r.optional_text(3)};
    e.moves[{m.schedule_id, m.original}] = m;
  }
  for (const auto& r : c_.run("SELECT schedule_id, original_date FROM schedule_completions"
                              " WHERE account_id = ? AND original_date >= ? AND original_date <= ?",
                              range)
                           .rows)
    e.done[{r.text(0), day(r.text(1))}] = true;
  for (const auto& r : c_.run("SELECT schedule_id, original_date FROM schedule_skips"
                              " WHERE account_id = ? AND original_date >= ? AND original_date <= ?",
                              range)
                           .rows)
    e.skipped[{r.text(0), day(r.text(1))}] = true;
  // Covers originals outside the range, such as those moved_into can return, at three queries a
  // key. A key already read above just gets the same values again.
  for (const auto& key : extra) {
    if (is_done(key.first, key.second)) e.done[key] = true;
    if (is_skipped(key.first, key.second)) e.skipped[key] = true;
    if (auto m = find_move(key.first, key.second)) e.moves[key] = *m;
  }
  return e;
}

// The latest effective day comes first, so the limit drops the oldest. These conditions must stay
// in step with awaiting_resolution and with the task exception in list.
std::vector<Schedule> Store::unresolved_tasks(days::Day today, std::size_t limit) {
  auto rows =
      c_.run("SELECT * FROM (" + select_from() +
                 " WHERE s.account_id = ? AND s.kind = 'task' AND s.freq = 'once'"
                 " AND s.archived_at IS NULL) AS x"
                 " WHERE x.first_done = 0 AND x.first_skipped = 0"
                 " AND COALESCE(x.moved_to, x.starts_on) < ?"
                 " ORDER BY COALESCE(x.moved_to, x.starts_on) DESC, x.name_key, x.id LIMIT ?",
             {account_, days::format(today), static_cast<std::int64_t>(limit)})
          .rows;
  std::vector<Schedule> out;
  for (const auto& r : rows) out.push_back(from_row(r));
  return out;
}

bool Store::is_done(const std::string& id, days::Day original) {
  return !c_.run("SELECT 1 FROM schedule_completions WHERE account_id = ? AND schedule_id = ?"
                 " AND original_date = ?",
                 {account_, id, days::format(original)})
              .rows.empty();
}

bool Store::is_skipped(const std::string& id, days::Day original) {
  return !c_.run("SELECT 1 FROM schedule_skips WHERE account_id = ? AND schedule_id = ?"
                 " AND original_date = ?",
                 {account_, id, days::format(original)})
              .rows.empty();
}

// Repeating a call changes nothing: a second insert is dropped and the first created_at stays. A
// skip on the same day is left as it is.
void Store::set_done(const std::string& id, days::Day original, bool done) {
  const auto d = days::format(original);
  if (done) {
    c_.run("INSERT INTO schedule_completions (schedule_id, account_id, original_date, created_at)"
           " VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING",
           {id, account_, d, now()});
  } else {
    c_.run("DELETE FROM schedule_completions WHERE account_id = ? AND schedule_id = ?"
           " AND original_date = ?",
           {account_, id, d});
  }
}

void Store::set_skipped(const std::string& id, days::Day original, bool skipped) {
  const auto d = days::format(original);
  if (skipped) {
    c_.run("INSERT INTO schedule_skips (schedule_id, account_id, original_date, created_at)"
           " VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING",
           {id, account_, d, now()});
  } else {
    c_.run("DELETE FROM schedule_skips WHERE account_id = ? AND schedule_id = ?"
           " AND original_date = ?",
           {account_, id, d});
  }
}

std::optional<Move> Store::find_move(const std::string& id, days::Day original) {
  auto rows = c_.run("SELECT schedule_id, original_date, new_date, time_of_day FROM schedule_moves"
                     " WHERE account_id = ? AND schedule_id = ? AND original_date = ?",
                     {account_, id, days::format(original)})
                  .rows;
  if (rows.empty()) return std::nullopt;
  const auto& r = rows.front();
  return Move{r.text(0), day(r.text(1)), day(r.text(2)), r.optional_text(3)};
}

// A second move of the same original day replaces the first, and its time becomes NULL when m has
// none; created_at stays. The conflict clause relies on a unique key over schedule_id and
// original_date.
void Store::put_move(const Move& m) {
  c_.run(
      "INSERT INTO schedule_moves (schedule_id, account_id, original_date, new_date, time_of_day,"
      " created_at) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (schedule_id, original_date)"
      " DO UPDATE SET new_date = excluded.new_date, time_of_day = excluded.time_of_day",
      {m.schedule_id, account_, days::format(m.original), days::format(m.date),
       nullable(m.time_of_day), now()});
}

// A completion or skip of the day stays, being stored under the original date.
void Store::delete_move(const std::string& id, days::Day original) {
  c_.run("DELETE FROM schedule_moves WHERE account_id = ? AND schedule_id = ?"
         " AND original_date = ?",
         {account_, id, days::format(original)});
}

// Reassigns day records whose original date is from or later. If to_rule gives only Tuesdays, a
// Tuesday completion goes to to_id and a Thursday one stays with from_id. For moves too, the
// original day is tested, not the new one.
void Store::hand_over(const std::string& from_id, const std::string& to_id, days::Day from,
                      const Rule& to_rule) {
  for (const char* table : {"schedule_completions", "schedule_skips", "schedule_moves"}) {
    auto rows = c_.run(std::string("SELECT original_date FROM ") + table +
                           " WHERE account_id = ? AND schedule_id = ? AND original_date >= ?",
                       {account_, from_id, days::format(from)})
                    .rows;
    for (const auto& r : rows) {
      if (!falls_on(to_rule, day(r.text(0)))) continue;
      c_.run(std::string("UPDATE ") + table +
                 " SET schedule_id = ? WHERE account_id = ? AND schedule_id = ?"
                 " AND original_date = ?",
             {to_id, account_, from_id, r.text(0)});
    }
  }
}

// Empty when there is no table, when the account has no such id, or when the row fails live. That
// condition is joined in as SQL text and must hold no placeholder, since just two values are
// bound.
std::optional<std::string> Store::subject_name(const char* table, const char* live,
                                               const std::string& id) {
  if (!table || !*table) return std::nullopt;
  // The table and its condition come from the fixed kinds table, never from input.
  std::string sql = std::string("SELECT name FROM ") + table + " WHERE account_id = ? AND id = ?";
  if (live && *live) sql += std::string(" AND ") + live;
  auto rows = c_.run(sql, {account_, id}).rows;
  if (rows.empty()) return std::nullopt;
  return rows.front().text(0);
}

}  // namespace qv::schedules
