#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "areas/notes/listing.h"
#include "areas/notes/note_fields.h"
#include "core/fields.h"
#include "search/note_search.h"

namespace qv::notes {
namespace {

TEST(NoteFields, NormalisesTagsAndExplainsBadOnes) {
  struct Case {
    std::string raw, normalized;
    std::optional<std::string> message;
  } cases[] = {
      {"  #@#Work ", "work", std::nullopt},
      {"\xC3\x84rger", "\xC3\xA4rger", std::nullopt},  // Ärger, lower-cased beyond ASCII
      {"##", "", "Type a tag name."},
      {"two words", "two words", "Tags cannot contain spaces."},
      {"no\xC2\xA0"
       "break",
       "no\xC2\xA0"
       "break",
       "Tags cannot contain spaces."},
      {std::string(50, 't'), std::string(50, 't'), std::nullopt},
      {std::string(51, 't'), std::string(51, 't'), "Tags are at most 50 characters."},
  };
  for (const auto& c : cases) {
    const auto tag = normalize_tag(c.raw);
    EXPECT_EQ(tag, c.normalized) << c.raw;
    EXPECT_EQ(check_tag(tag), c.message) << c.raw;
  }
}

TEST(NoteFields, CleansAliases) {
  struct Case {
    std::string raw, cleaned;
  } cases[] = {
      {"  the   [plan]\t\n now ", "the plan now"},
      {"[[]]", ""},
      {std::string(120, 'a'), std::string(100, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(clean_alias(c.raw), c.cleaned) << c.raw;
}

TEST(NoteFields, NumbersNamesWithinTheLimit) {
  EXPECT_EQ(numbered_name("New folder", 2), "New folder 2");
  const auto long_name = numbered_name(std::string(100, 'x'), 12);
  EXPECT_EQ(long_name, std::string(97, 'x') + " 12");
}

TEST(NoteFields, AcceptsOnlyHexColours) {
  EXPECT_EQ(fields::normalize_color("#22AA55"), "#22aa55");
  EXPECT_EQ(fields::normalize_color("#abc"), "#abc");
  EXPECT_EQ(fields::normalize_color("#aabbccdd"), "#aabbccdd");
  for (const char* bad : {"red", "#ab", "#abcdeg", "22aa55", "#22aa55;x", ""}) {
    EXPECT_EQ(fields::normalize_color(bad), std::nullopt) << bad;
  }
}

TEST(NoteFields, KnowsTheSixOrders) {
  for (const char* name :
       {"name_asc", "name_desc", "modified_desc", "modified_asc", "created_desc", "created_asc"}) {
    const auto order = parse_order(name);
    ASSERT_TRUE(order) << name;
    EXPECT_EQ(order_name(*order), name);
  }
  EXPECT_EQ(parse_order("NAME_ASC"), std::nullopt);
}

TEST(NoteSearch, ParsesWordsAndTagFilters) {
  struct Case {
    std::string q;
    std::vector<std::string> words, tags;
  } cases[] = {
      {"Photo-Synthesis  tag:#Bio", {"photo", "synthesis"}, {"bio"}},
      {"'; DROP TABLE notes; --", {"drop", "table", "notes"}, {}},
      {"\x01x\x02y NEAR(a", {"xy", "near", "a"}, {}},
      {"tag:", {"tag"}, {}},
      {"TAG:Exam tag:two", {}, {"exam", "two"}},
  };
  for (const auto& c : cases) {
    const auto q = search::parse_note_query(c.q);
    EXPECT_EQ(q.words, c.words) << c.q;
    EXPECT_EQ(q.tags, c.tags) << c.q;
  }
}

TEST(NoteSearch, MarksMatchesAndDropsStrayMarkers) {
  const auto s = search::marked_snippet("We \x01measured\x02 photosynthesis\nrates, Photo too.",
                                        {"measured", "photo"});
  ASSERT_TRUE(s);
  EXPECT_EQ(*s, "We \x01measured\x02 \x01photosynthesis\x02 rates, \x01Photo\x02 too.");
  EXPECT_EQ(search::marked_snippet("nothing here", {"photo"}), std::nullopt);
  const auto windowed = search::marked_snippet(std::string(500, 'a') + " needle", {"needle"}, 40);
  ASSERT_TRUE(windowed);
  EXPECT_NE(windowed->find("\x01needle\x02"), std::string::npos);
}

}  // namespace
}  // namespace qv::notes
