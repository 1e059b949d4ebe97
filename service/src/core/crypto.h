#pragma once
// Cryptographic primitives over OpenSSL: random bytes, SHA-256, HMAC-SHA-256,
// and the text encodings used for tokens and ids.

#include <cstdint>
#include <string>
#include <string_view>

namespace qv::crypto {

// Bytes from the operating system's cryptographic random source.
std::string random_bytes(std::size_t count);

std::string sha256(std::string_view data);                             // 32 raw bytes
std::string hmac_sha256(std::string_view key, std::string_view data);  // 32 raw bytes

// RFC 4648 section 5, without padding.
std::string base64url(std::string_view bytes);
// Decodes unpadded (or padded) base64url; false on any character outside the alphabet.
// RFC 4648 section 4 (the standard alphabet), with padding: for CSP hashes
// and MIME encoded words.
std::string base64(std::string_view bytes);
bool base64url_decode(std::string_view text, std::string& out);

std::string hex(std::string_view bytes);  // lower case

// Compares the whole length of both values; different lengths never match.
bool constant_time_equal(std::string_view a, std::string_view b);

// A random (version 4) UUID in its canonical lower-case text form.
std::string uuid_v4();

// A fresh secret for a link, session or code: 32 random bytes as base64url
// (43 characters of letters, digits, "-" and "_").
std::string new_token();

// How tokens are kept at rest: the lower-case hex SHA-256 of the token text.
std::string token_hash(std::string_view token);

}  // namespace qv::crypto
