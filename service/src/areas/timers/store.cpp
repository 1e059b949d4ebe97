/*
 * Maps timer presets between database rows and Preset records for one account. Both reads share
 * kSelect and preset_of, so they return the same joined shape, while insert and update write only
 * the preset's own columns and leave the metric's name and conversion to the next read.
 */
#include "areas/timers/store.h"

#include "areas/metrics/store.h"

namespace qv::timers {

namespace {

// preset_of reads these columns by position, so both must change together. The text ends in its
// WHERE clause for callers to extend, and the account is always the first parameter. The metric's
// account test sits in the join: a metric that does not match yields nulls, where a WHERE test
// would drop the preset itself.
constexpr const char* kSelect =
    "SELECT p.id, p.name, p.kind, p.countdown_seconds, p.focus_seconds, p.short_break_seconds,"
    " p.long_break_seconds, p.rounds, m.id, m.name, u.factor, u.offset_base, p.created_at,"
    " p.updated_at FROM timer_presets p"
    " LEFT JOIN metrics m ON m.id = p.metric_id AND m.account_id = p.account_id"
    " LEFT JOIN units u ON u.id = m.unit_id"
    " WHERE p.account_id = ?";

// Checks for null first, so an unset length stays distinct from zero.
std::optional<std::int64_t> whole(const db::Row& r, std::size_t i) {
  if (r.is_null(i)) return std::nullopt;
  return static_cast<std::int64_t>(metrics::number_cell(r, i));
}

std::optional<std::string> text(const db::Row& r, std::size_t i) {
  if (r.is_null(i)) return std::nullopt;
  return r.text(i);
}

Preset preset_of(const db::Row& r) {
  Preset p;
  p.id = r.text(0);
  p.name = r.text(1);
  p.kind = r.text(2);
  p.countdown_seconds = whole(r, 3);
  p.focus_seconds = whole(r, 4);
  p.short_break_seconds = whole(r, 5);
  p.long_break_seconds = whole(r, 6);
  p.rounds = whole(r, 7);
  p.metric_id = text(r, 8);
  p.metric_name = text(r, 9);
  // Without a joined metric the conversion cells are null too, so they are not read as numbers.
  if (p.metric_id) {
    p.metric_factor = metrics::number_cell(r, 10);
    p.metric_offset = metrics::number_cell(r, 11);
  }
  p.created_at = r.text(12);
  p.updated_at = r.text(13);
  return p;
}

// An absent value is stored as SQL NULL, which whole and text turn back into nullopt.
db::Value cell(const std::optional<std::int64_t>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}
db::Value cell(const std::optional<std::string>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}

}  // namespace

std::optional<Preset> Store::preset(const std::string& id) {
  auto r = c_.run(std::string(kSelect) + " AND p.id = ?", {account_, id});
  if (r.rows.empty()) return std::nullopt;
  return preset_of(r.rows.front());
}

// The id breaks ties between equal creation times; without it, rows could change places between
// pages and be repeated or missed.
std::vector<Preset> Store::presets(std::size_t offset, std::size_t limit) {
  auto r = c_.run(std::string(kSelect) + " ORDER BY p.created_at, p.id LIMIT ? OFFSET ?",
                  {account_, static_cast<std::int64_t>(limit), static_cast<std::int64_t>(offset)});
  std::vector<Preset> out;
  for (const auto& row : r.rows) out.push_back(preset_of(row));
  return out;
}

void Store::insert(const Preset& p) {
  c_.run(
      "INSERT INTO timer_presets (id, account_id, name, kind, countdown_seconds, focus_seconds,"
      " short_break_seconds, long_break_seconds, rounds, metric_id, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {p.id, account_, p.name, p.kind, cell(p.countdown_seconds), cell(p.focus_seconds),
       cell(p.short_break_seconds), cell(p.long_break_seconds), cell(p.rounds), cell(p.metric_id),
       p.created_at, p.updated_at});
}

// Leaves created_at alone. An unknown id changes no row and is not reported, so callers look the
// preset up first.
void Store::update(const Preset& p) {
  c_.run(
      "UPDATE timer_presets SET name = ?, kind = ?, countdown_seconds = ?, focus_seconds = ?,"
      " short_break_seconds = ?, long_break_seconds = ?, rounds = ?, metric_id = ?,"
      " updated_at = ? WHERE account_id = ? AND id = ?",
      {p.name, p.kind, cell(p.countdown_seconds), cell(p.focus_seconds),
       cell(p.short_break_seconds), cell(p.long_break_seconds), cell(p.rounds), cell(p.metric_id),
       p.updated_at, account_, p.id});
}

// False when no row matched, including when the id belongs to another account.
bool Store::remove(const std::string& id) {
  return c_.run("DELETE FROM timer_presets WHERE account_id = ? AND id = ?", {account_, id})
             .affected > 0;
}

}  // namespace qv::timers
