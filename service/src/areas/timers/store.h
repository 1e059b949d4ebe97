#pragma once
// Storage of one account's timer presets. Every statement filters by the
// account; the linked metric's name and unit conversion are joined in on
// every read, so a rename shows at once and a deleted metric reads unlinked.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::timers {

struct Preset {
  std::string id;
  std::string name;
  std::string kind;  // stopwatch, countdown or pomodoro
  std::optional<std::int64_t> countdown_seconds;
  std::optional<std::int64_t> focus_seconds;
  std::optional<std::int64_t> short_break_seconds;
  std::optional<std::int64_t> long_break_seconds;
  std::optional<std::int64_t> rounds;
  std::optional<std::string> metric_id;
  // Resolved on read from the metric and its unit.
  std::optional<std::string> metric_name;
  std::optional<double> metric_factor;
  std::optional<double> metric_offset;
  std::string created_at;
  std::string updated_at;
};

class Store {
 public:
  Store(db::Connection& c, std::string account) : c_(c), account_(std::move(account)) {}

  std::optional<Preset> preset(const std::string& id);
  // Oldest first, then by id.
  std::vector<Preset> presets(std::size_t offset, std::size_t limit);
  void insert(const Preset& p);
  void update(const Preset& p);
  bool remove(const std::string& id);

 private:
  db::Connection& c_;
  std::string account_;
};

}  // namespace qv::timers
