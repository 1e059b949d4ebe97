/*
 * Checks release signatures against files made by the real minisign tool. The suite creates two
 * key pairs and one small installer once, in a shared temporary directory, and the tests sign that
 * installer with different keys and trusted comments. Verification must pass only when the bytes,
 * the key and the signed version all fit. Signatures and keys are passed as base64 of the whole
 * file, the form that the manifest and the key setting use.
 */
#include "updates/minisign.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::updates {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty string, not an error, so a failed tool run shows up
// later as a signature or key that doesn't parse.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::string base64(const std::string& bytes) {
  // The length libsodium reports includes the terminating zero, which the resize below cuts off
  // again.
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                    bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);
  return out;
}

// Input comes from /dev/null so that the tool can't wait at a prompt. A failed ASSERT leaves only
// this function; the caller carries on.
void run(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1 </dev/null").c_str()), 0) << command;
}

// Release fixtures made with the minisign tool: two key pairs and one
// "installer" signed in several ways.
class Minisign : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_EQ(sodium_init() >= 0, true);
    dir_ = fs::temp_directory_path() / ("qv-minisign-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    for (const char* name : {"release", "other"}) {
      // The tool writes the key id in its comment line without leading zeros, so one key
      // in sixteen makes a shorter file; the release key is drawn until it has all 16 digits,
      // as the compiled-in setting of a real release has.
      for (int attempt = 0; attempt < 64; ++attempt) {
        run(std::string(QV_MINISIGN) + " -G -W -f -p " + (dir_ / name).string() + ".pub -s " +
            (dir_ / name).string() + ".key");
        const std::string pub = read(dir_ / (std::string(name) + ".pub"));
        // With all 16 digits, the first line ends right after the fixed text of 39 characters and
        // the id, so its newline is at index 55. A shorter id puts the newline earlier and the
        // pair is generated again.
        if (pub.find('\n') == std::string("untrusted comment: minisign public key ").size() + 16)
          break;
      }
    }
    write(dir_ / "installer.sh", "#!/bin/sh\necho installing 0.2.8\n");
  }
  static void TearDownTestSuite() { fs::remove_all(dir_); }

  // Signs installer.sh and answers the manifest's `signature` (base64 of the file).
  static std::string sign(const char* key, const std::string& trusted_comment,
                          bool legacy = false) {
    fs::path sig = dir_ / "installer.sh.minisig";
    // The path is shared by all calls, so the old file goes first; otherwise a failed run would
    // hand back the previous signature.
    fs::remove(sig);
    std::string cmd = std::string(QV_MINISIGN) + " -S" + (legacy ? " -l" : "") + " -s " +
                      (dir_ / key).string() + ".key -m " + (dir_ / "installer.sh").string() +
                      " -x " + sig.string() + " -t '" + trusted_comment + "'";
    // EXPECT is used because ASSERT can't appear in a function that returns a value.
    EXPECT_EQ(std::system((cmd + " >/dev/null 2>&1 </dev/null").c_str()), 0);
    return base64(read(sig));
  }

  static PublicKey key(const char* name) {
    return parse_public_key_setting(base64(read(dir_ / (std::string(name) + ".pub"))));
  }

  // This is a view only: the string has to outlive the span, so temporaries may be passed only
  // within a single call expression.
  static std::span<const std::uint8_t> bytes(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  }

  static inline fs::path dir_;
};

// The file has 55 + 1 characters in the comment line and 56 + 1 in the key line, 113 bytes in all.
// Base64 turns these into 38 groups of 4, which is 152.
TEST_F(Minisign, PublicKeySettingIs152Characters) {
  EXPECT_EQ(base64(read(dir_ / "release.pub")).size(), 152u);
}

TEST_F(Minisign, Verification) {
  std::string installer = read(dir_ / "installer.sh");
  std::string tampered = installer;
  // Changes the last character before the final newline by its lowest bit, so "0.2.8" becomes
  // "0.2.9" and the length stays the same.
  tampered[tampered.size() - 2] ^= 1;
  // Every case is checked against version 0.2.8. A valid signature isn't enough: the version in
  // the trusted comment must equal it as a whole field, so "0.2.80" fails although it starts the
  // same. Both the pre-hashed and the legacy form are accepted.
  struct Case {
    const char* name;
    std::string data;
    std::string signature;
    const char* key;
    bool ok;
  } cases[] = {
      {"good, pre-hashed", installer, sign("release", "version:0.2.8"), "release", true},
      {"good, plain", installer, sign("release", "version:0.2.8", true), "release", true},
      {"good, among other fields", installer,
       sign("release", "timestamp:1766052000\tversion:0.2.8"), "release", true},
      {"tampered bytes", tampered, sign("release", "version:0.2.8"), "release", false},
      {"tampered bytes, plain", tampered, sign("release", "version:0.2.8", true), "release", false},
      {"another version's signature", installer, sign("release", "version:0.2.9"), "release",
       false},
      {"a version prefix is not the version", installer, sign("release", "version:0.2.80"),
       "release", false},
      {"missing version", installer, sign("release", "timestamp:1766052000 file:installer.sh"),
       "release", false},
      {"wrong key", installer, sign("other", "version:0.2.8"), "release", false},
  };
  for (const auto& c : cases) {
    if (c.ok) {
      EXPECT_NO_THROW(verify_release(bytes(c.data), c.signature, key(c.key), "0.2.8")) << c.name;
    } else {
      EXPECT_THROW(verify_release(bytes(c.data), c.signature, key(c.key), "0.2.8"),
                   std::runtime_error)
          << c.name;
    }
  }
}

TEST_F(Minisign, EditedTrustedCommentIsRefused) {
  std::string installer = read(dir_ / "installer.sh");
  // Called for the file it leaves behind; the returned base64 isn't needed.
  sign("release", "version:0.2.7");
  std::string file = read(dir_ / "installer.sh.minisig");
  auto at = file.find("version:0.2.7");
  ASSERT_NE(at, std::string::npos);
  // Replaces 13 characters by 13, so the file keeps its layout. The signature over the installer
  // still fits, but minisign's second signature covers the trusted comment and no longer matches.
  file.replace(at, 13, "version:0.2.8");
  EXPECT_THROW(verify_release(bytes(installer), base64(file), key("release"), "0.2.8"),
               std::runtime_error);
}

TEST(MinisignKey, MalformedSettingsAreRefused) {
  for (const char* bad : {"", "not base64 !!", "dW50cnVzdGVkIGNvbW1lbnQ6IHgK"}) {
    EXPECT_THROW(parse_public_key_setting(bad), std::runtime_error) << bad;
  }
}

// Fields are separated by spaces or tabs, and the name must begin the field, so "myversion:"
// doesn't count. An empty value is treated like a missing one.
TEST(SignedVersion, Fields) {
  EXPECT_EQ(signed_version("version:0.2.8"), "0.2.8");
  EXPECT_EQ(signed_version("timestamp:1 version:0.2.8 file:x"), "0.2.8");
  EXPECT_EQ(signed_version("timestamp:1\tfile:x"), std::nullopt);
  EXPECT_EQ(signed_version("version:"), std::nullopt);
  EXPECT_EQ(signed_version("myversion:0.2.8"), std::nullopt);
}

}  // namespace
}  // namespace qv::updates
