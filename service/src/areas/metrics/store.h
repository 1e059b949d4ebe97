#pragma once
// Storage of units, metrics and entries for one account. Every statement
// filters by the account; built-in units (no account) are visible to all.

#include <optional>
#include <string>
#include <vector>

#include "areas/metrics/daily.h"
#include "areas/metrics/units.h"
#include "db/database.h"

namespace qv::metrics {

struct Metric {
  std::string id;
  std::int64_t position = 0;
  std::string name;
  std::string description;
  Unit unit;
  bool allow_multiple = false;
  std::string daily_agg;
  std::optional<std::string> statement;
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> goal_id;      // the first unarchived goal on it
  std::optional<std::string> schedule_id;  // the first unarchived `metric` schedule for it
  std::optional<std::string> project_id;   // set on a project's time metric
  std::optional<std::string> project_name;
};

struct Entry {
  std::string id;
  std::string metric_id;
  std::string occurred_at;
  double value = 0;
  std::string note;
  std::string created_at;
  std::optional<std::string> project_id;  // time on a project, and the card it went to
  std::optional<std::string> project_item_id;
  std::optional<std::string> project_item_title;
  std::optional<std::string> request_id;  // the client's save id, unique in the account
};

struct MetricFilter {
  std::string q;  // lower-case, matched against the name
  bool include_archived = false;
  bool archived_only = false;
  std::optional<std::string> unit_kind;
  bool unlinked = false;  // only metrics not tied to a project
  std::size_t offset = 0;
  std::size_t limit = 50;  // one more is read to know whether a page follows
};

struct EntryFilter {
  bool ascending = false;
  std::optional<std::string> from;  // instants, `to` exclusive
  std::optional<std::string> to;
  std::optional<std::pair<std::string, std::string>> after;  // (occurred_at, id)
  std::size_t limit = 50;
};

double number_cell(const db::Row& row, std::size_t i);

class Store {
 public:
  Store(db::Connection& c, std::string account) : c_(c), account_(std::move(account)) {}

  std::optional<Unit> unit(const std::string& id);
  std::vector<Unit> units(const std::string& q, const std::optional<std::string>& kind,
                          std::size_t offset, std::size_t limit);
  void insert_unit(const Unit& unit, const std::string& now);

  std::optional<Metric> metric(const std::string& id);
  std::vector<Metric> metrics(const MetricFilter& filter);
  void insert_metric(Metric& metric, const std::string& now);  // goes last
  void update_metric(const Metric& metric, const std::string& now);
  bool delete_metric(const std::string& id);
  // Moves an unarchived metric to `index` among the unarchived ones.
  void move_metric(const std::string& id, std::int64_t index, const std::string& now);
  bool has_entries(const std::string& metric_id);

  std::optional<Entry> entry(const std::string& metric_id, const std::string& id);
  std::vector<Entry> entries(const std::string& metric_id, const EntryFilter& filter);
  // The entry a client's save id made, in any of the account's metrics.
  std::optional<Entry> entry_by_request(const std::string& request_id);
  // False when another entry already holds the entry's request id (the
  // unique index on account and request id settles two saves racing).
  bool insert_entry(const Entry& entry);
  void update_entry(const Entry& entry);
  // Moves the entry made under a request id to `entry.metric_id` with its value and note.
  void update_requested_entry(const Entry& entry);
  bool delete_entry(const std::string& metric_id, const std::string& id);
  // Entries whose instant lies in [from, to), ascending; bounds optional.
  // Only entries tied to `project` when it is given.
  std::vector<Sample> samples(const std::string& metric_id, const std::optional<std::string>& from,
                              const std::optional<std::string>& to,
                              const std::optional<std::string>& project = std::nullopt);
  // Another entry of the metric in [from, to) than `except`.
  bool entry_between(const std::string& metric_id, const std::string& from, const std::string& to,
                     const std::string& except);

 private:
  db::Connection& c_;
  std::string account_;
};

// Moves `moved` to `index` (from 0) in the account's unarchived list of
// `table` (metrics or goals): the unarchived records are renumbered onto the
// positions they held, so archived ones between keep their places and never
// shift the index the user dragged to.
void reorder_positions(db::Connection& c, const std::string& table, const std::string& account,
                       const std::string& moved, std::int64_t index, const std::string& now);

}  // namespace qv::metrics
