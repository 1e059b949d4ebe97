#pragma once
// The schedules tables: one account's schedules, their completions, skips
// and moves. Every statement filters by the account; ids of other accounts
// are simply not found.

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "areas/schedules/schedule.h"
#include "db/database.h"

namespace qv::schedules {

struct ListRequest {
  bool past = false;  // archived or expired, else active
  std::string query;  // folded; empty for all
  days::Day today{};
  std::optional<std::pair<std::string, std::string>> after;  // (name key, id)
  std::size_t limit = 50;
};

struct Move {
  std::string schedule_id;
  days::Day original{};
  days::Day date{};
  std::optional<std::string> time_of_day;
};

// Exceptions keyed by (schedule id, original day).
using DayKey = std::pair<std::string, days::Day>;
struct Exceptions {
  std::map<DayKey, Move> moves;
  std::map<DayKey, bool> done;
  std::map<DayKey, bool> skipped;
};

class Store {
 public:
  Store(db::Connection& c, std::string account_id) : c_(c), account_(std::move(account_id)) {}

  std::optional<Schedule> find(const std::string& id);
  void insert(const Schedule& s);
  void update(const Schedule& s);
  bool remove(const std::string& id);
  // One page of names in order; `more` tells whether another page follows.
  std::vector<Schedule> list(const ListRequest& r, bool& more);

  // Unarchived schedules whose span meets [from, to].
  std::vector<Schedule> meeting(days::Day from, days::Day to);
  // Every unarchived schedule, by name.
  std::vector<Schedule> unarchived();
  // One schedule's skipped original days and its moves, by original day.
  std::vector<days::Day> skips_of(const std::string& id);
  std::vector<Move> moves_of(const std::string& id);
  // Moves of unarchived schedules that now fall in [from, to].
  std::vector<Move> moved_into(days::Day from, days::Day to);
  // Exceptions of these original days of the account (in [from, to], plus the given keys).
  Exceptions exceptions(days::Day from, days::Day to, const std::vector<DayKey>& extra);
  // One-off tasks before today, neither done nor skipped; latest first.
  std::vector<Schedule> unresolved_tasks(days::Day today, std::size_t limit);

  bool is_done(const std::string& id, days::Day original);
  bool is_skipped(const std::string& id, days::Day original);
  void set_done(const std::string& id, days::Day original, bool done);
  void set_skipped(const std::string& id, days::Day original, bool skipped);
  std::optional<Move> find_move(const std::string& id, days::Day original);
  void put_move(const Move& m);
  void delete_move(const std::string& id, days::Day original);
  // Hands the exceptions from `from` on whose day `to_rule` has over to another schedule.
  void hand_over(const std::string& from_id, const std::string& to_id, days::Day from,
                 const Rule& to_rule);

  // The subject's display name, when the account has it (live).
  std::optional<std::string> subject_name(const char* table, const char* live,
                                          const std::string& id);

 private:
  db::Connection& c_;
  std::string account_;
};

}  // namespace qv::schedules
