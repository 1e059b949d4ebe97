/*
 * Checks that a traceparent header yields its 32-digit trace id only when well formed, and that
 * unusable headers still lead to a new id. The second test feeds a generated id back through the
 * parser, tying the two functions together.
 */
#include "core/trace.h"

#include <gtest/gtest.h>

namespace qv::trace {
namespace {

TEST(Trace, ReadsWellFormedTraceparents) {
  const std::string id = "4bf92f3577b34da6a3ce929d0e0e4736";
  struct Case {
    std::string header;
    bool ok;
  } cases[] = {
      {"00-" + id + "-00f067aa0ba902b7-01", true},
      {"00-" + id + "-00f067aa0ba902b7-00", true},
      {"01-" + id + "-00f067aa0ba902b7-01-future", true},  // later versions may add fields
      {"00-" + id + "-00f067aa0ba902b7-01-extra", false},  // version 00 has exactly four
      {"ff-" + id + "-00f067aa0ba902b7-01", false},
      {"00-4BF92F3577B34DA6A3CE929D0E0E4736-00f067aa0ba902b7-01", false},  // upper case
      {"00-00000000000000000000000000000000-00f067aa0ba902b7-01", false},
      {"00-" + id + "-0000000000000000-01", false},
      {"00-" + id.substr(1) + "-00f067aa0ba902b7-01", false},
      {"", false},
      {"garbage", false},
  };
  for (const auto& c : cases) {
    const auto parsed = parse_traceparent(c.header);
    // The header is printed on failure because the cases share this one assertion.
    EXPECT_EQ(parsed.has_value(), c.ok) << c.header;
    if (c.ok) EXPECT_EQ(*parsed, id);
  }
}

TEST(Trace, FreshIdsWhenMissingOrMalformed) {
  const auto a = trace_id_for("");
  const auto b = trace_id_for("nonsense");
  EXPECT_EQ(a.size(), 32u);
  // Two unusable inputs must not share a fixed fallback id, or unrelated requests would appear as
  // one trace.
  EXPECT_NE(a, b);
  EXPECT_TRUE(parse_traceparent("00-" + a + "-00f067aa0ba902b7-01"));
}

}  // namespace
}  // namespace qv::trace
