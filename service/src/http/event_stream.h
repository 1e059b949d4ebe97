#pragma once
// Server-sent events: one `data:` line of JSON per event, blank-line ended,
// and a comment line to keep an idle connection open. An EventQueue carries
// events from the task that makes them to the connection that sends them;
// it is bounded, so a reader that stops taking events cannot grow it.

#include <boost/json/value.hpp>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "http/message.h"

namespace qv::http {

// "data: <json>\n\n" (JSON text never holds a raw line break).
std::string sse_event(const boost::json::value& data);
// ": keep-alive\n\n"
std::string sse_comment();
// The headers every event stream answers with.
void sse_headers(Response& response);
// A whole, already finished stream of these events.
Response sse_response(const std::vector<boost::json::value>& events);

// How often an idle stream sends a comment: well under the 75 s idle timeout.
constexpr std::chrono::seconds kSseKeepAlive{15};

class EventQueue {
 public:
  explicit EventQueue(std::size_t capacity = 4096) : capacity_(capacity) {}
  // False (and the event dropped, the queue closed) once the reader fell
  // `capacity` events behind: it is too slow or gone.
  bool push(boost::json::value event);
  // No more events will come.
  void close();
  // The next event; nothing on timeout or, with `closed` set, at the end.
  std::optional<boost::json::value> pop(std::chrono::milliseconds wait, bool& closed);

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<boost::json::value> events_;
  std::size_t capacity_;
  bool closed_ = false;
};

// Sends the queue's events through `write` until it closes, with a comment
// after every kSseKeepAlive of quiet; stops early when `write` fails (the
// client went away) and then closes the queue.
void pump_event_stream(EventQueue& queue, const std::function<bool(std::string_view)>& write);

}  // namespace qv::http
