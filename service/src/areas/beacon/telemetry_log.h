#pragma once
// The telemetry log: one JSON object a line, appended under a lock and rolled
// over to a ".1" file when it grows past its cap.

#include <boost/json/object.hpp>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace qv::beacon {

// Checks a batch ({version, sentAt, events, telemetry}) and returns the
// problem with it, or nothing when it is well formed.
std::optional<std::string> check_batch(const boost::json::object& batch);

class TelemetryLog {
 public:
  TelemetryLog(std::filesystem::path file, std::uintmax_t max_bytes = 16 * 1024 * 1024);
  void append(const boost::json::object& line);

 private:
  std::filesystem::path file_;
  std::uintmax_t max_bytes_;
  std::mutex mutex_;
};

}  // namespace qv::beacon
