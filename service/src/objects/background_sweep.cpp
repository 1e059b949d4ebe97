/*
 * Runs one job on a thread the object owns. The constructor starts the loop; wake() and the
 * destructor set a flag under the mutex and signal. The loop waits on those flags or the interval,
 * then runs the job with the mutex released, so neither caller waits for a run just to set its
 * flag.
 */
#include "objects/background_sweep.h"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>

#include "core/crypto.h"

namespace qv::objects {

BackgroundSweep::BackgroundSweep(std::string name, std::chrono::seconds interval,
                                 std::function<void()> job)
    : name_(std::move(name)), interval_(interval), job_(std::move(job)) {
  // Started in the body, once the members the loop reads are initialised.
  thread_ = std::thread([this] { run(); });
}

BackgroundSweep::~BackgroundSweep() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void BackgroundSweep::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

void BackgroundSweep::run() {
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, interval_, [&] { return stopping_ || woken_; });
      if (stopping_) return;
      // Cleared before the job runs, so a wake-up during the run stays set and the next wait
      // returns at once.
      woken_ = false;
    }
    // Each run has a trace id of its own, so its log lines can be found.
    const auto trace_id = crypto::hex(crypto::random_bytes(16));
    try {
      job_();
    } catch (const std::exception& e) {
      failures_.fetch_add(1);
      spdlog::error(R"("msg":"background job failed","job":"{}","traceId":"{}","error":{})", name_,
                    trace_id, boost::json::serialize(boost::json::value(e.what())));
    } catch (...) {
      failures_.fetch_add(1);
      spdlog::error(R"("msg":"background job failed","job":"{}","traceId":"{}")", name_, trace_id);
    }
  }
}

}  // namespace qv::objects
