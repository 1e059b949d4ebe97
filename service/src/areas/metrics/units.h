#pragma once
// Units and the values measured in them.
//
// A unit has a kind; a value v in the unit is v × factor + offset in the
// kind's base unit (seconds, kilograms, metres, millilitres, kilocalories,
// fractions). Yes/no values are stored as 1 and 0; likert answers are the
// integers 0–4. Formatting here is the one text every area shows a metric
// value in (durations as "1 h 30 min", likert answers by their label).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::metrics {

struct Unit {
  std::string id;
  std::optional<std::string> account_id;  // none for built-in units
  std::string code;
  std::string name;
  std::string symbol;
  std::string kind;
  double factor = 1;
  double offset = 0;
};

// percent, duration, distance, volume, weight, energy, boolean, scalar, likert
bool is_unit_kind(std::string_view kind);
// The daily combinations offered for a kind, the default first.
std::vector<std::string> daily_aggs_for(std::string_view kind);
std::string default_daily_agg(std::string_view kind);
// Several entries a day are on by default for amounts that add up.
bool default_allow_multiple(std::string_view kind);

// The values a unit allows, in the unit (none: unbounded on that side).
struct AllowedRange {
  std::optional<double> min;
  std::optional<double> max;
};
AllowedRange allowed_values(const Unit& unit);

// "1 h 30 min", "45 s", "2 h", "3 min 5 s"; seconds are rounded.
std::string format_duration(double seconds);
// At most 2 decimals with grouping: "1,234.5".
std::string format_number(double value);
// The value as the metric shows it (see the header comment).
std::string format_value(double value, const Unit& unit);
// The lower-case code a custom unit gets from its name or symbol.
std::string unit_code_for(std::string_view name, std::string_view symbol);

}  // namespace qv::metrics
