/*
 * Turns a timer payload into Preset fields, noting each problem on the Input instead of stopping
 * at the first, so the caller must call finish before it trusts the record. read_preset settles
 * the kind first, since that decides which lengths are read at all.
 */
#include "areas/timers/preset_input.h"

#include <cmath>

#include "core/fields.h"

namespace qv::timers {

namespace {

// A length in seconds: required ones answer `missing` when absent or not
// above zero; a value rounding below one second or above 7 days is refused.
std::optional<std::int64_t> length(metrics::Input& in, std::string_view f, bool required,
                                   const char* missing) {
  if (!in.has(f) || in.is_null(f)) {
    if (required) in.fail(std::string(f), missing);
    return std::nullopt;
  }
  auto v = in.number(f, missing);
  if (!v) return std::nullopt;
  if (*v <= 0) {
    in.fail(std::string(f), missing);
    return std::nullopt;
  }
  // Halves round away from zero: 0.5 becomes 1 and passes, 0.4 becomes 0 and is refused, and
  // 604800.4 still fits as 604800.
  const double rounded = std::round(*v);
  if (rounded < 1) {
    in.fail(std::string(f), "At least a second.");
    return std::nullopt;
  }
  if (rounded > kMaxSeconds) {
    in.fail(std::string(f), "At most 7 days.");
    return std::nullopt;
  }
  return static_cast<std::int64_t>(rounded);
}

// Absent or null means no round count. 2.5 and 0 get the whole-number message, 101 the upper-limit
// one.
std::optional<std::int64_t> rounds(metrics::Input& in) {
  if (!in.has("rounds") || in.is_null("rounds")) return std::nullopt;
  auto v = in.number("rounds", "Enter a whole number of sessions.");
  if (!v) return std::nullopt;
  if (std::floor(*v) != *v || *v < 1) {
    in.fail("rounds", "Enter a whole number of sessions.");
    return std::nullopt;
  }
  if (*v > 100) {
    in.fail("rounds", "At most 100 sessions.");
    return std::nullopt;
  }
  return static_cast<std::int64_t>(*v);
}

}  // namespace

void read_preset(metrics::Input& in, Preset& p) {
  auto name = in.text("name");
  const auto trimmed = name ? fields::trim(*name) : std::string();
  if (trimmed.empty()) {
    // If reading the text already failed, that error stands and no second one is added for the
    // name.
    if (!in.failed("name")) in.fail("name", "Give the timer a name.");
  } else if (fields::code_points(trimmed) > 100) {
    in.fail("name", "Keep the name to 100 characters.");
  }
  p.name = trimmed;
  p.kind = in.text("kind").value_or("");
  if (p.kind != "stopwatch" && p.kind != "countdown" && p.kind != "pomodoro") {
    in.fail("kind", "Choose stopwatch, countdown or pomodoro.");
  }
  // An update passes in a loaded preset, so old values must go: a countdown turned into a pomodoro
  // would otherwise keep its countdown length. Lengths sent for another kind are not read, hence
  // not validated either.
  p.countdown_seconds.reset();
  p.focus_seconds.reset();
  p.short_break_seconds.reset();
  p.long_break_seconds.reset();
  p.rounds.reset();
  if (p.kind == "countdown") {
    p.countdown_seconds = length(in, "countdownSeconds", true, "Set a length.");
  } else if (p.kind == "pomodoro") {
    p.focus_seconds = length(in, "focusSeconds", false, "Enter the focus length.");
    p.short_break_seconds = length(in, "shortBreakSeconds", false, "Enter the break length.");
    p.long_break_seconds = length(in, "longBreakSeconds", false, "Enter the break length.");
    p.rounds = rounds(in);
  }
  // Assigned even when absent, so a payload without a metric removes an existing link.
  p.metric_id = in.id("metricId");
}

}  // namespace qv::timers
