#pragma once
// FSRS-6 with its published default parameters, long-term only: whole days
// between reviews, intervals of at least one day, no fuzz. Values are rounded
// at the same steps and to the same eight decimals as the reference
// implementation, so that equal inputs give equal intervals.

#include <array>

namespace qv::cards::fsrs {

struct Memory {
  double stability = 0;
  double difficulty = 0;
};

struct Step {
  Memory memory;
  int interval_days = 1;
};

constexpr double kDefaultRetention = 0.9;
constexpr double kMinRetention = 0.80;
constexpr double kMaxRetention = 0.97;

// The state after a rating (1 Again … 4 Easy), `elapsed_days` whole days
// after the previous review; `first` for a card never reviewed before. The
// interval honours Again ≤ Hard < Good < Easy as the four answers would.
Step next(const Memory& before, bool first, long elapsed_days, int rating,
          double desired_retention = kDefaultRetention);

// Recall probability after `elapsed_days` at this stability.
double retrievability(double elapsed_days, double stability);

}  // namespace qv::cards::fsrs
