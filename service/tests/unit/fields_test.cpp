/*
 * Checks the validators for entered fields. Each check_ function returns an empty optional for a
 * good value and a message for a bad one, so the tables pair inputs with one or the other. Lengths
 * count code points, and names and time zones are trimmed before they are judged.
 * normalize_email() is a separate step from check_email().
 */
#include "core/fields.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qv::fields {
namespace {

std::string repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600, one code point, two UTF-16 units

TEST(Fields, CountsCodePointsNotBytes) {
  EXPECT_EQ(code_points(""), 0u);
  EXPECT_EQ(code_points("abc"), 3u);
  EXPECT_EQ(code_points("\xC3\xA9t\xC3\xA9"), 3u);  // "été"
  // 101 emoji are 404 bytes or 202 UTF-16 units, so counting either of those would give a wrong
  // length.
  EXPECT_EQ(code_points(repeat(kEmoji, 101)), 101u);
}

TEST(Fields, TrimsLikeJavaScript) {
  // The spaces outside ASCII take two or three bytes each and must be removed as whole characters.
  // A space inside the text stays, and a text made up of spaces becomes empty.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"  name  ", "name"},
      {"\t\n name\r\n", "name"},
      {"\xC2\xA0name\xE2\x80\xAF", "name"},      // no-break and narrow no-break spaces
      {"\xE3\x80\x80name\xEF\xBB\xBF", "name"},  // ideographic space, byte order mark
      {"a b", "a b"},
      {"   ", ""},
      {"\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << c.in;
}

TEST(Fields, RecordName) {
  // The limit of 100 is inclusive: 100 emoji pass although they take 400 bytes, and 101 fail.
  // Outer spaces are no error in themselves, but a name with nothing else counts as missing.
  struct Case {
    std::string value;
    std::optional<std::string> message;
  } cases[] = {
      {"Groceries", std::nullopt},
      {"   ", "Required"},
      {"", "Required"},
      {" padded ", std::nullopt},
      {repeat(kEmoji, 100), std::nullopt},
      {repeat(kEmoji, 101), "Must be at most 100 characters"},
      {repeat("a", 100) + "  ", std::nullopt},  // measured after trimming
  };
  for (const auto& c : cases) EXPECT_EQ(check_record_name(c.value), c.message) << c.value;
}

TEST(Fields, LongText) {
  // Unlike a record name, a long text may be empty.
  EXPECT_EQ(check_long_text(""), std::nullopt);
  EXPECT_EQ(check_long_text(repeat("x", 10000)), std::nullopt);
  EXPECT_EQ(check_long_text(repeat("x", 10001)), "Must be at most 10000 characters");
}

TEST(Fields, CalendarDay) {
  // There are two separate failures: text that isn't in the zero-padded YYYY-MM-DD form, and text
  // in that form naming a day the calendar lacks. 29 February passes in 2024, a leap year, and
  // fails in 2025.
  struct Case {
    const char* value;
    std::optional<std::string> message;
  } cases[] = {
      {"2024-02-29", std::nullopt},
      {"2025-02-29", "That day doesn't exist: check the month and day."},
      {"2025-13-01", "That day doesn't exist: check the month and day."},
      {"2025-04-31", "That day doesn't exist: check the month and day."},
      {"2025-4-1", "Enter a day as YYYY-MM-DD"},
      {"20250401", "Enter a day as YYYY-MM-DD"},
      {"", "Enter a day as YYYY-MM-DD"},
  };
  for (const auto& c : cases) EXPECT_EQ(check_calendar_day(c.value), c.message) << c.value;
}

TEST(Fields, Timestamp) {
  // Seconds may have a fraction or none, and the offset may be Z or a signed hour and minute.
  for (const char* ok : {"2026-12-18T10:00:00.000Z", "2026-12-18T10:00:00Z",
                         "2026-12-18T10:00:00.5+01:00", "2026-12-18T23:59:59.123456-05:30"}) {
    EXPECT_EQ(check_timestamp(ok), std::nullopt) << ok;
  }
  // These fail in turn for a missing time, a missing offset, a space in place of T, a day that
  // doesn't exist, hour 24, and a decimal point with no digits after it.
  for (const char* bad :
       {"2026-12-18", "2026-12-18T10:00:00", "2026-12-18 10:00:00Z", "2026-02-30T10:00:00Z",
        "2026-12-18T24:00:00Z", "2026-12-18T10:00:00.Z"}) {
    EXPECT_NE(check_timestamp(bad), std::nullopt) << bad;
  }
}

TEST(Fields, EmailIsNormalisedThenChecked) {
  // Trimming and lower-casing apply to the whole address, the part before the @ included.
  EXPECT_EQ(normalize_email("  Ada@Example.COM "), "ada@example.com");
  struct Case {
    std::string value;
    bool ok;
  } cases[] = {
      {"ada@example.com", true},
      {"first.last+tag@sub.example.org", true},
      {"ada@localhost", false},
      {"ada@@example.com", false},
      {"ada example@example.com", false},
      {"@example.com", false},
      {repeat("a", 245) + "@example.com", false},  // 257 characters
  };
  for (const auto& c : cases) {
    // A returned value is a message, so having one is the opposite of ok.
    EXPECT_EQ(check_email(c.value).has_value(), !c.ok) << c.value;
    if (!c.ok) EXPECT_EQ(check_email(c.value), "Enter a valid email address");
  }
}

TEST(Fields, WeekStartDayAndTimeZone) {
  // Days run from 1 for Monday to 7 for Sunday; 0 and 8 lie just outside.
  for (int d = 1; d <= 7; ++d) EXPECT_EQ(check_week_start_day(d), std::nullopt);
  EXPECT_NE(check_week_start_day(0), std::nullopt);
  EXPECT_NE(check_week_start_day(8), std::nullopt);
  EXPECT_EQ(check_time_zone("UTC"), std::nullopt);
  EXPECT_EQ(check_time_zone(" Europe/Berlin "), std::nullopt);
  EXPECT_EQ(check_time_zone("America/Argentina/Buenos_Aires"), std::nullopt);
  EXPECT_EQ(check_time_zone("Mars/Olympus"), "Choose a timezone");
  EXPECT_EQ(check_time_zone("  "), "Choose a timezone");
  // Zone names contain slashes as paths do; a relative path gets the same message as an unknown
  // zone.
  EXPECT_EQ(check_time_zone("../../etc/passwd"), "Choose a timezone");
}

TEST(Fields, RecordId) {
  EXPECT_EQ(check_record_id("0b6c6f1e-8f1a-4c2d-9e3f-1a2b3c4d5e6f"), std::nullopt);
  // Hex digits may be in either case, but the hyphens in the next value can't be left out.
  EXPECT_EQ(check_record_id("0B6C6F1E-8F1A-4C2D-9E3F-1A2B3C4D5E6F"), std::nullopt);
  EXPECT_NE(check_record_id("0b6c6f1e8f1a4c2d9e3f1a2b3c4d5e6f"), std::nullopt);
  EXPECT_NE(check_record_id("not-a-uuid"), std::nullopt);
}

}  // namespace
}  // namespace qv::fields
