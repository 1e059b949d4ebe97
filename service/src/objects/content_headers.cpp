/*
 * Decides how stored bytes are described to a client: it checks the shape of a content type, fills
 * in a default, picks the types that may show in place and builds the Content-Disposition value.
 * That value takes the exact name from uri_encode whenever the quoted form had to change it.
 */
#include "objects/content_headers.h"

#include <array>

namespace qv::objects {

namespace {

// Capitals are left out, so is_content_type takes "image/png" but not "Image/PNG".
bool is_token_char(char c) {
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  constexpr std::string_view kExtra = "!#$%&'*+-.^_`|~";
  return kExtra.find(c) != std::string_view::npos;
}

bool starts_with(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool is_content_type(std::string_view value) {
  if (value.empty() || value.size() > 127) return false;
  const auto slash = value.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 == value.size()) return false;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (i == slash) continue;
    if (!is_token_char(value[i])) return false;
  }
  return value.find('/', slash + 1) == std::string_view::npos;
}

std::string served_type(std::string_view content_type) {
  return content_type.empty() ? "application/octet-stream" : std::string(content_type);
}

// Audio and video match by prefix, the rest exactly, so "text/plain; charset=utf-8" is not shown
// in place.
bool may_show_inline(std::string_view t) {
  static constexpr std::array<std::string_view, 9> kImages = {
      "image/png",  "image/jpeg", "image/gif",  "image/webp",  "image/avif",
      "image/heic", "image/bmp",  "image/apng", "image/x-icon"};
  for (const auto image : kImages) {
    if (t == image) return true;
  }
  if (starts_with(t, "audio/") || starts_with(t, "video/")) return true;
  return t == "application/pdf" || t == "text/plain";
}

std::string uri_encode(std::string_view text, bool keep_slash) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // In the worst case each byte becomes three characters.
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // Unsigned, so that bytes from 0x80 up still give a table index of 0 to 15: 0xC3 becomes
    // "%C3".
    const auto c = static_cast<unsigned char>(ch);
    const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
    if (unreserved || (keep_slash && c == '/')) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string content_disposition(bool attachment, std::string_view file_name) {
  if (file_name.empty()) file_name = "file";
  std::string fallback;
  fallback.reserve(file_name.size());
  for (std::size_t i = 0; i < file_name.size(); ++i) {
    const auto c = static_cast<unsigned char>(file_name[i]);
    if (c >= 0x80) {
      // One "_" per character, not per byte: skip the continuation bytes.
      while (i + 1 < file_name.size() &&
             (static_cast<unsigned char>(file_name[i + 1]) & 0xC0) == 0x80) {
        ++i;
      }
      fallback += '_';
    } else if (c < 0x20 || c == 0x7F || c == '"' || c == '\\') {
      fallback += '_';
    } else {
      fallback += static_cast<char>(c);
    }
  }
  // A name of "a", the two bytes C3 A9 and ".pdf" gives filename="a_.pdf", then
  // filename*=UTF-8''a%C3%A9.pdf.
  auto header =
      std::string(attachment ? "attachment" : "inline") + "; filename=\"" + fallback + "\"";
  // The quoted form carries the name exactly unless something was replaced.
  if (fallback != file_name) header += "; filename*=UTF-8''" + uri_encode(file_name);
  return header;
}

}  // namespace qv::objects
