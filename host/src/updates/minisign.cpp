/*
 * Decodes minisign keys and signature files and decides whether a download may be accepted. A
 * release check unwraps the outer base64, verifies the signature over the data, then the second
 * signature over the trusted comment, and only then reads the version from that comment. Each step
 * throws on failure, so a normal return means that all of them passed.
 */
#include "updates/minisign.h"

#include <sodium.h>

#include <stdexcept>
#include <vector>

namespace qv::updates {

namespace {

// sodium_init may be called repeatedly: it answers 0 the first time, 1 when already initialised
// and a negative value on failure.
void ensure_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
}

std::vector<std::uint8_t> from_base64(std::string_view text, std::string_view what) {
  ensure_sodium();
  // Decoded base64 is never longer than its text, so this size is enough; the vector is cut to the
  // real length afterwards.
  std::vector<std::uint8_t> out(text.size());
  size_t length = 0;
  // Whitespace is skipped. As no end pointer is passed, other characters left over after the
  // base64 make the call fail.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \t\r\n", &length,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    throw std::runtime_error(std::string(what) + " is not valid base64");
  }
  out.resize(length);
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' '))
    s.remove_suffix(1);
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  return s;
}

// The lines are views into `text`, which must outlive them. Blank lines are dropped, so callers
// can check the exact number of lines whatever the trailing newlines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    auto line = trim(text.substr(0, end));
    if (!line.empty()) lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

constexpr std::string_view kUntrusted = "untrusted comment:";
constexpr std::string_view kTrusted = "trusted comment: ";

}  // namespace

PublicKey parse_public_key_file(std::string_view text) {
  auto lines = lines_of(text);
  if (!lines.empty() && lines.front().starts_with(kUntrusted)) lines.erase(lines.begin());
  if (lines.size() != 1) throw std::runtime_error("the update public key is not a minisign key");
  auto bytes = from_base64(lines.front(), "the update public key");
  // The 42 bytes are 2 of algorithm tag, 8 of key id and 32 of Ed25519 key, which gives the copy
  // offsets 2 and 10 below.
  if (bytes.size() != 42 || bytes[0] != 'E' || bytes[1] != 'd') {
    throw std::runtime_error("the update public key is not a minisign Ed25519 key");
  }
  PublicKey key;
  std::copy(bytes.begin() + 2, bytes.begin() + 10, key.key_id.begin());
  std::copy(bytes.begin() + 10, bytes.end(), key.key.begin());
  return key;
}

// There are two layers of base64: the setting decodes to the file's text, and the key line inside
// is base64 again.
PublicKey parse_public_key_setting(std::string_view setting) {
  auto file = from_base64(trim(setting), "the update public key setting");
  return parse_public_key_file(
      std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
}

std::string verify_signature(std::span<const std::uint8_t> data, std::string_view signature_file,
                             const PublicKey& key) {
  ensure_sodium();
  auto lines = lines_of(signature_file);
  if (!lines.empty() && lines.front().starts_with(kUntrusted)) lines.erase(lines.begin());
  if (lines.size() != 3 || !lines[1].starts_with(kTrusted)) {
    throw std::runtime_error("the signature is not a minisign signature");
  }
  auto signature = from_base64(lines[0], "the signature");
  // The 74 bytes are 2 of algorithm tag, 8 of key id and 64 of signature.
  if (signature.size() != 74 || signature[0] != 'E' ||
      (signature[1] != 'd' && signature[1] != 'D')) {
    throw std::runtime_error("the signature uses an unknown algorithm");
  }
  // The key id only selects the key and proves nothing by itself; comparing it first gives a
  // clearer error than a failed verification.
  if (!std::equal(key.key_id.begin(), key.key_id.end(), signature.begin() + 2)) {
    throw std::runtime_error("the signature was made with another key");
  }
  // Points into `signature`, past the tag and key id, so that vector must stay alive and unchanged
  // until the end.
  const unsigned char* sig = signature.data() + 10;
  bool prehashed = signature[1] == 'D';
  int verified;
  if (prehashed) {
    // The maximum size is 64 bytes, the BLAKE2b-512 length the pre-hashed form signs. Another
    // length would make every such signature fail.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data.data(), data.size(), nullptr, 0);
    verified = crypto_sign_verify_detached(sig, digest.data(), digest.size(), key.key.data());
  } else {
    verified = crypto_sign_verify_detached(sig, data.data(), data.size(), key.key.data());
  }
  if (verified != 0) throw std::runtime_error("the signature does not match the download");

  std::string_view trusted_comment = lines[1].substr(kTrusted.size());
  auto global = from_base64(lines[2], "the trusted comment's signature");
  if (global.size() != crypto_sign_BYTES) {
    throw std::runtime_error("the trusted comment's signature is malformed");
  }
  // The second signature covers the 64 signature bytes followed by the comment text. This ties the
  // comment to this very signature, so a comment taken from another release does not verify.
  std::vector<std::uint8_t> signed_part(sig, sig + crypto_sign_BYTES);
  signed_part.insert(signed_part.end(), trusted_comment.begin(), trusted_comment.end());
  if (crypto_sign_verify_detached(global.data(), signed_part.data(), signed_part.size(),
                                  key.key.data()) != 0) {
    throw std::runtime_error("the trusted comment's signature does not match");
  }
  return std::string(trusted_comment);
}

// For "timestamp:1766052000 version:0.2.8" the first field ends at 20 and does not match; the next
// starts at 21 and yields "0.2.8". The first match wins, and a bare "version:" is passed over.
std::optional<std::string> signed_version(std::string_view trusted_comment) {
  constexpr std::string_view kField = "version:";
  size_t at = 0;
  while (at < trusted_comment.size()) {
    size_t end = trusted_comment.find_first_of(" \t", at);
    if (end == std::string_view::npos) end = trusted_comment.size();
    auto field = trusted_comment.substr(at, end - at);
    if (field.starts_with(kField) && field.size() > kField.size()) {
      return std::string(field.substr(kField.size()));
    }
    at = end + 1;
  }
  return std::nullopt;
}

void verify_release(std::span<const std::uint8_t> data, std::string_view signature_base64,
                    const PublicKey& key, std::string_view version) {
  auto file = from_base64(trim(signature_base64), "the release signature");
  std::string_view text(reinterpret_cast<const char*>(file.data()), file.size());
  std::string comment = verify_signature(data, text, key);
  auto named = signed_version(comment);
  if (!named) throw std::runtime_error("the signature names no version");
  // The comparison is textual, so "0.2.8" and "0.2.8+1" differ here although they are equal in
  // precedence.
  if (*named != version) {
    throw std::runtime_error("the signature was made for version " + *named + ", not " +
                             std::string(version));
  }
}

}  // namespace qv::updates
