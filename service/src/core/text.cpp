/*
 * Walks, folds, classifies and cuts UTF-8 text one code point at a time. Reading goes through
 * decode_at, which also reports how many bytes to advance, and append writes a code point back as
 * bytes. ASCII is handled by direct comparison; other letters go to the C library's tables under a
 * fixed locale, so the process's own locale setting has no influence.
 */
#include "core/text.h"

#include <locale.h>
#include <wctype.h>

namespace qv::text {

namespace {

// The C.UTF-8 character classes and case maps of the C library; ASCII rules
// when the locale is missing.
locale_t unicode_locale() {
  // Created once, on first use, and kept for the life of the process. newlocale returns 0 when the
  // locale is missing, which the callers test for.
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

char32_t decode_at(std::string_view s, std::size_t at, std::size_t* length) {
  const auto b0 = static_cast<unsigned char>(s[at]);
  std::size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  // A sequence cut off by the end of the text is taken as one byte, so the loop below can't read
  // past it.
  if (at + n > s.size()) n = 1;
  char32_t c = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
  // Each further byte adds six bits: E2 82 AC starts as 0x02, becomes 0x82 and ends as 0x20AC, the
  // euro sign.
  for (std::size_t i = 1; i < n; ++i) c = (c << 6) | (static_cast<unsigned char>(s[at + i]) & 0x3F);
  if (length) *length = n;
  return c;
}

char32_t decode_before(std::string_view s, std::size_t at) {
  if (at == 0) return 0;
  // Steps back over continuation bytes (10xxxxxx) to the byte that starts the code point.
  std::size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
  return decode_at(s, start);
}

std::vector<CodePoint> decode(std::string_view s) {
  std::vector<CodePoint> out;
  // A code point takes at least one byte, so the byte count is enough room and the vector never
  // reallocates.
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 1;
    const char32_t c = decode_at(s, i, &n);
    out.push_back({c, i, i + n});
    i += n;
  }
  return out;
}

void append(std::string& out, char32_t c) {
  // The inverse of decode_at, using the shortest form for each range: U+00E9 becomes 0xC0 | 3 and
  // 0x80 | 0x29, the bytes C3 A9.
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

char32_t lower(char32_t c) {
  // ASCII needs no locale, so it folds even when the locale is missing; other characters then come
  // back unchanged.
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (const auto locale = unicode_locale()) {
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), locale));
  }
  return c;
}

std::string lower(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n = 1;
    // Maps one code point to one code point, but the byte length may change: the Kelvin sign takes
    // three bytes and its lower case "k" one. Offsets into the result therefore need not fit the
    // input.
    append(out, lower(decode_at(s, i, &n)));
    i += n;
  }
  return out;
}

bool is_letter_or_digit(char32_t c) {
  // Setting bit 32 folds upper case onto lower, so one range test covers both.
  if (c < 0x80) return (c >= '0' && c <= '9') || ((c | 32) >= 'a' && (c | 32) <= 'z');
  if (const auto locale = unicode_locale()) return iswalnum_l(static_cast<wint_t>(c), locale);
  return false;
}

bool is_word(char32_t c) { return c == '_' || is_letter_or_digit(c); }

bool is_space(char32_t c) {
  switch (c) {
    case ' ':
    case '\t':
    case '\n':
    case '\r':
    case '\f':
    case '\v':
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
      return c >= 0x2000 && c <= 0x200A;
  }
}

std::string cut(std::string_view s, std::size_t max) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < s.size();) {
    // Tested before the next code point is read, so a max of 0 gives empty text. Cutting "héllo"
    // to 2 stops at byte 3 and returns "hé" whole.
    if (count == max) return std::string(s.substr(0, i));
    std::size_t n = 1;
    decode_at(s, i, &n);
    i += n;
    ++count;
  }
  return std::string(s);
}

}  // namespace qv::text
