/*
 * Cleans and checks note fields by code points, so limits count characters and not bytes.
 */
#include "areas/notes/note_fields.h"

#include "areas/notes/text.h"
#include "core/fields.h"

namespace qv::notes {

std::string normalize_tag(std::string_view raw) {
  const auto trimmed = fields::trim(raw);
  std::string_view s = trimmed;
  while (!s.empty() && (s[0] == '#' || s[0] == '@')) s.remove_prefix(1);
  return text::lower(s);
}

std::optional<std::string> check_tag(std::string_view tag) {
  if (tag.empty()) return "Type a tag name.";
  for (const auto& cp : text::decode(tag)) {
    if (text::is_space(cp.value)) return "Tags cannot contain spaces.";
  }
  if (fields::code_points(tag) > kTagMax) return "Tags are at most 50 characters.";
  return std::nullopt;
}

// A space is written only once a kept character follows, so leading and trailing ones vanish and
// "a [ ] b" gives "a b".
std::string clean_alias(std::string_view raw) {
  std::string out;
  bool space = false;
  for (const auto& cp : text::decode(raw)) {
    if (cp.value == '[' || cp.value == ']') continue;
    if (text::is_space(cp.value)) {
      space = true;
      continue;
    }
    if (space && !out.empty()) out += ' ';
    space = false;
    text::append(out, cp.value);
  }
  return text::cut(out, kAliasMax);
}

std::string name_key(std::string_view name) { return text::lower(name); }

// For a 100-character base and n = 2 the base is cut to 98, leaving room for " 2". Trimming after
// the cut avoids a double space.
std::string numbered_name(std::string_view base, int n) {
  const std::string suffix = " " + std::to_string(n);
  return fields::trim(text::cut(base, kTitleMax - suffix.size())) + suffix;
}

}  // namespace qv::notes
