/*
 * Answers a question when no provider can: it stores a reply already in its error state and
 * returns a finished event list instead of a live stream.
 */
#include "assistant/reply.h"

#include <boost/json.hpp>

#include "areas/chats/input.h"

namespace qv::assistant {

namespace json = boost::json;

Exchange reply_without_provider(chats::Store& store, const std::string& chat_id,
                                const std::string& question_id, const std::string& question) {
  chats::NewMessage reply;
  reply.parent_id = question_id;
  reply.role = "assistant";
  reply.status = "error";
  reply.error = kNoProvider;
  const auto stored = store.add_message(chat_id, reply);
  const auto title = chats::title_from_question(question);
  // A question that yields no title leaves the chat untitled.
  if (!title.empty()) store.set_title_if_empty(chat_id, title);
  Exchange e{chat_id, stored.id, {}};
  // Carries the same fields as the start event of Runs::start, so both streams open alike.
  e.events.push_back(json::object{{"type", "start"},
                                  {"chatId", chat_id},
                                  {"userMessageId", question_id},
                                  {"messageId", stored.id}});
  e.events.push_back(json::object{{"type", "error"}, {"errorText", kNoProvider}});
  return e;
}

}  // namespace qv::assistant
