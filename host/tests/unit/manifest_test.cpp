/*
 * Checks how an update manifest becomes a release and how the address it is fetched from is filled
 * in. The manifests are inline JSON, so nothing is downloaded. The expected values are those of a
 * Linux x86_64 build.
 */
#include "updates/manifest.h"

#include <gtest/gtest.h>

namespace qv::updates {
namespace {

// An entry naming the bundle kind, "-appimage" or "-deb", wins over plain "linux-x86_64", and
// entries for other systems are passed over. The top-level url serves when no entry fits or there
// is no "platforms" at all. The last body also shows that a leading "v" is dropped from the
// version.
TEST(Manifest, PlatformKeyChoice) {
  struct Case {
    const char* body;
    const char* url;
  } cases[] = {
      {R"({"version":"0.2.8","platforms":{"linux-x86_64":{"url":"https://u/plain","signature":"s"},
          "linux-x86_64-appimage":{"url":"https://u/appimage","signature":"s"}}})",
       "https://u/appimage"},
      {R"({"version":"0.2.8","platforms":{"linux-x86_64":{"url":"https://u/plain","signature":"s"},
          "linux-x86_64-deb":{"url":"https://u/deb","signature":"s"}}})",
       "https://u/deb"},
      {R"({"version":"0.2.8","platforms":{"linux-x86_64":{"url":"https://u/plain","signature":"s"},
          "windows-x86_64":{"url":"https://u/win","signature":"s"}}})",
       "https://u/plain"},
      {R"({"version":"0.2.8","url":"https://u/top","signature":"s",
          "platforms":{"windows-x86_64":{"url":"https://u/win","signature":"s"}}})",
       "https://u/top"},
      {R"({"version":"v0.2.8","notes":"n","pub_date":"2026-12-01T00:00:00Z","url":"https://u/top","signature":"s"})",
       "https://u/top"},
  };
  for (const auto& c : cases) {
    Release release = parse_manifest(c.body);
    EXPECT_EQ(release.platform.url, c.url) << c.body;
    EXPECT_EQ(release.version_text, "0.2.8");
  }
}

// Besides broken JSON, this covers a version that is absent, a number or not a version, and
// platforms without a usable entry: only another system's, one lacking its signature, or one of
// the wrong JSON type. All of them throw; none gives a partly filled release.
TEST(Manifest, InvalidManifestsFailTheCheck) {
  for (
      const char* body : {
          "",
          "not json",
          "[]",
          R"({"platforms":{"linux-x86_64":{"url":"https://u","signature":"s"}}})",
          R"({"version":2,"url":"https://u","signature":"s"})",
          R"({"version":"latest","url":"https://u","signature":"s"})",
          R"({"version":"0.2.8","platforms":{"windows-x86_64":{"url":"https://u","signature":"s"}}})",
          R"({"version":"0.2.8","platforms":{"linux-x86_64":{"url":"https://u"}}})",
          R"({"version":"0.2.8","platforms":{"linux-x86_64":"https://u"}})",
          R"({"version":"0.2.8","platforms":[]})",
      }) {
    EXPECT_THROW(parse_manifest(body), std::runtime_error) << body;
  }
}

// An address without placeholders stays as it is, and a placeholder that occurs twice is replaced
// both times.
TEST(ManifestAddress, Placeholders) {
  EXPECT_EQ(manifest_address("https://u/latest.json", "0.2.7"), "https://u/latest.json");
  EXPECT_EQ(manifest_address(
                "https://u/{{target}}/{{arch}}/{{current_version}}?kind={{bundle_type}}", "0.2.7"),
            "https://u/linux/x86_64/0.2.7?kind=appimage");
  EXPECT_EQ(manifest_address("https://u/{{arch}}-{{arch}}", "1.0.0"), "https://u/x86_64-x86_64");
}

}  // namespace
}  // namespace qv::updates
