/*
 * Checks encoding, digests, random identifiers and time conversion. The encoding, digest and clock
 * tests compare with fixed answers, while tokens and ids differ on every call and are checked by
 * their shape.
 */
#include "core/crypto.h"

#include <gtest/gtest.h>

#include "core/clock.h"

namespace qv {
namespace {

TEST(Crypto, Base64UrlRoundTripsWithoutPadding) {
  // One, two and three bytes cover each remainder of a three-byte group, which is where padding
  // would differ. The last row produces both characters that set this alphabet apart from the
  // standard one.
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"\xfb\xff", "-_8"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(crypto::base64url(c.bytes), c.text);
    std::string back;
    ASSERT_TRUE(crypto::base64url_decode(c.text, back));
    EXPECT_EQ(back, c.bytes);
  }
  std::string out;
  EXPECT_FALSE(crypto::base64url_decode("ab+c", out));  // standard alphabet is not base64url
  // One character carries six bits, too few for a byte.
  EXPECT_FALSE(crypto::base64url_decode("a", out));
}

TEST(Crypto, Sha256KnownAnswer) {
  EXPECT_EQ(crypto::hex(crypto::sha256("abc")),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Crypto, HmacKnownAnswer) {
  // RFC 4231, test case 2.
  EXPECT_EQ(crypto::hex(crypto::hmac_sha256("Jefe", "what do ya want for nothing?")),
            "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
}

TEST(Crypto, TokensAndIds) {
  const auto token = crypto::new_token();
  // 32 bytes are 256 bits, which take 43 characters at six bits each without padding.
  EXPECT_EQ(token.size(), 43u);
  EXPECT_NE(token, crypto::new_token());
  const auto id = crypto::uuid_v4();
  EXPECT_EQ(id.size(), 36u);
  // Position 14 holds the UUID version and position 19 the variant, whose top two bits are 10 and
  // so leave 8, 9, a or b.
  EXPECT_EQ(id[14], '4');
  EXPECT_TRUE(id[19] == '8' || id[19] == '9' || id[19] == 'a' || id[19] == 'b');
  EXPECT_TRUE(crypto::constant_time_equal("same", "same"));
  EXPECT_FALSE(crypto::constant_time_equal("same", "sama"));
  EXPECT_FALSE(crypto::constant_time_equal("same", "same!"));
}

TEST(Clock, InstantsAreUtcWithMilliseconds) {
  const auto t = clock::parse_instant("2026-03-29T01:30:00.250+02:00");
  ASSERT_TRUE(t);
  // Taking off the two-hour offset moves 01:30 back across midnight, so the date changes too.
  EXPECT_EQ(clock::format_instant(*t), "2026-03-28T23:30:00.250Z");
  EXPECT_EQ(clock::format_instant(*clock::parse_instant("2026-01-01T00:00:00Z")),
            "2026-01-01T00:00:00.000Z");
}

TEST(Clock, DayInZone) {
  const auto t = *clock::parse_instant("2026-12-18T23:30:00.000Z");
  EXPECT_EQ(clock::day_in_zone(t, "UTC"), "2026-12-18");
  // Berlin is one hour ahead of UTC in December, so 23:30 is already 00:30 on the 19th.
  EXPECT_EQ(clock::day_in_zone(t, "Europe/Berlin"), "2026-12-19");
  EXPECT_EQ(clock::day_in_zone(t, "America/New_York"), "2026-12-18");
  // An unknown zone falls back to the UTC day instead of failing.
  EXPECT_EQ(clock::day_in_zone(t, "No/Such_Zone"), "2026-12-18");
}

}  // namespace
}  // namespace qv
