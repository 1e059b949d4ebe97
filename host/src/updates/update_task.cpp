/*
 * Runs the update cycle on its own thread until an update has been announced or the owner is
 * destroyed. The updater and the ready state are held by reference and must outlive the task.
 */
#include "updates/update_task.h"

#include "platform/log.h"

namespace qv::updates {

namespace {
void warn(const std::string& error) {
  logging::target(logging::kUpdates)->warn("the update check failed: {}", error);
}
}  // namespace

UpdateTask::UpdateTask(const Updater& updater, ReadyState& ready, Announce announce,
                       std::chrono::seconds interval)
    : updater_(updater), ready_(ready), announce_(std::move(announce)), interval_(interval) {}

UpdateTask::~UpdateTask() {
  {
    // Setting the flag under the mutex keeps the wake-up from slipping between the waiter's test
    // and its sleep.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void UpdateTask::start() {
  thread_ = std::thread([this] { run(); });
}

bool UpdateTask::wait_interval() {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, interval_, [this] { return stopping_; });
}

void UpdateTask::run() {
  do {
    try {
      auto release = updater_.check();
      // In a do-while loop, continue jumps to the condition, so the interval is still waited.
      if (!release) continue;
      // Stored before announcing, so the update is already available when the page hears of it.
      ready_.store(updater_.download(*release));
      auto error = announce_();
      if (!error) return;
      warn(*error);
    } catch (const std::exception& e) {
      warn(e.what());
    }
  } while (wait_interval());
}

}  // namespace qv::updates
