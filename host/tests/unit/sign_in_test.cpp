/*
 * Covers the browser sign-in piece by piece: the shape of tokens, the proof key, parsing of the
 * returned link, and the pending sign-in that a link must answer. A start creates a random
 * verifier and state; the browser gets the verifier's challenge and the state, and the link brings
 * back a code with that state. Time is passed in as a parameter, so expiry is tested without
 * waiting.
 */
#include "auth/sign_in.h"

#include <gtest/gtest.h>

#include "auth/proof_key.h"
#include "auth/sign_in_link.h"
#include "auth/token_shape.h"

namespace qv::auth {
namespace {

// The last value contains a zero byte and is built with its length, so the check has to look past
// it. Failures print the length, as some values aren't readable text.
TEST(TokenShape, AcceptsOnlyLettersDigitsDashUnderscoreUpTo256) {
  struct Case {
    std::string value;
    bool ok;
  } cases[] = {
      {"", false},
      {std::string(256, 'a'), true},
      {std::string(257, 'a'), false},
      {"abc.def", false},
      {"abc=", false},
      {"a+b", false},
      {"a b", false},
      {"Az09-_", true},
      {"\xc3\xa9", false},  // é: not ASCII
      {std::string("a\0b", 3), false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_token_shape(c.value), c.ok) << c.value.size();
}

TEST(ProofKey, ChallengeOfTheRfc7636Example) {
  // RFC 7636, appendix B.
  EXPECT_EQ(challenge_for("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

// 43 characters is what 32 bytes take in base64url without padding: 256 bits at 6 per character,
// rounded up.
TEST(ProofKey, RandomValuesAre43UrlSafeCharactersAndDiffer) {
  std::string a = random_proof_value(), b = random_proof_value();
  EXPECT_EQ(a.size(), 43u);
  EXPECT_TRUE(is_token_shape(a));
  EXPECT_NE(a, b);
}

// Values are percent-decoded before their shape is checked: "%61%62c" becomes "abc" and passes,
// "a%2Bb" becomes "a+b" and fails. Of repeated parameters the first counts, so a good second code
// doesn't make up for a bad first one. Scheme and host ignore case, and arguments that aren't
// links give nothing.
TEST(SignInLink, Parsing) {
  struct Case {
    const char* link;
    std::optional<std::pair<std::string, std::string>> expected;
  } cases[] = {
      {"quorvantis://auth?code=abc&state=xyz", {{"abc", "xyz"}}},
      {"quorvantis://auth/x?code=abc&state=xyz", {{"abc", "xyz"}}},
      {"QUORVANTIS://AUTH?code=abc&state=xyz", {{"abc", "xyz"}}},
      {"quorvantis://login?code=abc&state=xyz", std::nullopt},
      {"https://auth?code=abc&state=xyz", std::nullopt},
      {"quorvantis:auth?code=abc&state=xyz", std::nullopt},
      {"quorvantis://auth?code=%61%62c&state=xyz", {{"abc", "xyz"}}},
      {"quorvantis://auth?code=a+b&state=xyz", std::nullopt},
      {"quorvantis://auth?code=a%2Bb&state=xyz", std::nullopt},
      {"quorvantis://auth?code=a.b&state=xyz", std::nullopt},
      {"quorvantis://auth?code=first&code=second&state=xyz", {{"first", "xyz"}}},
      {"quorvantis://auth?code=bad.one&code=good&state=xyz", std::nullopt},
      {"quorvantis://auth?state=xyz", std::nullopt},
      {"quorvantis://auth?code=abc", std::nullopt},
      {"quorvantis://auth?code=&state=xyz", std::nullopt},
      {"quorvantis://auth?state=s1&code=c1#frag", {{"c1", "s1"}}},
      {"--automation", std::nullopt},
      {"/home/user/file.txt", std::nullopt},
  };
  for (const auto& c : cases) {
    auto link = parse_sign_in_link(c.link);
    // Stops the test on a mismatch, so that `expected` is known to hold a pair when it is
    // dereferenced below.
    ASSERT_EQ(link.has_value(), c.expected.has_value()) << c.link;
    if (link) {
      EXPECT_EQ(link->code, c.expected->first) << c.link;
      EXPECT_EQ(link->state, c.expected->second) << c.link;
    }
  }
}

// Strings of different length never match, even when one begins with the other, and two empty ones
// do.
TEST(SignIn, StateComparison) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"abcdef", "abcdef", true}, {"abcdef", "abcdeg", false}, {"abcdef", "bbcdef", false},
      {"abcdef", "abcde", false}, {"abc", "abcdef", false},    {"", "", true},
  };
  for (const auto& c : cases) EXPECT_EQ(same_state(c.a, c.b), c.same) << c.a << " " << c.b;
}

// The limit itself still counts: 1800 seconds passes, and one millisecond more is too late.
TEST(SignIn, AcceptedUpToAndIncluding1800Seconds) {
  auto start = Clock::now();
  PendingSignIn pending{"verifier", "state", start};
  SignInLink link{"code", "state"};
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  EXPECT_TRUE(answers(pending, link, start));
  EXPECT_TRUE(answers(pending, link, start + seconds(1800)));
  EXPECT_FALSE(answers(pending, link, start + seconds(1800) + milliseconds(1)));
}

// Uses the verifier of the RFC example, so the known challenge must appear in the address; the
// verifier itself must not.
TEST(SignIn, PageAddressCarriesChallengeAndState) {
  PendingSignIn pending{"dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", "st_ate", Clock::now()};
  EXPECT_EQ(sign_in_page_address("http://localhost:8080", pending),
            "http://localhost:8080/desktop/sign-in?challenge="
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM&state=st_ate");
}

// A wrong state returns nothing and leaves the sign-in pending, so a stray link can't cancel it.
// The right one hands out the verifier and removes the sign-in, which is why the same link fails
// the second time.
TEST(SignInState, WrongStateKeepsPendingAndOnlyOneLinkCompletes) {
  SignInState state;
  auto now = Clock::now();
  auto pending = new_pending_sign_in(now);
  std::string verifier = pending.code_verifier, right = pending.state;
  state.replace(pending);

  std::string wrong = right;
  wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
  EXPECT_FALSE(state.take_if_answered({"code", wrong}, now, "device"));

  auto payload = state.take_if_answered({"code", right}, now, "Quorvantis for Linux");
  ASSERT_TRUE(payload);
  EXPECT_EQ(payload->code, "code");
  EXPECT_EQ(payload->code_verifier, verifier);
  EXPECT_EQ(payload->device_name, "Quorvantis for Linux");
  EXPECT_FALSE(state.take_if_answered({"code", right}, now, "device"));
}

// Only one sign-in is held at a time: the state of the first is no longer accepted, and trying it
// doesn't disturb the second.
TEST(SignInState, ASecondStartReplacesTheFirst) {
  SignInState state;
  auto now = Clock::now();
  auto first = new_pending_sign_in(now);
  auto second = new_pending_sign_in(now);
  state.replace(first);
  state.replace(second);
  EXPECT_FALSE(state.take_if_answered({"code", first.state}, now, "d"));
  EXPECT_TRUE(state.take_if_answered({"code", second.state}, now, "d"));
}

}  // namespace
}  // namespace qv::auth
