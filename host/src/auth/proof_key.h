#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qv::auth {

// Base64url without padding (RFC 4648, section 5).
std::string base64url(std::span<const std::uint8_t> bytes);

// 32 bytes from the operating system's cryptographic random source, encoded
// with base64url: 43 characters. Used for both the code verifier and the state.
std::string random_proof_value();

// The S256 challenge of RFC 7636: base64url(SHA-256(verifier's ASCII bytes)).
std::string challenge_for(std::string_view code_verifier);

}  // namespace qv::auth
