/*
 * Converts between civil days, text and instants, using the date library for calendar and
 * time-zone rules. Pure day arithmetic goes through year-month-day values and needs no zone.
 * Conversions that involve instants look the zone up first, with UTC as the fallback, and then ask
 * it for the offset in force.
 */
#include "core/days.h"

#include <date/date.h>
#include <date/tz.h>

namespace qv::days {

namespace {

const date::time_zone* zone_or_utc(std::string_view zone) {
  if (!zone.empty()) {
    try {
      // locate_zone throws for a name that is not in the zone database; the empty handler lets
      // control reach the UTC fallback.
      return date::locate_zone(std::string(zone));
    } catch (const std::exception&) {
    }
  }
  return date::locate_zone("UTC");
}

Day to_day(const date::year_month_day& ymd) { return Day{date::sys_days{ymd}.time_since_epoch()}; }
date::year_month_day ymd_of(Day day) {
  return date::year_month_day{date::sys_days{day.time_since_epoch()}};
}

}  // namespace

std::optional<Day> parse(std::string_view text) {
  if (!clock::is_calendar_day(text)) return std::nullopt;
  // The fixed offsets and stoi rely on the check above having accepted only the YYYY-MM-DD layout.
  const int y = std::stoi(std::string(text.substr(0, 4)));
  const unsigned m = static_cast<unsigned>(std::stoi(std::string(text.substr(5, 2))));
  const unsigned d = static_cast<unsigned>(std::stoi(std::string(text.substr(8, 2))));
  return to_day(date::year{y} / date::month{m} / date::day{d});
}

std::string format(Day day) { return date::format("%F", date::sys_days{day.time_since_epoch()}); }

int iso_weekday(Day day) {
  return static_cast<int>(date::weekday{date::sys_days{day.time_since_epoch()}}.iso_encoding());
}

Day week_start(Day day, int week_start_day) {
  // Days to step back, kept in 0 to 6 because % can be negative in C++. For a Wednesday (3) in
  // weeks starting on Sunday (7): -4 % 7 is -4, plus 7 is 3, so the week began three days earlier.
  const int back = ((iso_weekday(day) - week_start_day) % 7 + 7) % 7;
  return add(day, -back);
}

Day month_start(Day day) {
  const auto ymd = ymd_of(day);
  return to_day(ymd.year() / ymd.month() / date::day{1});
}

Day add_months(Day month_first, long months) {
  const auto ymd = ymd_of(month_first);
  // Adding to a year-month carries into the year: November 2024 plus 3 is February 2025, and
  // negative counts go back. The day is set to 1 whatever day came in, so the result always
  // exists, even where the target month is shorter.
  return to_day((ymd.year() / ymd.month() + date::months{months}) / date::day{1});
}

unsigned day_of_month(Day day) { return static_cast<unsigned>(ymd_of(day).day()); }

unsigned days_in_month(Day day) {
  const auto ymd = ymd_of(day);
  return static_cast<unsigned>(
      date::year_month_day_last{ymd.year() / ymd.month() / date::last}.day());
}

std::string known_zone_or_utc(std::string_view zone) {
  return clock::is_time_zone(zone) ? std::string(zone) : std::string("UTC");
}

Day day_of(clock::Instant t, std::string_view zone) {
  const auto local = zone_or_utc(zone)->to_local(t);
  // floor rounds towards the past, so local times before 1970 also land on the day that holds
  // them; truncation would move them to the following day.
  return Day{date::floor<date::days>(local).time_since_epoch()};
}

clock::Instant local_instant(Day day, std::chrono::minutes time_of_day, std::string_view zone) {
  const auto* tz = zone_or_utc(zone);
  const date::local_time<std::chrono::minutes> wall{day.time_since_epoch() + time_of_day};
  // With a spring change from -5 h to -4 h, 02:30 uses -5 h and becomes 07:30 UTC, which the zone
  // shows as 03:30. With the autumn change back, 01:30 uses -4 h and becomes 05:30 UTC, the first
  // of its two occurrences.
  const auto info = tz->get_info(wall);
  // Unique: its offset. Repeated: the offset before the change, so the earlier instant.
  // Skipped: the offset before the gap, which carries the time forward by the gap.
  return std::chrono::time_point_cast<std::chrono::milliseconds>(
      date::sys_time<std::chrono::minutes>{
          wall.time_since_epoch() -
          std::chrono::duration_cast<std::chrono::minutes>(info.first.offset)});
}

clock::Instant start_of_day(Day day, std::string_view zone) {
  const auto* tz = zone_or_utc(zone);
  const date::local_time<std::chrono::minutes> wall{day.time_since_epoch()};
  const auto info = tz->get_info(wall);
  // local_instant would overshoot when a gap starts before midnight: for 23:30 to 00:30 it moves
  // 00:00 on to 01:00, though the day begins at 00:30.
  if (info.result == date::local_info::nonexistent) {
    // Midnight was skipped: the day starts when the gap ends.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(info.second.begin);
  }
  return local_instant(day, std::chrono::minutes{0}, zone);
}

std::chrono::minutes length_of_day(Day day, std::string_view zone) {
  // Measures from one day's start to the next, so any offset change in between shows up in the
  // result.
  return std::chrono::duration_cast<std::chrono::minutes>(start_of_day(add(day, 1), zone) -
                                                          start_of_day(day, zone));
}

}  // namespace qv::days
