/*
 * Works out the factor for one zoom step; locking and storing it are left to the caller.
 */
#include "window/zoom.h"

#include <algorithm>

namespace qv::window {

double next_zoom(double current, int step) {
  if (step == 0) return 1.0;
  double moved = step > 0 ? current + 0.1 : current - 0.1;
  return std::clamp(moved, kMinZoom, kMaxZoom);
}

}  // namespace qv::window
