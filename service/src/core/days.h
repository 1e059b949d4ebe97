#pragma once
// Calendar-day arithmetic in an account's time zone, shared by every area
// that buckets by day, week or month (statistics, goals, schedules, logs).
//
// A `Day` is a civil date with no zone. Instants become days only through a
// zone (`day_of`), and days become instants only through a zone
// (`local_instant`, `start_of_day`), so daylight-saving days of 23 or 25
// hours come out right: never add 86,400,000 ms to get "tomorrow".
//
// Wall-clock times that a zone skips (the spring gap) resolve forward by the
// gap's length (02:30 becomes 03:30), and times it repeats (the autumn
// overlap) resolve to the earlier instant, as RFC 5545 and the web client's
// date-time API ("compatible") do.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"

namespace qv::days {

using Day = std::chrono::sys_days;  // days since 1970-01-01, zone-free

// "YYYY-MM-DD" of a real calendar day, else nothing.
std::optional<Day> parse(std::string_view text);
std::string format(Day day);

inline Day add(Day day, long n) { return day + std::chrono::days{n}; }
inline long between(Day from, Day to) { return (to - from).count(); }  // to − from, in days

// ISO weekday: 1 Monday … 7 Sunday.
int iso_weekday(Day day);
// The first day of the week holding `day`, weeks starting on `week_start_day` (ISO 1–7).
Day week_start(Day day, int week_start_day);
// The first of the month holding `day`, and `months` whole months later (the 1st).
Day month_start(Day day);
Day add_months(Day month_first, long months);
// Day of the month 1–31, the month's length, and "the last day of the month".
unsigned day_of_month(Day day);
unsigned days_in_month(Day day);

// The zone's name when the service knows it, else "UTC".
std::string known_zone_or_utc(std::string_view zone);

// The calendar day of an instant in a zone (UTC when the zone is empty or unknown).
Day day_of(clock::Instant t, std::string_view zone);
// The instant of a wall-clock time on a day in a zone (gap forward, overlap earlier).
clock::Instant local_instant(Day day, std::chrono::minutes time_of_day, std::string_view zone);
// The first instant of the day in the zone (its local midnight, or the first
// instant after a gap that swallows midnight).
clock::Instant start_of_day(Day day, std::string_view zone);
// The day's length in the zone: 23, 24 or 25 hours around daylight-saving changes.
std::chrono::minutes length_of_day(Day day, std::string_view zone);

}  // namespace qv::days
