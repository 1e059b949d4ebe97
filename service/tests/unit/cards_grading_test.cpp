/*
 * Tests answer grading, card input helpers and the SM-2 schedule. The grading test reads a shared
 * JSON table, builds a Card and a Response from each case with card_of() and response_of(), and
 * compares the verdict of grade() with the expected one, which may be empty. The other tests call
 * their functions directly. The SM-2 test passes each returned state on to the next call, so its
 * steps depend on their order.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "areas/cards/card_input.h"
#include "areas/cards/grading.h"
#include "areas/cards/sm2.h"

namespace qv::cards {
namespace {

namespace json = boost::json;

// Copies the keys that a case contains and leaves Card's defaults for the rest. The type key is
// required and must name a known type, since the parse result is dereferenced directly.
Card card_of(const json::object& o) {
  Card c;
  c.type = *parse_type(std::string(o.at("type").as_string()));
  // A null here or in numericAnswer leaves the field unset. The optional keys further down are
  // converted directly, so they must hold their proper type when present.
  if (auto* v = o.if_contains("boolAnswer"); v && v->is_bool()) c.bool_answer = v->as_bool();
  if (auto* v = o.if_contains("numericAnswer"); v && v->is_number())
    c.numeric_answer = v->to_number<double>();
  if (auto* v = o.if_contains("numericTolerance")) c.numeric_tolerance = v->to_number<double>();
  if (auto* v = o.if_contains("fuzzyMatch")) c.fuzzy_match = v->as_bool();
  if (auto* v = o.if_contains("fuzzyDistance"))
    c.fuzzy_distance = static_cast<int>(v->to_number<double>());
  if (auto* v = o.if_contains("freeTextAnswers")) {
    for (const auto& a : v->as_array()) c.free_text_answers.emplace_back(a.as_string());
  }
  if (auto* v = o.if_contains("choices")) {
    for (const auto& ch : v->as_array()) {
      // The grading table supplies the id and correctness; text stays empty and position 0.
      c.choices.push_back(
          {std::string(ch.at("id").as_string()), "", ch.at("isCorrect").as_bool(), 0});
    }
  }
  if (auto* v = o.if_contains("blanks")) {
    for (const auto& b : v->as_array()) {
      Blank blank;
      blank.answer = b.at("answer").as_string();
      // Every blank needs an alternatives array, even an empty one, because at() throws on a
      // missing key.
      for (const auto& a : b.at("alternatives").as_array())
        blank.alternatives.emplace_back(a.as_string());
      c.blanks.push_back(blank);
    }
  }
  return c;
}

// The kind string decides which single value field is filled. An unknown kind returns the Response
// as it was constructed.
Response response_of(const json::object& o) {
  Response r;
  const std::string kind(o.at("kind").as_string());
  if (kind == "bool") {
    r.kind = Response::Kind::boolean;
    r.value = o.at("value").as_bool();
  } else if (kind == "choices") {
    r.kind = Response::Kind::choices;
    for (const auto& id : o.at("choiceIds").as_array()) r.ids.emplace_back(id.as_string());
  } else if (kind == "blanks") {
    r.kind = Response::Kind::blanks;
    for (const auto& v : o.at("values").as_array()) r.values.emplace_back(v.as_string());
  } else if (kind == "text") {
    r.kind = Response::Kind::text;
    r.text = o.at("value").as_string();
  } else if (kind == "number") {
    r.kind = Response::Kind::number;
    r.number = o.at("value").to_number<double>();
  }
  return r;
}

TEST(CardGrading, FollowsTheSharedTable) {
  std::ifstream in(QV_SOURCE_ROOT "/testdata/card-grading.json");
  ASSERT_TRUE(in) << "testdata/card-grading.json";
  std::stringstream text;
  text << in.rdbuf();
  const auto table = json::parse(text.str());
  const auto& cases = table.at("cases").as_array();
  // Stops a truncated table from passing with hardly any cases checked.
  ASSERT_GT(cases.size(), 20u);
  for (const auto& c : cases) {
    const auto& o = c.as_object();
    const auto verdict =
        grade(card_of(o.at("card").as_object()), response_of(o.at("response").as_object()));
    const auto& want = o.at("correct");
    // Null in the table means that grade() gives no verdict at all, which differs from judging the
    // answer wrong.
    if (want.is_null()) {
      EXPECT_EQ(verdict, std::nullopt) << o.at("name").as_string();
    } else {
      EXPECT_EQ(verdict, std::optional<bool>(want.as_bool())) << o.at("name").as_string();
    }
  }
}

TEST(CardInput, CountsBlanksAsRunsOfTwoOrMoreUnderscores) {
  EXPECT_EQ(count_blanks("The capital is ___."), 1u);
  EXPECT_EQ(count_blanks("__ and ____"), 2u);
  EXPECT_EQ(count_blanks("snake_case"), 0u);
}

TEST(CardInput, ChoicesKeepTheirIdsByTextThenPosition) {
  const std::vector<Choice> before = {{"id-a", "Red", true, 0}, {"id-b", "Blue", false, 1}};
  std::vector<Choice> after = {
      {"", "Blue", false, 0}, {"", "Crimson", true, 1}, {"", "Green", false, 2}};
  assign_choice_ids(before, after);
  EXPECT_EQ(after[0].id, "id-b");  // same text, moved
  EXPECT_NE(after[1].id, "id-a");  // position 1 held Blue, whose id is taken
  // No earlier choice stood at position 2 and none had this text, so the id has to be a new one.
  EXPECT_FALSE(after[2].id.empty());
  std::vector<Choice> edited = {{"", "Scarlet", true, 0}, {"", "Blue", false, 1}};
  assign_choice_ids(before, edited);
  EXPECT_EQ(edited[0].id, "id-a");  // edited text keeps its position's id
  EXPECT_EQ(edited[1].id, "id-b");
}

TEST(Sm2, StepsThroughOneSixThenEase) {
  Sm2State s;
  // A first rating of 3 gives one day and a second gives six, both without touching the ease of
  // 2.5.
  auto step = sm2_next(s, 3);
  EXPECT_EQ(step.state.interval_days, 1);
  EXPECT_DOUBLE_EQ(step.state.ease, 2.5);
  step = sm2_next(step.state, 3);
  EXPECT_EQ(step.state.interval_days, 6);
  // Rating 4 raises the ease by 0.1 before the interval is computed: 6 × 2.6 = 15.6 rounds to 16,
  // whereas the old ease would have given 15.
  step = sm2_next(step.state, 4);
  EXPECT_DOUBLE_EQ(step.state.ease, 2.6);
  EXPECT_EQ(step.state.interval_days, 16);  // round(6 × 2.6)
  // Rating 1 is a lapse: repetitions go back to 0, the ease drops by 0.2 from 2.6 to 2.4, and the
  // card returns in minutes instead of days.
  step = sm2_next(step.state, 1);
  EXPECT_EQ(step.due_in, std::chrono::minutes{10});
  EXPECT_EQ(step.state.repetitions, 0);
  EXPECT_EQ(step.state.lapses, 1);
  EXPECT_DOUBLE_EQ(step.state.ease, 2.4);
  // The ease has a floor of 1.3. Rating 1 would otherwise take 1.35 down to 1.15, and rating 2
  // must stop at the same floor.
  Sm2State low{1.35, 10, 3, 0};
  EXPECT_DOUBLE_EQ(sm2_next(low, 2).state.ease, 1.3);
  EXPECT_DOUBLE_EQ(sm2_next(low, 1).state.ease, 1.3);
}

}  // namespace
}  // namespace qv::cards
