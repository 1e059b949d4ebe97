/*
 * Starts a browser sign-in and matches the returning link to it. The page address carries only the
 * hash of the verifier, while the verifier itself stays in the pending record. SignInState
 * releases it in the payload once a link with the right state arrives in time.
 */
#include "auth/sign_in.h"

#include "auth/proof_key.h"

namespace qv::auth {

PendingSignIn new_pending_sign_in(Clock::time_point now) {
  return PendingSignIn{random_proof_value(), random_proof_value(), now};
}

std::string sign_in_page_address(std::string_view service_origin, const PendingSignIn& pending) {
  // Both values are base64url and need no further encoding.
  std::string address(service_origin);
  address += "/desktop/sign-in?challenge=";
  address += challenge_for(pending.code_verifier);
  address += "&state=";
  address += pending.state;
  return address;
}

bool same_state(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Differences are gathered with OR, so one mismatch anywhere keeps the result non-zero.
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

bool answers(const PendingSignIn& pending, const SignInLink& link, Clock::time_point now) {
  if (now - pending.started > kSignInWindow) return false;
  return same_state(pending.state, link.state);
}

void SignInState::replace(PendingSignIn pending) {
  std::lock_guard lock(mutex_);
  pending_ = std::move(pending);
}

std::optional<SignInPayload> SignInState::take_if_answered(const SignInLink& link,
                                                           Clock::time_point now,
                                                           std::string_view device_name) {
  std::lock_guard lock(mutex_);
  if (!pending_ || !answers(*pending_, link, now)) return std::nullopt;
  // The verifier is moved out, so the pending record must be cleared before the lock is released.
  SignInPayload payload{link.code, std::move(pending_->code_verifier), std::string(device_name)};
  pending_.reset();
  return payload;
}

}  // namespace qv::auth
