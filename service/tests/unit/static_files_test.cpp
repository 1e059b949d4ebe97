/*
 * Builds a small web root on disk for each fixture test and sends it GET requests through WebRoot,
 * checking the status, headers and body that come back. One file sits beside the root and a
 * symlink inside points to it, so a path that escapes would show that file's text. The shell
 * policy and the extension lookup are also called directly, without a request.
 */
#include "http/static_files.h"

#include <gtest/gtest.h>

#include <fstream>

namespace qv::http {
namespace {

namespace fs = std::filesystem;

class WebRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at once out of each other's directories; the
    // removal below clears leftovers if an id is reused after an aborted run.
    base_ = fs::temp_directory_path() / ("qv-web-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    root_ = base_ / "dist";
    fs::create_directories(root_ / "assets");
    write(root_ / "index.html",
          "<!doctype html><script>window.a=1</script><script src=\"/assets/app-1.js\"></script>");
    write(root_ / "assets" / "app-1.js", "console.log(1)");
    write(root_ / "sw.js", "self.x=1");
    write(root_ / "manifest.webmanifest", "{}");
    write(root_ / "icon.svg", "<svg/>");
    // The body "outside" is the marker PathsNeverLeaveTheRoot searches for, so no file within the
    // root may contain that word.
    write(base_ / "secret.txt", "outside");
    fs::create_symlink(base_ / "secret.txt", root_ / "link.txt");
  }
  void TearDown() override { fs::remove_all(base_); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // request reads it.
  static void write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }
  Response get(const std::string& path) const {
    Request r;
    r.method = "GET";
    r.path = path;
    return WebRoot(root_).serve(r);
  }
  fs::path base_, root_;
};

TEST_F(WebRootTest, CachingFollowsWhatAFileIs) {
  struct Case {
    const char* path;
    int status;
    const char* cache;
    const char* type_prefix;
  } cases[] = {
      {"/assets/app-1.js", 200, "public, max-age=31536000, immutable", "text/javascript"},
      {"/sw.js", 200, "no-cache", "text/javascript"},
      {"/manifest.webmanifest", 200, "no-cache", "application/manifest+json"},
      {"/", 200, "no-cache", "text/html"},
      {"/notes/123", 200, "no-cache", "text/html"},  // a client route: the shell
      {"/iam/verify", 200, "no-cache", "text/html"},
      {"/assets/missing-2.js", 404, "no-store", "text/plain"},  // never the shell for a chunk
  };
  for (const auto& c : cases) {
    const auto r = get(c.path);
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.find_header("cache-control"), c.cache) << c.path;
    // rfind with position 0 matches only at the start, so a suffix such as a charset may follow
    // the type.
    EXPECT_EQ(r.find_header("content-type").rfind(c.type_prefix, 0), 0u) << c.path;
  }
  EXPECT_NE(get("/").find_header("content-security-policy").find("'sha256-"), std::string::npos);
}

TEST_F(WebRootTest, PathsNeverLeaveTheRoot) {
  for (const char* path :
       {"/../secret.txt", "/assets/../../secret.txt", "/%2e%2e/secret.txt",
        "/assets/..%2f..%2fsecret.txt", "/link.txt", "/.hidden", "/a\\b", "/%00index.html"}) {
    const auto r = get(path);
    EXPECT_EQ(r.body.find("outside"), std::string::npos) << path;
  }
  EXPECT_FALSE(resolve_under(root_, "/../secret.txt"));
  EXPECT_FALSE(resolve_under(root_, "/link.txt"));
  EXPECT_TRUE(resolve_under(root_, "/assets/app-1.js"));
}

TEST_F(WebRootTest, ShellPolicyHashesInlineScriptsOnly) {
  const auto policy = WebRoot::shell_policy(
      "<script>document.documentElement.dataset.x=1</script><script src=\"/a.js\"></script>");
  EXPECT_NE(policy.find("'sha256-idxrO8zPtN/vM+th5O8gNMMAVMwjwVUgoGO15qAJn7Y='"),
            std::string::npos);
  // Searching again one past the first match must find nothing: the inline script gives one hash
  // and the src script none.
  EXPECT_EQ(policy.find("'sha256-", policy.find("'sha256-") + 1), std::string::npos);
  EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos);
}

TEST(ContentTypes, ByExtension) {
  EXPECT_EQ(content_type_for("graph.wasm"), "application/wasm");
  EXPECT_EQ(content_type_for("a.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("noext"), "application/octet-stream");
}

}  // namespace
}  // namespace qv::http
