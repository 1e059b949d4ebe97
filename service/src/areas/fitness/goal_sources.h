#pragma once
// The fitness goal sources. `workout`: finished workouts on their start day
// (a goal's plan narrows them), valued by their length in seconds, so `count`
// counts workouts and `duration` sums their length. `exercise`: completed sets
// of the goal's exercise meeting its minimum weight and repetitions, on the
// day each was done, valued by their weight (`max` is the heaviest).

#include "areas/goals/sources.h"

namespace qv::fitness {

const goals::Source& workout_source();
const goals::Source& exercise_source();

}  // namespace qv::fitness
