/*
 * Checks how request bodies become typed fields and how failures become error documents.
 * parse_body_object() turns text into a JSON object or throws ApiError with status 400. BodyReader
 * then reads fields by name, notes a problem for a bad one and carries on, and finish() throws the
 * collected problems together with status 422. The last test builds such an error directly and
 * checks its JSON form.
 */
#include "core/body.h"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace qv {
namespace {

TEST(Body, MalformedJsonAndOtherTypesAnswer400) {
  for (const char* text : {"{", "{\"a\":}", "[1,2]", "\"text\"", "12", "nul"}) {
    try {
      parse_body_object(text);
      ADD_FAILURE() << text;
    } catch (const ApiError& e) {
      EXPECT_EQ(e.status(), 400) << text;
      EXPECT_EQ(e.code(), "invalid");
    }
  }
  // An empty body counts as an empty object, not as malformed JSON.
  EXPECT_TRUE(parse_body_object("").empty());
  // Deep nesting must also end in ApiError and not in some other exception.
  EXPECT_THROW(parse_body_object(std::string(100, '[') + std::string(100, ']')), ApiError);
}

TEST(Body, CollectsEveryFieldError) {
  const auto body = parse_body_object(
      R"({"name": 5, "count": 1.5, "flag": "yes", "whole": 3.0, "big": 12345678901, "obj": []})");
  BodyReader in(body);
  EXPECT_FALSE(in.string("name"));
  EXPECT_FALSE(in.integer("count"));
  EXPECT_FALSE(in.boolean("flag"));
  // 3.0 has no fractional part and is accepted as an integer, while 1.5 above is refused.
  EXPECT_EQ(in.integer("whole"), 3);
  // This value doesn't fit in 32 bits, so integers must be read as 64-bit.
  EXPECT_EQ(in.integer("big"), 12345678901);
  EXPECT_EQ(in.object("obj"), nullptr);
  EXPECT_FALSE(in.string("missing", true));
  try {
    in.finish();
    FAIL();
  } catch (const ApiError& e) {
    EXPECT_EQ(e.status(), 422);
    std::vector<std::string> fields;
    for (const auto& f : e.errors()) fields.push_back(f.field);
    // Errors keep the order in which the fields were read; "whole" and "big" were valid and add
    // none.
    EXPECT_EQ(fields, (std::vector<std::string>{"name", "count", "flag", "obj", "missing"}));
    EXPECT_EQ(e.errors().back().message, "Required");
  }
}

TEST(Body, NullCountsAsAbsent) {
  const auto body = parse_body_object(R"({"name": null})");
  BodyReader in(body);
  // The field is optional here, so null gives an empty result and leaves no error for finish() to
  // throw.
  EXPECT_FALSE(in.string("name"));
  EXPECT_NO_THROW(in.finish());
}

TEST(Problem, DocumentHasEveryMember) {
  auto error = invalid({{"name", "invalid", "Required"}, {"startsOn/0", "invalid", "Bad day"}});
  error.with_extension("currentVersion", 7);
  const auto doc = error.to_json("4bf92f3577b34da6a3ce929d0e0e4736");
  EXPECT_EQ(doc.at("status"), 422);
  EXPECT_EQ(doc.at("code"), "invalid");
  EXPECT_EQ(doc.at("traceId"), "4bf92f3577b34da6a3ce929d0e0e4736");
  // An extension becomes a top-level member beside the standard ones.
  EXPECT_EQ(doc.at("currentVersion"), 7);
  EXPECT_EQ(doc.at("errors").as_array().size(), 2u);
  EXPECT_EQ(doc.at("errors").as_array()[1].as_object().at("field"), "startsOn/0");
  EXPECT_TRUE(doc.at("title").is_string());
  EXPECT_TRUE(doc.at("type").is_string());
}

}  // namespace
}  // namespace qv
