/*
 * Checks that mentioned_files() returns the ids that follow the file address prefix in a text, in
 * order of appearance.
 */
#include <gtest/gtest.h>

#include "areas/files/file_links.h"

namespace qv::files {
namespace {

TEST(FileLinks, FindsEveryMentionedFile) {
  const std::string a = "0b7c55f2-4b8e-4c1e-9a57-3d1f0f6f2a11";
  const std::string b = "9d2c7c3e-1f0a-4d6b-8e3e-7f9a2b1c4d5e";
  struct Case {
    std::string text;
    std::vector<std::string> ids;
  };
  // Repeats are kept, so a caller that needs distinct files must remove them. Ids come back in
  // lower case even when written in upper case, and a shortened or malformed id is skipped.
  const Case cases[] = {
      {"![slides](quorvantis:file/" + a + ")", {a}},
      {"quorvantis:file/" + a + " and quorvantis:file/" + b + " and quorvantis:file/" + a,
       {a, b, a}},
      {"QUORVANTIS:FILE/" + a, {}},  // the address is written in lower case
      {"quorvantis:file/0B7C55F2-4B8E-4C1E-9A57-3D1F0F6F2A11", {a}},
      {"quorvantis:file/" + a.substr(0, 20), {}},
      {"quorvantis:file/not-a-file-id-at-all-but-36-characters", {}},
      {"no mentions here", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(mentioned_files(c.text), c.ids) << c.text;
}

}  // namespace
}  // namespace qv::files
