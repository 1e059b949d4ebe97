/*
 * Checks parsing and ordering of the versions that updates are compared by.
 */
#include "updates/semver.h"

#include <gtest/gtest.h>

namespace qv::updates {
namespace {

Version v(const char* text) {
  auto parsed = Version::parse(text);
  EXPECT_TRUE(parsed) << text;
  // A text that doesn't parse fails the test but still yields a default version, so the remaining
  // comparisons run.
  return parsed.value_or(Version{});
}

// Numeric parts compare as numbers, so beta.2 comes before beta.11 and 0.2.8 before 0.2.10. Build
// metadata doesn't affect equality.
TEST(Semver, Order) {
  // Each is smaller than the next (semantic-version precedence).
  const char* ascending[] = {
      "0.2.6",      "0.2.7-alpha",  "0.2.7-alpha.1", "0.2.7-alpha.beta",
      "0.2.7-beta", "0.2.7-beta.2", "0.2.7-beta.11", "0.2.7-rc.1",
      "0.2.7",      "0.2.8",        "0.2.10",        "0.10.0",
      "1.0.0",
  };
  for (size_t i = 0; i + 1 < std::size(ascending); ++i) {
    EXPECT_LT(v(ascending[i]), v(ascending[i + 1])) << ascending[i] << " < " << ascending[i + 1];
  }
  EXPECT_EQ(v("0.2.7+build.5"), v("0.2.7"));
}

// Leading zeros are refused in the core and in numeric pre-release parts alike.
TEST(Semver, RejectsWhatIsNotAVersion) {
  for (const char* bad : {"", "0.2", "0.2.7.1", "01.2.3", "a.b.c", "0.2.7-", "0.2.7-01", "1.2.3+",
                          "-1.2.3", " 0.2.7"}) {
    EXPECT_FALSE(Version::parse(bad)) << bad;
  }
}

}  // namespace
}  // namespace qv::updates
