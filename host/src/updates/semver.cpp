/*
 * Parses semantic versions strictly and orders them. Parsing peels the text from the right, build
 * metadata first, then the pre-release, then the three core numbers, and answers nothing on any
 * violation. The comparison relies on that strictness when it converts numeric pre-release
 * identifiers without checking the result.
 */
#include "updates/semver.h"

#include <charconv>

namespace qv::updates {

namespace {

bool all_digits(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Refuses leading zeros and values beyond 64 bits: "0" and "10" pass, "01" and
// "18446744073709551616" do not.
std::optional<std::uint64_t> numeric(std::string_view s) {
  if (!all_digits(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

bool identifier_ok(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok =
        (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Empty parts are kept: "1..2" gives three parts and an empty text gives one. That is how "1.0.0-"
// and "1..0" get rejected.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    size_t at = s.find(sep, start);
    parts.push_back(
        s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

std::optional<Version> Version::parse(std::string_view text) {
  // The build part goes first because it may itself contain "-", as in "1.0.0+a-b".
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    for (auto part : split(text.substr(plus + 1), '.')) {
      if (!identifier_ok(part)) return std::nullopt;
    }
    text = text.substr(0, plus);
  }
  Version v;
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    for (auto part : split(text.substr(dash + 1), '.')) {
      // A digits-only identifier must also convert, since operator<=> dereferences numeric() for
      // it.
      if (!identifier_ok(part) || (all_digits(part) && !numeric(part))) return std::nullopt;
      v.prerelease.emplace_back(part);
    }
    text = text.substr(0, dash);
  }
  auto core = split(text, '.');
  if (core.size() != 3) return std::nullopt;
  auto major = numeric(core[0]), minor = numeric(core[1]), patch = numeric(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major;
  v.minor = *minor;
  v.patch = *patch;
  return v;
}

std::strong_ordering Version::operator<=>(const Version& other) const {
  if (auto c = major <=> other.major; c != 0) return c;
  if (auto c = minor <=> other.minor; c != 0) return c;
  if (auto c = patch <=> other.patch; c != 0) return c;
  // With both lists empty the two flags are equal and so are the versions; with one empty, true
  // sorts after false.
  if (prerelease.empty() || other.prerelease.empty()) {
    // A release sorts after any of its pre-releases.
    return prerelease.empty() <=> other.prerelease.empty();
  }
  for (size_t i = 0; i < prerelease.size() && i < other.prerelease.size(); ++i) {
    const auto& a = prerelease[i];
    const auto& b = other.prerelease[i];
    bool a_num = all_digits(a), b_num = all_digits(b);
    if (a_num && b_num) {
      // Compared as numbers, rc.2 comes before rc.10; as text it would come after.
      if (auto c = *numeric(a) <=> *numeric(b); c != 0) return c;
    } else if (a_num != b_num) {
      return a_num ? std::strong_ordering::less : std::strong_ordering::greater;
    } else if (auto c = a.compare(b) <=> 0; c != 0) {
      return c;
    }
  }
  // When all shared identifiers are equal the longer list is greater: alpha comes before alpha.1.
  return prerelease.size() <=> other.prerelease.size();
}

}  // namespace qv::updates
