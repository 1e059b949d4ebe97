/*
 * Judges a response against a card and returns true, false or, for a self-graded card, nothing.
 * grade() picks the rule by card type; texts pass through normalized_points on both sides and then
 * matches_points, which works on code points so that a multi-byte character counts as one edit,
 * not several. The functions share no state, and lower() also serves the other card code for
 * folding tag names and ids.
 */
#include "areas/cards/grading.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "core/fields.h"

namespace qv::cards {

namespace {

std::u32string code_points_of(std::string_view utf8) {
  const auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
  std::u32string out;
  out.reserve(u.length());
  for (int32_t i = 0; i < u.length();) {
    const auto c = u.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    // Steps by one or two UTF-16 units, so a surrogate pair becomes a single code point.
    i += U16_LENGTH(c);
  }
  return out;
}

std::u32string normalized_points(std::string_view utf8) {
  const auto lowered = code_points_of(lower(utf8));
  std::u32string out;
  bool space = false;
  for (const char32_t c : lowered) {
    if (fields::is_space(c)) {
      space = true;
      continue;
    }
    // A space is written only when text came before the run and more follows it, which trims both
    // ends as well: "  New   York " becomes "new york".
    if (space && !out.empty()) out.push_back(U' ');
    space = false;
    out.push_back(c);
  }
  return out;
}

bool matches_points(const std::u32string& expected, const std::u32string& given, int allowed) {
  const auto a = static_cast<long>(expected.size());
  const auto b = static_cast<long>(given.size());
  // The distance is never below the difference in length, so this spares the full computation for
  // texts that can't match.
  if (std::labs(a - b) > allowed) return false;
  return static_cast<long>(levenshtein(expected, given)) <= allowed;
}

int allowed_distance(const Card& card) { return card.fuzzy_match ? card.fuzzy_distance : 0; }

}  // namespace

std::string lower(std::string_view utf8) {
  auto u = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), utf8.size()));
  u.toLower(icu::Locale::getRoot());
  std::string out;
  u.toUTF8String(out);
  return out;
}

std::string normalize_answer(std::string_view utf8) {
  const auto points = normalized_points(utf8);
  icu::UnicodeString u;
  for (const char32_t c : points) u.append(static_cast<UChar32>(c));
  std::string out;
  u.toUTF8String(out);
  return out;
}

// Keeps one row of the table, so memory grows with b only. After i rounds, row[j] is the distance
// between the first i code points of a and the first j of b; "cat" to "cut" ends at 1.
std::size_t levenshtein(std::u32string_view a, std::u32string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // Saved before it is overwritten, since the next column needs it as its diagonal.
      const auto above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

bool text_matches(std::string_view expected, std::string_view given, int allowed) {
  return matches_points(normalized_points(expected), normalized_points(given), allowed);
}

bool within_tolerance(double answer, double tolerance, double given) {
  // Math.round's rounding (half up) of the difference at nine decimals, so
  // that 0.4 − 0.3 is 0.1 and not 0.10000000000000003.
  const double difference = std::floor(std::fabs(given - answer) * 1e9 + 0.5) / 1e9;
  // At tolerance 0 a difference of 0.0000000004 rounds to 0 and passes; 0.0000000006 rounds to
  // 0.000000001 and fails.
  return difference <= tolerance;
}

std::optional<bool> grade(const Card& card, const Response& r) {
  using Kind = Response::Kind;
  switch (card.type) {
    case CardType::true_false:
      if (r.kind != Kind::boolean || !card.bool_answer) return false;
      return r.value == *card.bool_answer;
    case CardType::multiple_choice: {
      if (r.kind != Kind::choices) return false;
      std::set<std::string> correct;
      for (const auto& c : card.choices) {
        if (c.is_correct) correct.insert(c.id);
      }
      // Compared as sets, so order and repeats in the response don't matter.
      const std::set<std::string> chosen(r.ids.begin(), r.ids.end());
      return !correct.empty() && chosen == correct;
    }
    case CardType::fill_blank: {
      // Too few values would make the loop read past the end; extra ones are ignored.
      if (r.kind != Kind::blanks || r.values.size() < card.blanks.size()) return false;
      const int allowed = allowed_distance(card);
      for (std::size_t i = 0; i < card.blanks.size(); ++i) {
        const auto given = normalized_points(r.values[i]);
        bool ok = matches_points(normalized_points(card.blanks[i].answer), given, allowed);
        for (const auto& alt : card.blanks[i].alternatives) {
          ok = ok || matches_points(normalized_points(alt), given, allowed);
        }
        if (!ok) return false;
      }
      return true;
    }
    case CardType::free_text: {
      // Comes before the kind check, since a card without accepted answers is self-graded even for
      // a typed text.
      if (card.free_text_answers.empty() || r.kind == Kind::self) return std::nullopt;
      if (r.kind != Kind::text) return false;
      const auto given = normalized_points(r.text);
      const int allowed = allowed_distance(card);
      for (const auto& a : card.free_text_answers) {
        if (matches_points(normalized_points(a), given, allowed)) return true;
      }
      return false;
    }
    case CardType::numeric:
      if (!card.numeric_answer) return std::nullopt;
      if (r.kind != Kind::number) return false;
      return within_tolerance(*card.numeric_answer, card.numeric_tolerance, r.number);
  }
  return false;
}

}  // namespace qv::cards
