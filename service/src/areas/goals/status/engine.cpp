/*
 * Cuts a goal's time into buckets, measures the points in each and derives the goal's state,
 * progress, hits and streak. `bucket_at` finds a bucket by its distance from an anchor day, and
 * `next_start` steps on from there. `measure` clips a bucket to the goal's window and asks `hits`
 * for the verdict; `status` and `series` both build on it, so they agree on any bucket they share.
 * Points must arrive sorted by day.
 */
#include "areas/goals/status/engine.h"

#include <date/date.h>

#include <algorithm>
#include <cmath>

namespace qv::goals {

namespace {

// Start of bucket 0. It may fall before `starts_on`, as with a monthly goal begun on the 15th;
// `measure` leaves out the days before the goal began.
days::Day anchor(const Rule& r, int week_start) {
  switch (r.period) {
    case Period::week:
      return days::week_start(r.starts_on, week_start);
    case Period::month:
      return days::month_start(r.starts_on);
    default:
      return r.starts_on;
  }
}

// Rounds towards minus infinity for a positive `b`, where plain division rounds towards zero. With
// a = -1 and b = 7 it gives -1, so the day before the anchor lands in the previous bucket, not in
// bucket 0.
long floor_div(long a, long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Compares calendar months and ignores the day: November 2023 to February 2024 is 12 + (2 - 11) =
// 3. The months are cast to long before subtracting, as an unsigned difference would wrap.
long months_between(days::Day a, days::Day b) {
  const date::year_month_day ya{date::sys_days{a.time_since_epoch()}};
  const date::year_month_day yb{date::sys_days{b.time_since_epoch()}};
  return (static_cast<int>(yb.year()) - static_cast<int>(ya.year())) * 12L +
         (static_cast<long>(static_cast<unsigned>(yb.month())) -
          static_cast<long>(static_cast<unsigned>(ya.month())));
}

days::Day nth_start(const Rule& r, days::Day a, long k) {
  switch (r.period) {
    case Period::day:
      return days::add(a, k * r.every);
    case Period::week:
      return days::add(a, k * 7L * r.every);
    case Period::month:
      return days::add_months(a, k * r.every);
    default:
      return a;
  }
}

}  // namespace

// For a goal every 2 weeks, a day 15 days after the anchor gives k = 15 / 14 = 1, so the bucket
// runs from day 14 up to day 28. The end is the start of bucket k + 1, which leaves no gap or
// overlap. Value and hit stay unset until `measure` runs.
Bucket bucket_at(const Rule& r, int week_start, days::Day day) {
  const auto a = anchor(r, week_start);
  long k = 0;
  switch (r.period) {
    case Period::day:
      k = floor_div(days::between(a, day), r.every);
      break;
    case Period::week:
      k = floor_div(days::between(a, day), 7L * r.every);
      break;
    case Period::month:
      k = floor_div(months_between(a, days::month_start(day)), r.every);
      break;
    case Period::none:
      return {r.starts_on, days::add(r.ends_on.value_or(day), 1), std::nullopt, false};
  }
  const auto start = nth_start(r, a, k);
  return {start, nth_start(r, a, k + 1), std::nullopt, false};
}

// Expects a bucket start, not just any day, or the result drifts off the grid. Without a period it
// returns `start` unchanged, so a loop over it would not end; `status` and `series` handle that
// case before looping.
days::Day next_start(const Rule& r, days::Day start) {
  switch (r.period) {
    case Period::day:
      return days::add(start, r.every);
    case Period::week:
      return days::add(start, 7L * r.every);
    case Period::month:
      return days::add_months(start, r.every);
    default:
      return start;
  }
}

bool hits(const Rule& r, std::optional<double> v) {
  if (!v) return false;
  // Absorbs rounding in summed doubles: 0.1 + 0.2 comes out slightly above 0.3 and would otherwise
  // miss a maximum of 0.3.
  constexpr double eps = 1e-9;
  if (r.target_min && *v < *r.target_min - eps) return false;
  if (r.target_max && *v > *r.target_max + eps) return false;
  // A rule with no bound set is never hit.
  return r.target_min || r.target_max;
}

double progress(const Rule& r, std::optional<double> v) {
  if (!v) return 0;
  double p = 0;
  // With both bounds, progress falls off on either side of the range. For 50 to 100, a value of 25
  // gives 25 / 50 = 0.5 and a value of 200 gives 100 / 200 = 0.5.
  if (r.target_min && r.target_max) {
    if (hits(r, v))
      p = 1;
    else if (*v < *r.target_min)
      p = *r.target_min > 0 ? *v / *r.target_min : 0;
    else
      p = *v != 0 ? *r.target_max / *v : 0;
  } else if (r.target_min) {
    // A minimum of zero or less can't serve as a divisor, so progress is then all or nothing.
    p = *r.target_min > 0 ? *v / *r.target_min : (*v >= *r.target_min ? 1 : 0);
  } else if (r.target_max) {
    // With only a maximum, this is the share of the limit used: 4 of 10 gives 0.4, and 12 of 10 is
    // clamped to 1 although `hits` is false.
    p = *r.target_max > 0 ? *v / *r.target_max : (*v <= *r.target_max ? 1 : 0);
  }
  // Must come before the clamp, which would let NaN through.
  if (!std::isfinite(p)) return 0;
  return std::clamp(p, 0.0, 1.0);
}

Bucket measure(const Rule& r, const std::vector<Point>& points, days::Day from, days::Day to) {
  Bucket b{from, to, std::nullopt, false};
  // Data counts only inside the goal's window.
  auto lo = std::max(from, r.starts_on);
  auto hi = r.ends_on ? std::min(to, days::add(*r.ends_on, 1)) : to;
  if (lo >= hi) {
    return b;  // wholly outside the window: no value, never hit
  }
  // Binary search for the first point inside the window, hence the need for sorted points.
  auto first = std::lower_bound(points.begin(), points.end(), lo,
                                [](const Point& p, days::Day d) { return p.day < d; });
  double sum = 0, best = 0;
  long n = 0;
  std::optional<double> last;
  for (auto it = first; it != points.end() && it->day < hi; ++it) {
    sum += it->value;
    // The first point seeds the maximum, so a bucket of only negative values doesn't report 0.
    best = n == 0 ? it->value : std::max(best, it->value);
    last = it->value;
    ++n;
  }
  // These two have a value even with no points, so an empty bucket inside the window hits a goal
  // such as "at most 3".
  if (r.measure == "count")
    b.value = static_cast<double>(n);
  else if (r.measure == "duration")
    b.value = sum;
  else if (n > 0) {
    if (r.measure == "sum")
      b.value = sum;
    else if (r.measure == "avg")
      b.value = sum / n;
    else if (r.measure == "max")
      b.value = best;
    else
      b.value = last;
  }
  b.hit = hits(r, b.value);
  return b;
}

Status status(const Rule& r, const std::vector<Point>& points, days::Day today, int week_start) {
  Status s;
  // Reaches 0 on the last day and turns negative afterwards.
  if (r.ends_on) s.days_left = days::between(today, *r.ends_on);
  const bool upcoming = today < r.starts_on;
  const bool over = r.ends_on && today > *r.ends_on;
  // The day whose bucket is "current": today, held inside the window.
  auto at = today;
  if (upcoming) at = r.starts_on;
  if (over) at = *r.ends_on;

  if (r.period == Period::none) {
    const auto end = days::add(r.ends_on.value_or(at), 1);
    // An open-ended goal is measured through `at`, while one with an end takes its full window,
    // including points dated after today.
    const auto b = measure(r, points, r.starts_on, r.ends_on ? end : days::add(at, 1));
    s.value = b.value;
    s.met = b.hit;
    s.progress = progress(r, b.value);
    s.period_start = r.starts_on;
    if (r.ends_on) s.period_end = end;
    s.hits = b.hit ? 1 : 0;
    s.buckets = (over || b.hit) && !upcoming ? 1 : 0;
    s.streak = s.hits;
    // Reaching the target early sets `met`, but the state stays "active" until the window is over.
    s.state = upcoming ? "upcoming" : over ? (b.hit ? "met" : "missed") : "active";
    return s;
  }

  const auto current = bucket_at(r, week_start, at);
  const auto cur = measure(r, points, current.start, current.end);
  s.value = cur.value;
  s.met = cur.hit;
  s.progress = progress(r, cur.value);
  s.period_start = current.start;
  s.period_end = current.end;
  s.state = upcoming ? "upcoming" : over ? "ended" : "active";
  // Leaves hits, buckets and streak at 0 before the goal begins.
  if (upcoming) return s;

  // Walk the buckets from the first to the current one.
  const auto first = bucket_at(r, week_start, r.starts_on);
  std::vector<bool> hit_list;
  // The last entry is the current bucket. The list has at least one entry as long as `at` is not
  // before `starts_on`, and the size arithmetic and `back()` below rely on that.
  for (auto start = first.start; start <= current.start; start = next_start(r, start)) {
    const auto b = measure(r, points, start, next_start(r, start));
    hit_list.push_back(b.hit);
  }
  // The current bucket counts as finished once the window is over.
  const bool current_finished = over;
  const std::size_t finished = hit_list.size() - (current_finished ? 0 : 1);
  for (std::size_t i = 0; i < finished; ++i) s.hits += hit_list[i] ? 1 : 0;
  s.buckets = static_cast<int>(finished);
  // A running bucket counts only once hit, so it can't lower the ratio early. After hit, miss,
  // hit, an unhit current bucket leaves 2 of 3; once hit, it makes 3 of 4.
  if (!current_finished && cur.hit) {
    ++s.hits;
    ++s.buckets;
  }
  // The streak runs back from the current bucket, or from the previous one
  // while the current one is not hit yet.
  long i = static_cast<long>(hit_list.size()) - 1;
  if (!hit_list.back()) --i;
  while (i >= 0 && hit_list[static_cast<std::size_t>(i)]) {
    ++s.streak;
    --i;
  }
  return s;
}

std::optional<std::vector<Bucket>> series(const Rule& r, const std::vector<Point>& points,
                                          days::Day from, days::Day to, days::Day today,
                                          int week_start, std::size_t max) {
  std::vector<Bucket> out;
  // The single bucket ignores `from`, `to` and `max`. Taking the later of today and `starts_on`
  // keeps an open window at least one day long.
  if (r.period == Period::none) {
    const auto end =
        r.ends_on ? days::add(*r.ends_on, 1) : days::add(std::max(today, r.starts_on), 1);
    out.push_back(measure(r, points, r.starts_on, end));
    return out;
  }
  const auto last = bucket_at(r, week_start, to).start;
  for (auto start = bucket_at(r, week_start, from).start; start <= last;
       start = next_start(r, start)) {
    // Checked before adding, so exactly `max` buckets still fit and one more gives nothing rather
    // than a cut-off list.
    if (out.size() == max) return std::nullopt;
    out.push_back(measure(r, points, start, next_start(r, start)));
  }
  return out;
}

}  // namespace qv::goals
