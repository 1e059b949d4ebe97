#pragma once
// One streamed chat-completions call: POST <url>/chat/completions with
// `stream: true` over libcurl (TLS verified), the answer fed to the parser
// piece by piece. Neither the key nor any message text is logged.

#include <boost/json/array.hpp>
#include <chrono>
#include <functional>
#include <string>

#include "assistant/parser.h"

namespace qv::assistant {

struct ProviderConfig {
  std::string url;                   // base address, without the trailing "/chat/completions"
  std::string key;                   // bearer key; empty: none sent
  std::chrono::seconds silence{60};  // longest wait for a byte
};

inline constexpr const char* kUnavailable =
    "The assistant is unavailable right now. Try again in a moment.";

// What went wrong, in words the user may see.
class ProviderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CompletionRequest {
  std::string model;
  boost::json::array messages;
  boost::json::array tools;  // empty: none offered
};

// Streams one completion into `parser`. `keep_going` is asked often; false
// aborts the call (stop or deadline) and returns normally. Throws
// ProviderError when the server refuses, fails or goes silent.
void stream_completion(const ProviderConfig& config, const CompletionRequest& request,
                       CompletionParser& parser, const std::function<bool()>& keep_going);

}  // namespace qv::assistant
