// Statistics and personal records: finished workouts only, on the account's
// days (today and the 6 or 29 days before).
#include <set>

#include "areas/fitness/common.h"
#include "areas/fitness/operations.h"
#include "areas/metrics/input.h"
#include "core/clock.h"
#include "core/days.h"

namespace qv::fitness {

// Runs two queries: one row per workout of the last 30 days for the counts and volume, then one
// row per exercise for the records. The records have no date bound, so they cover the account's
// whole history.
json::value fitness_stats(Services& s, const std::string& account, const json::object&) {
  return read(s, [&](db::Connection& c) {
    const auto cal = metrics::calendar_of(c, account);
    const auto today = days::day_of(clock::now(), cal.zone);
    // Today is one of the days, hence 29 and 6. If today is the 30th, the windows open at local
    // midnight on the 1st and the 24th, and `to` is midnight after today, exclusive.
    const auto from30 = clock::format_instant(days::start_of_day(days::add(today, -29), cal.zone));
    const auto from7 = clock::format_instant(days::start_of_day(days::add(today, -6), cal.zone));
    const auto to = clock::format_instant(days::start_of_day(days::add(today, 1), cal.zone));
    auto rows = c.run(
        "SELECT w.started_at, (SELECT COALESCE(SUM(l.repetitions * l.weight_kg), 0) FROM set_logs l"
        " WHERE l.workout_id = w.id AND l.completed = 1) FROM workouts w WHERE w.account_id = ?"
        " AND w.finished_at IS NOT NULL AND w.started_at >= ? AND w.started_at < ?",
        {account, from30, to});
    std::int64_t last7 = 0, last30 = 0;
    double volume = 0;
    std::set<std::string> active;
    for (const auto& r : rows.rows) {
      ++last30;
      // Compares instants as text, which relies on started_at being stored in the form
      // format_instant writes.
      if (r.text(0) >= from7) ++last7;
      volume += optional_number(r, 1).value_or(0);
      // Two workouts on one local day give the same text and count as one active day.
      active.insert(days::format(days::day_of(*clock::parse_instant(r.text(0)), cal.zone)));
    }
    // The maxima are independent and may come from different sets. The estimate uses sets of up to
    // 10 repetitions: 100 kg for 6 gives 100 * (1 + 6 / 30.0) = 120. Dividing by 30.0 avoids
    // integer division, and sets outside the CASE yield NULL, which MAX skips.
    auto records = c.run(
        "SELECT l.exercise_id, e.name, MAX(l.weight_kg), MAX(l.repetitions),"
        " MAX(l.duration_seconds),"
        " MAX(CASE WHEN l.repetitions <= 10 AND l.weight_kg IS NOT NULL"
        "   THEN l.weight_kg * (1 + l.repetitions / 30.0) END)"
        " FROM set_logs l JOIN workouts w ON w.id = l.workout_id"
        " JOIN exercises e ON e.id = l.exercise_id"
        " WHERE l.account_id = ? AND l.completed = 1 AND w.finished_at IS NOT NULL"
        " GROUP BY l.exercise_id, e.name ORDER BY e.name, l.exercise_id",
        {account});
    json::array list;
    for (const auto& r : records.rows) {
      list.push_back(
          json::object{{"exerciseId", r.text(0)},
                       {"exerciseName", r.text(1)},
                       {"bestWeightKg", number_or_null(optional_number(r, 2))},
                       {"bestReps", integer_or_null(r.optional_integer(3))},
                       {"bestDurationSeconds", integer_or_null(r.optional_integer(4))},
                       {"bestEstimatedOneRepMaxKg", number_or_null(optional_number(r, 5))}});
    }
    return json::value(json::object{{"workoutsLast7Days", last7},
                                    {"workoutsLast30Days", last30},
                                    {"totalVolumeKgLast30Days", volume},
                                    {"activeDaysLast30", static_cast<std::int64_t>(active.size())},
                                    {"personalRecords", list}});
  });
}

}  // namespace qv::fitness
