#pragma once

#include <mutex>

namespace qv::window {

inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 3.0;

// One zoom step from `current`: step 0 resets to exactly 1.0; any other step
// moves by 0.1 in its direction (its size does not matter), clamped to
// [0.5, 3.0]. No rounding: repeated steps accumulate floating-point sums.
double next_zoom(double current, int step);

// The managed `Zoom` state. apply() holds the lock for the whole
// read-modify-write of one step, so concurrent steps apply one after another.
class ZoomState {
 public:
  // Computes and stores the new factor, then hands it to `set_page_zoom`
  // while still locked; the stored factor keeps the new value if that throws.
  template <typename SetPageZoom>
  void apply(int step, SetPageZoom&& set_page_zoom) {
    std::lock_guard lock(mutex_);
    factor_ = next_zoom(factor_, step);
    set_page_zoom(factor_);
  }

  double factor() {
    std::lock_guard lock(mutex_);
    return factor_;
  }

 private:
  std::mutex mutex_;
  double factor_ = 1.0;
};

}  // namespace qv::window
