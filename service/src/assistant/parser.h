#pragma once
// Reads a streamed chat-completions answer (server-sent events whose data
// are JSON chunks) as it arrives, in pieces split anywhere: mid-line,
// mid-UTF-8 sequence, mid-JSON. Only whole lines are decoded, so a
// multi-byte character split between pieces is joined before it is read.
// Tool calls arrive as fragments keyed by their index: the first carries
// the id and name, later ones pieces of the arguments' JSON text.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::assistant {

struct ToolCall {
  std::string id;
  std::string name;
  std::string arguments;  // JSON text, as the model wrote it
};

class CompletionParser {
 public:
  struct Handlers {
    std::function<void(std::string_view delta)> text;
    // A tool call's id and name became known.
    std::function<void(std::size_t index, const ToolCall& call)> tool_started;
  };
  explicit CompletionParser(Handlers handlers) : handlers_(std::move(handlers)) {}

  // Takes the next piece of the body. Throws std::runtime_error when the
  // provider reports an error inside the stream.
  void feed(std::string_view piece);
  // The body ended: a final line without its line break is read too.
  void finish();

  bool done() const { return done_; }  // `[DONE]` arrived
  const std::optional<std::string>& finish_reason() const { return finish_reason_; }
  // The completed tool calls, in index order.
  std::vector<ToolCall> tool_calls() const;
  const std::string& text() const { return text_; }

 private:
  void line(std::string_view l);
  void dispatch();
  void chunk(std::string_view json);

  Handlers handlers_;
  std::string pending_;  // bytes after the last line break
  std::string data_;     // the current event's data lines
  bool has_data_ = false;
  bool done_ = false;
  std::optional<std::string> finish_reason_;
  std::map<std::size_t, ToolCall> calls_;
  std::string text_;
};

}  // namespace qv::assistant
