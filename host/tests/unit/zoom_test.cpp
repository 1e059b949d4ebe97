/*
 * Pins down that next_zoom moves a factor by 0.1 in the direction of the step's sign, holds it
 * between 0.5 and 3.0 and returns exactly 1.0 for step 0, and that ZoomState stores the new factor
 * before it runs the callback.
 */
#include "window/zoom.h"

#include <gtest/gtest.h>

namespace qv::window {
namespace {

TEST(Zoom, StepsClampAndReset) {
  // Starting at 1.0, about twenty steps up reach 3.0 and five down reach 0.5, so each row's extra
  // calls push against the clamp.
  struct Case {
    int step;
    int times;
    double expected;
  } cases[] = {
      {1, 25, 3.0},
      {127, 25, 3.0},
      {-1, 6, 0.5},
      {-128, 9, 0.5},
  };
  for (const auto& c : cases) {
    double factor = 1.0;
    for (int i = 0; i < c.times; ++i) {
      factor = next_zoom(factor, c.step);
      EXPECT_LE(factor, kMaxZoom);
      EXPECT_GE(factor, kMinZoom);
    }
    EXPECT_DOUBLE_EQ(factor, c.expected) << c.step << " x" << c.times;
  }
}

TEST(Zoom, StepZeroIsExactlyOne) {
  EXPECT_EQ(next_zoom(2.7000000000000006, 0), 1.0);
  EXPECT_EQ(next_zoom(0.5, 0), 1.0);
}

TEST(Zoom, SizeOfStepDoesNotMatterAndSumsAccumulate) {
  EXPECT_DOUBLE_EQ(next_zoom(1.0, 5), 1.1);
  EXPECT_DOUBLE_EQ(next_zoom(1.0, -5), 0.9);
  // No rounding: the second step is the plain floating-point sum.
  EXPECT_EQ(next_zoom(next_zoom(1.0, 1), 1), 1.0 + 0.1 + 0.1);
}

TEST(ZoomState, StoredFactorKeepsTheNewValueWhenThePageFails) {
  ZoomState zoom;
  EXPECT_THROW(zoom.apply(1, [](double) { throw std::runtime_error("webview gone"); }),
               std::runtime_error);
  EXPECT_DOUBLE_EQ(zoom.factor(), 1.1);
  double seen = 0;
  zoom.apply(0, [&](double f) { seen = f; });
  EXPECT_EQ(seen, 1.0);
}

}  // namespace
}  // namespace qv::window
