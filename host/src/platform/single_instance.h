#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv::platform {

// One running instance per user. The first launch holds an advisory lock on
// "<runtime dir>/<identifier>.lock" and listens on the Unix socket
// "<runtime dir>/<identifier>.sock"; a later launch finds the lock taken,
// hands its working directory and arguments over the socket and ends.
class SingleInstanceGuard {
 public:
  struct Handover {
    std::string working_directory;
    std::vector<std::string> arguments;
  };

  // The outcome of claiming the guard.
  enum class Claim { first, handed_over, handover_failed };

  explicit SingleInstanceGuard(std::string identifier);
  ~SingleInstanceGuard();

  // Takes the lock, or hands `handover` to the running instance: it waits
  // up to `reach_wait` for the socket to accept (checking every 25 ms), then
  // allows the exchange `handover_wait`. On handover_failed `error` says why.
  Claim claim(const Handover& handover, std::string& error,
              std::chrono::milliseconds reach_wait = std::chrono::milliseconds(1000),
              std::chrono::milliseconds handover_wait = std::chrono::milliseconds(10000));

  // First instance only: accepts hand-overs on the GLib main loop and calls
  // `on_handover` there for each.
  void listen(std::function<void(Handover)> on_handover);

  static std::string encode(const Handover& handover);
  static std::optional<Handover> decode(const std::string& message);

 private:
  struct Listener;
  std::filesystem::path lock_path_, socket_path_;
  int lock_fd_ = -1;
  std::unique_ptr<Listener> listener_;
};

}  // namespace qv::platform
