#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::updates {

// A minisign public key (Ed25519) with its 8-byte key id.
struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads the public key setting: the base64 encoding of the two-line public
// key file ("untrusted comment: …" and the key line). Throws
// std::runtime_error when it is not one.
PublicKey parse_public_key_setting(std::string_view setting);

// Reads the public key file's text itself (the key line, after an optional
// comment line).
PublicKey parse_public_key_file(std::string_view text);

// Verifies `data` against the text of a minisign signature file, in both the
// plain ("Ed") and the pre-hashed ("ED", BLAKE2b-512) forms, and checks the
// global signature over the trusted comment. Returns the trusted comment;
// throws std::runtime_error on any mismatch.
std::string verify_signature(std::span<const std::uint8_t> data, std::string_view signature_file,
                             const PublicKey& key);

// The version a trusted comment names. Releases are signed with a trusted
// comment made of space- or tab-separated fields, one of which is
// "version:<semantic version>", for example "version:0.2.8" or
// "timestamp:1766052000 version:0.2.8". Nothing when no such field exists.
std::optional<std::string> signed_version(std::string_view trusted_comment);

// The check a download must pass: `signature_base64` (the manifest's
// `signature`, the base64 of the signature file) is valid for `data` under
// `key`, and its trusted comment names exactly `version`.
void verify_release(std::span<const std::uint8_t> data, std::string_view signature_base64,
                    const PublicKey& key, std::string_view version);

}  // namespace qv::updates
