/*
 * Checks file names and derives the sort key, content type and search pattern from raw text.
 * contains_pattern folds its input through sort_name, so searches match the stored sort names.
 */
#include "areas/files/file_names.h"

#include "core/fields.h"
#include "objects/content_headers.h"

namespace qv::files {

std::optional<std::string> check_file_name(std::string_view trimmed) {
  if (trimmed.empty()) return "Required";
  if (fields::code_points(trimmed) > kFileNameMax) return fields::too_long_message(kFileNameMax);
  if (trimmed.find('\0') != std::string_view::npos) return "Names cannot contain a null character";
  return std::nullopt;
}

std::string sort_name(std::string_view name) {
  std::string out(name);
  for (auto& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::optional<std::string> plain_content_type(std::string_view reported) {
  // Without a semicolon find returns npos and the whole text is kept. "Text/HTML; charset=utf-8"
  // becomes "text/html".
  reported = reported.substr(0, reported.find(';'));
  std::string type = fields::trim(reported);
  for (auto& c : type) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (type.empty()) return type;
  if (!objects::is_content_type(type)) return std::nullopt;
  return type;
}

std::string contains_pattern(std::string_view search) {
  std::string out = "%";
  for (const char c : sort_name(search)) {
    // Wildcards typed by the user are matched literally: "50%_A" becomes "%50\%\_a%".
    if (c == '%' || c == '_' || c == '\\') out += '\\';
    out += c;
  }
  out += '%';
  return out;
}

}  // namespace qv::files
