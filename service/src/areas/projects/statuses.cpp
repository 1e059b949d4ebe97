/*
 * Checks column names and converts them to and from their stored text. Client input and the
 * account's default list pass through the same check, read_statuses. Its result may be used only
 * if it added no errors, because a rejected name can still be in the list.
 */
#include "areas/projects/statuses.h"

#include <algorithm>
#include <boost/json.hpp>
#include <set>

#include "core/fields.h"
#include "core/text.h"

namespace qv::projects {

namespace json = boost::json;

Statuses read_statuses(const json::value& v, std::vector<FieldError>& errors,
                       const std::string& field) {
  Statuses out;
  if (!v.is_array()) {
    errors.push_back({field, "invalid", "At least one status is required"});
    return out;
  }
  const auto& a = v.as_array();
  if (a.empty()) {
    errors.push_back({field, "invalid", "At least one status is required"});
    return out;
  }
  if (a.size() > kMaxStatuses) {
    errors.push_back({field, "invalid", "At most 20 statuses"});
    return out;
  }
  std::set<std::string> folded;
  bool clash = false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The index counts from 0 in the input, so the third name reports under "statuses/2".
    const auto path = field + "/" + std::to_string(i);
    if (!a[i].is_string()) {
      errors.push_back({path, "invalid", "Expected text"});
      continue;
    }
    auto name = fields::trim(std::string_view(a[i].as_string()));
    if (name.empty()) {
      errors.push_back({path, "invalid", "Required"});
    } else if (fields::code_points(name) > kStatusMax) {
      errors.push_back({path, "invalid", "At most 50 characters"});
    } else if (!folded.insert(text::lower(name)).second) {
      // Reported once for the whole list: "Done", "done", "DONE" gives a single error.
      if (!clash) errors.push_back({field, "invalid", "Statuses must be unique"});
      clash = true;
    }
    out.push_back(std::move(name));
  }
  return out;
}

Statuses default_statuses(const std::string& settings_json) {
  Statuses fallback{"To do", "Doing", "Done"};
  boost::system::error_code ec;
  auto v = json::parse(settings_json, ec);
  if (ec || !v.is_object()) return fallback;
  const auto* p = v.as_object().if_contains("projects");
  if (!p || !p->is_object()) return fallback;
  const auto* d = p->as_object().if_contains("defaultStatuses");
  if (!d) return fallback;
  std::vector<FieldError> errors;
  auto s = read_statuses(*d, errors);
  // One bad name discards the whole configured list, and its errors go no further.
  return errors.empty() ? s : fallback;
}

std::string statuses_text(const Statuses& s) {
  json::array a;
  for (const auto& n : s) a.emplace_back(n);
  return json::serialize(a);
}

Statuses statuses_of(const std::string& t) {
  Statuses out;
  boost::system::error_code ec;
  auto v = json::parse(t, ec);
  // Unreadable text gives an empty list instead of an exception.
  if (ec || !v.is_array()) return out;
  for (const auto& n : v.as_array()) {
    if (n.is_string()) out.emplace_back(n.as_string());
  }
  return out;
}

// Exact match: "done" is not found in a list holding "Done", although read_statuses counts the two
// as duplicates.
bool has_status(const Statuses& s, const std::string& name) {
  return std::find(s.begin(), s.end(), name) != s.end();
}

}  // namespace qv::projects
