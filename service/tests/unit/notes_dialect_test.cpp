/*
 * Exercises the note-body scanners on small Markdown texts: mentions, block ids, unlinked matches
 * of given terms, and the snippet around an offset. Most tests are tables of a body and its
 * expected result, with the body printed on failure. Results are flattened to strings, tuples or
 * optional offsets before they are compared. Cases that expect nothing matter as much as the
 * matches, since they fix where code, math, escapes and links hide text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "areas/notes/dialect.h"

namespace qv::notes::dialect {
namespace {

// Kept in lower case because mentions reports its target that way, so one constant serves as the
// expected value for upper-case input too.
const std::string kId = "0a1b2c3d-0000-4000-8000-00000000abcd";

// The mentions of a body, written back in their canonical form.
std::vector<std::string> written(const std::string& body) {
  // Heading and block id both follow a "#", the block id with an added "^", and the alias comes
  // last. Spaces trimmed by the scanner therefore show up as a difference from the input.
  std::vector<std::string> out;
  for (const auto& m : mentions(body)) {
    std::string s = "@[" + m.target;
    if (m.heading) s += "#" + *m.heading;
    if (m.block_id) s += "#^" + *m.block_id;
    if (m.alias) s += "|" + *m.alias;
    out.push_back(s + "]");
  }
  return out;
}

TEST(NotesDialect, FindsMentionsWithTheirParts) {
  // The same id in capitals, to show that the target is lowered and not merely accepted.
  const std::string upper = "0A1B2C3D-0000-4000-8000-00000000ABCD";
  struct Case {
    std::string body;
    std::vector<std::string> found;
  } cases[] = {
      {"see @[" + kId + "]", {"@[" + kId + "]"}},
      {"@[" + upper + "]", {"@[" + kId + "]"}},
      {"(@[" + kId + "#  Steps  |  the steps ])", {"@[" + kId + "#Steps|the steps]"}},
      {"@[" + kId + "#^blk-1]", {"@[" + kId + "#^blk-1]"}},
      {"@[" + kId + "|alias]", {"@[" + kId + "|alias]"}},
      // Empty heading or alias, bad block id, brackets or line breaks inside: no mention.
      {"@[" + kId + "#]", {}},
      {"@[" + kId + "| ]", {}},
      {"@[" + kId + "#^bad id]", {}},
      {"@[" + kId + "#a[b]", {}},
      {"@[" + kId + "\n]", {}},
      {"@[" + kId + "x]", {}},
      {"@[not-a-uuid]", {}},
      // Glued, escaped, or in code and math.
      {"mail@[" + kId + "]", {}},
      {"_@[" + kId + "]", {}},
      {"\\@[" + kId + "]", {}},
      {"\\\\@[" + kId + "]", {"@[" + kId + "]"}},
      {"`@[" + kId + "]`", {}},
      {"``a ` @[" + kId + "]``", {}},
      {"```\n@[" + kId + "]\n```", {}},
      {"~~~~\n```\n@[" + kId + "]\n~~~~\n@[" + kId + "]", {"@[" + kId + "]"}},
      {"para\n\n    @[" + kId + "]", {}},
      {"- item\n\n    @[" + kId + "]", {"@[" + kId + "]"}},
      {"$x @[" + kId + "]$", {}},
      {"$$\n@[" + kId + "]\n$$", {}},
      {"$5 and @[" + kId + "] $10", {"@[" + kId + "]"}},
      {"\\`@[" + kId + "]`", {"@[" + kId + "]"}},
      {"```\r\n@[" + kId + "]\r\n```\r\n@[" + kId + "]\r\n", {"@[" + kId + "]"}},
  };
  for (const auto& c : cases) EXPECT_EQ(written(c.body), c.found) << c.body;
}

TEST(NotesDialect, ReportsMentionOffsets) {
  const auto found = mentions("ab @[" + kId + "] c");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].begin, 3u);
  // The end is one past the closing bracket: 2 for "@[", 36 for the id and 1 for "]" make 39, so
  // the range runs from 3 to 42.
  EXPECT_EQ(found[0].end, 3u + 3 + 36);
}

TEST(NotesDialect, FindsBlockIds) {
  struct Case {
    std::string body;
    std::vector<std::tuple<std::string, std::size_t, std::string>> found;  // id, line, text
  } cases[] = {
      {"# Title ^head", {{"head", 0, "Title"}}},
      {"intro\n- [x] done item ^task-1  ", {{"task-1", 1, "done item"}}},
      {"> quoted ^q1", {{"q1", 0, "quoted"}}},
      {"3. third ^n3", {{"n3", 0, "third"}}},
      {"| a | b |\n|---|---|\n| 1 | 2 |\n\n^table1\n\nafter", {{"table1", 0, "| a | b |"}}},
      {"\n\n^alone", {{"alone", 2, ""}}},
      {"one ^crlf\r\n\r\n", {{"crlf", 0, "one"}}},
      // Not ids: glued caret, an own-line id without the blank line, code, bad ids.
      {"word^id", {}},
      {"para\n^id\n", {}},
      {"```\ntext ^c1\n```", {}},
      {"    text ^c2", {}},
      {"text ^bad_id", {}},
      {"text `x ^c3`", {}},
      {"text ^" + std::string(41, 'a'), {}},
  };
  for (const auto& c : cases) {
    std::vector<std::tuple<std::string, std::size_t, std::string>> got;
    for (const auto& b : blocks(c.body)) got.emplace_back(b.id, b.line, b.text);
    EXPECT_EQ(got, c.found) << c.body;
  }
}

TEST(NotesDialect, CutsBlockPreviewsToEightyCharacters) {
  // The id is taken off before the cut, so the 80 characters kept are all from the text.
  const auto found = blocks(std::string(100, 'x') + " ^long");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text, std::string(80, 'x'));
}

// A term must stand as a whole word: in "photosynthesisX photosynthesis" the first run is refused
// because of the X, and the match starts at 14 + 1 + 1 = 16.
TEST(NotesDialect, FindsUnlinkedMatchesLikeTheLinker) {
  struct Case {
    std::string body;
    std::vector<std::string> terms;
    std::optional<std::size_t> at;
  } cases[] = {
      {"about Photosynthesis.", {"photosynthesis"}, 6},
      {"\xC3\x89T\xC3\x89 and \xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9"}, 0},  // case-folded é
      {"photosynthesisX photosynthesis", {"photosynthesis"}, 16},
      {"_photosynthesis", {"photosynthesis"}, std::nullopt},
      {"\\photosynthesis", {"photosynthesis"}, std::nullopt},
      {"`photosynthesis`", {"photosynthesis"}, std::nullopt},
      {"[photosynthesis](https://a.b) ![photosynthesis](x.png)", {"photosynthesis"}, std::nullopt},
      {"https://x.org/photosynthesis", {"photosynthesis"}, std::nullopt},
      {"@[" + kId + "|photosynthesis]", {"photosynthesis"}, std::nullopt},
      {"[photosynthesis] (not a link)", {"photosynthesis"}, 1},
      // The earliest acceptable match over all terms wins; bracketed terms are skipped.
      {"light then photosynthesis", {"photosynthesis", "light"}, 0},
      {"a [b] c", {"[b]"}, std::nullopt},
      {"", {"x"}, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto got = find_unlinked(c.body, c.terms);
    // Wrapping the offset keeps a match at 0 apart from no match at all.
    EXPECT_EQ(got ? std::optional<std::size_t>(got->begin) : std::nullopt, c.at) << c.body;
  }
}

TEST(NotesDialect, SnippetsAreTheMatchedLine) {
  // Offset 10 falls in the second line, which starts at 6 after "first" and its line break; the
  // spaces around that line are trimmed.
  EXPECT_EQ(snippet_around("first\n  the second line  \nthird", 10), "the second line");
  const std::string longLine = std::string(300, 'a') + " target " + std::string(300, 'b');
  // "target" starts at 301, after 300 letters and a space. The line is far longer than the limit
  // of 60, so it has to be cut around that offset.
  const auto s = snippet_around(longLine, 301, 60);
  EXPECT_NE(s.find("target"), std::string::npos);
  // Searching backwards from position 0 can only match at the start, so this tests for a leading
  // ellipsis, given as its three UTF-8 bytes.
  EXPECT_EQ(s.rfind("\xE2\x80\xA6", 0), 0u);
}

}  // namespace
}  // namespace qv::notes::dialect
