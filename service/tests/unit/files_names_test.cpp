/*
 * Checks how file names are validated and folded for sorting, how a reported content type is
 * reduced to its plain form, and how search text becomes an escaped pattern.
 */
#include <gtest/gtest.h>

#include "areas/files/file_names.h"

namespace qv::files {
namespace {

TEST(FileNames, SortNamesFoldAsciiCaseOnly) {
  EXPECT_EQ(sort_name("Report.PDF"), "report.pdf");
  // The Ü keeps its case because it lies outside ASCII.
  EXPECT_EQ(sort_name("Übung"), "Übung");
}

TEST(FileNames, NamesAreCheckedAfterTrimming) {
  EXPECT_EQ(check_file_name(""), "Required");
  EXPECT_FALSE(check_file_name(std::string(255, 'x')));
  EXPECT_EQ(check_file_name(std::string(256, 'x')), "Must be at most 255 characters");
  std::string emoji;
  for (int i = 0; i < 255; ++i) emoji += "\xF0\x9F\x93\x9A";
  // 255 emoji take 1020 bytes and still pass, so the limit counts characters.
  EXPECT_FALSE(check_file_name(emoji));
  EXPECT_FALSE(check_file_name("two\nlines \"quoted\""));
}

TEST(FileNames, ContentTypesAreMadePlain) {
  struct Case {
    const char* reported;
    std::optional<std::string> plain;
  };
  // Parameters after the semicolon are dropped. An empty type stays empty, while one without a
  // slash or with a line break gives no value.
  const Case cases[] = {
      {"application/pdf", "application/pdf"},
      {" Text/Plain; charset=UTF-8 ", "text/plain"},
      {"", ""},
      {"   ", ""},
      {"pdf", std::nullopt},
      {"text/html\r\nx-evil: 1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(plain_content_type(c.reported), c.plain) << c.reported;
}

TEST(FileNames, SearchPatternsTakeWildcardsLiterally) {
  EXPECT_EQ(contains_pattern("Week"), "%week%");
  // The backslash is escaped as well, or it would take away the meaning of the character after it.
  EXPECT_EQ(contains_pattern("100%_\\"), "%100\\%\\_\\\\%");
}

}  // namespace
}  // namespace qv::files
