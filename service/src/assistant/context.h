#pragma once
// What the model is sent: a system prompt, then the chat's path from the
// root to the question, as chat-completions messages. Long chats are cut
// from the oldest end to a character budget, never inside a tool call (a
// cut always leaves a user message first).

#include <boost/json/array.hpp>
#include <string>
#include <vector>

#include "areas/chats/store.h"

namespace qv::assistant {

constexpr std::size_t kContextChars = 200000;

std::string system_prompt(const std::string& now_utc, const std::string& zone);

// The path's messages (`path` from the root), with the system prompt first.
boost::json::array context_messages(const std::string& system,
                                    const std::vector<const chats::Message*>& path,
                                    std::size_t budget = kContextChars);

}  // namespace qv::assistant
