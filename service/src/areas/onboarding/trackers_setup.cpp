// The metrics and goals step: starter metrics to log, and a weight goal.
#include <fmt/format.h>

#include "areas/goals/store.h"
#include "areas/metrics/input.h"
#include "areas/metrics/store.h"
#include "areas/metrics/units.h"
#include "areas/notes/text.h"
#include "areas/onboarding/questionnaire.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/days.h"

namespace qv::onboarding {

namespace json = boost::json;

namespace {

// The unit codes end up in the item's detail and are looked up in the units table on creation, so
// they must match codes stored there.
struct Tracker {
  const char* value;
  const char* name;
  const char* description;
  const char* metric_unit;    // unit code for metric units
  const char* imperial_unit;  // unit code for imperial units
};

const std::vector<Tracker>& trackers() {
  static const std::vector<Tracker> list{
      {"weight", "Weight", "Your body weight.", "kg", "lb"},
      {"sleep", "Sleep", "Hours slept each night.", "h", "h"},
      {"water", "Water", "What you drink in a day.", "l", "l"},
      {"steps", "Steps", "Steps walked in a day.", "count", "count"},
  };
  return list;
}

// Leads from an item's name back to its tracker by exact text; nullptr when there is none.
const Tracker* tracker_named(std::string_view name) {
  for (const auto& t : trackers())
    if (name == t.name) return &t;
  return nullptr;
}

// Used both as the item's name, which `exists` looks up, and as the stored goal's name, so the two
// cannot drift apart.
constexpr const char* kWeightGoal = "Lose weight";

// Reads the `units` answer that belongs to the core's step. Without it the metric units are used,
// so a partial answer set still gets a valid unit.
bool imperial(const json::object& answers) {
  const auto* u = answers.if_contains("units");
  return u && u->is_string() && u->as_string() == "imperial";
}

// Whether the array answer `id` lists `value`; an absent answer or one that is not an array means
// no.
bool chosen(const json::object& answers, std::string_view id, std::string_view value) {
  const auto* v = answers.if_contains(id);
  if (!v || !v->is_array()) return false;
  for (const auto& item : v->as_array())
    if (item.is_string() && item.as_string() == value) return true;
  return false;
}

// Gives a weight only when `lose_weight` is true and `goal_weight` is a number; either one alone
// gives no goal.
std::optional<double> goal_weight(const json::object& answers) {
  const auto* lose = answers.if_contains("lose_weight");
  const auto* weight = answers.if_contains("goal_weight");
  if (!lose || !lose->is_bool() || !lose->as_bool() || !weight || !weight->is_number())
    return std::nullopt;
  // JSON numbers may be held as integers or doubles; to_number converts both, so 70 and 70.0 give
  // the same value.
  return weight->to_number<double>();
}

// Drops trailing zeros, so 70.0 becomes \"70\" and 72.5 stays \"72.5\". It keeps six significant
// digits, and `create` parses this text back, so 172.3456 is stored as 172.346.
std::string weight_text(double value) { return fmt::format("{:g}", value); }

// The current date in the account's own time zone, which can differ from the UTC date around
// midnight.
std::string today(db::Connection& c, const std::string& account) {
  const auto cal = metrics::calendar_of(c, account);
  return days::format(days::day_of(clock::now(), cal.zone));
}

// The live metric of that name (ignoring case), if any.
std::optional<metrics::Metric> metric_named(db::Connection& c, const std::string& account,
                                            const std::string& name) {
  // The argument is lowered here and the column in SQL, so neither side's case matters.
  auto r = c.run("SELECT id FROM metrics WHERE account_id = ? AND LOWER(name) = ? LIMIT 1",
                 {account, notes::text::lower(name)});
  if (r.rows.empty()) return std::nullopt;
  return metrics::Store(c, account).metric(r.rows.front().text(0));
}

// Creates the metric with one of the shared units, the rows without an account. If the code is not
// found there, it returns without creating anything.
void create_metric(Target& t, const Tracker& tracker, const std::string& unit_code) {
  auto unit_row =
      t.c.run("SELECT id FROM units WHERE account_id IS NULL AND code = ?", {unit_code});
  if (unit_row.rows.empty()) return;
  metrics::Store st(t.c, t.account_id);
  auto unit = st.unit(unit_row.rows.front().text(0));
  if (!unit) return;
  metrics::Metric m;
  m.id = crypto::uuid_v4();
  m.name = tracker.name;
  m.description = tracker.description;
  m.unit = *unit;
  // Whether several entries a day are allowed, and how they are combined, follows from the unit's
  // kind, not from the tracker table.
  m.allow_multiple = metrics::default_allow_multiple(unit->kind);
  m.daily_agg = metrics::default_daily_agg(unit->kind);
  st.insert_metric(m, clock::format_instant(clock::now()));
}

// The weight goal: the latest weight at most the goal weight, from today on. The target is
// given in `unit_code`; a Weight metric the user already had may count in another weight unit.
void create_weight_goal(Target& t, double target, const std::string& unit_code) {
  // The goal has to point at a metric, so the Weight metric must already exist. `items` sees to
  // this by listing it before the goal.
  auto weight = metric_named(t.c, t.account_id, "Weight");
  // A user's own metric may be called \"Weight\" yet measure something else; a weight target would
  // mean nothing there, so no goal is made.
  if (!weight || weight->unit.kind != "weight") return;
  if (weight->unit.code != unit_code) {
    auto r = t.c.run("SELECT factor FROM units WHERE account_id IS NULL AND code = ?", {unit_code});
    if (r.rows.empty()) return;
    // Multiplying by the given unit's factor reaches the common base, and dividing by the metric's
    // factor leaves it. With factors of, say, 0.45 and 1, a target of 160 becomes 72.
    target = target * std::stod(r.rows.front().text(0)) / weight->unit.factor;
  }
  goals::Goal g;
  g.id = crypto::uuid_v4();
  g.name = kWeightGoal;
  g.source = "metric";
  g.metric_id = weight->id;
  g.measure = "last";
  // Only the upper bound is set here, which is what makes this a goal of getting down to a weight.
  g.target_max = target;
  g.starts_on = today(t.c, t.account_id);
  goals::Store(t.c, t.account_id).insert(g, clock::format_instant(clock::now()));
}

}  // namespace

AreaSetup trackers_setup() {
  AreaSetup s;
  std::vector<Option> options;
  for (const auto& t : trackers()) options.push_back({t.value, t.name});
  s.step = {"Metrics and goals",
            "Numbers to keep an eye on, and where you want them to go.",
            {{"trackers", "multi", "What do you want to track?",
              "Each becomes a metric you can log every day.", json::array{"weight", "sleep"},
              std::nullopt, std::nullopt, options, std::nullopt, std::nullopt},
             {"lose_weight",
              "boolean",
              "I want to lose weight",
              "Adds a goal for your weight.",
              false,
              std::nullopt,
              std::nullopt,
              {},
              std::nullopt,
              std::nullopt},
             {"goal_weight",
              "number",
              "Goal weight",
              "The weight you want to reach.",
              nullptr,
              std::string("lose_weight"),
              std::string("weight"),
              {},
              20.0,
              1000.0}}};
  s.items = [](const json::object& answers) {
    std::vector<StarterItem> out;
    const auto target = goal_weight(answers);
    for (const auto& t : trackers()) {
      // A weight goal brings in the Weight metric even if it was not ticked. With trackers
      // [\"sleep\"] and a goal of 70, the items are Weight, Sleep and then \"Lose weight\". The
      // string_view makes the comparison one of text, not of pointers.
      const bool wanted =
          chosen(answers, "trackers", t.value) || (target && std::string_view(t.value) == "weight");
      if (wanted)
        out.push_back({"metric", t.name, imperial(answers) ? t.imperial_unit : t.metric_unit});
    }
    // Added after the metrics because the commit creates items in this order and the goal looks up
    // its metric.
    if (target) {
      out.push_back({"goal", kWeightGoal,
                     "Reach " + weight_text(*target) + (imperial(answers) ? " lb" : " kg")});
    }
    return out;
  };
  s.exists = [](Target& t, const StarterItem& item) {
    // A table name cannot be a bound parameter, so it is formatted in, chosen from these two
    // literals; the account and name are still bound.
    const char* table = item.kind == "goal" ? "goals" : "metrics";
    return !t.c.run(fmt::format("SELECT 1 FROM {} WHERE account_id = ? AND LOWER(name) = ? LIMIT 1",
                                table),
                    {t.account_id, notes::text::lower(item.name)})
                .rows.empty();
  };
  s.create = [](Target& t, const StarterItem& item) {
    // Taken before either kind of item is written, as goals depend on metrics.
    metrics::lock_account(t.c, t.dialect, t.account_id);
    if (item.kind == "metric") {
      // For a metric the detail is the bare unit code that `items` chose, such as \"kg\", and is
      // passed on as such.
      if (const auto* tracker = tracker_named(item.name); tracker && item.detail)
        create_metric(t, *tracker, *item.detail);
    } else if (item.kind == "goal" && item.detail) {
      // The detail is "Reach <number> <unit code>", as `items` wrote it.
      const auto& d = *item.detail;
      // In \"Reach 70 lb\" the first space is at 5 and the last at 8, so the number starts at 6
      // and is two characters long, \"70\", and the unit is \"lb\". Rewording the detail in
      // `items` without changing this would break the parsing.
      const auto start = d.find(' ') + 1;
      const auto unit_at = d.rfind(' ');
      create_weight_goal(t, std::stod(d.substr(start, unit_at - start)), d.substr(unit_at + 1));
    }
  };
  return s;
}

}  // namespace qv::onboarding
