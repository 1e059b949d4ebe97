#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv::auth {

// What the system browser hands back: quorvantis://auth?code=…&state=…
struct SignInLink {
  std::string code;
  std::string state;
};

// Reads a sign-in link. The scheme must be "quorvantis" and the host "auth"
// (any path is ignored). `code` and `state` are the first query parameters of
// those names, percent-decoded, and each must have the token shape; a first
// parameter that fails the check rejects the link even if a later one passes.
std::optional<SignInLink> parse_sign_in_link(std::string_view link);

}  // namespace qv::auth
