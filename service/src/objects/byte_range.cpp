/*
 * Turns a Range header and an object's size into an offset and a length, falling back to the whole
 * object unless the header is one well-formed range.
 */
#include "objects/byte_range.h"

#include <charconv>

namespace qv::objects {

namespace {

bool parse_number(std::string_view text, std::uint64_t& out) {
  if (text.empty()) return false;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // The end check refuses trailing characters; from_chars itself refuses a sign or an overflowing
  // value.
  return ec == std::errc{} && ptr == text.data() + text.size();
}

std::string_view trim(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

}  // namespace

ByteRange parse_byte_range(std::string_view header, std::uint64_t size) {
  ByteRange whole;
  header = trim(header);
  constexpr std::string_view kUnit = "bytes=";
  if (header.substr(0, kUnit.size()) != kUnit) return whole;
  const auto spec = trim(header.substr(kUnit.size()));
  if (spec.find(',') != std::string_view::npos) return whole;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return whole;
  const auto first = trim(spec.substr(0, dash));
  const auto last = trim(spec.substr(dash + 1));
  ByteRange r;
  r.kind = ByteRange::Kind::part;
  if (first.empty()) {
    // The last N bytes.
    std::uint64_t suffix = 0;
    if (!parse_number(last, suffix)) return whole;
    if (suffix == 0 || size == 0) return {ByteRange::Kind::unsatisfiable, 0, 0};
    // With size 1000, "-200" gives offset 800 and length 200, while "-5000" is cut to all 1000
    // bytes.
    r.length = std::min(suffix, size);
    r.offset = size - r.length;
    return r;
  }
  std::uint64_t start = 0;
  if (!parse_number(first, start)) return whole;
  std::uint64_t end = size == 0 ? 0 : size - 1;
  if (!last.empty()) {
    if (!parse_number(last, end) || end < start) return whole;
    if (size > 0) end = std::min(end, size - 1);
  }
  // An empty object ends here for every start. Past this line end lies between start and size - 1,
  // so the length is at least 1 and cannot overflow.
  if (start >= size) return {ByteRange::Kind::unsatisfiable, 0, 0};
  r.offset = start;
  r.length = end - start + 1;
  return r;
}

}  // namespace qv::objects
