/*
 * Converts instants to and from text, and checks and derives calendar days and time zones. The
 * API's time texts are read by parse_instant, which brings any offset to UTC, and written by
 * format_instant in one fixed form. Because that form has constant width and is UTC, other code
 * can compare stored times as plain strings.
 */
#include "core/clock.h"

#include <date/date.h>
#include <date/tz.h>

#include <cctype>
#include <charconv>

namespace qv::clock {

Instant now() {
  // Cut to milliseconds so that the formatted text holds the whole value and reads back as the
  // same instant.
  return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// %T prints three decimals because Instant counts milliseconds; another unit would change the
// width and break text comparison.
std::string format_instant(Instant t) { return date::format("%FT%TZ", t); }

namespace {

// Takes plain digits only, no sign or space, and leaves `out` alone on failure.
bool read_digits(std::string_view text, std::size_t pos, std::size_t count, int& out) {
  if (pos + count > text.size()) return false;
  int value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[pos + i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  out = value;
  return true;
}

bool valid_ymd(int y, int m, int d) {
  const date::year_month_day ymd{date::year{y}, date::month{static_cast<unsigned>(m)},
                                 date::day{static_cast<unsigned>(d)}};
  return ymd.ok();
}

}  // namespace

bool is_calendar_day(std::string_view text) {
  int y = 0, m = 0, d = 0;
  // The length is tested first, which makes the fixed indexes valid.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  if (!read_digits(text, 0, 4, y) || !read_digits(text, 5, 2, m) || !read_digits(text, 8, 2, d)) {
    return false;
  }
  return valid_ymd(y, m, d);
}

std::optional<Instant> parse_instant(std::string_view text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // The shortest form, "2026-12-18T10:00:00Z", has 20 characters, so the positions up to 19 can be
  // read directly.
  if (text.size() < 20) return std::nullopt;
  if (!is_calendar_day(text.substr(0, 10))) return std::nullopt;
  // The results can be ignored: is_calendar_day has already found digits at these places.
  read_digits(text, 0, 4, y);
  read_digits(text, 5, 2, mo);
  read_digits(text, 8, 2, d);
  if (text[10] != 'T' || text[13] != ':' || text[16] != ':') return std::nullopt;
  if (!read_digits(text, 11, 2, h) || !read_digits(text, 14, 2, mi) ||
      !read_digits(text, 17, 2, s)) {
    return std::nullopt;
  }
  // Leap seconds (":60") and "24:00" are refused.
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  std::size_t pos = 19;
  long long millis = 0;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && std::isdigit(static_cast<unsigned char>(text[pos]))) ++pos;
    const std::size_t digits = pos - start;
    if (digits == 0) return std::nullopt;
    // The fraction is padded or cut to three digits: ".5" runs 5, 50, 500, and ".123987" gives
    // 123.
    for (std::size_t i = 0; i < 3; ++i) {
      millis = millis * 10 + (i < digits ? text[start + i] - '0' : 0);
    }
  }
  if (pos >= text.size()) return std::nullopt;
  int offset_minutes = 0;
  if (text[pos] == 'Z' || text[pos] == 'z') {
    ++pos;
  } else if (text[pos] == '+' || text[pos] == '-') {
    const int sign = text[pos] == '-' ? -1 : 1;
    int oh = 0, om = 0;
    // The size test comes before text[pos + 3] is read; read_digits checks its own bounds.
    if (!read_digits(text, pos + 1, 2, oh) || pos + 3 >= text.size() || text[pos + 3] != ':' ||
        !read_digits(text, pos + 4, 2, om) || oh > 23 || om > 59) {
      return std::nullopt;
    }
    offset_minutes = sign * (oh * 60 + om);
    pos += 6;
  } else {
    return std::nullopt;
  }
  // Anything after the zone makes the whole text invalid.
  if (pos != text.size()) return std::nullopt;
  const auto day = date::sys_days{date::year{y} / mo / d};
  // Local time minus offset is UTC: 10:00 at "+05:30" has an offset of 330 minutes and becomes
  // 04:30Z.
  return Instant{day} + std::chrono::hours{h} + std::chrono::minutes{mi} + std::chrono::seconds{s} +
         std::chrono::milliseconds{millis} - std::chrono::minutes{offset_minutes};
}

bool is_time_zone(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  try {
    // locate_zone reports an unknown name by throwing, so the exception is the negative answer.
    date::locate_zone(std::string(name));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string day_in_zone(Instant t, std::string_view zone) {
  const date::time_zone* tz = nullptr;
  try {
    tz = date::locate_zone(zone.empty() ? "UTC" : std::string(zone));
  } catch (const std::exception&) {
    tz = date::locate_zone("UTC");
  }
  const auto local = tz->to_local(t);
  // The shift to local time comes before the cut to days: 23:30Z on 2026-12-18 in Europe/Berlin is
  // 00:30 local, so the day is 2026-12-19.
  return date::format("%F", date::floor<date::days>(local));
}

}  // namespace qv::clock
