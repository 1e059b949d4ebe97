/*
 * Turns the raw bytes of a streamed answer into text, a finish reason and tool calls. feed cuts
 * the bytes into lines, line gathers the data fields of one event, a blank line makes dispatch
 * hand them on, and chunk reads the JSON and calls the handlers. The caller must call finish after
 * the last piece, or an event without its closing blank line is lost.
 */
#include "assistant/parser.h"

#include <boost/json.hpp>
#include <stdexcept>

namespace qv::assistant {

namespace json = boost::json;

void CompletionParser::feed(std::string_view piece) {
  // Pieces "da" and "ta: x\n" leave "da" waiting after the first call and give the line "data: x"
  // in the second.
  pending_.append(piece);
  std::size_t start = 0;
  for (;;) {
    const auto nl = pending_.find('\n', start);
    if (nl == std::string::npos) break;
    auto l = std::string_view(pending_).substr(start, nl - start);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    line(l);
    start = nl + 1;
  }
  // Erased after the loop because each line is a view into pending_.
  pending_.erase(0, start);
}

void CompletionParser::finish() {
  if (!pending_.empty()) {
    auto rest = std::move(pending_);
    pending_.clear();
    if (!rest.empty() && rest.back() == '\r') rest.pop_back();
    line(rest);
  }
  dispatch();
}

void CompletionParser::line(std::string_view l) {
  if (l.empty()) return dispatch();
  if (l.front() == ':') return;  // a comment
  const auto colon = l.find(':');
  const auto field = l.substr(0, colon);
  // A line without a colon is all field name with an empty value. One leading space is dropped, so
  // "data:x" and "data: x" both give "x".
  auto value = colon == std::string_view::npos ? std::string_view() : l.substr(colon + 1);
  if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
  if (field != "data") return;  // event, id, retry: not used by this protocol
  // The flag, not data_ being empty, tells whether a line came before: "data:" followed by "data:
  // a" gives "\na".
  if (has_data_) data_ += '\n';
  data_.append(value);
  has_data_ = true;
}

void CompletionParser::dispatch() {
  // Blank lines after comments or other fields have nothing to deliver.
  if (!has_data_) return;
  // The event is reset before it is read, so an exception from chunk does not leave its data
  // behind.
  auto data = std::move(data_);
  data_.clear();
  has_data_ = false;
  if (data == "[DONE]") {
    done_ = true;
    return;
  }
  chunk(data);
}

void CompletionParser::chunk(std::string_view text) {
  boost::system::error_code ec;
  auto v = json::parse(text, ec);
  if (ec || !v.is_object()) return;  // not a chunk: skipped
  const auto& o = v.as_object();
  // An error field that is null counts as no error.
  if (const auto* err = o.if_contains("error"); err && !err->is_null()) {
    throw std::runtime_error("provider error in stream");
  }
  const auto* choices = o.if_contains("choices");
  if (!choices || !choices->is_array()) return;
  for (const auto& c : choices->as_array()) {
    if (!c.is_object()) continue;
    const auto& choice = c.as_object();
    if (const auto* fr = choice.if_contains("finish_reason"); fr && fr->is_string()) {
      finish_reason_ = std::string(fr->as_string());
    }
    const auto* delta = choice.if_contains("delta");
    if (!delta || !delta->is_object()) continue;
    const auto& d = delta->as_object();
    if (const auto* content = d.if_contains("content"); content && content->is_string()) {
      const auto& s = content->as_string();
      if (!s.empty()) {
        text_.append(s.data(), s.size());
        if (handlers_.text) handlers_.text(std::string_view(s.data(), s.size()));
      }
    }
    const auto* calls = d.if_contains("tool_calls");
    if (!calls || !calls->is_array()) continue;
    for (const auto& tc : calls->as_array()) {
      if (!tc.is_object()) continue;
      const auto& t = tc.as_object();
      // A fragment without a usable index opens an entry of its own: with calls 0 and 1 held, it
      // becomes 2.
      std::size_t index = calls_.size();
      if (const auto* i = t.if_contains("index"); i && i->is_int64() && i->as_int64() >= 0) {
        index = static_cast<std::size_t>(i->as_int64());
      }
      auto& call = calls_[index];
      // Names and arguments are joined across fragments, while the first non-empty id stays.
      // Remembering whether a name was there makes tool_started fire once per call.
      const bool had_name = !call.name.empty();
      if (const auto* id = t.if_contains("id"); id && id->is_string() && call.id.empty()) {
        call.id = std::string(id->as_string());
      }
      if (const auto* fn = t.if_contains("function"); fn && fn->is_object()) {
        const auto& f = fn->as_object();
        if (const auto* n = f.if_contains("name"); n && n->is_string()) {
          call.name += std::string(n->as_string());
        }
        if (const auto* a = f.if_contains("arguments"); a && a->is_string()) {
          call.arguments += std::string(a->as_string());
        }
      }
      if (!had_name && !call.name.empty() && handlers_.tool_started) {
        handlers_.tool_started(index, call);
      }
    }
  }
}

std::vector<ToolCall> CompletionParser::tool_calls() const {
  std::vector<ToolCall> out;
  for (const auto& [index, call] : calls_) {
    if (call.name.empty()) continue;
    out.push_back(call);
    // A call that came without an id gets one from its index, such as "call_2", so its result can
    // still be matched to it.
    if (out.back().id.empty()) out.back().id = "call_" + std::to_string(index);
  }
  return out;
}

}  // namespace qv::assistant
