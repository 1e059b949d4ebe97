/*
 * Checks where an address may go: into the window, to the system's handler, or nowhere. Navigation
 * and new-window requests have their own tables, since the same address can get different answers
 * from the two. The origin test covers the comparison that both rest on.
 */
#include "window/navigation_policy.h"

#include <gtest/gtest.h>

namespace qv::window {
namespace {

const AppOrigins kRelease("quorvantis-app://localhost", "");
const AppOrigins kDevelopment("quorvantis-app://localhost", "http://localhost:5173");

TEST(NavigationPolicy, DecisionsPerAddress) {
  using D = NavigationDecision;
  // The app's scheme alone isn't enough: with the host "evil" the address isn't internal, and its
  // scheme isn't one that is handed to the system, so it is refused. Likewise port 5174, or https
  // in place of http, makes another origin than the development server's.
  struct Case {
    const AppOrigins& origins;
    const char* address;
    D expected;
  } cases[] = {
      {kRelease, "quorvantis-app://localhost/index.html", D::allow},
      {kRelease, "quorvantis-app://localhost/notes/123?x=1#h", D::allow},
      {kRelease, "QUORVANTIS-APP://LOCALHOST/", D::allow},
      {kRelease, "quorvantis-app://evil/index.html", D::refuse},
      {kRelease, "about:blank", D::allow},
      {kRelease, "blob:quorvantis-app://localhost/1234", D::allow},
      {kRelease, "https://example.com/page", D::open_externally},
      {kRelease, "http://localhost:8080/desktop/sign-in", D::open_externally},
      {kRelease, "mailto:someone@example.com", D::open_externally},
      {kRelease, "tel:+123456", D::refuse},
      {kRelease, "ftp://example.com/file", D::refuse},
      {kRelease, "file:///etc/passwd", D::refuse},
      {kRelease, "javascript:alert(1)", D::refuse},
      {kRelease, "data:text/html,hi", D::refuse},
      {kRelease, "http://localhost:5173/", D::open_externally},
      {kDevelopment, "http://localhost:5173/notes/1", D::allow},
      {kDevelopment, "http://LOCALHOST:5173/", D::allow},
      {kDevelopment, "http://localhost:5174/", D::open_externally},
      {kDevelopment, "https://localhost:5173/", D::open_externally},
  };
  for (const auto& c : cases)
    EXPECT_EQ(decide_navigation(c.origins, c.address), c.expected) << c.address;
}

// "about:blank" may load as a navigation but is refused here, as it has no route within the app.
// An app address without a path gives the route "/", and the route stays empty for the other two
// kinds.
TEST(NewWindowPolicy, AppRoutesNavigateInPlace) {
  using K = NewWindowDecision::Kind;
  struct Case {
    const char* address;
    K kind;
    const char* route;
  } cases[] = {
      {"quorvantis-app://localhost/notes/42", K::navigate_in_app, "/notes/42"},
      {"quorvantis-app://localhost/notes/42?tab=2", K::navigate_in_app, "/notes/42?tab=2"},
      {"quorvantis-app://localhost/notes/42#part", K::navigate_in_app, "/notes/42#part"},
      {"quorvantis-app://localhost/a?b=1#c", K::navigate_in_app, "/a?b=1#c"},
      {"quorvantis-app://localhost", K::navigate_in_app, "/"},
      {"https://example.com/x", K::open_externally, ""},
      {"mailto:a@example.com", K::open_externally, ""},
      {"tel:123", K::refuse, ""},
      {"about:blank", K::refuse, ""},
      {"", K::refuse, ""},
  };
  for (const auto& c : cases) {
    auto decision = decide_new_window(kRelease, c.address);
    EXPECT_EQ(decision.kind, c.kind) << c.address;
    EXPECT_EQ(decision.route, c.route) << c.address;
  }
}

// Port 443 is dropped for https and 80 for http, so addresses with and without them compare equal;
// 8080 is kept. "mailto:" has no host and so no origin.
TEST(Origin, DefaultPortsAreDropped) {
  EXPECT_EQ(origin_of("https://Example.com:443/x"), "https://example.com");
  EXPECT_EQ(origin_of("http://example.com:80"), "http://example.com");
  EXPECT_EQ(origin_of("http://example.com:8080/"), "http://example.com:8080");
  EXPECT_EQ(origin_of("mailto:x@y"), std::nullopt);
}

}  // namespace
}  // namespace qv::window
