#pragma once
// The tools the assistant may call. Each calls its area's own operation
// code with the account; an ApiError becomes the call's error, with its
// field errors. Outputs are capped at 32 kB.

#include <boost/json.hpp>
#include <string>

#include "services.h"

namespace qv::assistant {

constexpr std::size_t kToolOutputMax = 32 * 1024;

// The chat-completions `tools` list of every tool this service offers.
boost::json::array tool_definitions();

struct ToolResult {
  boost::json::value output;
  bool is_error = false;
  std::string error_text;
};

ToolResult call_tool(Services& services, const std::string& account, const std::string& zone,
                     const std::string& name, const boost::json::value& input);

}  // namespace qv::assistant
