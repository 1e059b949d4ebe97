/*
 * Tests tokens and PKCE values for length and alphabet, and hashes a verifier to compare it with
 * its challenge.
 */
#include "auth/pkce.h"

#include "core/crypto.h"

namespace qv::auth {

namespace {
// std::isalnum would depend on the locale and is undefined for negative char values, such as UTF-8
// bytes.
bool is_alnum(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
}  // namespace

bool is_token_shape(std::string_view v) {
  if (v.empty() || v.size() > 256) return false;
  for (char c : v) {
    if (!is_alnum(c) && c != '-' && c != '_') return false;
  }
  return true;
}

bool is_code_verifier(std::string_view v) {
  if (v.size() < 43 || v.size() > 128) return false;
  for (char c : v) {
    if (!is_alnum(c) && c != '-' && c != '.' && c != '_' && c != '~') return false;
  }
  return true;
}

bool is_s256_challenge(std::string_view v) {
  // A digest's 256 bits at 6 per character take 43 characters, the last holding only 4.
  if (v.size() != 43 || !is_token_shape(v)) return false;
  std::string bytes;
  return crypto::base64url_decode(v, bytes) && bytes.size() == 32;
}

std::string s256_challenge(std::string_view verifier) {
  return crypto::base64url(crypto::sha256(verifier));
}

bool verifier_matches(std::string_view verifier, std::string_view challenge) {
  return crypto::constant_time_equal(s256_challenge(verifier), challenge);
}

}  // namespace qv::auth
