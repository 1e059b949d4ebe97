#pragma once
// Requests to delete an item, made by the assistant and carried out only
// when the user confirms. A request remembers the item's `updatedAt`; once
// the item changed, confirming fails. Answered once: a repeat gets the
// status; unanswered for 30 minutes, it expires. The stored tool output of
// the reply follows every change of status.

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "services.h"

namespace qv::assistant {

struct DeleteTarget {
  std::string kind;  // "note" or "card"
  std::string item_id;
  std::string item_updated_at;
  std::string summary;  // what would go, e.g. the note “Plans”
};

// Stores the request and gives the tool's output.
boost::json::object request_delete(Services& s, const std::string& account,
                                   const std::string& chat_id, const std::string& message_id,
                                   const std::string& tool_call_id, const DeleteTarget& target);

// The user's answer; gives the request's status afterwards. 404 for another
// account's request, 409 while the reply is still being written.
boost::json::object answer_delete(Services& s, const std::string& account,
                                  const std::string& chat_id, const std::string& request_id,
                                  bool confirm);

}  // namespace qv::assistant
