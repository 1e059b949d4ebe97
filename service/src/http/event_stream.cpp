/*
 * Formats server-sent events and passes them from producer to sender through a bounded queue. push
 * and close change the queue under its mutex and wake the reader, while pump_event_stream loops on
 * pop and hands the text to write. A closed queue never reopens.
 */
#include "http/event_stream.h"

#include <boost/json/serialize.hpp>

namespace qv::http {

std::string sse_event(const boost::json::value& data) {
  return "data: " + boost::json::serialize(data) + "\n\n";
}

std::string sse_comment() { return ": keep-alive\n\n"; }

void sse_headers(Response& response) {
  response.header("content-type", "text/event-stream; charset=utf-8");
  response.header("cache-control", "no-cache, no-store");
  response.header("x-accel-buffering", "no");
}

Response sse_response(const std::vector<boost::json::value>& events) {
  Response r;
  r.status = 200;
  sse_headers(r);
  for (const auto& e : events) r.body += sse_event(e);
  return r;
}

bool EventQueue::push(boost::json::value event) {
  std::lock_guard lock(mutex_);
  if (closed_) return false;
  if (events_.size() >= capacity_) {
    closed_ = true;
    // Dropping the backlog makes the next pop report the end at once; with capacity 4096, the push
    // that finds 4096 events waiting does this.
    events_.clear();
    ready_.notify_all();
    return false;
  }
  events_.push_back(std::move(event));
  ready_.notify_one();
  return true;
}

void EventQueue::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  ready_.notify_all();
}

std::optional<boost::json::value> EventQueue::pop(std::chrono::milliseconds wait, bool& closed) {
  std::unique_lock lock(mutex_);
  ready_.wait_for(lock, wait, [&] { return closed_ || !events_.empty(); });
  closed = false;
  // Waiting events go out before the end is reported, so those queued ahead of close are still
  // delivered.
  if (!events_.empty()) {
    auto e = std::move(events_.front());
    events_.pop_front();
    return e;
  }
  closed = closed_;
  return std::nullopt;
}

void pump_event_stream(EventQueue& queue, const std::function<bool(std::string_view)>& write) {
  for (;;) {
    bool closed = false;
    auto event =
        queue.pop(std::chrono::duration_cast<std::chrono::milliseconds>(kSseKeepAlive), closed);
    if (closed) return;
    const auto text = event ? sse_event(*event) : sse_comment();
    if (!write(text)) {
      // Makes later pushes return false, which tells the producer to stop.
      queue.close();
      return;
    }
  }
}

}  // namespace qv::http
