/*
 * Works out a card's next SM-2 state and delay from its previous state and one rating, touching
 * nothing else.
 */
#include "areas/cards/sm2.h"

#include <algorithm>
#include <cmath>

namespace qv::cards {

Sm2Step sm2_next(const Sm2State& before, int rating) {
  constexpr double kMinEase = 1.3;
  Sm2Step step{before, std::chrono::minutes{10}};
  auto& s = step.state;
  if (rating <= 1) {
    if (before.repetitions > 0) ++s.lapses;
    s.repetitions = 0;
    s.interval_days = 0;
    s.ease = std::max(kMinEase, before.ease - 0.2);
    return step;
  }
  // Hard, Good and Easy are the classic qualities 3, 4 and 5.
  const int q = rating + 1;
  // Hard changes the ease by -0.14, Good by 0 and Easy by +0.1.
  s.ease = std::max(kMinEase, before.ease + (0.1 - (5 - q) * (0.08 + (5 - q) * 0.02)));
  if (before.repetitions == 0) {
    s.interval_days = 1;
  } else if (before.repetitions == 1) {
    s.interval_days = 6;
  } else {
    // Uses the ease just updated: 6 days at 2.5 with Good gives 15.
    s.interval_days = std::max(1.0, std::round(before.interval_days * s.ease));
  }
  s.repetitions = before.repetitions + 1;
  step.due_in = std::chrono::minutes{static_cast<long>(s.interval_days) * 24 * 60};
  return step;
}

}  // namespace qv::cards
