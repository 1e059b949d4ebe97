#include <gtest/gtest.h>

#include "objects/content_headers.h"

namespace qv::objects {
namespace {

TEST(ContentDisposition, QuotesAnyNameIntoOneSafeHeader) {
  struct Case {
    std::string name;
    std::string expected;
  };
  const Case cases[] = {
      {"notes (final).txt", "attachment; filename=\"notes (final).txt\""},
      {"report \"final\".pdf",
       "attachment; filename=\"report _final_.pdf\"; filename*=UTF-8''report%20%22final%22.pdf"},
      {"a\r\nSet-Cookie: x=1",
       "attachment; filename=\"a__Set-Cookie: x=1\"; "
       "filename*=UTF-8''a%0D%0ASet-Cookie%3A%20x%3D1"},
      {"back\\slash;x.txt",
       "attachment; filename=\"back_slash;x.txt\"; filename*=UTF-8''back%5Cslash%3Bx.txt"},
      {"Übung 课.md",
       "attachment; filename=\"_bung _.md\"; filename*=UTF-8''%C3%9Cbung%20%E8%AF%BE.md"},
      {"", "attachment; filename=\"file\""},
  };
  for (const auto& c : cases) EXPECT_EQ(content_disposition(true, c.name), c.expected) << c.name;
  EXPECT_EQ(content_disposition(false, "a.png"), "inline; filename=\"a.png\"");
}

TEST(ObjectContentTypes, OnlyInertTypesShowInPlace) {
  for (const char* t : {"image/png", "image/jpeg", "image/webp", "audio/mpeg", "video/mp4",
                        "application/pdf", "text/plain"}) {
    EXPECT_TRUE(may_show_inline(t)) << t;
  }
  for (const char* t : {"text/html", "image/svg+xml", "application/xml", "text/xml",
                        "application/xhtml+xml", "text/javascript", "application/javascript",
                        "text/css", "application/octet-stream", "", "text/markdown"}) {
    EXPECT_FALSE(may_show_inline(t)) << t;
  }
}

TEST(ObjectContentTypes, PlainTypesOnly) {
  for (const char* t :
       {"application/pdf", "image/svg+xml",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document"}) {
    EXPECT_TRUE(is_content_type(t)) << t;
  }
  for (const char* t : {"", "pdf", "/pdf", "application/", "Text/Plain", "text/plain; charset=x",
                        "text/html\r\nx: y", "a/b/c", "text/pl ain"}) {
    EXPECT_FALSE(is_content_type(t)) << t;
  }
  EXPECT_EQ(served_type(""), "application/octet-stream");
  EXPECT_EQ(served_type("image/png"), "image/png");
}

TEST(UriEncode, KeepsUnreservedAndOptionallySlashes) {
  EXPECT_EQ(uri_encode("a b/c~d_e.f-g"), "a%20b%2Fc~d_e.f-g");
  EXPECT_EQ(uri_encode("a b/c", true), "a%20b/c");
}

}  // namespace
}  // namespace qv::objects
