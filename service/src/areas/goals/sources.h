#pragma once
// Goal sources: one adapter per source gives a goal's (instant, value) rows in
// one indexed query, and places them on days for the status engine. An area
// joins goals by adding its adapter to `source_for`; a source without one is
// refused on `source` ("Not available yet").
//
// Amounts stay in the source's own unit: a metric's in the metric's unit.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/goals/status/engine.h"
#include "areas/goals/store.h"
#include "areas/metrics/daily.h"
#include "db/database.h"

namespace qv::goals {

struct Window {
  std::optional<std::string> from;  // instants; `to` exclusive
  std::optional<std::string> to;
};

class Source {
 public:
  virtual ~Source() = default;
  // The measures offered for this goal's subject (the first is not a default).
  virtual std::vector<std::string> measures(db::Connection& c, const std::string& account,
                                            const Goal& goal) const = 0;
  // The goal's rows in the window, ascending by instant.
  virtual std::vector<metrics::Sample> rows(db::Connection& c, const std::string& account,
                                            const Goal& goal, const Window& window) const = 0;
  // The rows on days. By default one point per row (so `count` counts rows
  // and `duration` adds their values).
  virtual std::vector<Point> points(db::Connection& c, const std::string& account, const Goal& goal,
                                    const std::vector<metrics::Sample>& rows,
                                    const metrics::DayFinder& day_of) const;
};

// The adapter of a source this service has, else nothing.
const Source* source_for(std::string_view source);
bool is_source_name(std::string_view source);

}  // namespace qv::goals
