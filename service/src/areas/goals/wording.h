#pragma once
// The words of a goal that the service needs: its default name, made from the
// subject and the rule exactly as the web client words them (both read the
// same table of cases in their tests).

#include <optional>
#include <string>

#include "areas/metrics/units.h"

namespace qv::goals {

struct Words {
  std::string source;   // metric, review, workout, exercise, nutrition
  std::string measure;  // last, sum, avg, max, count, duration
  std::optional<double> target_min;
  std::optional<double> target_max;
  std::optional<std::string> period;  // day, week, month
  int every = 1;
  std::optional<std::string> metric_name;
  std::optional<metrics::Unit> unit;  // the metric's unit
  std::optional<std::string> project_name;
  std::optional<std::string> tag_name;
  std::optional<std::string> plan_name;
  std::optional<std::string> exercise_name;
  std::optional<std::string> nutrient_name;
  std::optional<std::string> nutrient_unit;
  std::optional<double> row_min_weight_kg;
  std::optional<std::int64_t> row_min_reps;
};

std::string measure_label(const std::string& source, const std::string& measure);
// An amount as the goal shows it ("3 workouts", "1 h 30 min", "70 kg").
std::string format_amount(const Words& w, double value);
std::string target_text(const Words& w);   // "At least 70 kg", "Between 60–70 kg"
std::string rule_text(const Words& w);     // "At least 70 kg per week"
std::string subject_text(const Words& w);  // "Weight · latest value"
// The subject up to its " · ", ": ", then the rule with its first letter lower-cased.
std::string default_name(const Words& w);

}  // namespace qv::goals
