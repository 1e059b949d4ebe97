/*
 * Builds the message list sent to the model from stored chat messages. Each stored message becomes
 * a unit of zero or more API messages, context_messages measures the units and drops whole ones
 * from the oldest end, and the rest follow the system prompt. Keeping an assistant's tool calls
 * and their results in one unit means trimming cannot separate them.
 */
#include "assistant/context.h"

#include <boost/json.hpp>

namespace qv::assistant {

namespace json = boost::json;

std::string system_prompt(const std::string& now_utc, const std::string& zone) {
  return "You are the assistant inside Quorvantis, a personal workspace of notes, flashcards "
         "and plans. The time now is " +
         now_utc + " (UTC); the user's time zone is " + (zone.empty() ? "UTC" : zone) +
         ". Items are referenced in text as [@Label](quorvantis:kind/id), for example "
         "[@Groceries](quorvantis:note/<id>); write references the same way. Deleting anything "
         "only asks the user: a delete tool returns a request the user confirms or refuses, so "
         "say that it awaits their answer. Answer in markdown.";
}

namespace {

// Joins the text parts with blank lines and skips parts of other shapes.
std::string text_of(const chats::Message& m) {
  std::string out;
  for (const auto& p : m.parts) {
    if (!p.is_object()) continue;
    const auto& o = p.as_object();
    const auto* t = o.if_contains("text");
    if (t && t->is_string()) {
      if (!out.empty()) out += "\n\n";
      out += t->as_string();
    }
  }
  return out;
}

// One stored message as one or more API messages; a unit that is dropped or
// kept whole.
json::array unit_of(const chats::Message& m) {
  json::array out;
  if (m.role == "user") {
    std::string content = text_of(m);
    // Only the file's name reaches the model here, not its contents.
    for (const auto& f : m.files) content += "\n\n[Attached file: " + f.name + "]";
    out.push_back(json::object{{"role", "user"}, {"content", content}});
    return out;
  }
  std::string text;
  json::array calls;
  json::array results;
  for (const auto& p : m.parts) {
    if (!p.is_object()) continue;
    const auto& o = p.as_object();
    if (const auto* t = o.if_contains("text"); t && t->is_string()) {
      if (!text.empty()) text += "\n\n";
      text += t->as_string();
      continue;
    }
    const auto* id = o.if_contains("toolCallId");
    const auto* name = o.if_contains("toolName");
    // A part lacking a string id or name is skipped entirely, so calls and results stay paired one
    // to one.
    if (!id || !name || !id->is_string() || !name->is_string()) continue;
    const auto* input = o.if_contains("input");
    // The format wants arguments as a string holding JSON, so the input is serialized; a missing
    // input becomes "{}".
    calls.push_back(json::object{
        {"id", *id},
        {"type", "function"},
        {"function",
         json::object{{"name", *name},
                      {"arguments", json::serialize(input ? *input : json::object{})}}}});
    const auto* output = o.if_contains("output");
    // Every tool call needs an answering tool message, so a call with absent or null output gets
    // this text.
    std::string result = "This action did not finish.";
    if (output && !output->is_null()) {
      result = output->is_string() ? std::string(output->as_string()) : json::serialize(*output);
    }
    results.push_back(json::object{{"role", "tool"}, {"tool_call_id", *id}, {"content", result}});
  }
  // The calls must come before the results that refer to them. All the message's text goes in
  // front, even text that stood after a call. With neither text nor calls the unit stays empty.
  if (!calls.empty()) {
    out.push_back(json::object{{"role", "assistant"}, {"content", text}, {"tool_calls", calls}});
    for (auto& r : results) out.push_back(std::move(r));
  } else if (!text.empty()) {
    out.push_back(json::object{{"role", "assistant"}, {"content", text}});
  }
  return out;
}

// Counts bytes of serialized JSON, so keys, quotes and escapes use up budget as well.
std::size_t size_of(const json::array& unit) {
  std::size_t n = 0;
  for (const auto& m : unit) n += json::serialize(m).size();
  return n;
}

}  // namespace

// The system prompt is not counted, and a last unit over budget is still sent. Example: user 50,
// assistant 30, user 40 with budget 80. The total of 120 drops to 70 without the first; the
// assistant message would then lead, so it goes too, leaving the last question.
json::array context_messages(const std::string& system,
                             const std::vector<const chats::Message*>& path, std::size_t budget) {
  std::vector<json::array> units;
  std::vector<std::size_t> sizes;
  std::size_t total = 0;
  for (const auto* m : path) {
    // Empty units are kept as well, so that units, sizes and path share one index.
    units.push_back(unit_of(*m));
    sizes.push_back(size_of(units.back()));
    total += sizes.back();
  }
  // Drop whole messages from the oldest end; the kept part starts with a
  // question, and the last question always stays.
  std::size_t first = 0;
  while (first + 1 < units.size() && total > budget) total -= sizes[first++];
  while (first + 1 < units.size() && path[first]->role != "user") total -= sizes[first++];
  json::array out;
  out.push_back(json::object{{"role", "system"}, {"content", system}});
  for (std::size_t i = first; i < units.size(); ++i) {
    for (auto& m : units[i]) out.push_back(std::move(m));
  }
  return out;
}

}  // namespace qv::assistant
