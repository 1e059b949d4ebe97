#pragma once
// A background job run on one thread of its own: at start, then on a fixed
// interval, and at once whenever it is woken (several wake-ups while a run
// is under way make one more run). Nothing the job throws ends the process:
// each run's failure is caught, logged and counted, and the next run comes
// as planned.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace qv::objects {

class BackgroundSweep {
 public:
  BackgroundSweep(std::string name, std::chrono::seconds interval, std::function<void()> job);
  ~BackgroundSweep();  // waits for a run under way, then stops
  BackgroundSweep(const BackgroundSweep&) = delete;
  BackgroundSweep& operator=(const BackgroundSweep&) = delete;

  void wake();
  std::uint64_t failures() const { return failures_.load(); }

 private:
  void run();

  std::string name_;
  std::chrono::seconds interval_;
  std::function<void()> job_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = true;  // the first run is at start
  bool stopping_ = false;
  std::atomic<std::uint64_t> failures_{0};
  std::thread thread_;
};

}  // namespace qv::objects
