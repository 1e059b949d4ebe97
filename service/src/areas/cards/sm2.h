#pragma once
// The default scheduler, SM-2: an ease factor from 2.5 (never below 1.3)
// and intervals of 1 day, 6 days, then the last interval times the ease.
// Again resets the repetitions, counts a lapse for a card that had been
// learnt, lowers the ease by 0.2 and brings the card back after 10 minutes.

#include <chrono>

namespace qv::cards {

struct Sm2State {
  double ease = 2.5;
  double interval_days = 0;
  int repetitions = 0;
  int lapses = 0;
};

struct Sm2Step {
  Sm2State state;
  std::chrono::minutes due_in;  // from the review's instant
};

// rating: 1 Again, 2 Hard, 3 Good, 4 Easy.
Sm2Step sm2_next(const Sm2State& before, int rating);

}  // namespace qv::cards
