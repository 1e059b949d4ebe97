/*
 * Decides by arithmetic whether a recurrence rule covers a day, and finds coming days by repeating
 * that test. falls_on applies the start and end bounds, then keeps days whose count of periods
 * since the start is a multiple of the interval, and last matches the weekday or month day.
 * next_dates runs it over a bounded stretch of days, and first_date is the one-result case.
 */
#include "areas/schedules/rule.h"

#include <algorithm>
#include <date/date.h>

namespace qv::schedules {

namespace {

date::year_month_day ymd_of(days::Day d) { return date::year_month_day{date::sys_days{d}}; }

long month_index(days::Day d) {
  const auto ymd = ymd_of(d);
  return static_cast<long>(static_cast<int>(ymd.year())) * 12 +
         static_cast<long>(static_cast<unsigned>(ymd.month())) - 1;
}

bool contains(const std::vector<int>& list, int v) {
  return std::find(list.begin(), list.end(), v) != list.end();
}

// Whole periods from the start to the day; negative when there are none.
long periods(const Rule& r, days::Day day) {
  switch (r.freq) {
    case Freq::once:
      return day == r.starts_on ? 0 : -1;
    case Freq::day:
      return days::between(r.starts_on, day);
    case Freq::week: {
      // Both days go back to their week start, so the span is a multiple of 7. With weeks from
      // Monday and a start on Wednesday, the next Monday is 5 days on yet already in period 1.
      const long span = days::between(days::week_start(r.starts_on, r.week_start_day),
                                      days::week_start(day, r.week_start_day));
      return span >= 0 ? span / 7 : -1;
    }
    case Freq::month:
      return month_index(day) - month_index(r.starts_on);
  }
  return -1;
}

}  // namespace

std::optional<Freq> parse_freq(std::string_view text) {
  if (text == "once") return Freq::once;
  if (text == "day") return Freq::day;
  if (text == "week") return Freq::week;
  if (text == "month") return Freq::month;
  return std::nullopt;
}

const char* freq_name(Freq f) {
  switch (f) {
    case Freq::once: return "once";
    case Freq::day: return "day";
    case Freq::week: return "week";
    case Freq::month: return "month";
  }
  return "once";
}

bool falls_on(const Rule& r, days::Day day) {
  if (day < r.starts_on) return false;
  if (r.ends_on && day > *r.ends_on) return false;
  const long n = periods(r, day);
  // The floor of 1 keeps the remainder from dividing by zero.
  if (n < 0 || n % std::max(1, r.interval) != 0) return false;
  switch (r.freq) {
    case Freq::once:
      return day == r.starts_on;
    case Freq::day:
      return true;
    case Freq::week:
      return contains(r.by_weekday, days::iso_weekday(day));
    case Freq::month:
      // An entry of -1 is the month's last day, known because the day after is a 1st; 31 gives
      // nothing in a 30-day month.
      return contains(r.by_monthday, static_cast<int>(days::day_of_month(day))) ||
             (contains(r.by_monthday, -1) && days::day_of_month(days::add(day, 1)) == 1);
  }
  return false;
}

std::vector<days::Day> next_dates(const Rule& r, days::Day from, std::size_t count) {
  std::vector<days::Day> out;
  if (count == 0) return out;
  // Answered without scanning, so the scan limit does not hide a one-off far ahead.
  if (r.freq == Freq::once) {
    if (r.starts_on >= from) out.push_back(r.starts_on);
    return out;
  }
  for (long i = 0; i < kNextDatesScan && out.size() < count; ++i) {
    const auto day = days::add(from, i);
    if (r.ends_on && day > *r.ends_on) break;
    if (falls_on(r, day)) out.push_back(day);
  }
  return out;
}

std::optional<days::Day> first_date(const Rule& r) {
  auto list = next_dates(r, r.starts_on, 1);
  if (list.empty()) return std::nullopt;
  return list.front();
}

}  // namespace qv::schedules
