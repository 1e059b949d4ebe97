/*
 * Produces the random values and the hashed challenge for signing in, both passed as raw bytes
 * through base64url for their text form.
 */
#include "auth/proof_key.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace qv::auth {

namespace {
void ensure_sodium() {
  // sodium_init returns 1 when it has already run, so repeated calls are harmless and only a
  // negative result is a failure.
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}
}  // namespace

std::string base64url(std::span<const std::uint8_t> bytes) {
  ensure_sodium();
  const auto variant = sodium_base64_VARIANT_URLSAFE_NO_PADDING;
  std::string out(sodium_base64_encoded_len(bytes.size(), variant), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), variant);
  // The encoded length counts the terminating zero, which is cut off here: 32 bytes need 44
  // characters of room and leave 43.
  out.resize(out.find('\0'));
  return out;
}

std::string random_proof_value() {
  ensure_sodium();
  std::array<std::uint8_t, 32> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return base64url(bytes);
}

std::string challenge_for(std::string_view code_verifier) {
  ensure_sodium();
  std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(code_verifier.data()),
                     code_verifier.size());
  return base64url(digest);
}

}  // namespace qv::auth
