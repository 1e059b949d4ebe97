#pragma once
// The stored halves of signing in: e-mailed links and desktop hand-off
// codes. Secrets are returned once and kept only as SHA-256 hashes; each is
// single-use and short-lived.

#include <chrono>
#include <optional>
#include <string>

#include "core/problem.h"
#include "db/database.h"

namespace qv::auth {

inline constexpr std::chrono::minutes kMagicLinkLifetime{15};
inline constexpr std::chrono::minutes kDesktopCodeLifetime{5};

// Creates the account when the address is new, then a link token for it.
// `browser_nonce` identifies the browser that asked (kept hashed).
std::string create_magic_link(db::Connection& c, const std::string& email,
                              const std::optional<std::string>& timezone, int week_start_day,
                              const std::string& browser_nonce);

// Uses up the link and returns its account id. Throws `invalid_token` for an
// unknown, used or expired token, and `confirmation_required` (with the
// address) when another browser opens it and `confirm` is false; in that case
// the link stays usable.
std::string redeem_magic_link(db::Connection& c, const std::string& token,
                              const std::string& browser_nonce, bool confirm);

struct IssuedCode {
  std::string code;
  std::string expires_at;
};
IssuedCode create_desktop_code(db::Connection& c, const std::string& account_id,
                               const std::string& challenge);

// Consumes the code (whatever the outcome, so a code is tried at most once)
// and returns its account when the verifier answers its challenge. Nothing
// when the code was found but refused: the caller commits the consumption,
// then answers `desktop_code_refused`. Unknown codes throw it directly.
std::optional<std::string> redeem_desktop_code(db::Connection& c, const std::string& code,
                                               const std::string& verifier);

ApiError desktop_code_refused();

}  // namespace qv::auth
