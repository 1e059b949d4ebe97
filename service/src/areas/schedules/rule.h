#pragma once
// The recurrence rule of a schedule and the two questions asked of it: does
// it fall on a given day, and which are its next days.
//
// `falls_on` is closed-form: it looks only at the asked day, never walks from
// `starts_on`, so expanding a range costs one test per day and schedule.
// Weeks are counted from the week start the schedule was made with, so that
// changing the account's week start never moves an existing plan's days.

#include <optional>
#include <string>
#include <vector>

#include "core/days.h"

namespace qv::schedules {

enum class Freq { once, day, week, month };

std::optional<Freq> parse_freq(std::string_view text);
const char* freq_name(Freq f);

struct Rule {
  Freq freq = Freq::week;
  int interval = 1;                // 1 to 1000; 1 for once
  std::vector<int> by_weekday;     // ISO 1–7, sorted, unique; week only
  std::vector<int> by_monthday;    // 1–31 sorted, then -1; month only
  days::Day starts_on{};
  std::optional<days::Day> ends_on;  // always empty for once
  int week_start_day = 1;          // ISO 1–7, pinned when the schedule is made
};

bool falls_on(const Rule& rule, days::Day day);

// Up to `count` days from `from` on (inclusive) that the rule gives. At most
// 1830 days are tested, counted from `from`, so a rule starting years ahead
// has no upcoming dates.
std::vector<days::Day> next_dates(const Rule& rule, days::Day from, std::size_t count);
constexpr long kNextDatesScan = 1830;

// The first day the rule gives at all, if any within the scan from its start.
std::optional<days::Day> first_date(const Rule& rule);

}  // namespace qv::schedules
