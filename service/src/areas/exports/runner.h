#pragma once
// Writes pending exports in the background: `workers` threads, each claiming
// the oldest pending export in the database (a lease it renews while
// writing, so several processes share the work and a job left by a stopped
// process is taken over once its lease lapses). A job writes a temporary
// ZIP in the data folder, hands it to the object store and marks the export
// ready for 7 days; any failure marks it failed with a readable error (the
// details logged with the job's trace id) and removes the temporary file.
// The runner also removes expired exports (their bytes go by the object
// sweep).

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "services.h"

namespace qv::exports {

class Runner {
 public:
  Runner(Services& s, std::size_t workers, std::chrono::seconds lease);
  ~Runner();  // lets jobs under way stop at their next step, then joins
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;
  void wake();

 private:
  void loop();
  bool run_one();

  Services& s_;
  std::chrono::seconds lease_;
  std::filesystem::path temp_dir_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool woken_ = true;
  std::atomic<bool> stopping_{false};
  std::vector<std::thread> threads_;
};

}  // namespace qv::exports
