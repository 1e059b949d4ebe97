/*
 * Turns typed names into archive path segments. cleaned replaces forbidden characters and trims
 * the edges, fitted_stem guards device names and cuts to length, and the public functions then
 * append the number and extension, for which room was kept. EntryNames::add repeats the fitting
 * with a rising number until the lower-cased segment is new in its folder.
 */
#include "archive/entry_names.h"

#include <array>
#include <cctype>

namespace qv::archive {

namespace {

std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool is_device_name(std::string_view stem) {
  static constexpr std::array<std::string_view, 4> plain{"con", "prn", "aux", "nul"};
  const auto lower = lower_ascii(stem);
  for (auto d : plain)
    if (lower == d) return true;
  // "com1" to "com9" match; "com0" fails the digit test and "com10" the length test.
  return lower.size() == 4 && (lower.starts_with("com") || lower.starts_with("lpt")) &&
         lower[3] >= '1' && lower[3] <= '9';
}

// The longest prefix of at most `bytes` bytes that ends on a UTF-8 character boundary.
std::string_view cut_utf8(std::string_view s, std::size_t bytes) {
  if (s.size() <= bytes) return s;
  // s[n] is the first byte left out. If it is a continuation byte, the cut would split a
  // character, so n moves back: with a limit of 5 and a character in bytes 4 and 5, n becomes 4.
  std::size_t n = bytes;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

void trim_edges(std::string& s) {
  const auto edge = [](char c) { return c == '.' || c == ' '; };
  std::size_t b = 0;
  while (b < s.size() && edge(s[b])) ++b;
  std::size_t e = s.size();
  while (e > b && edge(s[e - 1])) --e;
  s = s.substr(b, e - b);
}

std::string cleaned(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (char ch : name) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F || std::string_view("/\\:*?\"<>|").find(ch) != std::string_view::npos)
      out += '_';
    else
      out += ch;
  }
  trim_edges(out);
  return out;
}

// The stem with its device-name guard and length cut applied, leaving
// `reserve` bytes for what follows it.
std::string fitted_stem(std::string stem, std::size_t reserve) {
  // Only the part before the first dot is tested, so "con.tar" becomes "con_.tar". This precedes
  // the cut so that the added byte counts too.
  const auto dot = stem.find('.');
  if (is_device_name(stem.substr(0, dot)))
    stem.insert(dot == std::string::npos ? stem.size() : dot, "_");
  // The comparison keeps the unsigned subtraction from wrapping when the reserve takes up the
  // whole limit.
  const std::size_t room = kMaxSegmentBytes > reserve ? kMaxSegmentBytes - reserve : 1;
  stem = std::string(cut_utf8(stem, room));
  // The cut can leave a dot or space at the end, so the edges are trimmed again.
  trim_edges(stem);
  if (stem.empty()) stem = "Untitled";
  return stem;
}

}  // namespace

std::string safe_segment(std::string_view name, std::string_view extension) {
  auto stem = cleaned(name);
  if (stem.empty()) stem = "Untitled";
  return fitted_stem(std::move(stem), extension.size()) + std::string(extension);
}

std::string EntryNames::add(const std::string& folder, std::string_view name, bool keep_extension,
                            std::string_view extension) {
  auto clean = cleaned(name);
  std::string ext(extension);
  if (keep_extension && ext.empty()) {
    const auto dot = clean.rfind('.');
    // A name's leading dot starts no extension, and an ending over 16 bytes, dot included, stays
    // part of the stem.
    if (dot != std::string::npos && dot > 0 && clean.size() - dot <= 16) {
      ext = clean.substr(dot);
      clean = clean.substr(0, dot);
      trim_edges(clean);
    }
  }
  if (clean.empty()) clean = "Untitled";
  auto& taken = taken_[folder];
  std::string segment;
  for (int n = 1;; ++n) {
    const std::string suffix = n == 1 ? "" : " (" + std::to_string(n) + ")";
    // A second "a.txt" reserves 4 bytes for " (2)" and 4 for ".txt", so its stem may take 192.
    segment = fitted_stem(clean, suffix.size() + ext.size()) + suffix + ext;
    if (taken.insert(lower_ascii(segment)).second) break;
  }
  return folder.empty() ? segment : folder + "/" + segment;
}

}  // namespace qv::archive
