/*
 * Looks up headers, query parameters and cookies in a request, and builds simple responses.
 * Lookups scan the stored text on each call and take the first usable match; nothing is cached.
 * Query parameters and path segments share percent_decode, while cookie values are returned as
 * sent.
 */
#include "http/message.h"

#include <boost/json.hpp>

namespace qv::http {

// The comparison is exact, so the name must be given in lower case. The view points into this
// request's headers, and a missing header looks the same as an empty one.
std::string_view Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k == name) return v;
  }
  return {};
}

bool percent_decode(std::string_view in, std::string& out, bool plus_as_space) {
  out.clear();
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    const char c = in[i];
    if (c == '%') {
      // Both hex digits must be there: "%41" gives 4 * 16 + 1 = 65, "A", while "%4" fails. On
      // failure, out keeps what was decoded so far.
      if (i + 2 >= in.size()) return false;
      auto nibble = [](char h) -> int {
        if (h >= '0' && h <= '9') return h - '0';
        if (h >= 'a' && h <= 'f') return h - 'a' + 10;
        if (h >= 'A' && h <= 'F') return h - 'A' + 10;
        return -1;
      };
      const int hi = nibble(in[i + 1]);
      const int lo = nibble(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      if (hi == 0 && lo == 0) return false;  // U+0000 is no text this service keeps
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (c == '+' && plus_as_space) {
      out += ' ';
    } else {
      out += c;
    }
  }
  return true;
}

std::optional<std::string> Request::query_param(std::string_view name) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const auto pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view{} : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    std::string key;
    // A pair with a bad escape is skipped rather than failing the lookup, so a later pair of the
    // same name can still answer. A name without "=" gives an empty string, not nullopt.
    if (!percent_decode(pair.substr(0, eq), key, true) || key != name) continue;
    std::string value;
    if (eq != std::string_view::npos && !percent_decode(pair.substr(eq + 1), value, true)) {
      continue;
    }
    return value;
  }
  return std::nullopt;
}

std::optional<std::string> Request::cookie(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k != "cookie") continue;
    std::string_view rest = v;
    while (!rest.empty()) {
      const auto semi = rest.find(';');
      auto part = rest.substr(0, semi);
      rest = semi == std::string_view::npos ? std::string_view{} : rest.substr(semi + 1);
      while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
      const auto eq = part.find('=');
      if (eq == std::string_view::npos) continue;
      if (part.substr(0, eq) == name) return std::string(part.substr(eq + 1));
    }
  }
  return std::nullopt;
}

// Appends without replacing: after two calls with the same name both entries stay, and find_header
// returns the first.
Response& Response::header(std::string name, std::string value) {
  headers.emplace_back(std::move(name), std::move(value));
  return *this;
}

std::string_view Response::find_header(std::string_view name) const {
  for (const auto& [k, v] : headers) {
    if (k == name) return v;
  }
  return {};
}

Response Response::json(int status, const boost::json::value& body) {
  Response r;
  r.status = status;
  r.body = boost::json::serialize(body);
  r.header("content-type", "application/json");
  return r;
}

Response Response::no_content() {
  Response r;
  r.status = 204;
  return r;
}

}  // namespace qv::http

namespace qv::http {

// Runs on one segment after the path was split, so "%2F" becomes a slash inside the value, and "+"
// stays a plus. percent_decode refuses only the escaped %00; the search also refuses a raw zero
// byte.
bool decode_path_segment(std::string_view seg, std::string& out) {
  if (!percent_decode(seg, out, false)) return false;
  return out.find('\0') == std::string::npos;
}

}  // namespace qv::http
