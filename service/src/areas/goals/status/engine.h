#pragma once
// The goal status engine: a pure function of a goal's rule, the points its
// source gave (already placed on calendar days in the account's zone) and
// today. Nothing here reads storage or clocks.
//
// Buckets are days, weeks (from the account's week start) or months, every N
// of them, counted from the period that holds `startsOn`; without a period
// the whole window is one bucket, ending today while the window is open.
// Only points from `startsOn` to `endsOn` count. A bucket's value is the
// measure over its points: `sum`, `avg`, `max`, `last` (the latest day's
// value), `count` (points) and `duration` (their sum); `count` and `duration`
// are 0 with nothing logged, the others null. A bucket is hit when its value
// meets every bound set; null never hits.

#include <optional>
#include <string>
#include <vector>

#include "core/days.h"

namespace qv::goals {

enum class Period { none, day, week, month };

struct Rule {
  std::string measure;  // last, sum, avg, max, count, duration
  std::optional<double> target_min;
  std::optional<double> target_max;
  Period period = Period::none;
  int every = 1;
  days::Day starts_on;
  std::optional<days::Day> ends_on;  // last day included
};

// One value on one day. For `count` each point is one counted thing.
struct Point {
  days::Day day;
  double value;
};

struct Bucket {
  days::Day start;
  days::Day end;  // exclusive
  std::optional<double> value;
  bool hit = false;
};

struct Status {
  std::string state;  // upcoming, active, met, missed, ended
  bool met = false;
  double progress = 0;
  std::optional<double> value;
  int streak = 0;
  int hits = 0;
  int buckets = 0;
  std::optional<long> days_left;
  days::Day period_start;
  std::optional<days::Day> period_end;  // exclusive; none for an open whole window
};

// The bucket holding `day` (for a periodic rule), any day before or after the window.
Bucket bucket_at(const Rule& rule, int week_start, days::Day day);
// The next bucket's start.
days::Day next_start(const Rule& rule, days::Day start);

// The measure and hit over points (sorted by day) falling in [from, to).
Bucket measure(const Rule& rule, const std::vector<Point>& points, days::Day from, days::Day to);

// `points` sorted by day.
Status status(const Rule& rule, const std::vector<Point>& points, days::Day today, int week_start);

// Buckets whose start lies from the bucket holding `from` to the one holding
// `to`; at most `max` (else nothing: the caller answers the range as too wide).
std::optional<std::vector<Bucket>> series(const Rule& rule, const std::vector<Point>& points,
                                          days::Day from, days::Day to, days::Day today,
                                          int week_start, std::size_t max);

// Whether a value meets every bound set, and how far it is towards them (0–1).
bool hits(const Rule& rule, std::optional<double> value);
double progress(const Rule& rule, std::optional<double> value);

}  // namespace qv::goals
