#include "core/days.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace std::chrono_literals;

namespace {

days::Day d(const char* text) { return *days::parse(text); }
std::string at(clock::Instant t) { return clock::format_instant(t); }

}  // namespace

TEST(Days, ParseFormatAndArithmetic) {
  EXPECT_FALSE(days::parse("2024-02-30"));
  EXPECT_EQ(days::format(days::add(d("2024-02-28"), 1)), "2024-02-29");
  EXPECT_EQ(days::between(d("2024-01-01"), d("2025-01-01")), 366);
  EXPECT_EQ(days::iso_weekday(d("2026-12-18")), 5);  // a Friday
  EXPECT_EQ(days::format(days::month_start(d("2024-02-29"))), "2024-02-01");
  EXPECT_EQ(days::format(days::add_months(d("2024-11-01"), 3)), "2025-02-01");
  EXPECT_EQ(days::days_in_month(d("2024-02-10")), 29u);
}

TEST(Days, WeekStarts) {
  struct Case {
    const char* day;
    int start;
    const char* expected;
  } cases[] = {
      {"2026-12-18", 1, "2026-12-14"},  // Friday, weeks from Monday
      {"2026-12-18", 7, "2026-12-13"},  // weeks from Sunday
      {"2026-12-13", 7, "2026-12-13"},  // a Sunday starts its own week
      {"2026-12-13", 1, "2026-12-07"},  // and ends a Monday week
      {"2026-12-18", 6, "2026-12-12"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(days::format(days::week_start(d(c.day), c.start)), c.expected) << c.day << c.start;
  }
}

TEST(Days, ZonesAndDaylightSaving) {
  // A late evening in New York is the next day in UTC.
  EXPECT_EQ(
      days::format(days::day_of(*clock::parse_instant("2024-03-10T03:30:00Z"), "America/New_York")),
      "2024-03-09");
  EXPECT_EQ(days::format(days::day_of(*clock::parse_instant("2024-03-10T03:30:00Z"), "Nope/Zone")),
            "2024-03-10");
  // Spring gap: 02:30 does not exist in Berlin on 2024-03-31 and moves to 03:30 CEST.
  EXPECT_EQ(at(days::local_instant(d("2024-03-31"), 150min, "Europe/Berlin")),
            "2024-03-31T01:30:00.000Z");
  // Autumn overlap: 02:30 happens twice; the earlier one (CEST) is taken.
  EXPECT_EQ(at(days::local_instant(d("2024-10-27"), 150min, "Europe/Berlin")),
            "2024-10-27T00:30:00.000Z");
  EXPECT_EQ(days::length_of_day(d("2024-03-31"), "Europe/Berlin"), 23h);
  EXPECT_EQ(days::length_of_day(d("2024-10-27"), "Europe/Berlin"), 25h);
  EXPECT_EQ(days::length_of_day(d("2024-03-10"), "America/New_York"), 23h);
  EXPECT_EQ(days::length_of_day(d("2024-06-10"), "America/New_York"), 24h);
  EXPECT_EQ(at(days::start_of_day(d("2024-03-10"), "America/New_York")),
            "2024-03-10T05:00:00.000Z");
  // Midnight itself is skipped in Santiago's spring change: the day starts at 01:00.
  EXPECT_EQ(at(days::start_of_day(d("2024-09-08"), "America/Santiago")),
            "2024-09-08T04:00:00.000Z");
}
