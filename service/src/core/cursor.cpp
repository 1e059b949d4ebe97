/*
 * Turns a list position into a signed text and back, and reads the limit and cursor of a list
 * request. Encoding serializes the position once and signs exactly those bytes; decoding checks
 * the signature over the same bytes before it parses them as JSON. A cursor that fails any step
 * decodes to nothing, which the request reader turns into a field error.
 */
#include "core/cursor.h"

#include <boost/json.hpp>
#include <charconv>

#include "core/crypto.h"
#include "core/problem.h"

namespace qv::cursor {

std::string encode(std::string_view key, const boost::json::object& position) {
  const auto payload = boost::json::serialize(position);
  return crypto::base64url(payload) + "." + crypto::base64url(crypto::hmac_sha256(key, payload));
}

std::optional<boost::json::object> decode(std::string_view key, std::string_view cursor) {
  // The base64url alphabet has no ".", so the first dot is the separator. The size limit bounds
  // the decoding and hashing spent on one cursor.
  const auto dot = cursor.find('.');
  if (dot == std::string_view::npos || cursor.size() > 4096) return std::nullopt;
  std::string payload;
  std::string signature;
  if (!crypto::base64url_decode(cursor.substr(0, dot), payload) ||
      !crypto::base64url_decode(cursor.substr(dot + 1), signature)) {
    return std::nullopt;
  }
  if (!crypto::constant_time_equal(signature, crypto::hmac_sha256(key, payload))) {
    return std::nullopt;
  }
  boost::system::error_code ec;
  auto value = boost::json::parse(payload, ec);
  // A signed array or scalar is refused here too, so as_object() below always has an object to
  // return.
  if (ec || !value.is_object()) return std::nullopt;
  return value.as_object();
}

PageRequest read_page_request(std::string_view key, std::optional<std::string_view> limit,
                              std::optional<std::string_view> cursor, std::size_t default_limit,
                              std::size_t max_limit) {
  PageRequest page{default_limit, std::nullopt};
  std::vector<FieldError> errors;
  if (limit) {
    std::size_t value = 0;
    const auto* end = limit->data() + limit->size();
    const auto [ptr, ec] = std::from_chars(limit->data(), end, value);
    // An empty text, a sign or a number too large for size_t sets ec; "10x" parses as 10 but
    // leaves ptr short of end; "0" parses and then fails the range.
    if (ec != std::errc{} || ptr != end || value < 1 || value > max_limit) {
      errors.push_back(
          {"limit", "invalid", "Must be a whole number from 1 to " + std::to_string(max_limit)});
    } else {
      page.limit = value;
    }
  }
  // An empty cursor counts as absent and gives the first page.
  if (cursor && !cursor->empty()) {
    page.after = decode(key, *cursor);
    if (!page.after) errors.push_back({"cursor", "invalid", "This cursor is not valid here"});
  }
  if (!errors.empty()) throw invalid(std::move(errors));
  return page;
}

}  // namespace qv::cursor
