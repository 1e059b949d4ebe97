#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "updates/updater.h"

namespace qv::updates {

inline constexpr std::chrono::seconds kCheckInterval{21600};

// The background update task: check at once; on no update or a failure
// wait six hours and check again; on an update, download and verify it,
// store it in `Ready` and announce it. Once the announcement succeeds the
// task ends. Failures are logged as warnings under the updates target.
class UpdateTask {
 public:
  // `announce` sends `update-ready` and answers nothing on success or the
  // reason it failed; it may block until the page was told.
  using Announce = std::function<std::optional<std::string>()>;

  UpdateTask(const Updater& updater, ReadyState& ready, Announce announce,
             std::chrono::seconds interval = kCheckInterval);
  ~UpdateTask();  // stops waiting and joins

  void start();

 private:
  void run();
  bool wait_interval();  // false when stopping

  const Updater& updater_;
  ReadyState& ready_;
  Announce announce_;
  std::chrono::seconds interval_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qv::updates
