#pragma once
// The shared field types, checked with the same rules and messages as the web
// client's forms. Lengths count Unicode code points, never bytes or UTF-16
// units. Each check returns the message to show, or nothing when it passes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv::fields {

constexpr std::size_t kRecordNameMax = 100;
constexpr std::size_t kLongTextMax = 10000;
constexpr std::size_t kNoteBodyMax = 500000;
constexpr std::size_t kEmailMax = 254;

// Code points in valid UTF-8 text.
std::size_t code_points(std::string_view utf8);

// The white space that JavaScript's String.prototype.trim removes (below).
bool is_space(char32_t cp);

// Removes the white space that JavaScript's String.prototype.trim removes
// (ASCII white space, no-break spaces, the Unicode space separators, line and
// paragraph separators and the byte order mark).
std::string trim(std::string_view utf8);

// "Must be at most <N> characters"
std::string too_long_message(std::size_t max);

std::optional<std::string> check_record_id(std::string_view value);
std::optional<std::string> check_timestamp(std::string_view value);
std::optional<std::string> check_calendar_day(std::string_view value);
// Checks the value as trimmed; callers store the trimmed value.
std::optional<std::string> check_record_name(std::string_view value,
                                             std::size_t max = kRecordNameMax);
std::optional<std::string> check_long_text(std::string_view value, std::size_t max = kLongTextMax);
std::optional<std::string> check_week_start_day(std::int64_t value);
// Checks the value as trimmed, like the forms that ask for a zone.
std::optional<std::string> check_time_zone(std::string_view value);

// A colour as the tag colour pickers write it: "#rgb", "#rrggbb" or
// "#rrggbbaa" (surrounding white space ignored); stored in lower case.
std::optional<std::string> normalize_color(std::string_view raw);

// The stored form of an e-mail address: trimmed and lower-cased.
std::string normalize_email(std::string_view value);
// Checks the normalised form.
std::optional<std::string> check_email(std::string_view value);

}  // namespace qv::fields
