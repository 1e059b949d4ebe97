/*
 * Checks and normalizes single field values. Trimming and length counting work on UTF-8 code
 * points, and the name, zone, colour and e-mail functions build on them. The checks return the
 * message to show, or nothing on success, and hand back no cleaned value, so a caller that wants
 * the trimmed or lower-cased form has to ask for it separately.
 */
#include "core/fields.h"

#include <regex>
#include <vector>

#include "core/clock.h"

namespace qv::fields {

namespace {

// Decodes one code point of valid UTF-8 starting at `pos`; returns its length.
std::size_t decode(std::string_view s, std::size_t pos, char32_t& cp) {
  const auto c = static_cast<unsigned char>(s[pos]);
  // The high bits of the first byte give the sequence length, and the masks below keep its payload
  // bits. For C3 A9 the length is 2, and 0x03 shifted by 6 plus 0x29 gives U+00E9.
  std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : 4;
  // A sequence cut off by the end of the text is read as a single byte, which keeps the loop below
  // within bounds and still moves the caller forward.
  if (pos + len > s.size()) len = 1;
  cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
  for (std::size_t i = 1; i < len; ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[pos + i]) & 0x3F);
  }
  return len;
}

bool is_js_space(char32_t cp) {
  switch (cp) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
      return true;
    default:
      // The run of typographic spaces from U+2000 to U+200A; the zero-width space U+200B just
      // after it is not trimmed.
      return cp >= 0x2000 && cp <= 0x200A;
  }
}

}  // namespace

bool is_space(char32_t cp) { return is_js_space(cp); }

std::optional<std::string> normalize_color(std::string_view raw) {
  const auto s = trim(raw);
  // Sizes include the "#", so this admits 3, 6 or 8 digits. It also makes s[0] valid, since an
  // empty text stops here.
  if (s.size() != 4 && s.size() != 7 && s.size() != 9) return std::nullopt;
  if (s[0] != '#') return std::nullopt;
  std::string out = "#";
  for (std::size_t i = 1; i < s.size(); ++i) {
    const char c = s[i];
    if (c >= '0' && c <= '9') {
      // Setting bit 32 maps "A" to "F" onto "a" to "f" and leaves lower case as it is, so one
      // range test covers both.
      out += c;
    } else if ((c | 32) >= 'a' && (c | 32) <= 'f') {
      out += static_cast<char>(c | 32);
    } else {
      return std::nullopt;
    }
  }
  return out;
}

std::size_t code_points(std::string_view utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8) {
    // Continuation bytes have the form 10xxxxxx; counting the others counts one byte for each code
    // point.
    if ((c & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string trim(std::string_view s) {
  // UTF-8 is decoded forwards, so the starts are recorded first and the trailing end can then be
  // scanned backwards by whole code points.
  std::vector<std::pair<std::size_t, std::size_t>> spans;  // (offset, length) of each code point
  for (std::size_t pos = 0; pos < s.size();) {
    char32_t cp = 0;
    const auto len = decode(s, pos, cp);
    spans.emplace_back(pos, len);
    pos += len;
  }
  std::size_t first = 0;
  std::size_t last = spans.size();
  auto space_at = [&](std::size_t i) {
    char32_t cp = 0;
    decode(s, spans[i].first, cp);
    return is_js_space(cp);
  };
  while (first < last && space_at(first)) ++first;
  while (last > first && space_at(last - 1)) --last;
  // Covers empty and all-space text. For empty text last is 0, and last - 1 below would wrap
  // around.
  if (first == last) return {};
  const auto begin = spans[first].first;
  const auto end = spans[last - 1].first + spans[last - 1].second;
  return std::string(s.substr(begin, end - begin));
}

std::string too_long_message(std::size_t max) {
  return "Must be at most " + std::to_string(max) + " characters";
}

std::optional<std::string> check_record_id(std::string_view v) {
  // Static, so the pattern is compiled once, on first use. It tests only the shape: either letter
  // case and any version digit pass.
  static const std::regex kUuid(
      "^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$");
  if (!std::regex_match(v.begin(), v.end(), kUuid)) return "Invalid UUID";
  return std::nullopt;
}

std::optional<std::string> check_timestamp(std::string_view v) {
  if (!clock::parse_instant(v)) return "Invalid timestamp";
  return std::nullopt;
}

std::optional<std::string> check_calendar_day(std::string_view v) {
  static const std::regex kShape("^\\d{4}-\\d{2}-\\d{2}$");
  if (!std::regex_match(v.begin(), v.end(), kShape)) return "Enter a day as YYYY-MM-DD";
  // The shape is tested first so that each failure gets its own message: "2024-2-3" is told the
  // format, "2024-02-30" that the day doesn't exist.
  if (!clock::is_calendar_day(v)) return "That day doesn't exist: check the month and day.";
  return std::nullopt;
}

std::optional<std::string> check_record_name(std::string_view v, std::size_t max) {
  const auto trimmed = trim(v);
  if (trimmed.empty()) return "Required";
  // Measured after trimming, so surrounding spaces don't use up the limit.
  if (code_points(trimmed) > max) return too_long_message(max);
  return std::nullopt;
}

std::optional<std::string> check_long_text(std::string_view v, std::size_t max) {
  // Counts the text untrimmed, and lets empty text pass.
  if (code_points(v) > max) return too_long_message(max);
  return std::nullopt;
}

std::optional<std::string> check_week_start_day(std::int64_t v) {
  if (v < 1 || v > 7) return "Expected a whole number from 1 (Monday) to 7 (Sunday)";
  return std::nullopt;
}

std::optional<std::string> check_time_zone(std::string_view v) {
  const auto trimmed = trim(v);
  if (trimmed.empty() || !clock::is_time_zone(trimmed)) return "Choose a timezone";
  return std::nullopt;
}

std::string normalize_email(std::string_view v) {
  auto out = trim(v);
  for (auto& c : out) {
    // Folds ASCII letters only. Bytes of multi-byte characters lie outside this range, so they
    // stay intact.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> check_email(std::string_view v) {
  // The same pattern as the client's validation library.
  static const std::regex kEmail(
      "^[\\w+-]+(?:\\.[\\w+-]+)*@[\\da-z]+(?:[.-][\\da-z]+)*\\.[a-z]{2,}$",
      std::regex::ECMAScript | std::regex::icase);
  // The value is taken as given: a surrounding space fails the pattern, so normalize_email comes
  // first. The length test short-circuits, so overlong text never reaches the regex.
  if (code_points(v) > kEmailMax || !std::regex_match(v.begin(), v.end(), kEmail)) {
    return "Enter a valid email address";
  }
  return std::nullopt;
}

}  // namespace qv::fields
