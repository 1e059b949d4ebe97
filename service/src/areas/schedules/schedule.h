#pragma once
// A schedule as stored, and an occurrence as it crosses the API.

#include <array>
#include <optional>
#include <string>

#include "areas/schedules/rule.h"

namespace qv::schedules {

struct Schedule {
  std::string id;
  std::string name;
  std::string kind;
  std::array<std::optional<std::string>, 7> subjects;  // in subject_fields() order
  std::optional<double> servings;
  Rule rule;
  std::optional<std::string> time_of_day;  // "HH:MM"
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;
  // Read along with the record: a one-off plan's moved day, and whether its
  // one day was done or skipped (what "awaiting resolution" needs).
  std::optional<std::string> moved_to;
  bool first_done = false;
  bool first_skipped = false;
};

struct Occurrence {
  const Schedule* schedule = nullptr;
  days::Day original{};
  days::Day date{};
  std::optional<std::string> time_of_day;
  bool moved = false;
  bool done = false;
  bool skipped = false;
};

// A one-off task whose (moved) day is before today and that was neither done nor skipped.
bool awaiting_resolution(const Schedule& s, days::Day today);

}  // namespace qv::schedules
