#pragma once
// A project's columns: 1 to 20 names, each trimmed to 1..50 code points, no
// two equal ignoring case (simple case folding). Stored as a JSON array.

#include <boost/json/value.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/problem.h"

namespace qv::projects {

constexpr std::size_t kMaxStatuses = 20;
constexpr std::size_t kStatusMax = 50;

using Statuses = std::vector<std::string>;

// The trimmed list, or field errors under `field` ("statuses/3" for one name).
Statuses read_statuses(const boost::json::value& v, std::vector<FieldError>& errors,
                       const std::string& field = "statuses");

// The account's `projects.defaultStatuses` when it is a valid list, else
// "To do", "Doing", "Done".
Statuses default_statuses(const std::string& settings_json);

std::string statuses_text(const Statuses& s);
Statuses statuses_of(const std::string& text);

bool has_status(const Statuses& s, const std::string& name);

}  // namespace qv::projects
