/*
 * Turns a goal's rule and subject into English phrases. The amount comes first: format_amount and
 * range_text pick count words, a duration, the metric's unit or a plain number with a suffix. From
 * there target_text adds the bounds, rule_text adds the period, and default_name joins the
 * shortened subject to the rule. The functions keep no state, and the order of their tests decides
 * which wording wins.
 */
#include "areas/goals/wording.h"

namespace qv::goals {

namespace {

using metrics::format_number;

struct Count {
  const char* one;
  const char* many;
};

// The count words of an amount, when it is one.
std::optional<Count> count_words(const Words& w) {
  // Durations are ruled out before any source is looked at, so time spent on workouts or reviews
  // is never worded as a count.
  if (w.measure == "duration") return std::nullopt;
  if (w.source == "metric") {
    if (w.measure == "count") return Count{"entry", "entries"};
    // A yes/no metric adds up to a number of times, whatever the remaining measure is.
    if (w.unit && w.unit->kind == "boolean") return Count{"time", "times"};
    return std::nullopt;
  }
  if (w.source == "review" && w.measure == "count") return Count{"card", "cards"};
  if (w.source == "workout" && w.measure == "count") return Count{"workout", "workouts"};
  if (w.source == "exercise" && w.measure == "count") return Count{"set", "sets"};
  return std::nullopt;
}

bool is_duration(const Words& w) {
  return w.measure == "duration" || (w.source == "metric" && w.unit && w.unit->kind == "duration");
}

// The symbol that follows a plain number, or nothing.
std::string suffix(const Words& w) {
  // Counted sets do not get here, because both callers try count_words first; what is left for an
  // exercise is a weight.
  if (w.source == "exercise") return " kg";
  if (w.source == "nutrition") return w.nutrient_unit ? " " + *w.nutrient_unit : "";
  if (w.source == "metric" && w.unit) {
    // The percent sign sits directly against the number, while other symbols take a space.
    if (w.unit->symbol == "%") return "%";
    if (!w.unit->symbol.empty()) return " " + w.unit->symbol;
  }
  return "";
}

std::string lower_first(std::string s) {
  // Only ASCII capitals change, so a name starting with a multi-byte UTF-8 letter passes through
  // intact.
  if (!s.empty() && s[0] >= 'A' && s[0] <= 'Z') s[0] = static_cast<char>(s[0] - 'A' + 'a');
  return s;
}

std::string lower(std::string s) {
  for (auto& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

std::string range_text(const Words& w, double a, double b) {
  // A range takes the plural whatever its ends are, as in "1–3 workouts".
  if (auto c = count_words(w)) return format_number(a) + "–" + format_number(b) + " " + c->many;
  const bool each = is_duration(w) || (w.source == "metric" && w.unit && w.unit->kind == "likert");
  // Durations and likert answers are written out in full at both ends, since one trailing unit
  // would not fit them.
  if (each) return format_amount(w, a) + "–" + format_amount(w, b);
  return format_number(a) + "–" + format_number(b) + suffix(w);
}

}  // namespace

std::string measure_label(const std::string& source, const std::string& measure) {
  if (source == "metric") {
    if (measure == "last") return "Latest value";
    if (measure == "sum") return "Total";
    if (measure == "avg") return "Average";
    if (measure == "max") return "Highest";
    if (measure == "count") return "Number of entries";
  }
  if (source == "review") return measure == "duration" ? "Time reviewing" : "Cards reviewed";
  if (source == "workout") return measure == "duration" ? "Workout time" : "Workouts";
  if (source == "exercise") return measure == "max" ? "Heaviest weight" : "Qualifying sets";
  if (source == "nutrition") return "Total eaten";
  // An unknown source, or a metric measure without a label, falls back to the raw measure text.
  return measure;
}

std::string format_amount(const Words& w, double v) {
  // Only exactly 1 takes the singular: "1 workout", but "0 workouts".
  if (auto c = count_words(w)) return format_number(v) + " " + (v == 1 ? c->one : c->many);
  if (w.measure == "duration") return metrics::format_duration(v);
  if (w.source == "metric" && w.unit) return metrics::format_value(v, *w.unit);
  return format_number(v) + suffix(w);
}

std::string target_text(const Words& w) {
  if (w.target_min && w.target_max) return "Between " + range_text(w, *w.target_min, *w.target_max);
  if (w.target_min) return "At least " + format_amount(w, *w.target_min);
  if (w.target_max) return "At most " + format_amount(w, *w.target_max);
  return "";
}

std::string rule_text(const Words& w) {
  const auto target = target_text(w);
  if (w.period) {
    // With every = 2, period "week" and a minimum of 3 workouts this gives "Every 2 weeks: at
    // least 3 workouts".
    if (w.every > 1)
      return "Every " + std::to_string(w.every) + " " + *w.period + "s: " + lower_first(target);
    // A count with only a minimum drops "At least" and reads "3 workouts per week"; with a maximum
    // the bound has to be spelled out.
    if (w.measure == "count" && w.target_min && !w.target_max) {
      return format_amount(w, *w.target_min) + " per " + *w.period;
    }
    return target + " per " + *w.period;
  }
  // Without a period, counts and sums build up over the goal's whole run; other measures read as a
  // level to reach.
  if (w.measure == "count" || w.measure == "sum") return target + " in total";
  return target;
}

std::string subject_text(const Words& w) {
  if (w.source == "nutrition") return w.nutrient_name.value_or("What you eat");
  if (w.source == "metric") {
    std::string s = w.metric_name.value_or("A metric");
    if (w.project_name) s += " on " + *w.project_name;
    return s + " · " + lower(measure_label(w.source, w.measure));
  }
  if (w.source == "review") {
    return w.tag_name ? "Flashcards tagged \u201c" + *w.tag_name + "\u201d" : "Flashcard reviews";
  }
  if (w.source == "workout") return w.plan_name ? "Workouts from " + *w.plan_name : "Workouts";
  if (w.source == "exercise") {
    std::string name = w.exercise_name.value_or("An exercise");
    // The row minimums describe which sets qualify, so they matter only when sets are counted. For
    // "Squat" with 60 kg and 5 reps the result is "Squat sets ≥ 60 kg, ≥ 5 reps".
    if (w.measure == "count" && (w.row_min_weight_kg || w.row_min_reps)) {
      std::string parts;
      if (w.row_min_weight_kg) parts = "\u2265 " + format_number(*w.row_min_weight_kg) + " kg";
      if (w.row_min_reps) {
        parts += (parts.empty() ? "" : ", ") + std::string("\u2265 ") +
                 std::to_string(*w.row_min_reps) + " reps";
      }
      return name + " sets " + parts;
    }
    return name;
  }
  return "";
}

std::string default_name(const Words& w) {
  auto subject = subject_text(w);
  // Cutting at the dot drops the measure label, so "Weight · latest value" contributes just
  // "Weight" to the name.
  if (auto dot = subject.find(" \u00b7 "); dot != std::string::npos) subject.resize(dot);
  return subject + ": " + lower_first(rule_text(w));
}

}  // namespace qv::goals
