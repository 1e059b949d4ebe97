#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "auth/sign_in_link.h"

namespace qv::auth {

using Clock = std::chrono::steady_clock;

// A pending sign-in is accepted for this long after it started,
// the last instant included.
inline constexpr std::chrono::seconds kSignInWindow{1800};

// The hand-off that `start_sign_in` began; kept in memory only.
struct PendingSignIn {
  std::string code_verifier;  // 43 characters
  std::string state;          // 43 characters
  Clock::time_point started;
};

// What the page receives with the `sign-in` event.
struct SignInPayload {
  std::string code;
  std::string code_verifier;
  std::string device_name;
};

// A fresh pending sign-in with new random verifier and state.
PendingSignIn new_pending_sign_in(Clock::time_point now);

// "<service origin>/desktop/sign-in?challenge=<challenge>&state=<state>".
std::string sign_in_page_address(std::string_view service_origin, const PendingSignIn& pending);

// Compares two states over their whole length without stopping at the first
// difference; different lengths never match.
bool same_state(std::string_view a, std::string_view b);

// True when `link` answers `pending` at `now`: not older than the window and
// the same state.
bool answers(const PendingSignIn& pending, const SignInLink& link, Clock::time_point now);

// The managed `SignIn` state: the pending sign-in or nothing, behind its own
// lock. Both operations hold the lock only for the replacement or the
// check-and-take, so a link is checked entirely against one pending sign-in.
class SignInState {
 public:
  void replace(PendingSignIn pending);

  // When `link` answers the pending sign-in, takes it out (so the same link
  // cannot be used twice) and returns the payload; otherwise leaves it as it was.
  std::optional<SignInPayload> take_if_answered(const SignInLink& link, Clock::time_point now,
                                                std::string_view device_name);

 private:
  std::mutex mutex_;
  std::optional<PendingSignIn> pending_;
};

}  // namespace qv::auth
