#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "assistant/context.h"
#include "http/event_stream.h"

namespace qv::assistant {
namespace {

namespace json = boost::json;

chats::Message user(const std::string& text) {
  chats::Message m;
  m.role = "user";
  m.parts.push_back(json::object{{"type", "text"}, {"text", text}});
  return m;
}

chats::Message reply_with_tool(const std::string& text) {
  chats::Message m;
  m.role = "assistant";
  m.parts.push_back(json::object{{"toolCallId", "c1"},
                                 {"toolName", "get_note"},
                                 {"input", json::object{{"noteId", "x"}}},
                                 {"output", json::object{{"title", "T"}}},
                                 {"isError", false}});
  m.parts.push_back(json::object{{"type", "text"}, {"text", text}});
  return m;
}

std::vector<const chats::Message*> path(const std::vector<chats::Message>& ms) {
  std::vector<const chats::Message*> out;
  for (const auto& m : ms) out.push_back(&m);
  return out;
}

TEST(Context, SendsTheWholePathWithToolCallsAndResults) {
  std::vector<chats::Message> ms{user("q1"), reply_with_tool("a1"), user("q2")};
  auto m = context_messages("sys", path(ms));
  ASSERT_EQ(m.size(), 5u);  // system, user, assistant with the call, tool result, user
  EXPECT_EQ(m[0].at("role"), "system");
  EXPECT_EQ(m[2].at("tool_calls").as_array()[0].at("function").at("name"), "get_note");
  EXPECT_EQ(m[3].at("role"), "tool");
  EXPECT_EQ(m[3].at("tool_call_id"), "c1");
  EXPECT_EQ(m[4].at("content"), "q2");
}

TEST(Context, CutsFromTheOldestEndNeverInsideACall) {
  const std::string big(1000, 'x');
  std::vector<chats::Message> ms{user(big), reply_with_tool(big), user(big), reply_with_tool(big),
                                 user("last")};
  // Room for about two messages: the cut drops whole messages and the kept
  // part starts with a question, so no tool result is left without its call.
  auto m = context_messages("sys", path(ms), 2500);
  ASSERT_GE(m.size(), 2u);
  EXPECT_EQ(m[1].at("role"), "user");
  for (std::size_t i = 1; i < m.size(); ++i) {
    if (m[i].at("role") == "tool") EXPECT_TRUE(m[i - 1].as_object().contains("tool_calls"));
  }
  EXPECT_EQ(m.back().at("content"), "last");
  EXPECT_LT(m.size(), 8u);
  // However small the budget, the question itself is sent.
  auto tiny = context_messages("sys", path(ms), 1);
  ASSERT_EQ(tiny.size(), 2u);
  EXPECT_EQ(tiny[1].at("content"), "last");
}

TEST(EventStream, WritesOneDataLinePerEventAndCommentsWhenIdle) {
  EXPECT_EQ(http::sse_event(json::object{{"type", "text-delta"}, {"delta", "a\nb"}}),
            "data: {\"type\":\"text-delta\",\"delta\":\"a\\nb\"}\n\n");
  http::EventQueue q(2);
  EXPECT_TRUE(q.push(json::object{{"n", 1}}));
  EXPECT_TRUE(q.push(json::object{{"n", 2}}));
  // A reader that falls behind the bound is dropped, not buffered without end.
  EXPECT_FALSE(q.push(json::object{{"n", 3}}));
  bool closed = false;
  EXPECT_FALSE(q.pop(std::chrono::milliseconds(1), closed).has_value());
  EXPECT_TRUE(closed);

  http::EventQueue q2;
  q2.push(json::object{{"n", 1}});
  q2.close();
  std::string written;
  http::pump_event_stream(q2, [&](std::string_view s) {
    written.append(s);
    return true;
  });
  EXPECT_EQ(written, "data: {\"n\":1}\n\n");
  // A write that fails (the client left) ends the stream and closes the queue.
  http::EventQueue q3;
  q3.push(json::object{{"n", 1}});
  http::pump_event_stream(q3, [](std::string_view) { return false; });
  EXPECT_FALSE(q3.push(json::object{{"n", 2}}));
}

}  // namespace
}  // namespace qv::assistant
