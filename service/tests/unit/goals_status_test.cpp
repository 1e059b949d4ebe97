// The goal status engine and the day placement under it, as tables.
#include <gtest/gtest.h>

#include "areas/goals/status/engine.h"
#include "areas/metrics/daily.h"

namespace qv::goals {
namespace {

// Dereferences the parse result directly, so the text must be a real date.
days::Day d(const char* text) { return *days::parse(text); }

// Builds a Rule from positional values so that a table row can hold one. Both dates must be valid,
// and without ends the goal has no end day.
Rule rule(std::string measure, std::optional<double> min, std::optional<double> max, Period p,
          int every, const char* starts, std::optional<const char*> ends = std::nullopt) {
  Rule r;
  r.measure = std::move(measure);
  r.target_min = min;
  r.target_max = max;
  r.period = p;
  r.every = every;
  r.starts_on = d(starts);
  if (ends) r.ends_on = d(*ends);
  return r;
}

TEST(GoalMeasure, EachMeasureAndBound) {
  // These points give the table its values: sum 15, average 5, maximum 10, last 1 and count 3.
  const std::vector<Point> pts{{d("2026-03-02"), 4}, {d("2026-03-03"), 10}, {d("2026-03-04"), 1}};
  struct Case {
    std::string measure;
    std::optional<double> min, max;
    std::optional<double> value;
    bool hit;
    double progress;
  };
  // With a minimum, progress is value / min clamped to 1: a sum of 15 against 30 gives 0.5.
  // Progress and hit are independent, since an average of 5 over a maximum of 4 misses the goal
  // yet has progress 1. Bounds are inclusive, as a sum of 15 meets a minimum of 15, and duration
  // adds up its values as sum does.
  const std::vector<Case> cases{
      {"sum", 15, std::nullopt, 15, true, 1},
      {"sum", 30, std::nullopt, 15, false, 0.5},
      {"avg", std::nullopt, 4, 5, false, 1},  // only a maximum: value / max, clamped
      {"avg", std::nullopt, 10, 5, true, 0.5},
      {"max", 5, 12, 10, true, 1},
      {"max", 12, 20, 10, false, 10.0 / 12},
      {"last", 0, 2, 1, true, 1},
      {"count", 3, 3, 3, true, 1},
      {"duration", 30, std::nullopt, 15, false, 0.5},
  };
  for (const auto& c : cases) {
    auto r = rule(c.measure, c.min, c.max, Period::week, 1, "2026-03-01");
    auto b = measure(r, pts, d("2026-03-01"), d("2026-03-08"));
    EXPECT_EQ(b.value, c.value) << c.measure;
    EXPECT_EQ(b.hit, c.hit) << c.measure << " " << c.min.value_or(-1);
    EXPECT_DOUBLE_EQ(progress(r, b.value), c.progress) << c.measure;
  }
}

TEST(GoalMeasure, NothingLoggedIsZeroOnlyForCountAndDuration) {
  for (const char* m : {"sum", "avg", "max", "last"}) {
    auto r = rule(m, std::nullopt, 5, Period::day, 1, "2026-03-01");
    auto b = measure(r, {}, d("2026-03-01"), d("2026-03-02"));
    EXPECT_FALSE(b.value) << m;
    EXPECT_FALSE(b.hit) << m;  // null never hits, even "at most"
  }
  for (const char* m : {"count", "duration"}) {
    auto r = rule(m, std::nullopt, 5, Period::day, 1, "2026-03-01");
    auto b = measure(r, {}, d("2026-03-01"), d("2026-03-02"));
    // Nothing logged is a real zero for these two measures, and zero lies under the maximum of 5,
    // so the bucket hits.
    EXPECT_EQ(b.value, 0.0) << m;
    EXPECT_TRUE(b.hit) << m;
  }
}

TEST(GoalBuckets, PeriodsWithEveryNAndWeekStarts) {
  struct Case {
    Period period;
    int every;
    int week_start;
    const char* starts;
    const char* day;
    const char* start;
    // The end is exclusive: it is the first day of the next bucket.
    const char* end;
  };
  // 2026-03-04 is a Wednesday.
  const std::vector<Case> cases{
      {Period::day, 1, 1, "2026-03-04", "2026-03-10", "2026-03-10", "2026-03-11"},
      {Period::day, 3, 1, "2026-03-04", "2026-03-10", "2026-03-10", "2026-03-13"},
      {Period::day, 3, 1, "2026-03-04", "2026-03-09", "2026-03-07", "2026-03-10"},
      {Period::week, 1, 1, "2026-03-04", "2026-03-04", "2026-03-02", "2026-03-09"},
      {Period::week, 1, 7, "2026-03-04", "2026-03-04", "2026-03-01", "2026-03-08"},
      {Period::week, 2, 1, "2026-03-04", "2026-03-17", "2026-03-16", "2026-03-30"},
      {Period::week, 2, 7, "2026-03-04", "2026-03-14", "2026-03-01", "2026-03-15"},
      {Period::week, 2, 7, "2026-03-04", "2026-03-15", "2026-03-15", "2026-03-29"},
      {Period::month, 1, 1, "2026-03-04", "2026-03-31", "2026-03-01", "2026-04-01"},
      {Period::month, 3, 1, "2026-03-04", "2026-07-15", "2026-06-01", "2026-09-01"},
      {Period::month, 2, 1, "2026-03-04", "2026-02-10", "2026-01-01", "2026-03-01"},
      {Period::none, 1, 1, "2026-03-04", "2026-03-20", "2026-03-04", "2026-03-21"},
  };
  // Every three days from 4 March gives buckets starting on the 4th, 7th and 10th. Weeks and
  // months are first moved back to the start of their week or month, so every two weeks from
  // Wednesday the 4th counts from Monday the 2nd. Days before the start still get a bucket: 10
  // February with every two months from March falls in January to February, which needs division
  // that rounds down. Without a period the bucket runs from the start through the given day.
  for (const auto& c : cases) {
    auto r = rule("sum", 1, std::nullopt, c.period, c.every, c.starts);
    auto b = bucket_at(r, c.week_start, d(c.day));
    EXPECT_EQ(days::format(b.start), c.start) << c.day << " every " << c.every;
    EXPECT_EQ(days::format(b.end), c.end) << c.day << " every " << c.every;
  }
}

TEST(GoalStatus, StatesStreaksAndCounts) {
  // Daily at least 10 from Mar 1; values on the 1st, 2nd, 4th, 5th (today the 6th).
  const std::vector<Point> pts{{d("2026-03-01"), 10},
                               {d("2026-03-02"), 12},
                               {d("2026-03-04"), 10},
                               {d("2026-03-05"), 11},
                               {d("2026-03-06"), 3}};
  struct Case {
    const char* name;
    Rule rule;
    const char* today;
    std::string state;
    // Describes the newest bucket, not the history: the first case has four hits and is still not
    // met, because today's value is 3.
    bool met;
    // The streak counts hits backwards from the newest counted bucket. In the first case the 5th
    // and 4th hit and the empty 3rd ends it at 2.
    int streak, hits, buckets;
    // Empty when the goal has no end day, and negative once that day has passed: 5 March seen from
    // 9 March is -4.
    std::optional<long> days_left;
  };
  // A bucket that is still open counts once it hits, so an unfinished day neither breaks the
  // streak nor adds a miss: a minimum of 10 gives 4 of 5, a minimum of 3 gives 5 of 6. The windows
  // without a period add up to 43 through 5 March, which meets 40 and misses 50, and to 46 through
  // 6 March, which just meets 46.
  const std::vector<Case> cases{
      {"open daily, today not hit yet", rule("sum", 10, {}, Period::day, 1, "2026-03-01"),
       "2026-03-06", "active", false, 2, 4, 5, std::nullopt},
      {"today hit counts", rule("sum", 3, {}, Period::day, 1, "2026-03-01"), "2026-03-06", "active",
       true, 3, 5, 6, std::nullopt},
      {"upcoming", rule("sum", 10, {}, Period::day, 1, "2026-03-10"), "2026-03-06", "upcoming",
       false, 0, 0, 0, std::nullopt},
      {"ended periodic", rule("sum", 10, {}, Period::day, 1, "2026-03-01", "2026-03-05"),
       "2026-03-09", "ended", true, 2, 4, 5, -4},
      {"closed window met", rule("sum", 40, {}, Period::none, 1, "2026-03-01", "2026-03-05"),
       "2026-03-09", "met", true, 1, 1, 1, -4},
      {"closed window missed", rule("sum", 50, {}, Period::none, 1, "2026-03-01", "2026-03-05"),
       "2026-03-09", "missed", false, 0, 0, 1, -4},
      {"open window runs to today", rule("sum", 46, {}, Period::none, 1, "2026-03-01"),
       "2026-03-06", "active", true, 1, 1, 1, std::nullopt},
      {"window still open with an end",
       rule("sum", 50, {}, Period::none, 1, "2026-03-01", "2026-03-31"), "2026-03-06", "active",
       false, 0, 0, 0, 25},
      {"weekly from Sunday", rule("count", 2, {}, Period::week, 1, "2026-03-01"), "2026-03-06",
       "active", true, 1, 1, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    // 1 March 2026 is a Sunday. With weeks from Monday it would fall in the week before, and the
    // points would spread over two buckets instead of one.
    const int week_start = std::string(c.name) == "weekly from Sunday" ? 7 : 1;
    auto s = status(c.rule, pts, d(c.today), week_start);
    EXPECT_EQ(s.state, c.state) << c.name;
    EXPECT_EQ(s.met, c.met) << c.name;
    EXPECT_EQ(s.streak, c.streak) << c.name;
    EXPECT_EQ(s.hits, c.hits) << c.name;
    EXPECT_EQ(s.buckets, c.buckets) << c.name;
    EXPECT_EQ(s.days_left, c.days_left) << c.name;
  }
}

TEST(GoalSeries, BucketsAndTheLimit) {
  auto r = rule("count", 1, {}, Period::week, 2, "2026-03-04");
  const std::vector<Point> pts{{d("2026-03-05"), 1}, {d("2026-03-20"), 1}};
  // The first bucket starts on 16 February, before the requested 20 February, because buckets are
  // whole and that one contains the day. The two-week steps are counted from 2 March, the Monday
  // of the goal's first week.
  auto s = series(r, pts, d("2026-02-20"), d("2026-03-31"), d("2026-03-31"), 1, 1000);
  ASSERT_TRUE(s);
  std::vector<std::string> starts;
  for (const auto& b : *s) starts.push_back(days::format(b.start));
  EXPECT_EQ(starts,
            (std::vector<std::string>{"2026-02-16", "2026-03-02", "2026-03-16", "2026-03-30"}));
  // The value is missing here although count gives 0 for an empty bucket inside the goal's window.
  EXPECT_FALSE((*s)[0].value);  // before the window
  EXPECT_TRUE((*s)[1].hit);
  // Six years of daily buckets are more than 2000, over the limit of 1000, so the result is empty
  // and not a shortened list.
  EXPECT_FALSE(series(rule("count", 1, {}, Period::day, 1, "2020-01-01"), {}, d("2020-01-01"),
                      d("2026-01-01"), d("2026-01-01"), 1, 1000));
}

// Entries around daylight-saving changes land on their local dates, and a
// week of 167 or 169 hours is still seven days.
TEST(GoalDays, DaylightSavingWeeks) {
  struct Case {
    const char* zone;
    const char* instant;
    const char* day;
  };
  // The rows come in pairs one second apart on either side of local midnight. Berlin's midnight is
  // 23:00 UTC in winter and 22:00 UTC in summer, so on the day of a change the closing midnight
  // has a different UTC hour from the opening one.
  const std::vector<Case> cases{
      {"Europe/Berlin", "2026-03-28T22:59:59.000Z", "2026-03-28"},
      {"Europe/Berlin", "2026-03-28T23:00:00.000Z", "2026-03-29"},
      {"Europe/Berlin", "2026-03-29T21:59:59.000Z", "2026-03-29"},  // 23-hour day
      {"Europe/Berlin", "2026-03-29T22:00:00.000Z", "2026-03-30"},
      {"Europe/Berlin", "2026-10-25T22:59:59.000Z", "2026-10-25"},  // 25-hour day
      {"Europe/Berlin", "2026-10-25T23:00:00.000Z", "2026-10-26"},
      {"America/New_York", "2026-03-08T04:59:59.000Z", "2026-03-07"},
      {"America/New_York", "2026-03-08T05:00:00.000Z", "2026-03-08"},
      {"America/New_York", "2026-03-09T03:59:59.000Z", "2026-03-08"},  // 23-hour day
      {"America/New_York", "2026-11-02T04:59:59.000Z", "2026-11-01"},  // 25-hour day
      {"America/New_York", "2026-11-02T05:00:00.000Z", "2026-11-02"},
  };
  for (const auto& c : cases) {
    metrics::DayFinder day_of(c.zone);
    EXPECT_EQ(days::format(day_of(*clock::parse_instant(c.instant))), c.day) << c.zone << c.instant;
  }
  // A weekly goal across the Berlin spring change: Mon 23 Mar to Sun 29 Mar.
  metrics::DayFinder berlin("Europe/Berlin");
  // In Berlin these fall on 23 March at 00:00, 29 March at 23:59 and 30 March at 00:00, so two
  // belong to the first week and one to the next.
  std::vector<metrics::Sample> rows{{*clock::parse_instant("2026-03-22T23:00:00.000Z"), 1},
                                    {*clock::parse_instant("2026-03-29T21:59:00.000Z"), 1},
                                    {*clock::parse_instant("2026-03-29T22:00:00.000Z"), 1}};
  std::vector<Point> pts;
  // Instants become local days before the goal code sees them. measure() works on days alone, so
  // the length of a day in hours can't shift a value.
  for (const auto& r : rows) pts.push_back({berlin(r.at), r.value});
  auto r = rule("count", 2, {}, Period::week, 1, "2026-03-23");
  // 30 March is the exclusive end here and the inclusive start below, so its entry is counted
  // once.
  EXPECT_EQ(measure(r, pts, d("2026-03-23"), d("2026-03-30")).value, 2.0);
  EXPECT_EQ(measure(r, pts, d("2026-03-30"), d("2026-04-06")).value, 1.0);
}

}  // namespace
}  // namespace qv::goals
