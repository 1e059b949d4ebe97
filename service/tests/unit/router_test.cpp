/*
 * Registers path templates with add and looks requests up with find. A lookup gives an empty
 * result when no template fits the path. Otherwise it carries the template, the decoded
 * placeholders and a handler pointer, which is null when the path fits but the method does not.
 * That difference lets a caller tell an unknown path from a wrong method and list the allowed
 * ones.
 */
#include "http/router.h"

#include <gtest/gtest.h>

namespace qv::http {
namespace {

TEST(Router, LiteralSegmentsWinOverPlaceholders) {
  Router<std::string> router;
  // The placeholder route goes in before the literal one, so the literal cannot win just by being
  // registered first.
  router.add("GET", "/api/notes/{noteId}", "note");
  router.add("GET", "/api/notes/trash", "trash");
  router.add("DELETE", "/api/notes/trash", "empty trash");
  router.add("GET", "/api/notes/{noteId}/links", "links");
  router.add("GET", "/api/schedules/{scheduleId}/moves/{originalDate}", "move");

  // Three rows are less obvious: /trash/links has no literal route and must fall back to {noteId},
  // a trailing slash is ignored, and HEAD is served by the GET handler.
  struct Case {
    const char* method;
    const char* path;
    const char* handler;  // nullptr: matched, wrong method
    const char* template_path;
  } cases[] = {
      {"GET", "/api/notes/trash", "trash", "/api/notes/trash"},
      {"DELETE", "/api/notes/trash", "empty trash", "/api/notes/trash"},
      {"GET", "/api/notes/42", "note", "/api/notes/{noteId}"},
      {"GET", "/api/notes/trash/links", "links", "/api/notes/{noteId}/links"},
      {"GET", "/api/notes/42/", "note", "/api/notes/{noteId}"},
      {"HEAD", "/api/notes/42", "note", "/api/notes/{noteId}"},
      {"POST", "/api/notes/42", nullptr, "/api/notes/{noteId}"},
      {"GET", "/api/schedules/s1/moves/2026-01-02", "move",
       "/api/schedules/{scheduleId}/moves/{originalDate}"},
  };
  for (const auto& c : cases) {
    const auto m = router.find(c.method, c.path);
    ASSERT_TRUE(m) << c.path;
    EXPECT_EQ(m->template_path, c.template_path) << c.path;
    if (c.handler) {
      ASSERT_NE(m->handler, nullptr) << c.method << " " << c.path;
      EXPECT_EQ(*m->handler, c.handler);
    } else {
      EXPECT_EQ(m->handler, nullptr);
    }
  }
  // One segment too few, then one too many: a template must cover the whole path.
  EXPECT_FALSE(router.find("GET", "/api/notes"));
  EXPECT_FALSE(router.find("GET", "/api/notes/1/links/2"));
  EXPECT_FALSE(router.find("GET", "/nope"));
}

TEST(Router, DecodesPlaceholders) {
  Router<int> router;
  router.add("GET", "/api/files/{fileId}", 1);
  router.add("GET", "/api/schedules/{scheduleId}/moves/{originalDate}", 2);
  auto m = router.find("GET", "/api/files/a%20b");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->params.at("fileId"), "a b");
  // The path is split before it is decoded, so %2F stays inside one segment and comes out as
  // "s/1".
  m = router.find("GET", "/api/schedules/s%2F1/moves/2026-01-02");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->params.at("scheduleId"), "s/1");
  EXPECT_EQ(m->params.at("originalDate"), "2026-01-02");
  // A malformed escape and an encoded NUL byte make the lookup fail as a whole, with no match
  // returned.
  EXPECT_FALSE(router.find("GET", "/api/files/%zz"));
  EXPECT_FALSE(router.find("GET", "/api/files/a%00b"));
}

TEST(Router, ListsAllowedMethods) {
  Router<int> router;
  router.add("GET", "/api/account", 1);
  router.add("PATCH", "/api/account", 2);
  router.add("DELETE", "/api/account", 3);
  const auto m = router.find("PUT", "/api/account");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->handler, nullptr);
  // The list is sorted by name, not kept in the order of registration.
  EXPECT_EQ(m->allowed, (std::vector<std::string>{"DELETE", "GET", "PATCH"}));
}

}  // namespace
}  // namespace qv::http
