/*
 * Feeds a chat-completion event stream to CompletionParser in differently cut pieces and checks
 * that the result doesn't depend on the cuts. Text and tool-call starts arrive through the two
 * callbacks given at construction, while the assembled calls, finish reason and done flag are read
 * from the parser after finish(). The expectations on the parser's final state sit in run(), so
 * both tests that share the sample stream repeat them for every way of cutting it. The last two
 * tests build their own parser for junk lines and for an error in the stream.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assistant/parser.h"

namespace qv::assistant {
namespace {

// A stream with text (multi-byte characters included), a comment, a tool
// call in fragments and the end marker.
const std::string kStream =
    ": keep-alive\n\n"
    "data: {\"choices\":[{\"delta\":{\"role\":\"assistant\",\"content\":\"Gr\\u00fc\xc3\x9f "
    "\"}}]}\n\n"
    "data: {\"choices\":[{\"delta\":{\"content\":\"\xf0\x9f\x98\x80 ok\"}}]}\r\n\r\n"
    "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"call_a\",\"type\":"
    "\"function\",\"function\":{\"name\":\"create_note\",\"arguments\":\"\"}}]}}]}\n\n"
    "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":1,\"id\":\"call_b\","
    "\"function\":{\"name\":\"get_current_time\",\"arguments\":\"{}\"}}]}}]}\n\n"
    "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":"
    "\"{\\\"title\\\":\"}}]}}]}\n\n"
    "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":"
    "\"\\\"Plan\\\"}\"}}]}}]}\n\n"
    "data: {\"choices\":[{\"delta\":{},\"finish_reason\":\"tool_calls\"}]}\n\n"
    "data: [DONE]\n\n";

struct Seen {
  std::string text;
  std::vector<std::string> started;
};

Seen run(const std::vector<std::string>& pieces, CompletionParser* out = nullptr) {
  Seen seen;
  // Both callbacks write into seen by reference, so seen is declared before the parser and
  // outlives it.
  CompletionParser p({[&](std::string_view d) { seen.text.append(d); },
                      [&](std::size_t, const ToolCall& c) { seen.started.push_back(c.name); }});
  for (const auto& piece : pieces) p.feed(piece);
  p.finish();
  EXPECT_TRUE(p.done());
  EXPECT_EQ(p.finish_reason(), "tool_calls");
  const auto calls = p.tool_calls();
  EXPECT_EQ(calls.size(), 2u);
  // EXPECT_EQ doesn't leave the function, so this guard keeps the indexing below in bounds when
  // the count is wrong.
  if (calls.size() == 2) {
    EXPECT_EQ(calls[0].id, "call_a");
    EXPECT_EQ(calls[0].name, "create_note");
    // Three fragments for index 0 join to this: an empty string, {"title": and "Plan"}. The call
    // with index 1 arrives between them, so fragments have to be joined by index, not by arrival.
    EXPECT_EQ(calls[0].arguments, "{\"title\":\"Plan\"}");
    EXPECT_EQ(calls[1].name, "get_current_time");
    EXPECT_EQ(calls[1].arguments, "{}");
  }
  return seen;
}

TEST(CompletionParser, ReadsTheWholeStreamAtOnce) {
  const auto seen = run({kStream});
  EXPECT_EQ(seen.text, "Gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80 ok");
  EXPECT_EQ(seen.started, (std::vector<std::string>{"create_note", "get_current_time"}));
}

TEST(CompletionParser, GivesTheSameResultForEverySplitPoint) {
  // Two pieces split at every byte (mid-line, mid-UTF-8, mid-JSON).
  for (std::size_t at = 0; at <= kStream.size(); ++at) {
    // At both ends of the loop one piece is empty, so feeding an empty string must change nothing.
    const auto seen = run({kStream.substr(0, at), kStream.substr(at)});
    ASSERT_EQ(seen.text, "Gr\xc3\xbc\xc3\x9f \xf0\x9f\x98\x80 ok") << "split at " << at;
  }
  // And one byte at a time.
  std::vector<std::string> bytes;
  for (char c : kStream) bytes.emplace_back(1, c);
  EXPECT_EQ(run(bytes).started.size(), 2u);
}

TEST(CompletionParser, ReadsALastLineWithoutItsBreakAndSkipsJunk) {
  std::string text;
  CompletionParser p({[&](std::string_view d) { text.append(d); }, nullptr});
  p.feed(
      "event: x\nid: 3\ndata: not json\n\ndata: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}");
  // The last data line has no line break, so its "a" may still be waiting in the parser until
  // finish() handles it.
  p.finish();
  EXPECT_EQ(text, "a");
  // No [DONE] line came, and finish() alone doesn't make the stream count as done.
  EXPECT_FALSE(p.done());
}

TEST(CompletionParser, AnErrorInsideTheStreamThrows) {
  CompletionParser p({nullptr, nullptr});
  // The error surfaces from feed() itself, before finish() is called.
  EXPECT_THROW(p.feed("data: {\"error\":{\"message\":\"overloaded\"}}\n\n"), std::runtime_error);
}

}  // namespace
}  // namespace qv::assistant
