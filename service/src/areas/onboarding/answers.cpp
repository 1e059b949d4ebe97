/*
 * Turns the posted onboarding answers into a checked object, or throws one error that lists every
 * rejected answer. checked_answers walks the registry's questions in order, skips those whose
 * condition fails, and hands the rest to check, which returns either the value to keep or a
 * message. Order matters, because a condition sees only answers already accepted from earlier
 * questions.
 */
#include "areas/onboarding/answers.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "core/fields.h"
#include "core/problem.h"

namespace qv::onboarding {

namespace json = boost::json;

namespace {

// Numbers go through double, so 3 and 3.0 compare as the same text in a condition. Null, lists and
// objects give empty text.
std::string as_text(const json::value& v) {
  if (v.is_string()) return std::string(v.as_string());
  if (v.is_bool()) return v.as_bool() ? "true" : "false";
  if (v.is_number()) return fmt::format("{}", v.to_number<double>());
  return {};
}

bool has_option(const Question& q, std::string_view value) {
  return std::any_of(q.options.begin(), q.options.end(),
                     [&](const Option& o) { return o.value == value; });
}

std::string range_message(const Question& q) {
  if (q.min && q.max) return fmt::format("Must be a number from {} to {}", *q.min, *q.max);
  if (q.min) return fmt::format("Must be a number of at least {}", *q.min);
  if (q.max) return fmt::format("Must be a number of at most {}", *q.max);
  return "Must be a number";
}

// The checked value, or the message of what is wrong with it.
std::variant<json::value, std::string> check(const Question& q, const json::value& v) {
  if (q.kind == "number") {
    if (!v.is_number()) return range_message(q);
    const auto n = v.to_number<double>();
    // Both bounds are inclusive: with 1 to 10, 10 passes and 10.5 fails. The finite test is needed
    // because NaN compares false against either bound.
    if (!std::isfinite(n) || (q.min && n < *q.min) || (q.max && n > *q.max)) {
      return range_message(q);
    }
    return json::value(n);
  }
  if (q.kind == "text") {
    if (!v.is_string()) return std::string("Must be text");
    // Trimming comes first, so a blank-only answer counts as empty and outer spaces don't use up
    // max_length.
    auto text = fields::trim(v.as_string());
    if (text.empty()) return std::string("Must not be empty");
    if (fields::code_points(text) > q.max_length) return fields::too_long_message(q.max_length);
    return json::value(text);
  }
  if (q.kind == "single") {
    if (!v.is_string() || !has_option(q, v.as_string())) {
      return std::string("Must be one of the choices");
    }
    return v;
  }
  if (q.kind == "multi") {
    if (!v.is_array()) return std::string("Must be a list of the choices");
    json::array out;
    for (const auto& item : v.as_array()) {
      if (!item.is_string() || !has_option(q, item.as_string())) {
        return std::string("Must be a list of the choices");
      }
      // Repeats are dropped and first-seen order is kept: a, b, a becomes a, b. An empty list
      // passes.
      if (std::find(out.begin(), out.end(), item) == out.end()) out.push_back(item);
    }
    return json::value(std::move(out));
  }
  if (q.kind == "boolean") {
    if (!v.is_bool()) return std::string("Must be true or false");
    return v;
  }
  return v;
}

}  // namespace

bool condition_holds(std::string_view condition, const json::object& answers) {
  auto answer = [&](std::string_view id) -> const json::value* { return answers.if_contains(id); };
  // Must be tried before "=": otherwise "diet!=vegan" would split into "diet!" and "vegan". A
  // missing answer satisfies "!=" but not "=".
  if (const auto at = condition.find("!="); at != std::string_view::npos) {
    const auto* v = answer(condition.substr(0, at));
    return !v || as_text(*v) != condition.substr(at + 2);
  }
  if (const auto at = condition.find('='); at != std::string_view::npos) {
    const auto* v = answer(condition.substr(0, at));
    return v && as_text(*v) == condition.substr(at + 1);
  }
  const auto* v = answer(condition);
  return v && v->is_bool() && v->as_bool();
}

json::object checked_answers(const json::object& body) {
  const auto* raw = body.if_contains("answers");
  if (!raw || !raw->is_object()) {
    throw invalid({{"answers", "invalid", "Must be an object of answers"}});
  }
  const auto& given = raw->as_object();
  json::object out;
  std::vector<FieldError> errors;
  for (const auto& area : registry()) {
    for (const auto& q : area.step.questions) {
      // Tested against out rather than given, so a rejected or skipped answer counts as missing
      // for the questions that depend on it.
      if (q.requires_ && !condition_holds(*q.requires_, out)) continue;
      const auto* v = given.if_contains(q.id);
      if (!v || v->is_null()) continue;
      auto checked = check(q, *v);
      if (auto* message = std::get_if<std::string>(&checked)) {
        errors.push_back({"answers/" + q.id, "invalid", *message});
      } else {
        out[q.id] = std::move(std::get<json::value>(checked));
      }
    }
  }
  if (!errors.empty()) throw invalid(std::move(errors));
  return out;
}

}  // namespace qv::onboarding
