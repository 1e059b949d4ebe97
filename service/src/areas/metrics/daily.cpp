/*
 * Finds the local calendar day of an instant and folds time-ordered samples into one value per
 * day. DayFinder resolves the zone once, and combine_days then makes a single pass that compares
 * each sample with the last day written.
 */
#include "areas/metrics/daily.h"

#include <date/tz.h>

#include <algorithm>

namespace qv::metrics {

namespace {
const date::time_zone* locate(std::string_view zone) {
  // The name is settled before the lookup because locate_zone throws on a name it does not know.
  const auto name = days::known_zone_or_utc(zone);
  return date::locate_zone(name);
}
}  // namespace

DayFinder::DayFinder(std::string_view zone) : zone_(locate(zone)) {}

days::Day DayFinder::operator()(clock::Instant t) const {
  const auto* zone = static_cast<const date::time_zone*>(zone_);
  const auto local = zone->to_local(t);
  // Floor rounds towards the past, so instants before 1970 also land on their own day.
  return days::Day{std::chrono::floor<std::chrono::days>(local.time_since_epoch())};
}

std::vector<DailyValue> combine_days(const std::vector<Sample>& samples, std::string_view agg,
                                     const DayFinder& day_of) {
  std::vector<DailyValue> out;
  for (const auto& s : samples) {
    const auto day = day_of(s.at);
    // Samples are in time order, so a day's samples are together.
    if (out.empty() || out.back().day != day) {
      out.push_back({day, s.value, 1});
      continue;
    }
    auto& d = out.back();
    if (agg == "sum" || agg == "avg") {
      d.value += s.value;
    } else if (agg == "max" || agg == "any") {
      d.value = std::max(d.value, s.value);
    } else {
      d.value = s.value;  // last
    }
    ++d.entries;
  }
  if (agg == "avg") {
    // Averages are held as sums until here: samples 2, 4 and 6 add up to 12 and become 4.
    for (auto& d : out) d.value /= d.entries;
  }
  return out;
}

}  // namespace qv::metrics
