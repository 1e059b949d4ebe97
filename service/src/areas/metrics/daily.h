#pragma once
// Daily values: a metric's entries grouped by the calendar day they fall on in
// the account's zone, combined by the metric's `dailyAgg`.
//
// The day is found from the instant through the zone's rules at read time, so
// daylight-saving days (23 or 25 hours) hold exactly their local date's
// entries, and a zone change re-buckets old entries.

#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/days.h"

namespace qv::metrics {

// The calendar day of instants in one zone (UTC when empty or unknown), with
// the zone looked up once.
class DayFinder {
 public:
  explicit DayFinder(std::string_view zone);
  days::Day operator()(clock::Instant t) const;

 private:
  const void* zone_;
};

struct Sample {
  clock::Instant at;
  double value;
};

struct DailyValue {
  days::Day day;
  double value;
  int entries;
};

// Samples in ascending `at` order; `agg` one of sum, avg, max, last, any.
// Days come out ascending; `last` takes the latest sample of the day.
std::vector<DailyValue> combine_days(const std::vector<Sample>& samples, std::string_view agg,
                                     const DayFinder& day_of);

}  // namespace qv::metrics
