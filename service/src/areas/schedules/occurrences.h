#pragma once
// Expanding schedules into the occurrences of a range of days.
//
// An occurrence is in the answer exactly when the day it now falls on is in
// the range: one moved out of the range leaves it, one moved in from outside
// joins it, so consecutive ranges never show a moved occurrence twice.
// Exceptions count only while the rule still has their original day.

#include <deque>
#include <map>
#include <vector>

#include "areas/schedules/store.h"

namespace qv::schedules {

constexpr long kMaxRangeDays = 92;
constexpr std::size_t kMaxOccurrences = 50000;

struct Expansion {
  std::map<std::string, Schedule> schedules;  // the schedules the occurrences point into
  std::vector<Occurrence> occurrences;        // by date, time (untimed first), name
  std::size_t count = 0;                      // all of them, also past the cap
};

Expansion expand(Store& store, days::Day from, days::Day to, std::size_t cap = kMaxOccurrences);

}  // namespace qv::schedules
