/*
 * Runs posted jobs on a fixed set of threads that share one locked queue.
 */
#include "main/thread_pool.h"

namespace qv {

ThreadPool::ThreadPool(unsigned threads) {
  for (unsigned i = 0; i < threads; ++i) {
    threads_.emplace_back([this] {
      while (true) {
        std::function<void()> job;
        {
          std::unique_lock lock(mutex_);
          wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
          // The queue can be empty here only when stopping, so jobs still queued at that point run
          // first.
          if (jobs_.empty()) return;
          job = std::move(jobs_.front());
          jobs_.pop();
        }
        // Runs unlocked, so jobs can overlap and may post further ones.
        job();
      }
    });
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
}

void ThreadPool::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push(std::move(job));
  }
  wake_.notify_one();
}

}  // namespace qv
