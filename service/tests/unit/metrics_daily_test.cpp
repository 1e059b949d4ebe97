// Daily values: entries combined per local day by the metric's daily combination.
#include <gtest/gtest.h>

#include "areas/metrics/daily.h"

namespace qv::metrics {
namespace {

TEST(MetricDays, CombinationsPerLocalDay) {
  // Berlin: 22:30Z on the 1st is already the 2nd.
  const std::vector<Sample> samples{{*clock::parse_instant("2026-06-01T06:00:00.000Z"), 2},
                                    {*clock::parse_instant("2026-06-01T12:00:00.000Z"), 5},
                                    {*clock::parse_instant("2026-06-01T21:59:00.000Z"), 1},
                                    {*clock::parse_instant("2026-06-01T22:30:00.000Z"), 4}};
  struct Case {
    const char* agg;
    double first;
  };
  for (const auto& c :
       std::vector<Case>{{"sum", 8}, {"avg", 8.0 / 3}, {"max", 5}, {"last", 1}, {"any", 5}}) {
    const auto days = combine_days(samples, c.agg, DayFinder("Europe/Berlin"));
    ASSERT_EQ(days.size(), 2u) << c.agg;
    EXPECT_EQ(days::format(days[0].day), "2026-06-01");
    EXPECT_DOUBLE_EQ(days[0].value, c.first) << c.agg;
    EXPECT_EQ(days[0].entries, 3);
    EXPECT_EQ(days::format(days[1].day), "2026-06-02");
    EXPECT_DOUBLE_EQ(days[1].value, 4) << c.agg;
  }
  // Without a zone the day is the UTC date.
  EXPECT_EQ(combine_days(samples, "sum", DayFinder("")).size(), 1u);
}

}  // namespace
}  // namespace qv::metrics
