/*
 * Runs the PKCE helpers on fixed strings, with no database or shared state. The known verifier and
 * challenge pair goes through hashing, comparison and the challenge shape check, and the other two
 * tests probe length limits and alphabets from both sides. Each call stands alone, so the order
 * does not matter.
 */
#include "auth/pkce.h"

#include <gtest/gtest.h>

namespace qv::auth {
namespace {

TEST(Pkce, RfcExampleChallenge) {
  // RFC 7636, appendix B.
  EXPECT_EQ(s256_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  EXPECT_TRUE(verifier_matches("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk",
                               "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
  // The last character changes from k to j, so the length and alphabet stay valid and the hash
  // alone decides.
  EXPECT_FALSE(verifier_matches("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXj",
                                "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
  EXPECT_TRUE(is_s256_challenge("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM"));
  // One character short: 32 hash bytes take 43 base64url characters, and this has 42.
  EXPECT_FALSE(is_s256_challenge("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-c"));
  // '+' belongs to plain base64; base64url writes '-' in that place.
  EXPECT_FALSE(is_s256_challenge("E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw+cM"));
}

TEST(Pkce, TokenShape) {
  struct Case {
    std::string value;
    bool ok;
  } cases[] = {
      {"", false},
      {"a", true},
      {std::string(256, 'x'), true},
      {std::string(257, 'x'), false},
      {"abc-DEF_123", true},
      {"abc.def", false},
      {"abc=", false},
      {"abc+def", false},
      {"abc def", false},
  };
  // Lengths 1 and 256 pass while 0 and 257 fail; '=' padding is refused too.
  for (const auto& c : cases) EXPECT_EQ(is_token_shape(c.value), c.ok) << c.value;
}

TEST(Pkce, CodeVerifierShape) {
  // 43 and 128 are both inside the range.
  EXPECT_TRUE(is_code_verifier(std::string(43, 'a')));
  EXPECT_TRUE(is_code_verifier(std::string(128, '~')));
  EXPECT_FALSE(is_code_verifier(std::string(42, 'a')));
  EXPECT_FALSE(is_code_verifier(std::string(129, 'a')));
  EXPECT_FALSE(is_code_verifier(std::string(43, '+')));
}

}  // namespace
}  // namespace qv::auth
