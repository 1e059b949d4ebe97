/*
 * Turns a typed barcode into the 14-digit forms it may stand for: gtin14_candidates drops
 * separators, checks the length, tries an 8-digit code both expanded and as it stands, and pads
 * each reading that passes the check.
 */
#include "areas/nutrition/barcode.h"

namespace qv::nutrition {

bool gs1_check_ok(std::string_view d) {
  if (d.size() < 2) return false;
  int sum = 0;
  // From the right, leaving out the check digit: weights 3, 1, 3, ...
  for (std::size_t i = 0; i + 1 < d.size(); ++i) {
    const int digit = d[d.size() - 2 - i] - '0';
    sum += digit * (i % 2 == 0 ? 3 : 1);
  }
  // The outer % 10 turns 10 into 0 when the sum ends in 0.
  return (10 - sum % 10) % 10 == d.back() - '0';
}

namespace {

// Needs at most 14 digits. The check digit still holds, as weights count from the right and
// leading zeros add nothing.
std::string pad14(std::string_view d) { return std::string(14 - d.size(), '0') + std::string(d); }

// UPC-E (number system, six digits, check) to the UPC-A it abbreviates.
std::optional<std::string> upce_to_upca(std::string_view e) {
  if (e.size() != 8 || (e[0] != '0' && e[0] != '1')) return std::nullopt;
  const std::string_view m = e.substr(1, 6);
  std::string body;  // manufacturer (5) + product (5)
  // The last of the six digits decides where the zeros go: 04252614 has m = 425261, so 42 + 1 +
  // 0000 + 526 gives 042100005264.
  switch (m[5]) {
    case '0':
    case '1':
    case '2':
      body = std::string(m.substr(0, 2)) + m[5] + "0000" + std::string(m.substr(2, 3));
      break;
    case '3':
      body = std::string(m.substr(0, 3)) + "00000" + std::string(m.substr(3, 2));
      break;
    case '4':
      body = std::string(m.substr(0, 4)) + "00000" + m[4];
      break;
    default:
      body = std::string(m.substr(0, 5)) + "0000" + m[5];
  }
  return std::string(1, e[0]) + body + e[7];
}

}  // namespace

std::vector<std::string> gtin14_candidates(std::string_view typed) {
  std::string d;
  for (char c : typed) {
    if (c == ' ' || c == '-') continue;
    if (c < '0' || c > '9') return {};
    d += c;
  }
  if (d.size() != 8 && d.size() != 12 && d.size() != 13 && d.size() != 14) return {};
  std::vector<std::string> out;
  if (d.size() == 8) {
    if (auto a = upce_to_upca(d); a && gs1_check_ok(*a)) out.push_back(pad14(*a));
    if (gs1_check_ok(d)) out.push_back(pad14(d));
    return out;
  }
  if (gs1_check_ok(d)) out.push_back(pad14(d));
  return out;
}

}  // namespace qv::nutrition
