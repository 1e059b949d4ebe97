#pragma once
// The reply of a service with no model configured: the question stays
// stored, and the reply records why no answer comes.

#include <boost/json/value.hpp>
#include <string>
#include <vector>

#include "areas/chats/store.h"

namespace qv::assistant {

inline constexpr const char* kNoProvider =
    "No assistant is configured on this service. Its administrator can set one up with "
    "--assistant-url.";

struct Exchange {
  std::string chat_id;
  std::string reply_id;
  std::vector<boost::json::value> events;  // the stream's events, in order
};

// Stores the errored reply under `question_id`, names an untitled chat after
// the question and gives the stream's events: `start`, then `error`.
Exchange reply_without_provider(chats::Store& store, const std::string& chat_id,
                                const std::string& question_id, const std::string& question);

}  // namespace qv::assistant
