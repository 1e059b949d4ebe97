/*
 * Turns stored metric entries and flashcard reviews into the dated values that goals are measured
 * on. A caller picks an adapter with `source_for`, reads `rows` for a window, then hands those
 * rows to `points`, which places them on days through `day_of`. Row order is kept from the query
 * onwards, because the status engine searches points by day. The adapters hold no state, so one
 * shared instance of each serves every account.
 */
#include "areas/goals/sources.h"

#include "areas/fitness/goal_sources.h"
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
    // Without a metric id, or when the lookup finds no metric, control falls through to the full
    // list.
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
    // Counting needs the raw entries: two entries on one day must give two points, while combining
    // by day first would leave one.
    if (goal.measure == "count" || !goal.metric_id) {
      return Source::points(c, account, goal, rows, day_of);
    }
    auto m = metrics::Store(c, account).metric(*goal.metric_id);
    // A metric that can't be found yields no points, so the engine sees an empty goal.
    if (!m) return {};
    std::vector<Point> out;
    for (const auto& d : metrics::combine_days(rows, m->daily_agg, day_of)) {
      out.push_back({d.day, d.value});
    }
    return out;
  }
};

// Flashcard reviews: one row per review, valued in seconds of review time,
// limited to cards with the goal's tag when it has one.
class ReviewSource final : public Source {
 public:
  std::vector<std::string> measures(db::Connection&, const std::string&,
                                    const Goal&) const override {
    return {"count", "duration"};
  }

  std::vector<metrics::Sample> rows(db::Connection& c, const std::string& account, const Goal& goal,
                                    const Window& w) const override {
    // A review with no recorded duration becomes 0, so it still counts under `count` and adds
    // nothing to `duration`.
    std::string sql =
        "SELECT r.reviewed_at, COALESCE(r.duration_ms, 0) FROM card_reviews r WHERE"
        " r.account_id = ?";
    // Parameters are positional: each clause below must append its values in the same order as its
    // placeholders.
    std::vector<db::Value> params{account};
    if (w.from) {
      sql += " AND r.reviewed_at >= ?";
      params.emplace_back(*w.from);
    }
    if (w.to) {
      sql += " AND r.reviewed_at < ?";
      params.emplace_back(*w.to);
    }
    // The subquery only filters, so a review stays one row however many links match.
    if (goal.tag_id) {
      sql +=
          " AND r.card_id IN (SELECT l.card_id FROM card_tag_links l WHERE l.account_id = ?"
          " AND l.tag_id = ?)";
      params.emplace_back(account);
      params.emplace_back(*goal.tag_id);
    }
    // The id settles ties between reviews at the same instant, keeping the order repeatable.
    sql += " ORDER BY r.reviewed_at, r.id";
    std::vector<metrics::Sample> out;
    for (const auto& r : c.run(sql, params).rows) {
      // Milliseconds become seconds, so 1500 gives 1.5 and a duration target is compared in
      // seconds.
      out.push_back({*clock::parse_instant(r.text(0)), static_cast<double>(r.integer(1)) / 1000.0});
    }
    return out;
  }
};

}  // namespace

// The returned pointer refers to a static object: the caller must not delete it and may keep it.
const Source* source_for(std::string_view source) {
  static const MetricSource metric;
  static const ReviewSource review;
  if (source == "metric") return &metric;
  if (source == "review") return &review;
  if (source == "workout") return &fitness::workout_source();
  if (source == "exercise") return &fitness::exercise_source();
  return nullptr;
}

// Wider than `source_for`: `nutrition` is a recognised name, yet has no adapter and gives null
// there.
bool is_source_name(std::string_view s) {
  return s == "metric" || s == "review" || s == "workout" || s == "exercise" || s == "nutrition";
}

}  // namespace qv::goals
