#pragma once
// A sliding-window limit per key (an e-mail address, a client address):
// at most `limit` events in any `window`.

#include <chrono>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qv::auth {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimiter(std::size_t limit, std::chrono::seconds window) : limit_(limit), window_(window) {}

  // Records an event and says whether it is within the limit. A refused
  // event is not counted, so a client that backs off gets through again.
  bool allow(const std::string& key, Clock::time_point now = Clock::now());

 private:
  std::size_t limit_;
  std::chrono::seconds window_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<Clock::time_point>> events_;
  std::size_t calls_ = 0;
};

}  // namespace qv::auth
