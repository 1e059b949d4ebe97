/*
 * Maps a unit's kind to its defaults and turns stored values into display text. The kind string
 * drives the choices: daily combinations, several entries a day, the allowed range and the format.
 * format_value handles yes/no, durations and whole likert answers itself and sends the rest
 * through format_number before adding the symbol. Nothing here rejects an unknown kind except
 * is_unit_kind, so ask that first; the other functions fall through to their last case.
 */
#include "areas/metrics/units.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace qv::metrics {

bool is_unit_kind(std::string_view kind) {
  static constexpr std::array<std::string_view, 9> kinds{"percent", "duration", "distance",
                                                         "volume",  "weight",   "energy",
                                                         "boolean", "scalar",   "likert"};
  for (auto k : kinds) {
    if (k == kind) return true;
  }
  return false;
}

// The default leads and is skipped in the loop so it is not offered twice: likert gives avg, sum,
// max, last.
std::vector<std::string> daily_aggs_for(std::string_view kind) {
  if (kind == "boolean") return {"any", "last"};
  const auto first = default_daily_agg(kind);
  std::vector<std::string> out{first};
  for (const char* a : {"sum", "avg", "max", "last"}) {
    if (first != a) out.emplace_back(a);
  }
  return out;
}

std::string default_daily_agg(std::string_view kind) {
  if (kind == "duration" || kind == "distance" || kind == "volume" || kind == "energy")
    return "sum";
  if (kind == "boolean") return "any";
  if (kind == "likert") return "avg";
  return "last";
}

bool default_allow_multiple(std::string_view kind) {
  return kind == "duration" || kind == "distance" || kind == "volume" || kind == "energy";
}

AllowedRange allowed_values(const Unit& unit) {
  if (unit.kind == "likert") return {0.0, 4.0};
  if (unit.kind == "scalar" || unit.kind == "boolean") return {};
  // Inverts value × factor + offset to find where the base unit reaches 0, so factor must not be
  // 0. A percent unit with factor 0.01 and offset 0 allows 0 to 100.
  const double zero = (0 - unit.offset) / unit.factor;
  if (unit.kind == "percent") return {zero, (1 - unit.offset) / unit.factor};
  return {zero, std::nullopt};
}

std::string format_duration(double seconds) {
  // Rounding comes before the split, so 59.6 becomes "1 min" and not "60 s".
  const long long total = std::llround(std::fabs(seconds));
  // Testing total keeps -0.4 from showing as "-0 s".
  const std::string sign = seconds < 0 && total > 0 ? "-" : "";
  const long long h = total / 3600, m = total % 3600 / 60, s = total % 60;
  std::string out;
  // From one hour up the seconds are dropped: 3725 gives "1 h 2 min".
  if (h > 0) {
    out = std::to_string(h) + " h";
    if (m > 0) out += " " + std::to_string(m) + " min";
  } else if (m > 0) {
    out = std::to_string(m) + " min";
    if (s > 0) out += " " + std::to_string(s) + " s";
  } else {
    out = std::to_string(s) + " s";
  }
  return sign + out;
}

std::string format_number(double value) {
  const double rounded = std::round(value * 100) / 100;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f", std::fabs(rounded));
  std::string digits(buf);
  auto dot = digits.find('.');
  std::string whole = digits.substr(0, dot), frac = digits.substr(dot + 1);
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  std::string grouped;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes in wherever a multiple of three digits remains: 1234567 gets one before the 2
    // and one before the 5.
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += ',';
    grouped += whole[i];
  }
  std::string out = (rounded < 0 ? "-" : "") + grouped;
  if (!frac.empty()) out += "." + frac;
  return out;
}

std::string format_value(double value, const Unit& unit) {
  if (unit.kind == "boolean") return value != 0 ? "Yes" : "No";
  if (unit.kind == "duration") return format_duration(value * unit.factor + unit.offset);
  // A fractional likert value, such as an average of 2.5, has no label and is shown as a number.
  if (unit.kind == "likert" && value == std::floor(value) && value >= 0 && value <= 4) {
    static constexpr std::array<const char*, 5> labels{"Strongly disagree", "Disagree", "Neutral",
                                                       "Agree", "Strongly agree"};
    return labels[static_cast<std::size_t>(value)];
  }
  auto text = format_number(value);
  if (unit.symbol == "%") return text + "%";
  if (!unit.symbol.empty()) return text + " " + unit.symbol;
  return text;
}

std::string unit_code_for(std::string_view name, std::string_view symbol) {
  auto slug = [](std::string_view text) {
    std::string out;
    bool dash = false;
    for (unsigned char ch : text) {
      const char c = static_cast<char>(ch >= 'A' && ch <= 'Z' ? ch - 'A' + 'a' : ch);
      if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
        // A run of other characters becomes one dash, written only when a further letter or digit
        // follows: "Cups (US)" gives "cups-us".
        if (dash && !out.empty()) out += '-';
        dash = false;
        out += c;
      } else {
        dash = true;
      }
    }
    // The cut can land just after a dash, so trailing dashes are stripped afterwards.
    if (out.size() > 20) out.resize(20);
    while (!out.empty() && out.back() == '-') out.pop_back();
    return out;
  };
  auto code = slug(name);
  if (code.empty()) code = slug(symbol);
  return code.empty() ? "unit" : code;
}

}  // namespace qv::metrics
