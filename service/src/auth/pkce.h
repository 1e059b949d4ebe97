#pragma once
// Shapes and checks of the desktop hand-off (RFC 7636, method S256).

#include <string>
#include <string_view>

namespace qv::auth {

// The host's token shape: 1 to 256 characters, each an ASCII letter, digit, "-" or "_".
bool is_token_shape(std::string_view value);

// A code verifier: 43 to 128 characters of [A-Z a-z 0-9 - . _ ~].
bool is_code_verifier(std::string_view value);

// An S256 challenge: base64url of a SHA-256 digest, 43 characters, no padding.
bool is_s256_challenge(std::string_view value);

// base64url(SHA-256(verifier)), without padding.
std::string s256_challenge(std::string_view verifier);

// True when the verifier answers the challenge (compared in constant time).
bool verifier_matches(std::string_view verifier, std::string_view challenge);

}  // namespace qv::auth
