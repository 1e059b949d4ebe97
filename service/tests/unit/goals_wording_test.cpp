// Goal default names from the table of cases the web client's tests read too,
// and the unit formatting under them.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "areas/goals/wording.h"

namespace qv::goals {
namespace {

namespace json = boost::json;

// A missing key and a JSON null both come back as nullopt, so the table may use either for an
// unset limit. Integers and decimals both convert to double, while a string value throws and fails
// the test.
std::optional<double> num(const json::object& o, const char* f) {
  const auto* v = o.if_contains(f);
  if (!v || v->is_null()) return std::nullopt;
  return v->to_number<double>();
}
// Gives nothing when the key is absent or holds anything but an object, null included. An object
// must carry a string "name", because at() throws without it.
std::optional<std::string> name_of(const json::object& o, const char* f) {
  const auto* v = o.if_contains(f);
  if (!v || !v->is_object()) return std::nullopt;
  return std::string(v->as_object().at("name").as_string());
}

TEST(GoalWording, DefaultNamesFromTheSharedTable) {
  // Climbs from the folder of this source file to its parent, then down into "vectors", so the
  // source tree must be present when the test runs.
  const auto file =
      std::filesystem::path(__FILE__).parent_path().parent_path() / "vectors" / "goal_names.json";
  std::ifstream in(file);
  ASSERT_TRUE(in) << file;
  std::stringstream text;
  text << in.rdbuf();
  const auto cases = json::parse(text.str()).as_array();
  // Without this floor an empty table would pass, as the loop below would compare nothing.
  ASSERT_GT(cases.size(), 10u);
  for (const auto& c : cases) {
    const auto& g = c.at("goal").as_object();
    Words w;
    w.source = g.at("source").as_string();
    w.measure = g.at("measure").as_string();
    w.target_min = num(g, "targetMin");
    w.target_max = num(g, "targetMax");
    if (const auto* p = g.if_contains("period"); p && p->is_string())
      w.period = std::string(p->as_string());
    // Unlike "period" above, a value present here must be a number: null would throw.
    if (const auto* e = g.if_contains("periodEvery"))
      w.every = static_cast<int>(e->to_number<double>());
    if (const auto* m = g.if_contains("metric")) {
      const auto& mo = m->as_object();
      w.metric_name = std::string(mo.at("name").as_string());
      const auto& u = mo.at("unit").as_object();
      metrics::Unit unit;
      unit.kind = u.at("kind").as_string();
      unit.symbol = u.at("symbol").as_string();
      unit.factor = u.at("factor").to_number<double>();
      w.unit = unit;
    }
    w.plan_name = name_of(g, "plan");
    w.exercise_name = name_of(g, "exercise");
    w.tag_name = name_of(g, "tag");
    w.row_min_weight_kg = num(g, "rowMinWeightKg");
    if (auto reps = num(g, "rowMinReps")) w.row_min_reps = static_cast<std::int64_t>(*reps);
    EXPECT_EQ(default_name(w), std::string(c.at("name").as_string()));
  }
}

TEST(MetricUnits, FormatsAndCodes) {
  // The factor 60 turns the unit's own number into seconds: 90 minutes is 5400 s, written "1 h 30
  // min".
  metrics::Unit minutes{"", std::nullopt, "min", "Minutes", "min", "duration", 60, 0};
  EXPECT_EQ(metrics::format_value(90, minutes), "1 h 30 min");
  EXPECT_EQ(metrics::format_duration(3600), "1 h");
  EXPECT_EQ(metrics::format_duration(185), "3 min 5 s");
  EXPECT_EQ(metrics::format_duration(45), "45 s");
  EXPECT_EQ(metrics::format_number(1234.5), "1,234.5");
  EXPECT_EQ(metrics::format_number(1234567.456), "1,234,567.46");
  // Values are counted in the unit itself, so 42 is written "42%" and the allowed range is 0 to
  // 100, not 0 to 1.
  metrics::Unit pct{"", std::nullopt, "%", "Percent", "%", "percent", 0.01, 0};
  EXPECT_EQ(metrics::format_value(42, pct), "42%");
  auto range = metrics::allowed_values(pct);
  EXPECT_DOUBLE_EQ(*range.min, 0);
  EXPECT_DOUBLE_EQ(*range.max, 100);
  // Letters are lowered and the run " / " becomes one hyphen. A name with nothing usable falls
  // back to the symbol, and then to the fixed word "unit".
  EXPECT_EQ(metrics::unit_code_for("Beats / min", "bpm"), "beats-min");
  EXPECT_EQ(metrics::unit_code_for("!!!", "x"), "x");
  EXPECT_EQ(metrics::unit_code_for("!!!", "?"), "unit");
}

}  // namespace
}  // namespace qv::goals
