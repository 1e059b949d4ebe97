#include "auth/rate_limit.h"

namespace qv::auth {

bool RateLimiter::allow(const std::string& key, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  const auto horizon = now - window_;
  if (++calls_ % 1024 == 0) {
    // Forget keys that have been quiet for a whole window.
    for (auto it = events_.begin(); it != events_.end();) {
      if (it->second.empty() || it->second.back() <= horizon) {
        it = events_.erase(it);
      } else {
        ++it;
      }
    }
  }
  auto& times = events_[key];
  while (!times.empty() && times.front() <= horizon) times.pop_front();
  if (times.size() >= limit_) return false;
  times.push_back(now);
  return true;
}

}  // namespace qv::auth
