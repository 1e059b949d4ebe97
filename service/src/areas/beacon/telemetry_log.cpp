/*
 * Checks the shape of telemetry batches and writes log lines to a size-capped file. check_batch
 * looks at the two header fields first and then hands each list to check_list, stopping at the
 * first problem. TelemetryLog makes its directory once, on construction; append then serialises,
 * rolls over if needed and writes.
 */
#include "areas/beacon/telemetry_log.h"

#include <boost/json.hpp>
#include <fstream>

namespace qv::beacon {

namespace {

constexpr std::size_t kMaxItems = 20;

// Checks one optional list: an absent one passes, but a present null is refused as not being a
// list. `telemetry` decides whether items must carry a kind or a name.
std::optional<std::string> check_list(const boost::json::object& batch, const char* name,
                                      bool telemetry) {
  const auto* list = batch.if_contains(name);
  if (list == nullptr) return std::nullopt;
  if (!list->is_array()) return std::string(name) + " must be a list";
  if (list->as_array().size() > kMaxItems) return std::string(name) + " holds too many items";
  for (const auto& item : list->as_array()) {
    if (!item.is_object()) return std::string(name) + " must hold objects";
    const auto& o = item.as_object();
    if (telemetry) {
      const auto* kind = o.if_contains("kind");
      if (!kind || !kind->is_string() ||
          (kind->as_string() != "error" && kind->as_string() != "log")) {
        return "telemetry items need a kind of error or log";
      }
    } else {
      const auto* event = o.if_contains("name");
      if (!event || !event->is_string() || event->as_string().empty()) return "events need a name";
    }
    const auto* at = o.if_contains("occurredAt");
    if (!at || !at->is_string()) return std::string(name) + " items need occurredAt";
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> check_batch(const boost::json::object& batch) {
  const auto* version = batch.if_contains("version");
  if (!version || !version->is_string()) return "version is required";
  const auto* sent = batch.if_contains("sentAt");
  if (!sent || !sent->is_string()) return "sentAt is required";
  if (auto problem = check_list(batch, "events", false)) return problem;
  return check_list(batch, "telemetry", true);
}

TelemetryLog::TelemetryLog(std::filesystem::path file, std::uintmax_t max_bytes)
    : file_(std::move(file)), max_bytes_(max_bytes) {
  std::filesystem::create_directories(file_.parent_path());
}

void TelemetryLog::append(const boost::json::object& line) {
  const auto text = boost::json::serialize(line) + "\n";
  std::lock_guard lock(mutex_);
  std::error_code ec;
  // A missing file sets ec, and the && !ec then skips the rollover, whatever the sum came to. With
  // the default cap a file of 16,777,200 bytes rolls over before a 20-byte line, as 16,777,220
  // exceeds 16,777,216.
  if (std::filesystem::file_size(file_, ec) + text.size() > max_bytes_ && !ec) {
    std::filesystem::rename(file_, file_.string() + ".1", ec);
  }
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  out << text;
}

}  // namespace qv::beacon
