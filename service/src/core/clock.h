#pragma once
// Instants and calendar days as they cross the API: instants are UTC ISO-8601
// texts with exactly three fractional digits; days are "YYYY-MM-DD".

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace qv::clock {

using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

Instant now();

// "2026-12-18T10:00:00.000Z"
std::string format_instant(Instant t);

// Reads an ISO-8601 date-time with an optional fraction of a second and a
// zone designator ("Z" or "+hh:mm" / "-hh:mm"); nothing when it is not one.
std::optional<Instant> parse_instant(std::string_view text);

// True when the text is "YYYY-MM-DD" and names a real day of the calendar.
bool is_calendar_day(std::string_view text);

// True when the name is an IANA time zone this service knows.
bool is_time_zone(std::string_view name);

// The calendar day of an instant in a time zone ("UTC" when the zone is unknown).
std::string day_in_zone(Instant t, std::string_view zone);

}  // namespace qv::clock
