#pragma once
// Paging cursors: opaque to clients, signed so that a client can neither
// forge one nor read another account's position out of it.
//
// A cursor is base64url(JSON position) "." base64url(HMAC-SHA-256(key, JSON)).
// The position is whatever the list needs to continue (the last sort key and
// id, typically) and should include the account id so that a cursor of one
// account is refused for another.

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace qv::cursor {

std::string encode(std::string_view key, const boost::json::object& position);
std::optional<boost::json::object> decode(std::string_view key, std::string_view cursor);

// A page request as read from the query string: `limit` (1 to max, default
// given) and `cursor`. Invalid values throw the API's field errors.
struct PageRequest {
  std::size_t limit;
  std::optional<boost::json::object> after;  // the decoded cursor, when given
};
PageRequest read_page_request(std::string_view key, std::optional<std::string_view> limit,
                              std::optional<std::string_view> cursor,
                              std::size_t default_limit = 50, std::size_t max_limit = 100);

}  // namespace qv::cursor
