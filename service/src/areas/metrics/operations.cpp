/*
 * Carries out the requests on units, metrics and their entries, from the input object to the JSON
 * answer. An operation reads ids and fields, fails with all the field errors it has gathered, and
 * then works with a Store inside one read or write callback. Rules that depend on stored data,
 * such as the unit's kind, are checked inside that callback, before anything is saved. Writes take
 * the account's lock first, so a check and the change that relies on it are not split by another
 * write to the same account.
 */
#include "areas/metrics/operations.h"

#include <boost/json.hpp>
#include <cmath>

#include "areas/metrics/input.h"
#include "core/crypto.h"
#include "core/cursor.h"

namespace qv::metrics {

namespace json = boost::json;

namespace {

constexpr long kMaxSpanDays = 3660;

json::value nullable(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

// Optional links appear as null rather than being left out, so the object has the same keys for
// each metric.
json::object metric_json(const Metric& m) {
  return {
      {"id", m.id},
      {"position", m.position},
      {"name", m.name},
      {"description", m.description},
      {"unitId", m.unit.id},
      {"unit", unit_json(m.unit)},
      {"allowMultiplePerDay", m.allow_multiple},
      {"dailyAgg", m.daily_agg},
      {"statement", nullable(m.statement)},
      {"projectId", nullable(m.project_id)},
      {"project", m.project_id ? json::value(json::object{{"id", *m.project_id},
                                                          {"name", m.project_name.value_or("")}})
                               : json::value(nullptr)},
      {"goal", m.goal_id ? json::value(json::object{{"id", *m.goal_id}}) : json::value(nullptr)},
      {"schedule",
       m.schedule_id ? json::value(json::object{{"id", *m.schedule_id}}) : json::value(nullptr)},
      {"archivedAt", nullable(m.archived_at)},
      {"createdAt", m.created_at},
      {"updatedAt", m.updated_at}};
}

json::object entry_json(const Entry& e, const Unit& unit) {
  return {{"id", e.id},
          {"metricId", e.metric_id},
          {"occurredAt", e.occurred_at},
          {"value", value_json(e.value, unit)},
          {"note", e.note},
          {"projectId", nullable(e.project_id)},
          {"projectItemId", nullable(e.project_item_id)},
          {"projectItem", e.project_item_id && e.project_item_title
                              ? json::value(json::object{{"id", *e.project_item_id},
                                                         {"title", *e.project_item_title}})
                              : json::value(nullptr)},
          {"createdAt", e.created_at}};
}

// Runs the callback with a store for this account on a read connection and passes its result
// through.
template <class F>
auto read(Services& s, const std::string& account, F&& f) {
  return s.db.read_value([&](db::Connection& c) {
    Store store(c, account);
    return f(c, store);
  });
}

// The callback must return a value, which is why operations with nothing to return give back 0.
template <class F>
auto write(Services& s, const std::string& account, F&& f) {
  return s.db.write_value([&](db::Connection& c) {
    // The lock comes before the store is used, so what the callback reads cannot be changed by
    // another locked write before it saves.
    lock_account(c, s.db.dialect(), account);
    Store store(c, account);
    return f(c, store);
  });
}

// The caller's project's name, if it exists.
std::optional<std::string> project_of(db::Connection& c, const std::string& account,
                                      const std::string& id) {
  // Asking with the account makes another account's project look the same as one that does not
  // exist.
  auto r = c.run("SELECT name FROM projects WHERE account_id = ? AND id = ?", {account, id});
  if (r.rows.empty()) return std::nullopt;
  return r.rows.front().text(0);
}

// The title of a card of the metric's project; any other card is not found.
std::string card_of_project(db::Connection& c, const std::string& account,
                            const std::optional<std::string>& project, const std::string& item) {
  // A metric without a project has no cards to point at, so any card id is not found.
  if (!project) throw not_found("Card not found");
  auto r =
      c.run("SELECT title FROM project_items WHERE account_id = ? AND project_id = ? AND id = ?",
            {account, *project, item});
  if (r.rows.empty()) throw not_found("Card not found");
  return r.rows.front().text(0);
}

// Throws instead of returning nothing, so callers can use the result without a test; it also
// serves as a plain existence check.
Metric must_metric(Store& store, const std::string& id) {
  auto m = store.metric(id);
  if (!m) throw not_found("Metric not found");
  return *m;
}

// The entry's value checked against the unit: yes/no takes a boolean, likert
// a whole 0–4, every other kind a finite number within the allowed values.
std::optional<double> entry_value(Input& in, const Unit& unit, bool required) {
  // An explicit null counts as missing, so it is refused where a value is required.
  const bool present = in.has("value") && !in.is_null("value");
  if (!present) {
    if (required) in.fail("value", unit.kind == "likert" ? "Pick an answer" : "Enter a number");
    return std::nullopt;
  }
  if (unit.kind == "boolean") {
    auto b = in.flag("value");
    if (!b) return std::nullopt;
    return *b ? 1.0 : 0.0;
  }
  auto v = in.number("value", unit.kind == "likert" ? "Pick an answer" : "Enter a number");
  if (!v) return std::nullopt;
  // Fractions are refused before the range is looked at, so 2.5 is no answer although it lies
  // between 0 and 4.
  if (unit.kind == "likert" && std::floor(*v) != *v) {
    in.fail("value", "Pick an answer");
    return std::nullopt;
  }
  const auto range = allowed_values(unit);
  // The small tolerance absorbs rounding in the value or the bound. With a maximum of 4, a value
  // of 4.0000000005 passes and 4.1 does not; the value is kept as given, not clamped.
  if (range.min && *v < *range.min - 1e-9) {
    in.fail("value", "At least " + format_number(*range.min));
    return std::nullopt;
  }
  if (range.max && *v > *range.max + 1e-9) {
    in.fail("value", "At most " + format_number(*range.max));
    return std::nullopt;
  }
  return v;
}

// The day range of a read: `from` and `to` as days, `to` defaulting to today.
struct DayRange {
  std::optional<days::Day> from;
  days::Day to;
};

DayRange day_range(Input& in, const Calendar& cal, std::optional<long> default_span) {
  // "Today" is taken in the account's zone, so near midnight it may differ from the UTC date.
  DayRange r{in.day("from"), in.day("to").value_or(days::day_of(clock::now(), cal.zone))};
  // A malformed day reads as absent above, so the errors must be thrown before a default is worked
  // out from it.
  in.finish();
  // Both ends count, hence the minus one: a span of 28 ending on 28 March starts on 1 March.
  if (!r.from && default_span) r.from = days::add(r.to, -(*default_span - 1));
  if (r.from && *r.from > r.to) throw invalid({{"to", "invalid", "Must be on or after the start"}});
  // The added 1 counts both end days, so a range from a day to itself is one day long. Without a
  // start the limit does not apply.
  if (r.from && days::between(*r.from, r.to) + 1 > kMaxSpanDays) {
    throw invalid({{"from", "invalid", "At most 3660 days at a time"}});
  }
  return r;
}

// Turns a range of local days into instants, loads the samples between them and combines them by
// the metric's daily rule. Days without samples are absent from the result, not zero.
json::array days_json(Store& store, const Metric& m, const Calendar& cal, const DayRange& r) {
  std::optional<std::string> from;
  if (r.from) from = clock::format_instant(days::start_of_day(*r.from, cal.zone));
  // The upper bound is the start of the day after `to`, which covers the whole last day even when
  // a clock change makes it 23 or 25 hours long.
  const auto to = clock::format_instant(days::start_of_day(days::add(r.to, 1), cal.zone));
  const auto samples = store.samples(m.id, from, to);
  json::array out;
  // The zone has to be the one used for the bounds, or samples near midnight would fall on days
  // outside the range.
  for (const auto& d : combine_days(samples, m.daily_agg, DayFinder(cal.zone))) {
    out.push_back(
        json::object{{"day", days::format(d.day)}, {"value", value_json(d.value, m.unit)}});
  }
  return out;
}

// Keeps the rule that likert metrics have a statement and others have none. It edits the statement
// in place, and `given` tells a statement sent in this request from one already stored.
void check_statement(Input& in, const Unit& unit, std::optional<std::string>& statement,
                     bool given) {
  if (unit.kind == "likert") {
    if (!statement || statement->empty()) {
      if (!in.failed("statement")) {
        in.fail("statement", "Enter the statement people agree or disagree with");
      }
    }
  } else {
    if (given && statement && !statement->empty()) {
      in.fail("statement", "Only likert metrics have a statement");
    }
    // A stored statement is dropped quietly when the metric is no longer likert; only one sent
    // with the request is an error.
    statement.reset();
  }
}

}  // namespace

json::object unit_json(const Unit& u) {
  return {{"id", u.id},         {"accountId", nullable(u.account_id)},
          {"code", u.code},     {"name", u.name},
          {"symbol", u.symbol}, {"kind", u.kind},
          {"factor", u.factor}, {"offset", u.offset}};
}

json::value value_json(double value, const Unit& unit) {
  if (unit.kind == "boolean") return value != 0;
  return value;
}

// --- units ------------------------------------------------------------------

json::value list_units(Services& s, const std::string& account, const json::object& o) {
  // Lists units a page at a time, optionally by search text and kind. The cursor holds an offset,
  // so the caller has to repeat the same filters with it.
  Input in(o);
  auto q = in.text("q").value_or("");
  for (auto& ch : q) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  auto kind = in.text("kind");
  // An empty kind from a query means no filter, not an unknown kind.
  if (kind && kind->empty()) kind.reset();
  if (kind && !is_unit_kind(*kind)) in.fail("kind", "Choose a unit kind");
  in.finish();
  // Searches default to a shorter page than plain browsing; an explicit limit overrides both.
  const auto limit = page_limit(o, q.empty() ? 50 : 20);
  const auto offset = page_offset(s.secret_key, account, "units", o);
  // One row more than the page is fetched to learn whether another page follows. With a limit of
  // 20, a 21st row is not shown but makes nextCursor point at offset + 20.
  auto units = read(
      s, account, [&](db::Connection&, Store& st) { return st.units(q, kind, offset, limit + 1); });
  json::array items;
  for (std::size_t i = 0; i < units.size() && i < limit; ++i) items.push_back(unit_json(units[i]));
  return json::object{
      {"items", items},
      {"nextCursor", units.size() > limit
                         ? json::value(next_cursor(s.secret_key, account, "units", offset + limit))
                         : json::value(nullptr)}};
}

json::value create_unit(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  Unit u;
  u.id = crypto::uuid_v4();
  u.account_id = account;
  // The empty fallbacks are never stored: a missing required name has already been recorded as an
  // error, and finish throws before the insert.
  u.code = in.name("code", 20, true, "Give the unit a code").value_or("");
  u.name = in.name("name", 100, true, "Give the unit a name").value_or("");
  u.symbol = in.name("symbol", 10, true, "Give the unit a symbol").value_or("");
  u.kind = in.text("kind").value_or("");
  // Likert is a valid kind elsewhere, but an account cannot create a unit of it.
  if (!is_unit_kind(u.kind) || u.kind == "likert") in.fail("kind", "Choose a kind");
  if (auto f = in.number("factor")) {
    // An absent factor or offset leaves the default of Unit in place.
    if (*f <= 0) in.fail("factor", "Must be above 0");
    u.factor = *f;
  }
  if (auto off = in.number("offset")) u.offset = *off;
  in.finish();
  // The input is fully checked by now, so the lock is held only for the insert.
  write(s, account, [&](db::Connection&, Store& st) {
    st.insert_unit(u, clock::format_instant(clock::now()));
    return 0;
  });
  return unit_json(u);
}

// --- metrics ----------------------------------------------------------------

json::value list_metrics(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  MetricFilter f;
  f.q = in.text("q").value_or("");
  // The search text is lower-cased here, before it reaches the store; only single bytes are
  // converted.
  for (auto& ch : f.q) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  f.include_archived = in.flag("includeArchived").value_or(false);
  f.archived_only = in.flag("archivedOnly").value_or(false);
  f.unlinked = in.flag("unlinked").value_or(false);
  f.unit_kind = in.text("unitKind");
  if (f.unit_kind && f.unit_kind->empty()) f.unit_kind.reset();
  if (f.unit_kind && !is_unit_kind(*f.unit_kind)) in.fail("unitKind", "Choose a unit kind");
  in.finish();
  const auto limit = page_limit(o, f.q.empty() ? 50 : 20);
  f.offset = page_offset(s.secret_key, account, "metrics", o);
  // The extra row tells whether there is a next page, and the cursor below advances by the page
  // limit without it.
  f.limit = limit + 1;
  auto list = read(s, account, [&](db::Connection&, Store& st) { return st.metrics(f); });
  json::array items;
  for (std::size_t i = 0; i < list.size() && i < limit; ++i) items.push_back(metric_json(list[i]));
  return json::object{
      {"items", items},
      {"nextCursor", list.size() > limit ? json::value(next_cursor(s.secret_key, account, "metrics",
                                                                   f.offset + limit))
                                         : json::value(nullptr)}};
}

json::value get_metric(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  return metric_json(
      read(s, account, [&](db::Connection&, Store& st) { return must_metric(st, id); }));
}

// Checks in two rounds: first what the input alone can show, then, with the unit loaded, what
// depends on its kind. Errors of the second round are therefore reported only once the first is
// clear.
json::value create_metric(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  Metric m;
  m.id = crypto::uuid_v4();
  m.name = in.name("name", 100, true, "Give the metric a name").value_or("");
  m.description = in.long_text("description", 10000).value_or("");
  auto unit_id = in.id("unitId");
  // A malformed id already has its own error, so "Choose a unit" is added only when none was sent.
  if (!unit_id && !in.failed("unitId")) in.fail("unitId", "Choose a unit");
  auto allow = in.flag("allowMultiplePerDay");
  auto agg = in.text("dailyAgg");
  auto statement = in.name("statement", 300, false);
  in.finish();
  return write(s, account, [&](db::Connection&, Store& st) {
    auto unit = st.unit(*unit_id);
    if (!unit) throw not_found("Unit not found");
    m.unit = *unit;
    // A second collector is used because the first has already been finished outside the
    // transaction.
    Input checks(o);
    m.allow_multiple = allow.value_or(default_allow_multiple(unit->kind));
    const auto offered = daily_aggs_for(unit->kind);
    // The first rule offered for the kind is the default, so the order of daily_aggs_for matters.
    m.daily_agg = offered.front();
    if (agg && !agg->empty()) {
      if (std::find(offered.begin(), offered.end(), *agg) == offered.end()) {
        checks.fail("dailyAgg", "Choose how a day adds up");
      } else {
        m.daily_agg = *agg;
      }
    }
    m.statement = statement;
    check_statement(checks, *unit, m.statement, o.contains("statement"));
    // Must come before the insert, since the checks above only record their errors.
    checks.finish();
    st.insert_metric(m, clock::format_instant(clock::now()));
    return metric_json(m);
  });
}

// Changes only the fields that are sent, on a copy of the stored metric, and saves that copy after
// all checks. The order of steps matters: the unit is replaced before the daily rule and statement
// are checked, so those follow the new kind.
json::value update_metric(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  Input in(o);
  // The name is required only if it is sent, so leaving it out keeps the old one while sending
  // null or blank text is an error.
  auto name = in.name("name", 100, in.has("name"), "Give the metric a name");
  auto description = in.long_text("description", 10000);
  auto unit_id = in.id("unitId");
  auto archived = in.flag("archived");
  auto allow = in.flag("allowMultiplePerDay");
  auto agg = in.text("dailyAgg");
  auto statement = in.name("statement", 300, false);
  auto project = in.id("projectId");
  in.finish();
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto m = must_metric(st, id);
    if (project && !project_of(c, account, *project)) throw not_found("Project not found");
    // Presence of the key decides: null unlinks the metric from its project, and an absent key
    // leaves the link as it is.
    if (o.contains("projectId")) m.project_id = project;
    Input checks(o);
    if (name) m.name = *name;
    if (description) m.description = *description;
    if (unit_id && *unit_id != m.unit.id) {
      auto unit = st.unit(*unit_id);
      if (!unit) throw not_found("Unit not found");
      // Entries are plain numbers read through the unit's kind, so a change of kind would give the
      // stored ones another meaning. Changing to another unit of the same kind is allowed.
      if (unit->kind != m.unit.kind && st.has_entries(m.id)) {
        checks.fail("unitId", "This metric has entries: choose a unit of the same kind");
      }
      m.unit = *unit;
    }
    if (archived) {
      // This runs after the projectId step, so a request that both links and archives ends up
      // unlinked.
      if (*archived) m.project_id.reset();  // archiving unlinks the metric from its project
      // Archiving again keeps the time of the first archiving.
      if (*archived && !m.archived_at) m.archived_at = clock::format_instant(clock::now());
      if (!*archived) m.archived_at.reset();
    }
    if (allow) m.allow_multiple = *allow;
    const auto offered = daily_aggs_for(m.unit.kind);
    if (agg && !agg->empty()) {
      if (std::find(offered.begin(), offered.end(), *agg) == offered.end()) {
        checks.fail("dailyAgg", "Choose how a day adds up");
      } else {
        m.daily_agg = *agg;
      }
    } else if (std::find(offered.begin(), offered.end(), m.daily_agg) == offered.end()) {
      m.daily_agg = offered.front();
    }
    // An absent statement leaves the stored one for the check below, so a likert metric can be
    // renamed without sending it again.
    if (o.contains("statement")) m.statement = statement;
    check_statement(checks, m.unit, m.statement, o.contains("statement"));
    checks.finish();
    const auto now = clock::format_instant(clock::now());
    st.update_metric(m, now);
    // The metric is read again because the copy still carries its old updated_at and the name of
    // its previous project.
    return metric_json(*st.metric(m.id));
  });
}

json::value delete_metric(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  write(s, account, [&](db::Connection&, Store& st) {
    // The store's result decides between success and not found, so no lookup is needed beforehand.
    if (!st.delete_metric(id)) throw not_found("Metric not found");
    return 0;
  });
  return nullptr;
}

json::value move_metric(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  Input in(o);
  auto index = in.integer("index");
  // A malformed index has its error already; this adds one only when the field is missing.
  if (!index && !in.failed("index")) in.fail("index", "Required");
  if (index && *index < 0) in.fail("index", "At least 0");
  in.finish();
  return write(s, account, [&](db::Connection&, Store& st) {
    auto m = must_metric(st, id);
    // An archived metric has to be restored before it can take a place in the order.
    if (m.archived_at) throw conflict("Restore the metric before moving it.");
    st.move_metric(id, *index, clock::format_instant(clock::now()));
    // Read again so that the answer shows the position the move produced.
    return metric_json(*st.metric(id));
  });
}

// Gives one metric's daily values. Without `from` it goes back to the earliest sample, since no
// default span is passed.
json::value metric_days(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  Input in(o);
  return read(s, account, [&](db::Connection& c, Store& st) {
    auto m = must_metric(st, id);
    const auto cal = calendar_of(c, account);
    // The existence of the metric is settled first, so an unknown metric is reported before a
    // malformed day.
    const auto range = day_range(in, cal, std::nullopt);
    return json::value(json::object{{"days", days_json(st, m, cal, range)}});
  });
}

// Gives the daily values of many metrics over one shared range, by default the 28 days ending
// today. All of it happens in one read callback, with a separate sample query for each metric.
json::value metric_series(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  return read(s, account, [&](db::Connection& c, Store& st) {
    const auto cal = calendar_of(c, account);
    const auto range = day_range(in, cal, 28);
    MetricFilter f;
    // An upper bound on the metrics in one answer; there is no cursor here for continuing beyond
    // it.
    f.limit = 1000;
    json::array series;
    for (const auto& m : st.metrics(f)) {
      series.push_back(json::object{{"metricId", m.id}, {"days", days_json(st, m, cal, range)}});
    }
    return json::value(json::object{{"series", series}});
  });
}

// --- entries ----------------------------------------------------------------

json::value list_entries(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  Input in(o);
  EntryFilter f;
  auto order = in.text("order");
  if (order && !order->empty() && *order != "asc" && *order != "desc") {
    in.fail("order", "Choose asc or desc");
  }
  // Newest first unless "asc" is asked for.
  f.ascending = order && *order == "asc";
  f.from = in.instant("from");
  f.to = in.instant("to");
  in.finish();
  const auto limit = page_limit(o, 50);
  if (const auto* c = o.if_contains("cursor"); c && c->is_string() && !c->as_string().empty()) {
    auto pos = cursor::decode(s.secret_key, c->as_string());
    // The cursor must match the account, the metric and the direction, because a place in one
    // order would lead to the wrong side in the other. The types of the time and id are tested
    // because they are read as strings below.
    if (!pos || !pos->contains("a") || pos->at("a") != json::value(account) ||
        !pos->contains("m") || pos->at("m") != json::value(id) || !pos->contains("t") ||
        !pos->at("t").is_string() || !pos->contains("i") || !pos->at("i").is_string() ||
        !pos->contains("d") || pos->at("d") != json::value(f.ascending)) {
      throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
    }
    // The id goes along with the time to fix the place among entries that share an instant.
    f.after = {std::string(pos->at("t").as_string()), std::string(pos->at("i").as_string())};
  }
  f.limit = limit + 1;
  return read(s, account, [&](db::Connection&, Store& st) {
    auto m = must_metric(st, id);
    auto list = st.entries(id, f);
    json::array items;
    for (std::size_t i = 0; i < list.size() && i < limit; ++i) {
      items.push_back(entry_json(list[i], m.unit));
    }
    json::value next = nullptr;
    if (list.size() > limit) {
      // This is the last entry shown, not the extra one fetched; the next page starts after it.
      // The index is valid because page_limit never gives less than 1.
      const auto& last = list[limit - 1];
      next = cursor::encode(
          s.secret_key,
          {{"a", account}, {"m", id}, {"t", last.occurred_at}, {"i", last.id}, {"d", f.ascending}});
    }
    return json::value(json::object{{"items", items}, {"nextCursor", next}});
  });
}

json::value get_entry(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  const auto log_id = path_id(o, "logId");
  return read(s, account, [&](db::Connection&, Store& st) {
    auto m = must_metric(st, id);
    // The entry is looked up under this metric, so the id of another metric's entry is not found.
    auto e = st.entry(id, log_id);
    if (!e) throw not_found("Entry not found");
    return json::value(entry_json(*e, m.unit));
  });
}

// Adds an entry, or updates the one saved earlier under the same request id; the flag in the
// result is true for a new entry. The steps run in a fixed order: read and check the input, look
// for an earlier save, apply the one-a-day rule, then insert.
SavedEntry save_entry(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto m = must_metric(st, id);
    Input in(o);
    Entry e;
    e.id = crypto::uuid_v4();
    e.metric_id = id;
    const auto now = clock::format_instant(clock::now());
    e.created_at = now;
    auto value = entry_value(in, m.unit, true);
    // Without a time the entry is dated now, the same text as its created_at.
    e.occurred_at = in.instant("occurredAt").value_or(now);
    e.note = in.long_text("note", 10000).value_or("");
    // The entry takes a copy of the metric's current project, which change_entry later uses to
    // check cards.
    e.project_id = m.project_id;
    if (auto item = in.id("projectItemId")) {
      // A card outside the project ends the request at once, ahead of any field errors gathered so
      // far.
      e.project_item_title = card_of_project(c, account, m.project_id, *item);
      e.project_item_id = item;
    }
    e.request_id = in.id("requestId");
    in.finish();
    e.value = *value;
    // A save under a request id already seen updates that entry: a retry, a
    // second tab or a changed value never makes a second one.
    auto earlier = [&]() -> std::optional<SavedEntry> {
      if (!e.request_id) return std::nullopt;
      auto found = st.entry_by_request(*e.request_id);
      if (!found) return std::nullopt;
      found->metric_id = id;
      // The earlier entry keeps its own id and time; the value is replaced, and the note only if
      // one was sent.
      found->value = e.value;
      if (in.has("note")) found->note = e.note;
      st.update_requested_entry(*found);
      return SavedEntry{json::value(entry_json(*found, m.unit)), false};
    };
    // Comes before the one-a-day rule, otherwise a retry would be refused because of the entry its
    // first attempt made.
    if (auto again = earlier()) return *again;
    if (!m.allow_multiple) {
      const auto cal = calendar_of(c, account);
      // The rule goes by the local day of the entry's own time, not of the moment it is saved. At
      // UTC+2, an entry at 23:30 UTC belongs to the next day.
      const auto day = days::day_of(*clock::parse_instant(e.occurred_at), cal.zone);
      const auto from = clock::format_instant(days::start_of_day(day, cal.zone));
      const auto to = clock::format_instant(days::start_of_day(days::add(day, 1), cal.zone));
      // Looking and then inserting holds together on PostgreSQL because write has taken the
      // account's lock.
      if (st.entry_between(id, from, to, e.id)) {
        throw conflict("This metric takes one entry a day.")
            .with_errors({{"occurredAt", "conflict", "There is already an entry on that day"}});
      }
    }
    if (!st.insert_entry(e)) {
      // Another transaction committed the same request id first.
      if (auto again = earlier()) return *again;
    }
    return SavedEntry{json::value(entry_json(e, m.unit)), true};
  });
}

json::value log_entry(Services& s, const std::string& account, const json::object& o) {
  // Gives the same result as save_entry without telling whether the entry is new.
  return save_entry(s, account, o).entry;
}

// Changes the value, note or card of an entry; its time is not read here. Absent fields keep what
// is stored.
json::value change_entry(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  const auto log_id = path_id(o, "logId");
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto m = must_metric(st, id);
    auto e = st.entry(id, log_id);
    if (!e) throw not_found("Entry not found");
    Input in(o);
    if (in.has("value")) {
      // The value is asked for as required, so sending null is an error and not a way to clear it.
      if (auto v = entry_value(in, m.unit, true)) e->value = *v;
    }
    // A null note changes nothing, while an empty one clears it.
    if (auto note = in.long_text("note", 10000)) e->note = *note;
    if (in.has("projectItemId")) {
      auto item = in.id("projectItemId");
      // The title is cleared first so that removing the card, or a change to another one, cannot
      // leave the old title behind.
      e->project_item_title.reset();
      // The card is checked against the project recorded on the entry, which may differ from the
      // one the metric has now.
      if (item) e->project_item_title = card_of_project(c, account, e->project_id, *item);
      e->project_item_id = item;
    }
    // A malformed card id has cleared the link in this copy, so the errors must be thrown before
    // the copy is saved.
    in.finish();
    st.update_entry(*e);
    return json::value(entry_json(*e, m.unit));
  });
}

json::value delete_entry(Services& s, const std::string& account, const json::object& o) {
  const auto id = path_id(o, "metricId");
  const auto log_id = path_id(o, "logId");
  write(s, account, [&](db::Connection&, Store& st) {
    // Called only for its exception, so an unknown metric is reported as such and not as a missing
    // entry.
    must_metric(st, id);
    if (!st.delete_entry(id, log_id)) throw not_found("Entry not found");
    return 0;
  });
  return nullptr;
}

}  // namespace qv::metrics
