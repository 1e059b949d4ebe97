#pragma once
// The tools the assistant may call, by module. Each calls its area's own
// operation code with the account; an ApiError becomes the call's error,
// with its field errors. Outputs are capped at 32 kB. A delete tool deletes
// nothing: it stores a request the user confirms (delete_requests.h).

#include <boost/json.hpp>
#include <string>

#include "services.h"

namespace qv::assistant {

constexpr std::size_t kToolOutputMax = 32 * 1024;

// The chat-completions `tools` list of every tool this service offers.
boost::json::array tool_definitions();

struct ToolCallContext {
  std::string account;
  std::string zone;
  std::string chat_id;
  std::string message_id;
  std::string tool_call_id;
};

struct ToolResult {
  boost::json::value output;
  bool is_error = false;
  std::string error_text;
};

ToolResult call_tool(Services& services, const ToolCallContext& call, const std::string& name,
                     const boost::json::value& input);

}  // namespace qv::assistant
