/*
 * Turns a card's JSON body into a CardInput, gathering field errors in one BodyReader instead of
 * stopping at the first. read_card_input reads the type and the shared fields, then calls the
 * reader for that type, which may rely on the front being read already. List entries report under
 * paths such as choices/0/text, and faulty ones may leave half-filled items in the CardInput, so
 * nothing in it counts until finish() has passed. assign_choice_ids is a separate step that
 * carries ids over from a card's earlier choices.
 */
#include "areas/cards/card_input.h"

#include <boost/json.hpp>
#include <cmath>
#include <set>

#include "areas/cards/grading.h"
#include "core/crypto.h"
#include "core/fields.h"

namespace qv::cards {

namespace json = boost::json;

namespace {

// Returns null for a missing, null or mistyped list alike, with an error only for the last. The
// pointer looks into the body, which must outlive it.
const json::array* list_field(BodyReader& in, const json::object& body, std::string_view field) {
  const auto* v = body.if_contains(field);
  if (!v || v->is_null()) return nullptr;
  if (!v->is_array()) {
    in.fail(std::string(field), "Must be a list");
    return nullptr;
  }
  return &v->as_array();
}

// A trimmed item text of 1 to 500 code points, or nothing after a field error.
std::optional<std::string> item_text(BodyReader& in, const json::value& v, const std::string& field,
                                     const char* required = "Required") {
  if (!v.is_string()) {
    in.fail(field, "Expected text");
    return std::nullopt;
  }
  // Trimming comes before both checks, so white space alone counts as missing and surrounding
  // spaces don't use up the limit.
  auto text = fields::trim(v.as_string());
  if (text.empty()) {
    in.fail(field, required);
    return std::nullopt;
  }
  if (fields::code_points(text) > kItemTextMax) {
    in.fail(field, fields::too_long_message(kItemTextMax));
    return std::nullopt;
  }
  return text;
}

// An empty result means absent, null or already reported, so a caller that requires the number
// must look at the body itself to tell these apart.
std::optional<double> number_field(BodyReader& in, const json::object& body,
                                   std::string_view field) {
  const auto* v = body.if_contains(field);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_number()) {
    in.fail(std::string(field), "Must be a number");
    return std::nullopt;
  }
  const double d = v->to_number<double>();
  if (!std::isfinite(d)) {
    in.fail(std::string(field), "Must be a number");
    return std::nullopt;
  }
  return d;
}

// Returns trimmed names, dropping repeats that differ only in case and keeping the first spelling:
// Math, math, Art gives Math, Art.
std::vector<std::string> tag_names(BodyReader& in, const json::object& body) {
  std::vector<std::string> names;
  const auto* list = list_field(in, body, "tags");
  if (!list) return names;
  std::set<std::string> keys;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto field = "tags/" + std::to_string(i);
    const auto& v = (*list)[i];
    if (!v.is_string()) {
      in.fail(field, "Expected text");
      continue;
    }
    if (auto message = fields::check_record_name(v.as_string(), kTagNameMax)) {
      in.fail(field, *message);
      continue;
    }
    auto name = fields::trim(v.as_string());
    if (keys.insert(lower(name)).second) names.push_back(std::move(name));
  }
  // Counts what is left after dropping repeats, so 21 entries with one repeated still pass.
  if (names.size() > kTagsPerCard) in.fail("tags", "At most 20 tags per card");
  return names;
}

// Positions come from the place in the sent list. The closing checks use the sent length n, not
// the number of choices kept, so an unreadable entry doesn't also cause a complaint about too few.
void read_choices(BodyReader& in, const json::object& body, CardInput& card) {
  const auto* list = list_field(in, body, "choices");
  const std::size_t n = list ? list->size() : 0;
  bool any_correct = false;
  for (std::size_t i = 0; i < n; ++i) {
    const auto base = "choices/" + std::to_string(i);
    const auto& v = (*list)[i];
    if (!v.is_object()) {
      in.fail(base, "Expected a choice");
      continue;
    }
    const auto& o = v.as_object();
    Choice c;
    c.position = static_cast<int>(i);
    if (const auto* text = o.if_contains("text")) {
      if (auto t = item_text(in, *text, base + "/text")) c.text = *t;
    } else {
      in.fail(base + "/text", "Required");
    }
    if (const auto* correct = o.if_contains("isCorrect"); correct && !correct->is_null()) {
      if (!correct->is_bool()) {
        in.fail(base + "/isCorrect", "Expected true or false");
      } else {
        c.is_correct = correct->as_bool();
      }
    }
    any_correct = any_correct || c.is_correct;
    card.choices.push_back(std::move(c));
  }
  if (n < 2) {
    in.fail("choices", "Add at least 2 choices.");
  } else if (n > kChoicesMax) {
    in.fail("choices", "At most 10 choices.");
  } else if (!any_correct) {
    in.fail("choices", "Mark at least one choice correct.");
  }
}

// Compares the answers with the blanks counted in the trimmed front, so card.front must be set
// first. An empty front means that it already failed, and the checks against it are skipped.
void read_blanks(BodyReader& in, const json::object& body, CardInput& card) {
  const auto in_front = count_blanks(card.front);
  if (!card.front.empty() && in_front == 0) {
    in.fail("front", "Type two underscores (__) in the front where the blank goes.");
  }
  const auto* list = list_field(in, body, "blanks");
  const std::size_t n = list ? list->size() : 0;
  for (std::size_t i = 0; i < n; ++i) {
    const auto base = "blanks/" + std::to_string(i);
    const auto& v = (*list)[i];
    if (!v.is_object()) {
      in.fail(base, "Expected a blank");
      continue;
    }
    const auto& o = v.as_object();
    Blank b;
    b.position = static_cast<int>(i);
    const auto needs = "Blank " + std::to_string(i + 1) + " needs an answer.";
    if (const auto* answer = o.if_contains("answer"); answer && !answer->is_null()) {
      if (auto t = item_text(in, *answer, base + "/answer", needs.c_str())) b.answer = *t;
    } else {
      in.fail(base + "/answer", needs);
    }
    if (const auto* alts = o.if_contains("alternatives"); alts && !alts->is_null()) {
      if (!alts->is_array()) {
        in.fail(base + "/alternatives", "Must be a list");
      } else if (alts->as_array().size() > kAlternativesMax) {
        in.fail(base + "/alternatives", "At most 19 alternatives");
      } else {
        const auto& a = alts->as_array();
        for (std::size_t j = 0; j < a.size(); ++j) {
          if (auto t = item_text(in, a[j], base + "/alternatives/" + std::to_string(j))) {
            b.alternatives.push_back(*t);
          }
        }
      }
    }
    card.blanks.push_back(std::move(b));
  }
  // At most one message about the count: with 3 blanks in the front and 2 answers it is "Blank 3
  // needs an answer.", with 1 blank and 3 answers it asks to remove the extra ones.
  if (n > kBlanksMax) {
    in.fail("blanks", "At most 20 blanks.");
  } else if (in_front > 0 && n != in_front) {
    // Every blank of the front needs an answer and every answer a blank.
    in.fail("blanks", n < in_front ? "Blank " + std::to_string(n + 1) + " needs an answer."
                                   : "The front has " + std::to_string(in_front) +
                                         (in_front == 1 ? " blank" : " blanks") +
                                         "; remove the extra answers.");
  }
}

// An absent list is accepted and leaves a card that grade() gives no verdict on. The size is
// checked before any entry is read.
void read_free_text(BodyReader& in, const json::object& body, CardInput& card) {
  const auto* list = list_field(in, body, "freeTextAnswers");
  if (!list) return;
  if (list->size() > kFreeTextAnswersMax) {
    in.fail("freeTextAnswers", "At most 20 accepted answers");
    return;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    if (auto t = item_text(in, (*list)[i], "freeTextAnswers/" + std::to_string(i))) {
      card.free_text_answers.push_back(*t);
    }
  }
}

// Sets the distance only when near matches are on; otherwise it stays at the default 1 and a value
// out of range is ignored.
void read_fuzzy(BodyReader& in, CardInput& card) {
  card.fuzzy_match = in.boolean("fuzzyMatch").value_or(false);
  const auto distance = in.integer("fuzzyDistance");
  if (!card.fuzzy_match) return;
  if (distance) {
    if (*distance < 1 || *distance > 5) {
      in.fail("fuzzyDistance", "Between 1 and 5");
    } else {
      card.fuzzy_distance = static_cast<int>(*distance);
    }
  }
}

}  // namespace

std::size_t count_blanks(std::string_view front) {
  std::size_t runs = 0;
  for (std::size_t i = 0; i < front.size();) {
    if (front[i] != '_') {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < front.size() && front[j] == '_') ++j;
    // A run counts once however long it is, and a single underscore not at all: "a __ b ____ c_d"
    // holds 2.
    if (j - i >= 2) ++runs;
    i = j;
  }
  return runs;
}

CardInput read_card_input(const json::object& body) {
  BodyReader in(body);
  CardInput card;
  std::optional<CardType> type;
  if (auto name = in.string("type", true)) {
    type = parse_type(*name);
    if (!type) in.fail("type", "Choose one of the five card types");
  }
  if (auto front = in.string("front", true)) {
    if (auto message = fields::check_record_name(*front, kFrontMax)) {
      in.fail("front", *message);
    } else {
      card.front = fields::trim(*front);
    }
  }
  // Unlike the front, the back is kept untrimmed.
  if (auto back = in.string("back")) {
    if (auto message = fields::check_long_text(*back, kBackMax)) {
      in.fail("back", *message);
    } else {
      card.back = *back;
    }
  }
  card.tags = tag_names(in, body);
  card.archived = in.boolean("archived");
  if (type) {
    card.type = *type;
    switch (*type) {
      case CardType::true_false:
        card.bool_answer = in.boolean("boolAnswer");
        if (!card.bool_answer && in.ok()) in.fail("boolAnswer", "Required");
        break;
      case CardType::multiple_choice:
        read_choices(in, body, card);
        break;
      case CardType::fill_blank:
        read_blanks(in, body, card);
        read_fuzzy(in, card);
        break;
      case CardType::free_text:
        read_free_text(in, body, card);
        read_fuzzy(in, card);
        break;
      case CardType::numeric: {
        // number_field gives nothing for a malformed number too; looking at the body keeps that
        // case from also being reported as missing.
        const bool given = body.contains("numericAnswer") && !body.at("numericAnswer").is_null();
        card.numeric_answer = number_field(in, body, "numericAnswer");
        if (!given) in.fail("numericAnswer", "Numeric cards need an answer.");
        if (auto tolerance = number_field(in, body, "numericTolerance")) {
          if (*tolerance < 0) {
            in.fail("numericTolerance", "At least 0");
          } else {
            card.numeric_tolerance = *tolerance;
          }
        }
        break;
      }
    }
  }
  in.finish();
  return card;
}

// Two passes, so that texts claim their old ids before positions do. From Red (a), Blue (b) to
// Green, Red: Red takes a first; Green finds a, the id at its position, used up and gets a new
// one. A single pass would have given a to Green.
void assign_choice_ids(const std::vector<Choice>& before, std::vector<Choice>& after) {
  std::set<std::string> used;
  for (auto& c : after) {
    // Empty marks a choice as still without an id for the second pass.
    c.id.clear();
    for (const auto& old : before) {
      if (old.text == c.text && !used.count(old.id)) {
        c.id = old.id;
        used.insert(old.id);
        break;
      }
    }
  }
  for (std::size_t i = 0; i < after.size(); ++i) {
    if (!after[i].id.empty()) continue;
    if (i < before.size() && !used.count(before[i].id)) {
      after[i].id = before[i].id;
      used.insert(before[i].id);
    } else {
      after[i].id = crypto::uuid_v4();
    }
  }
}

}  // namespace qv::cards
