/*
 * Checks recurrence rules, their default names, local time conversion and the mapping to iCalendar
 * RRULE text. The first three tests read cases from a JSON file, turn each rule object into a Rule
 * and compare the results with the expected values stored beside it. The later tests keep their
 * cases in code, because they deal with time parsing, daylight saving changes and calendar output.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "areas/schedules/kinds.h"
#include "areas/schedules/payload.h"
#include "areas/schedules/rule.h"

using namespace qv;
using namespace qv::schedules;
namespace json = boost::json;

namespace {

// The vectors are shared with the web client's tests; they sit beside this file.
json::object vectors() {
  // Walks up from the working directory, so the tests can start in any directory below the one
  // that holds service/.
  for (auto dir = std::filesystem::current_path();; dir = dir.parent_path()) {
    const auto file = dir / "service/tests/unit/schedule_vectors.json";
    if (std::filesystem::exists(file)) {
      std::ifstream in(file);
      std::stringstream text;
      text << in.rdbuf();
      return json::parse(text.str()).as_object();
    }
    // The root directory is its own parent, which ends the walk.
    if (dir == dir.parent_path()) break;
  }
  // ADD_FAILURE records the failure without leaving the function. The empty object returned next
  // makes the caller's at() throw, so a missing file cannot pass as zero cases.
  ADD_FAILURE() << "schedule_vectors.json not found above " << std::filesystem::current_path();
  return {};
}

std::vector<int> ints(const json::value& v) {
  std::vector<int> out;
  for (const auto& x : v.as_array()) out.push_back(static_cast<int>(x.as_int64()));
  return out;
}

// Expects a complete, well-formed rule: each key must be present, and the frequency and start date
// must parse. Only endsOn may be null, which leaves the rule without an end.
Rule rule_of(const json::object& o) {
  Rule r;
  r.freq = *parse_freq(o.at("freq").as_string());
  r.interval = static_cast<int>(o.at("interval").as_int64());
  r.by_weekday = ints(o.at("byWeekday"));
  r.by_monthday = ints(o.at("byMonthday"));
  r.starts_on = *days::parse(o.at("startsOn").as_string());
  if (!o.at("endsOn").is_null()) r.ends_on = days::parse(o.at("endsOn").as_string());
  r.week_start_day = static_cast<int>(o.at("weekStartDay").as_int64());
  return r;
}

}  // namespace

TEST(ScheduleRule, FallsOnVectors) {
  const auto v = vectors();
  for (const auto& c : v.at("fallsOn").as_array()) {
    const auto& o = c.as_object();
    const auto r = rule_of(o.at("rule").as_object());
    // Each case maps dates to true or false, so one rule is tried on days it hits and days it
    // misses.
    for (const auto& [day, expected] : o.at("days").as_object()) {
      EXPECT_EQ(falls_on(r, *days::parse(day)), expected.as_bool())
          << o.at("why").as_string() << " on " << day;
    }
  }
}

TEST(ScheduleRule, NextDatesVectors) {
  const auto v = vectors();
  for (const auto& c : v.at("nextDates").as_array()) {
    const auto& o = c.as_object();
    const auto r = rule_of(o.at("rule").as_object());
    std::vector<std::string> got;
    for (auto d : next_dates(r, *days::parse(o.at("from").as_string()),
                             static_cast<std::size_t>(o.at("count").as_int64())))
      got.push_back(days::format(d));
    // Dates are compared as text, so a failure prints readable days in order.
    std::vector<std::string> want;
    for (const auto& d : o.at("dates").as_array()) want.emplace_back(d.as_string());
    EXPECT_EQ(got, want) << o.at("why").as_string();
  }
}

TEST(ScheduleRule, DefaultNameVectors) {
  const auto v = vectors();
  for (const auto& c : v.at("defaultNames").as_array()) {
    const auto& o = c.as_object();
    // A JSON null becomes an empty optional, which is not the same as an empty subject.
    std::optional<std::string> subject;
    if (!o.at("subject").is_null()) subject = std::string(o.at("subject").as_string());
    EXPECT_EQ(default_name(std::string(o.at("kind").as_string()), subject),
              std::string(o.at("name").as_string()));
  }
}

TEST(ScheduleRule, TimeOfDayIsCutToMinutes) {
  EXPECT_EQ(time_of_day("09:30"), "09:30");
  // Seconds are dropped, not rounded: 09:30:59 stays 09:30.
  EXPECT_EQ(time_of_day("09:30:59"), "09:30");
  // Covers a one-digit hour, hour 24, minute 60, second 60, a missing colon and one-digit seconds.
  for (const char* bad : {"9:30", "24:00", "09:60", "09:30:60", "0930", "09:30:5"})
    EXPECT_FALSE(time_of_day(bad)) << bad;
}

TEST(ScheduleRule, SpringGapForwardAndOverlapEarlier) {
  using namespace std::chrono_literals;
  // 09:00 on the New York spring-forward Sunday is 13:00 UTC (EDT); 02:30 does not exist.
  EXPECT_EQ(clock::format_instant(days::local_instant(*days::parse("2026-03-08"), 540min,
                                                      "America/New_York")),
            "2026-03-08T13:00:00.000Z");
  // 150 minutes is 02:30, inside the skipped hour. It is read with the offset from before the
  // change, UTC-5, giving 07:30 UTC, which clocks there show as 03:30.
  EXPECT_EQ(clock::format_instant(days::local_instant(*days::parse("2026-03-08"), 150min,
                                                      "America/New_York")),
            "2026-03-08T07:30:00.000Z");
  // 01:30 happens twice on this day. The earlier one is still on summer time, UTC-4, hence 05:30
  // UTC; the later one would be 06:30.
  EXPECT_EQ(clock::format_instant(days::local_instant(*days::parse("2026-11-01"), 90min,
                                                      "America/New_York")),
            "2026-11-01T05:30:00.000Z");
}

#include "areas/schedules/ical.h"

TEST(ScheduleCalendar, RulesMapOntoRrule) {
  // Builds a schedule that starts on Sunday 2026-01-04. A null ends means no end date, and an
  // empty time makes it an all-day rule.
  auto schedule = [](Freq f, int interval, std::vector<int> wd, std::vector<int> md,
                     std::optional<std::string> time, const char* ends, int week_start) {
    Schedule s;
    s.kind = "task";
    s.rule.freq = f;
    s.rule.interval = interval;
    s.rule.by_weekday = std::move(wd);
    s.rule.by_monthday = std::move(md);
    s.rule.starts_on = *days::parse("2026-01-04");
    if (ends) s.rule.ends_on = days::parse(ends);
    s.rule.week_start_day = week_start;
    s.time_of_day = std::move(time);
    return s;
  };
  // Weekday 1 is MO and 3 is WE, and a week start of 7 becomes WKST=SU. An interval of 1 is left
  // out, and a rule without a time has a plain date as UNTIL, with no zone conversion.
  struct Case {
    Schedule s;
    const char* zone;
    const char* rrule;
  } cases[] = {
      // Weeks from Sunday are named; UNTIL of a timed rule is the UTC instant of the last day's
      // time (09:00 New York on 2026-03-09 is after the spring change: 13:00 UTC).
      {schedule(Freq::week, 2, {1, 3}, {}, "09:00", "2026-03-09", 7), "America/New_York",
       "FREQ=WEEKLY;UNTIL=20260309T130000Z;INTERVAL=2;BYDAY=MO,WE;WKST=SU"},
      {schedule(Freq::month, 1, {}, {31, -1}, std::nullopt, "2026-12-31", 1), "Europe/Berlin",
       "FREQ=MONTHLY;UNTIL=20261231;BYMONTHDAY=31,-1"},
      {schedule(Freq::day, 3, {}, {}, std::nullopt, nullptr, 1), "Europe/Berlin",
       "FREQ=DAILY;INTERVAL=3"},
  };
  for (const auto& c : cases) EXPECT_EQ(ical::rrule_text(c.s, c.zone), c.rrule);
}
