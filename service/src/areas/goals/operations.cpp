/*
 * Stores goals and works out, on request, how they stand. A handler checks its input, then enters
 * `read` or `write`, which supply a connection, a Store for the account and the account's
 * calendar; `write` takes the account's lock first. A stored goal is turned into a rule, its
 * source delivers dated points, and the status engine combines the two with today's date. Nothing
 * computed is saved, so a change in the watched data shows in the next answer. Creating and
 * updating share one routine that merges and checks all fields.
 */
#include "areas/goals/operations.h"

#include <boost/json.hpp>
#include <map>

#include "areas/goals/sources.h"
#include "areas/goals/status/engine.h"
#include "areas/goals/store.h"
#include "areas/goals/wording.h"
#include "areas/metrics/input.h"
#include "areas/metrics/operations.h"
#include "areas/metrics/routes.h"
#include "areas/metrics/store.h"
#include "core/crypto.h"
#include "core/fields.h"

namespace qv::goals {

namespace json = boost::json;
using metrics::Calendar;
using metrics::Input;

namespace {

// The most buckets goal_series answers at once. Its error text spells out the same number, so
// change both together.
constexpr std::size_t kMaxBuckets = 1000;

json::value nullable(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
json::value nullable(const std::optional<double>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

// Anything other than day or week falls through to month. This relies on read_goal, which accepts
// only day, week, month or no period.
Period period_of(const std::optional<std::string>& p) {
  if (!p) return Period::none;
  if (*p == "day") return Period::day;
  if (*p == "week") return Period::week;
  return Period::month;
}

// Turns the stored text fields into what the status engine works with. starts_on is dereferenced
// without a check, so it has to hold a day that parses; read_goal refuses a goal without one.
Rule rule_of(const Goal& g) {
  Rule r;
  r.measure = g.measure;
  r.target_min = g.target_min;
  r.target_max = g.target_max;
  r.period = period_of(g.period);
  r.every = static_cast<int>(g.period_every);
  r.starts_on = *days::parse(g.starts_on);
  if (g.ends_on) r.ends_on = days::parse(*g.ends_on);
  return r;
}

// Points already read in this request, by source, subject, counting and
// window: goals that watch the same thing read it once.
using PointsCache = std::map<std::string, std::vector<Point>>;

// The goal's points from the start of its window to its end.
std::vector<Point> read_points(db::Connection& c, const std::string& account, const Goal& g,
                               const Calendar& cal) {
  // A source without a reader gives no points, so the goal is still answered, only with nothing
  // counted.
  const auto* source = source_for(g.source);
  if (!source) return {};
  Window w;
  // The window runs from local midnight of the first day to local midnight after the last. A goal
  // ending on the 31st gets the start of the 1st as its exclusive end, so the whole 31st counts.
  // Without an end day, w.to is not set.
  w.from = clock::format_instant(days::start_of_day(*days::parse(g.starts_on), cal.zone));
  if (g.ends_on) {
    w.to =
        clock::format_instant(days::start_of_day(days::add(*days::parse(*g.ends_on), 1), cal.zone));
  }
  // Two steps: the source first reads its raw rows in the window, then reduces them to points,
  // using the account's time zone to decide which day a row belongs to.
  const auto rows = source->rows(c, account, g, w);
  return source->points(c, account, g, rows, metrics::DayFinder(cal.zone));
}

// The reference points into the cache. It stays valid while further goals add entries, because
// std::map does not move its elements, but the cache has to outlive its use.
const std::vector<Point>& points_of(db::Connection& c, const std::string& account, const Goal& g,
                                    const Calendar& cal, PointsCache& cache) {
  const auto key = g.source + "|" + g.metric_id.value_or("") + "|" +
                   (g.measure == "count" || g.measure == "duration" ? "rows" : "days") + "|" +
                   g.starts_on + "|" + g.ends_on.value_or("");
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(key, read_points(c, account, g, cal)).first;
  return it->second;
}

// The caller's flashcard tag, as a subject; another account's answers not_found.
json::object tag_subject(db::Connection& c, const std::string& account, const std::string& id) {
  auto r = c.run("SELECT id, name FROM card_tags WHERE account_id = ? AND id = ?", {account, id});
  if (r.rows.empty()) throw not_found("Tag not found");
  return {{"id", r.rows.front().text(0)}, {"name", r.rows.front().text(1)}};
}

json::object status_json(const Status& s) {
  return {{"state", s.state},
          {"met", s.met},
          {"progress", s.progress},
          {"value", nullable(s.value)},
          {"streak", s.streak},
          {"hits", s.hits},
          {"buckets", s.buckets},
          {"daysLeft", s.days_left ? json::value(*s.days_left) : json::value(nullptr)},
          {"periodStart", days::format(s.period_start)},
          {"periodEnd",
           s.period_end ? json::value(days::format(*s.period_end)) : json::value(nullptr)}};
}

// A plan or exercise as a goal's subject ({id, name}); another account's reads as missing.
json::value fitness_subject(db::Connection& c, const std::string& account, const char* table,
                            const std::string& id) {
  // The table name becomes part of the SQL text, so it must be a constant from this code, never a
  // value from a request; callers pass "workout_plans" or "exercises". Exercises with a NULL
  // account_id belong to the shared library and are open to all accounts. The string_view makes ==
  // compare characters instead of pointers.
  const std::string sql = std::string("SELECT id, name FROM ") + table +
                          (std::string_view(table) == "exercises"
                               ? " WHERE id = ? AND (account_id IS NULL OR account_id = ?)"
                               : " WHERE id = ? AND account_id = ?");
  auto r = c.run(sql, {id, account});
  if (r.rows.empty()) return nullptr;
  return json::object{{"id", r.rows[0].text(0)}, {"name", r.rows[0].text(1)}};
}

// Puts together the stored fields, the names of the linked subjects and the freshly computed
// status. Every answer that carries a goal is built here, so the list, the single goal and the
// write operations have the same shape.
json::object goal_json(db::Connection& c, const std::string& account, const Goal& g,
                       const Calendar& cal, PointsCache& cache) {
  json::value metric = nullptr;
  // When the store no longer finds the metric, metricId is still given but "metric" is null. Plans
  // and exercises behave the same way through fitness_subject.
  if (g.metric_id) {
    if (auto m = metrics::Store(c, account).metric(*g.metric_id)) {
      metric =
          json::object{{"id", m->id}, {"name", m->name}, {"unit", metrics::unit_json(m->unit)}};
    }
  }
  // "Today" is the day in the account's time zone, so a goal's period turns over at the user's
  // midnight and not at UTC midnight.
  const auto today = days::day_of(clock::now(), cal.zone);
  const auto status =
      goals::status(rule_of(g), points_of(c, account, g, cal, cache), today, cal.week_start);
  return {
      {"id", g.id},
      {"position", g.position},
      {"name", g.name},
      {"notes", g.notes},
      {"source", g.source},
      {"metricId", nullable(g.metric_id)},
      {"projectId", nullable(g.project_id)},
      {"tagId", nullable(g.tag_id)},
      {"planId", nullable(g.plan_id)},
      {"exerciseId", nullable(g.exercise_id)},
      {"rowMinWeightKg", nullable(g.row_min_weight_kg)},
      {"rowMinReps", g.row_min_reps ? json::value(*g.row_min_reps) : json::value(nullptr)},
      {"nutrientKey", nullable(g.nutrient_key)},
      {"measure", g.measure},
      {"targetMin", nullable(g.target_min)},
      {"targetMax", nullable(g.target_max)},
      {"period", nullable(g.period)},
      {"periodEvery", g.period_every},
      {"startsOn", g.starts_on},
      {"endsOn", nullable(g.ends_on)},
      {"archivedAt", nullable(g.archived_at)},
      {"metric", metric},
      {"project", nullptr},
      {"tag", g.tag_id ? json::value(tag_subject(c, account, *g.tag_id)) : json::value(nullptr)},
      {"plan",
       g.plan_id ? fitness_subject(c, account, "workout_plans", *g.plan_id) : json::value(nullptr)},
      {"exercise", g.exercise_id ? fitness_subject(c, account, "exercises", *g.exercise_id)
                                 : json::value(nullptr)},
      {"status", status_json(status)},
      {"createdAt", g.created_at},
      {"updatedAt", g.updated_at}};
}

Goal must_goal(Store& st, const std::string& id) {
  auto g = st.goal(id);
  if (!g) throw not_found("Goal not found");
  return *g;
}

// Ids of areas this service does not have yet name nothing of the caller's.
void refuse_foreign_ids(Input& in) {
  for (const char* f : {"projectId"}) {
    if (in.id(f)) throw not_found("Not found.");
  }
}

// Reads the goal's fields from `o` over `g` (all of them when creating) and
// checks the whole goal as the form does.
void read_goal(db::Connection& c, const std::string& account, const json::object& o, Goal& g,
               bool creating) {
  // `g` comes in blank when creating and as stored when updating. Fields are merged first, then
  // subjects that do not fit the source are cleared, then the result is checked as a whole. Bad
  // values are collected for in.finish(), whereas an id that names nothing throws not_found at
  // once. `g` may be half changed when this throws, so callers store it only after a normal
  // return.
  Input in(o);
  // When creating, each field counts as given, so a missing one goes through the same defaults as
  // an empty one, such as periodEvery 1. When updating, a missing field keeps its stored value.
  auto given = [&](const char* f) { return creating || o.contains(f); };
  if (given("name")) {
    auto name = in.name("name", 200, false);
    g.name = name.value_or("");
  }
  if (given("notes")) g.notes = fields::trim(in.long_text("notes", 10000).value_or(""));
  // Keeps apart a name that is not a source at all and a known source that has no reader yet; the
  // second gets its own message.
  if (given("source")) {
    auto source = in.text("source").value_or("");
    if (source.empty())
      in.fail("source", "Choose what to track");
    else if (!is_source_name(source))
      in.fail("source", "Choose what to track");
    else if (!source_for(source))
      in.fail("source", "Not available yet");
    g.source = source;
  }
  refuse_foreign_ids(in);
  if (given("metricId")) g.metric_id = in.id("metricId");
  if (given("tagId")) g.tag_id = in.id("tagId");
  if (given("planId")) g.plan_id = in.id("planId");
  if (given("exerciseId")) g.exercise_id = in.id("exerciseId");
  if (given("rowMinWeightKg")) {
    g.row_min_weight_kg = in.number("rowMinWeightKg");
    if (g.row_min_weight_kg && *g.row_min_weight_kg < 0) in.fail("rowMinWeightKg", "At least 0");
  }
  if (given("rowMinReps")) {
    g.row_min_reps = in.integer("rowMinReps");
    if (g.row_min_reps && *g.row_min_reps < 1) in.fail("rowMinReps", "At least 1");
  }
  if (given("measure")) g.measure = in.text("measure").value_or("");
  if (given("targetMin")) g.target_min = in.number("targetMin");
  if (given("targetMax")) g.target_max = in.number("targetMax");
  if (given("period")) {
    auto p = in.text("period");
    if (p && p->empty()) p.reset();
    if (p && *p != "day" && *p != "week" && *p != "month") in.fail("period", "Choose a period");
    g.period = p;
  }
  // A null resets the interval to 1. Zero and negative values pass through here and are refused by
  // the range check further down.
  if (given("periodEvery")) g.period_every = in.integer("periodEvery").value_or(1);
  if (given("startsOn")) {
    auto d = in.day("startsOn");
    if (!d && !in.failed("startsOn")) in.fail("startsOn", "Choose a start date");
    // The empty text stands for "no usable date". The comparison with the end day below skips it,
    // so one bad start date does not cause a second error.
    g.starts_on = d ? days::format(*d) : "";
  }
  if (given("endsOn")) {
    auto d = in.day("endsOn");
    g.ends_on = d ? std::optional<std::string>(days::format(*d)) : std::nullopt;
  }
  // Tests the key itself instead of using given(), so a new goal without "archived" is simply not
  // archived. Archiving twice keeps the first instant, and false clears it.
  if (o.contains("archived")) {
    if (auto a = in.flag("archived")) {
      if (*a && !g.archived_at) g.archived_at = clock::format_instant(clock::now());
      if (!*a) g.archived_at.reset();
    }
  }
  // The subject fields of other sources stay empty.
  if (g.source != "metric") g.metric_id.reset();
  g.project_id.reset();
  if (g.source != "review") g.tag_id.reset();
  if (g.source != "workout") g.plan_id.reset();
  // Runs after all fields are read, so changing the source alone is enough to drop the old
  // subject. A goal moved from exercise to metric loses its exercise and both row minimums even if
  // the body does not mention them.
  if (g.source != "exercise") {
    g.exercise_id.reset();
    g.row_min_weight_kg.reset();
    g.row_min_reps.reset();
  }
  g.nutrient_key.reset();
  // The plan is optional: a workout goal without one passes, but an id that is given must be a
  // plan of this account.
  if (g.plan_id && !in.failed("planId") &&
      fitness_subject(c, account, "workout_plans", *g.plan_id).is_null()) {
    throw not_found("Plan not found");
  }
  // Unlike the plan, the exercise is required. It may come from the library or be the account's
  // own.
  if (g.source == "exercise" && !in.failed("source") && !in.failed("exerciseId")) {
    if (!g.exercise_id) {
      in.fail("exerciseId", "Choose an exercise");
    } else if (fitness_subject(c, account, "exercises", *g.exercise_id).is_null()) {
      throw not_found("Exercise not found");
    }
  }

  std::optional<std::string> tag_name;
  // The tag is optional for review goals. Its name is kept for the default name, and tag_subject
  // itself throws when the tag is not found.
  if (g.source == "review" && g.tag_id && !in.failed("tagId")) {
    tag_name = std::string(tag_subject(c, account, *g.tag_id).at("name").as_string());
  }
  // Kept beyond the check because the default name needs the metric's name and unit.
  std::optional<metrics::Metric> metric;
  if (g.source == "metric" && !in.failed("source")) {
    if (!g.metric_id) {
      if (!in.failed("metricId")) in.fail("metricId", "Choose a metric");
    } else {
      metric = metrics::Store(c, account).metric(*g.metric_id);
      if (!metric) throw not_found("Metric not found");
    }
  }
  // The measures on offer depend on the source and are asked for with the merged goal, so changing
  // only the source can make the stored measure invalid. An unknown source skips this, having
  // failed already.
  if (const auto* source = source_for(g.source); source && !in.failed("metricId")) {
    const auto offered = source->measures(c, account, g);
    if (std::find(offered.begin(), offered.end(), g.measure) == offered.end()) {
      in.fail("measure", "Choose how to measure it");
    }
  }
  // One bound is enough, which allows "at least" and "at most" goals. The failed() guards stop an
  // unreadable number from also being reported as missing.
  if (!g.target_min && !g.target_max && !in.failed("targetMin") && !in.failed("targetMax")) {
    in.fail("targetMin", "Enter a number");
  }
  if (g.target_min && g.target_max && *g.target_max < *g.target_min) {
    in.fail("targetMax", "The top of the range must be at least the bottom");
  }
  // With a period the interval runs from 1 to 366; without one it must be exactly 1. Every 2 weeks
  // passes, while 2 with no period is refused.
  if (!in.failed("periodEvery")) {
    if (g.period_every < 1)
      in.fail("periodEvery", "At least 1");
    else if (g.period && g.period_every > 366)
      in.fail("periodEvery", "At most 366");
    else if (!g.period && g.period_every != 1)
      in.fail("periodEvery", "1 without a period");
  }
  // Compares the days as text, relying on days::format output sorting in calendar order. A goal
  // that starts and ends on the same day is allowed.
  if (!g.starts_on.empty() && g.ends_on && *g.ends_on < g.starts_on) {
    in.fail("endsOn", "Must be on or after the start");
  }
  if (creating && g.starts_on.empty() && !in.failed("startsOn")) {
    in.fail("startsOn", "Choose a start date");
  }
  // Has to come before the default name is built, so that the wording works from values that
  // passed the checks.
  in.finish();
  // Only an empty name is generated. A name already stored, generated or typed, stays when an
  // update changes the target without sending a name.
  if (g.name.empty()) {
    Words w;
    w.source = g.source;
    w.measure = g.measure;
    w.target_min = g.target_min;
    w.target_max = g.target_max;
    w.period = g.period;
    w.every = static_cast<int>(g.period_every);
    if (metric) {
      w.metric_name = metric->name;
      w.unit = metric->unit;
    }
    w.tag_name = tag_name;
    // Gives no name both when the id is unset and when the subject is not found, so the caller can
    // assign the result either way.
    auto subject_name = [&](const char* table, const std::optional<std::string>& id) {
      std::optional<std::string> out;
      if (id) {
        auto v = fitness_subject(c, account, table, *id);
        if (v.is_object()) out = std::string(v.as_object().at("name").as_string());
      }
      return out;
    };
    w.plan_name = subject_name("workout_plans", g.plan_id);
    w.exercise_name = subject_name("exercises", g.exercise_id);
    w.row_min_weight_kg = g.row_min_weight_kg;
    w.row_min_reps = g.row_min_reps;
    g.name = default_name(w);
  }
}

// Runs `f` with the connection, a Store bound to the account and the account's calendar, so a
// handler gets the time zone and week start from the same read as its goals.
template <class F>
auto read(Services& s, const std::string& account, F&& f) {
  return s.db.read_value([&](db::Connection& c) {
    Store st(c, account);
    return f(c, st, metrics::calendar_of(c, account));
  });
}

// Like `read`, but takes the account's lock before anything is loaded. update_goal and move_goal
// read a goal and then write it back, so loading it before the lock could overwrite a change made
// in between.
template <class F>
auto write(Services& s, const std::string& account, F&& f) {
  return s.db.write_value([&](db::Connection& c) {
    metrics::lock_account(c, s.db.dialect(), account);
    Store st(c, account);
    return f(c, st, metrics::calendar_of(c, account));
  });
}

}  // namespace

json::value list_goals(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  GoalFilter f;
  f.archived_only = in.flag("archivedOnly").value_or(false);
  f.source = in.text("source");
  if (f.source && f.source->empty()) f.source.reset();
  if (f.source && !is_source_name(*f.source)) in.fail("source", "Choose a source");
  f.metric_id = in.id("metricId");
  f.tag_id = in.id("tagId");
  f.untagged = in.flag("untagged").value_or(false);
  refuse_foreign_ids(in);
  in.finish();
  const auto limit = metrics::page_limit(o, 50);
  f.offset = metrics::page_offset(s.secret_key, account, "goals", o);
  // One goal more than the page holds. With a limit of 50, a 51st goal only signals that a next
  // cursor is due; the loop stops before it, so its status is not computed.
  f.limit = limit + 1;
  return read(s, account, [&](db::Connection& c, Store& st, const Calendar& cal) {
    // A filter on a metric or tag the account does not have answers not_found instead of an empty
    // list.
    if (f.metric_id && !metrics::Store(c, account).metric(*f.metric_id)) {
      throw not_found("Metric not found");
    }
    if (f.tag_id) tag_subject(c, account, *f.tag_id);
    auto list = st.goals(f);
    json::array items;
    PointsCache cache;
    for (std::size_t i = 0; i < list.size() && i < limit; ++i) {
      items.push_back(goal_json(c, account, list[i], cal, cache));
    }
    return json::value(json::object{
        {"items", items},
        {"nextCursor", list.size() > limit ? json::value(metrics::next_cursor(
                                                 s.secret_key, account, "goals", f.offset + limit))
                                           : json::value(nullptr)}});
  });
}

// Resolves ids to names without needing a goal. Ids that are left out come back as null, but a
// single id that is not found fails the whole request.
json::value goal_subjects(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  auto metric_id = in.id("metricId");
  auto tag_id = in.id("tagId");
  auto plan_id = in.id("planId");
  auto exercise_id = in.id("exerciseId");
  refuse_foreign_ids(in);
  in.finish();
  return read(s, account, [&](db::Connection& c, Store&, const Calendar&) {
    json::value metric = nullptr;
    // tag_subject throws by itself, while the plan, exercise and metric lookups report a missing
    // row by an empty result that is turned into an error here.
    json::value tag = tag_id ? json::value(tag_subject(c, account, *tag_id)) : json::value(nullptr);
    json::value plan = nullptr, exercise = nullptr;
    if (plan_id) {
      plan = fitness_subject(c, account, "workout_plans", *plan_id);
      if (plan.is_null()) throw not_found("Plan not found");
    }
    if (exercise_id) {
      exercise = fitness_subject(c, account, "exercises", *exercise_id);
      if (exercise.is_null()) throw not_found("Exercise not found");
    }
    if (metric_id) {
      auto m = metrics::Store(c, account).metric(*metric_id);
      if (!m) throw not_found("Metric not found");
      metric =
          json::object{{"id", m->id}, {"name", m->name}, {"unit", metrics::unit_json(m->unit)}};
    }
    return json::value(json::object{{"metric", metric},
                                    {"project", nullptr},
                                    {"tag", tag},
                                    {"plan", plan},
                                    {"exercise", exercise}});
  });
}

json::value get_goal(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "goalId");
  return read(s, account, [&](db::Connection& c, Store& st, const Calendar& cal) {
    PointsCache cache;
    return json::value(goal_json(c, account, must_goal(st, id), cal, cache));
  });
}

// Answers the goal's value per bucket between two days. `to` defaults to today in the account's
// zone, and `from` to a start that depends on the goal's period and interval.
json::value goal_series(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "goalId");
  Input in(o);
  auto from = in.day("from");
  auto to = in.day("to");
  in.finish();
  return read(s, account, [&](db::Connection& c, Store& st, const Calendar& cal) {
    const auto g = must_goal(st, id);
    const auto rule = rule_of(g);
    const auto today = days::day_of(clock::now(), cal.zone);
    const auto last = to.value_or(today);
    auto first = from;
    if (!first) {
      // The last 12 buckets up to `to`.
      switch (rule.period) {
        case Period::day:
          // Eleven steps back plus the bucket of `last` makes twelve. Ending on the 20th with an
          // interval of 1, the range starts on the 9th.
          first = days::add(last, -11L * rule.every);
          break;
        case Period::week:
          // 77 days are 11 weeks of 7 days. An interval of 2 doubles that to 154.
          first = days::add(last, -77L * rule.every);
          break;
        case Period::month:
          // Goes to the first of the month before stepping back, so a day such as the 31st is not
          // carried into a shorter month. From December with an interval of 1 this gives January
          // of the same year.
          first = days::add_months(days::month_start(last), -11L * rule.every);
          break;
        case Period::none:
          // Without a period there are no repeating buckets to go back over, so the default range
          // is the last day alone.
          first = last;
          break;
      }
    }
    // Also catches a `from` after today when `to` was left out.
    if (*first > last) throw invalid({{"to", "invalid", "Must be on or after the start"}});
    // Reads the points directly since only one goal is involved and there is nothing to share. An
    // empty result means the range needs more than kMaxBuckets, which is an input error and not an
    // empty series.
    auto buckets = series(rule, read_points(c, account, g, cal), *first, last, today,
                          cal.week_start, kMaxBuckets);
    if (!buckets) throw invalid({{"from", "invalid", "At most 1000 buckets at a time"}});
    json::array out;
    for (const auto& b : *buckets) {
      out.push_back(json::object{
          {"start", days::format(b.start)}, {"value", nullable(b.value)}, {"hit", b.hit}});
    }
    return json::value(json::object{{"buckets", out}});
  });
}

// The id is made here, and read_goal fills the rest of a blank goal from the body. Since read_goal
// throws on bad input, nothing is inserted unless the whole goal passed.
json::value create_goal(Services& s, const std::string& account, const json::object& o) {
  return write(s, account, [&](db::Connection& c, Store& st, const Calendar& cal) {
    Goal g;
    g.id = crypto::uuid_v4();
    read_goal(c, account, o, g, true);
    st.insert(g, clock::format_instant(clock::now()));
    PointsCache cache;
    return json::value(goal_json(c, account, g, cal, cache));
  });
}

// The stored goal is loaded under the lock and the body is merged over it, so the checks see the
// combined result and not just the fields sent.
json::value update_goal(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "goalId");
  return write(s, account, [&](db::Connection& c, Store& st, const Calendar& cal) {
    auto g = must_goal(st, id);
    // A name cleared to blank takes the default name again.
    read_goal(c, account, o, g, false);
    st.update(g, clock::format_instant(clock::now()));
    PointsCache cache;
    // Loads the goal again, so the answer shows the row as the store now holds it. It can be
    // dereferenced because must_goal found the goal earlier in the same write.
    return json::value(goal_json(c, account, *st.goal(id), cal, cache));
  });
}

json::value delete_goal(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "goalId");
  write(s, account, [&](db::Connection&, Store& st, const Calendar&) {
    if (!st.remove(id)) throw not_found("Goal not found");
    return 0;
  });
  return nullptr;
}

// Changes only the goal's place in the list. The index counts from 0; one past the end is not
// refused here but handed on to Store::move.
json::value move_goal(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "goalId");
  Input in(o);
  auto index = in.integer("index");
  // A missing or null index is an error, while one that could not be read has its own failure
  // already and is not reported twice.
  if (!index && !in.failed("index")) in.fail("index", "Required");
  if (index && *index < 0) in.fail("index", "At least 0");
  in.finish();
  return write(s, account, [&](db::Connection& c, Store& st, const Calendar& cal) {
    auto g = must_goal(st, id);
    // An archived goal has to be restored first; the request is refused as a conflict because the
    // input itself is valid.
    if (g.archived_at) throw conflict("Restore the goal before moving it.");
    st.move(id, *index, clock::format_instant(clock::now()));
    PointsCache cache;
    return json::value(goal_json(c, account, *st.goal(id), cal, cache));
  });
}

void add_routes(http::Api& api, Services& s) {
  using http::Access;
  using metrics::operation_route;
  // 65536 bytes, applied to the POST and PATCH routes, the ones whose operations take a body.
  constexpr std::size_t kBody = 64 * 1024;
  api.add("GET", "/api/goals", Access::session,
          operation_route(s, list_goals, {},
                          {"archivedOnly", "source", "metricId", "projectId", "tagId", "planId",
                           "exerciseId", "untagged", "cursor", "limit"}));
  api.add("POST", "/api/goals", Access::session, operation_route(s, create_goal, {}, {}, 201),
          kBody);
  api.add("GET", "/api/goals/subjects", Access::session,
          operation_route(s, goal_subjects, {},
                          {"metricId", "projectId", "tagId", "planId", "exerciseId"}));
  api.add("GET", "/api/goals/{goalId}", Access::session,
          operation_route(s, get_goal, {"goalId"}, {}));
  api.add("PATCH", "/api/goals/{goalId}", Access::session,
          operation_route(s, update_goal, {"goalId"}, {}), kBody);
  api.add("DELETE", "/api/goals/{goalId}", Access::session,
          operation_route(s, delete_goal, {"goalId"}, {}));
  // A route of its own because read_goal does not read a position, so PATCH cannot move a goal.
  api.add("POST", "/api/goals/{goalId}/move", Access::session,
          operation_route(s, move_goal, {"goalId"}, {}), kBody);
  api.add("GET", "/api/goals/{goalId}/series", Access::session,
          operation_route(s, goal_series, {"goalId"}, {"from", "to"}));
}

}  // namespace qv::goals
