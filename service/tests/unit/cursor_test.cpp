/*
 * Checks paging cursors and the page parameters that carry them. encode() writes a position as a
 * payload, a dot and a signature made with the key, and decode() gives the position back if the
 * signature fits the payload under the same key. read_page_request() applies this to optional
 * query values and throws ApiError for bad ones.
 */
#include "core/cursor.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "core/problem.h"

namespace qv::cursor {
namespace {

const std::string kKey = "0123456789abcdef0123456789abcdef";

TEST(Cursor, RoundTripsItsPosition) {
  const boost::json::object position{{"account", "a1"}, {"after", "2026-01-01"}, {"id", "x"}};
  const auto text = encode(kKey, position);
  const auto back = decode(kKey, text);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, position);
}

TEST(Cursor, RefusesForgedOrForeignCursors) {
  const auto text = encode(kKey, {{"after", 10}});
  // This key is as long as kKey, so the refusal comes from its content and not its length.
  EXPECT_FALSE(decode("another key of the same length!!", text));
  // Change the payload but keep the signature.
  auto forged = encode(kKey, {{"after", 11}});
  forged = forged.substr(0, forged.find('.')) + text.substr(text.find('.'));
  EXPECT_FALSE(decode(kKey, forged));
  for (const char* junk : {"", ".", "abc", "abc.def", "e30.", "!!!.???"}) {
    EXPECT_FALSE(decode(kKey, junk)) << junk;
  }
}

TEST(Cursor, PageRequests) {
  // With no parameters the page holds 50 records and starts at the beginning.
  auto page = read_page_request(kKey, std::nullopt, std::nullopt);
  EXPECT_EQ(page.limit, 50u);
  EXPECT_FALSE(page.after);
  page = read_page_request(kKey, "100", encode(kKey, {{"n", 1}}));
  EXPECT_EQ(page.limit, 100u);
  ASSERT_TRUE(page.after);
  // Limits run from 1 to 100. "5x" shows that the whole text must be a number, and an empty value
  // is an error, unlike an absent one.
  for (const char* bad : {"0", "101", "-1", "ten", "5x", ""}) {
    try {
      read_page_request(kKey, std::string_view(bad), std::nullopt);
      ADD_FAILURE() << bad;
    } catch (const ApiError& e) {
      EXPECT_EQ(e.status(), 422);
      ASSERT_EQ(e.errors().size(), 1u);
      EXPECT_EQ(e.errors()[0].field, "limit");
    }
  }
  // A bad cursor is an error; it doesn't quietly restart at the first page.
  EXPECT_THROW(read_page_request(kKey, std::nullopt, std::string_view("forged.cursor")), ApiError);
}

}  // namespace
}  // namespace qv::cursor
