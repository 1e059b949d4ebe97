#include "areas/goals/sources.h"

#include "areas/metrics/store.h"

namespace qv::goals {

std::vector<Point> Source::points(db::Connection&, const std::string&, const Goal&,
                                  const std::vector<metrics::Sample>& rows,
                                  const metrics::DayFinder& day_of) const {
  std::vector<Point> out;
  out.reserve(rows.size());
  for (const auto& r : rows) out.push_back({day_of(r.at), r.value});
  return out;
}

namespace {

// A metric's entries: `count` counts entries; every other measure works on
// the daily values, combined by the metric's `dailyAgg` (a yes day is 1).
class MetricSource final : public Source {
 public:
  std::vector<std::string> measures(db::Connection& c, const std::string& account,
                                    const Goal& goal) const override {
    if (goal.metric_id) {
      metrics::Store store(c, account);
      if (auto m = store.metric(*goal.metric_id); m && m->unit.kind == "boolean") {
        return {"sum", "count"};
      }
    }
    return {"last", "sum", "avg", "max", "count"};
  }

  std::vector<metrics::Sample> rows(db::Connection& c, const std::string& account, const Goal& goal,
                                    const Window& w) const override {
    if (!goal.metric_id) return {};
    return metrics::Store(c, account).samples(*goal.metric_id, w.from, w.to);
  }

  std::vector<Point> points(db::Connection& c, const std::string& account, const Goal& goal,
                            const std::vector<metrics::Sample>& rows,
                            const metrics::DayFinder& day_of) const override {
    if (goal.measure == "count" || !goal.metric_id) {
      return Source::points(c, account, goal, rows, day_of);
    }
    auto m = metrics::Store(c, account).metric(*goal.metric_id);
    if (!m) return {};
    std::vector<Point> out;
    for (const auto& d : metrics::combine_days(rows, m->daily_agg, day_of)) {
      out.push_back({d.day, d.value});
    }
    return out;
  }
};

}  // namespace

const Source* source_for(std::string_view source) {
  static const MetricSource metric;
  if (source == "metric") return &metric;
  return nullptr;
}

bool is_source_name(std::string_view s) {
  return s == "metric" || s == "review" || s == "workout" || s == "exercise" || s == "nutrition";
}

}  // namespace qv::goals
