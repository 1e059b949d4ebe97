/*
 * Computes a card's memory state and next interval from a rating by the FSRS-6 formulas. next()
 * works out all four ratings, since their intervals are ordered against each other, and returns
 * the one asked for. Memory depends only on the earlier memory, the days and the rating; the
 * desired retention affects just the interval.
 */
#include "areas/cards/fsrs.h"

#include <algorithm>
#include <cmath>

namespace qv::cards::fsrs {

namespace {

constexpr std::array<double, 21> kW = {0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194,
                                       0.001,  1.8722, 0.1666, 0.796,  1.4835, 0.0614, 0.2629,
                                       1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};
constexpr double kMinStability = 1e-3;
constexpr double kMaxStability = 36500;
constexpr int kMaxInterval = 36500;

// Rounds halves up, so -2.5 gives -2 where std::round gives -3.
double js_round(double x) { return std::floor(x + 0.5); }
double round8(double x) { return js_round(x * 1e8) / 1e8; }
double clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

double decay() { return -kW[20]; }
// Chosen so that retrievability is 0.9 when the elapsed days equal the stability.
double factor() { return round8(std::exp(std::log(0.9) / decay()) - 1); }

double init_stability(int g) { return std::max(kW[g - 1], 0.1); }
// Not clamped here: Easy gives about -4.77, which next_difficulty uses as it is and next_memory
// clamps to 1.
double init_difficulty(int g) { return round8(kW[4] - std::exp((g - 1) * kW[5]) + 1); }

double next_difficulty(double d, int g) {
  // Zero for Good; the (10 - d) / 9 below shrinks the step as d nears 10. From d = 5, Again ends
  // at about 8.34.
  const double delta = -kW[6] * (g - 3);
  const double damped = d + round8(delta * (10 - d) / 9);
  return clamp(round8(kW[7] * init_difficulty(4) + (1 - kW[7]) * damped), 1, 10);
}

// With r = 1, as on the same day, the growth term is 0 and the stability stays the same.
double recall_stability(double d, double s, double r, int g) {
  const double hard = g == 2 ? kW[15] : 1;
  const double easy = g == 4 ? kW[16] : 1;
  return round8(clamp(s * (1 + std::exp(kW[8]) * (11 - d) * std::pow(s, -kW[9]) *
                                   (std::exp((1 - r) * kW[10]) - 1) * hard * easy),
                      kMinStability, kMaxStability));
}

double forget_stability(double d, double s, double r) {
  return round8(clamp(
      kW[11] * std::pow(d, -kW[12]) * (std::pow(s + 1, kW[13]) - 1) * std::exp((1 - r) * kW[14]),
      kMinStability, kMaxStability));
}

Memory next_memory(const Memory& m, bool first, long t, int g) {
  if (first) return {init_stability(g), clamp(init_difficulty(g), 1, 10)};
  const double r = retrievability(static_cast<double>(t), m.stability);
  double s = 0;
  if (g == 1) {
    // Without short-term steps a lapse never raises the stability.
    s = clamp(round8(m.stability), kMinStability, forget_stability(m.difficulty, m.stability, r));
  } else {
    s = recall_stability(m.difficulty, m.stability, r, g);
  }
  return {s, next_difficulty(m.difficulty, g)};
}

int interval_of(double stability, double retention) {
  // About 1 at retention 0.9, where the interval is then the rounded stability.
  const double modifier = round8((std::pow(retention, 1 / decay()) - 1) / factor());
  const double days = std::max(1.0, js_round(stability * modifier));
  return static_cast<int>(std::min<double>(days, kMaxInterval));
}

}  // namespace

double retrievability(double elapsed_days, double stability) {
  return round8(std::pow(1 + factor() * elapsed_days / stability, decay()));
}

Step next(const Memory& before, bool first, long elapsed_days, int rating,
          double desired_retention) {
  std::array<int, 5> ivl{};
  std::array<Memory, 5> mem{};
  for (int g = 1; g <= 4; ++g) {
    mem[g] = next_memory(before, first, elapsed_days, g);
    ivl[g] = interval_of(mem[g].stability, desired_retention);
  }
  // The order matters, as each line uses the one before. A first review at retention 0.9 starts
  // from 1, 1, 2, 8 and ends as 1, 2, 3, 8.
  ivl[1] = std::min(ivl[1], ivl[2]);
  ivl[2] = std::max(ivl[2], ivl[1] + 1);
  ivl[3] = std::max(ivl[3], ivl[2] + 1);
  ivl[4] = std::max(ivl[4], ivl[3] + 1);
  const int g = std::clamp(rating, 1, 4);
  return {mem[g], ivl[g]};
}

}  // namespace qv::cards::fsrs
