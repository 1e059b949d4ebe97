/*
 * Carries out the list, get, create, update and delete operations on timer presets, between the
 * routes' JSON input and the account's Store. Reads open a Store inside read_value; changes go
 * through write, which hands the callback the connection and a Store on it. Create and update pass
 * the payload through read_linked before storing, then read the row back, because the metric's
 * name and conversion come from joins and not from the payload.
 */
#include "areas/timers/operations.h"

#include <boost/json.hpp>

#include "areas/metrics/input.h"
#include "areas/metrics/store.h"
#include "areas/timers/preset_input.h"
#include "core/clock.h"
#include "core/crypto.h"

namespace qv::timers {

namespace json = boost::json;

namespace {

template <class T>
json::value nullable(const std::optional<T>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

// The metric id is sent only along with a metric name, so a client never gets an id it cannot
// label. The project members are constant nulls, matching read_linked, which accepts no project
// link.
json::object preset_json(const Preset& p) {
  return {{"id", p.id},
          {"name", p.name},
          {"kind", p.kind},
          {"countdownSeconds", nullable(p.countdown_seconds)},
          {"focusSeconds", nullable(p.focus_seconds)},
          {"shortBreakSeconds", nullable(p.short_break_seconds)},
          {"longBreakSeconds", nullable(p.long_break_seconds)},
          {"rounds", nullable(p.rounds)},
          {"projectId", nullptr},
          {"projectName", nullptr},
          {"projectItemId", nullptr},
          {"projectItemTitle", nullptr},
          {"metricId", nullable(p.metric_name ? p.metric_id : std::nullopt)},
          {"metricName", nullable(p.metric_name)},
          {"metricFactor", nullable(p.metric_factor)},
          {"metricOffset", nullable(p.metric_offset)},
          {"createdAt", p.created_at},
          {"updatedAt", p.updated_at}};
}

// Returns whatever the callback returns, so a callback must yield a value even when its caller
// ignores it.
template <class F>
auto write(Services& s, const std::string& account, F&& f) {
  return s.db.write_value([&](db::Connection& c) {
    Store store(c, account);
    return f(c, store);
  });
}

// Reads the payload and checks its link against the caller's records: a
// metric must be a duration metric; an id that is not the caller's is not found.
void read_linked(db::Connection& c, const std::string& account, const json::object& o, Preset& p) {
  metrics::Input in(o);
  read_preset(in, p);
  auto project = in.id("projectId");
  auto card = in.id("projectItemId");
  // Checked before finish, so this error is reported together with those read_preset collected.
  if (project && p.metric_id) {
    in.fail("projectId", "Choose a project or a metric, not both.");
  }
  in.finish();
  // Reached with either id present, even a well-formed one: the answer is then not found.
  if (project || card) throw not_found("Project not found");
  if (p.metric_id) {
    metrics::Store metrics(c, account);
    auto m = metrics.metric(*p.metric_id);
    if (!m) throw not_found("Metric not found");
    // The unit is known only after the lookup, so this field error is thrown on its own, not
    // collected with the others.
    if (m->unit.kind != "duration") {
      throw invalid({{"metricId", "invalid", "Choose a metric whose unit is a duration."}});
    }
  }
}

}  // namespace

json::value list_presets(Services& s, const std::string& account, const json::object& o) {
  const auto limit = metrics::page_limit(o, 50);
  const auto offset = metrics::page_offset(s.secret_key, account, "timers", o);
  // One row more than the page is read to learn whether another follows. With limit 2 at offset 4,
  // three rows are asked for; if all three come, two are sent and the cursor carries offset 6.
  auto list = s.db.read_value([&](db::Connection& c) {
    Store st(c, account);
    return st.presets(offset, limit + 1);
  });
  json::array items;
  for (std::size_t i = 0; i < list.size() && i < limit; ++i) items.push_back(preset_json(list[i]));
  return json::object{
      {"items", items},
      {"nextCursor", list.size() > limit ? json::value(metrics::next_cursor(
                                               s.secret_key, account, "timers", offset + limit))
                                         : json::value(nullptr)}};
}

json::value get_preset(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "timerId");
  auto p = s.db.read_value([&](db::Connection& c) {
    Store st(c, account);
    return st.preset(id);
  });
  if (!p) throw not_found("Timer not found");
  return preset_json(*p);
}

json::value create_preset(Services& s, const std::string& account, const json::object& o) {
  return write(s, account, [&](db::Connection& c, Store& st) {
    Preset p;
    read_linked(c, account, o, p);
    p.id = crypto::uuid_v4();
    // One clock reading fills both fields, so a new preset has equal created and updated times.
    p.created_at = p.updated_at = clock::format_instant(clock::now());
    st.insert(p);
    return json::value(preset_json(*st.preset(p.id)));
  });
}

json::value update_preset(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "timerId");
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto p = st.preset(id);
    if (!p) throw not_found("Timer not found");
    // Overwrites the loaded preset's payload fields in place; its id and created_at survive. The
    // metric name and conversion may be stale until the row is read again below.
    read_linked(c, account, o, *p);
    p->updated_at = clock::format_instant(clock::now());
    st.update(*p);
    return json::value(preset_json(*st.preset(id)));
  });
}

json::value delete_preset(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "timerId");
  write(s, account, [&](db::Connection&, Store& st) {
    // Throwing inside the callback tells a missing preset from a deleted one, so a second delete
    // of the same id answers not found.
    if (!st.remove(id)) throw not_found("Timer not found");
    return 0;
  });
  return nullptr;
}

}  // namespace qv::timers
