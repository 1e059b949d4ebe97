#pragma once
// The verdict on an answer, by the same rules as the web client's review
// page (one table of cases drives both sides' tests):
//
// - true/false: the answer equals the card's.
// - multiple choice: the chosen ids are exactly the correct ones, and the
//   card has at least one correct choice.
// - fill-blank: every blank matches its answer or one of its alternatives.
// - text: none (self-graded) without accepted answers or for a `self`
//   response, else a match with one accepted answer.
// - numeric: |response − answer|, rounded to nine decimals, is at most the
//   tolerance; none when the card has no answer.
//
// Texts match after trimming (the JavaScript trim set), Unicode lower-casing
// and collapsing white-space runs to one space, when both their lengths and
// their Levenshtein distance (over code points) are within the allowed
// distance: `fuzzyDistance` with near matches on, else 0.

#include <optional>
#include <string>
#include <string_view>

#include "areas/cards/card.h"

namespace qv::cards {

// Unicode full lower-casing (the root locale's, as String.prototype.toLowerCase).
std::string lower(std::string_view utf8);
std::string normalize_answer(std::string_view utf8);
std::size_t levenshtein(std::u32string_view a, std::u32string_view b);
bool text_matches(std::string_view expected, std::string_view given, int allowed);
bool within_tolerance(double answer, double tolerance, double given);

// true or false, or nothing when the card is self-graded. The response's
// kind must fit the card's type (checked when the review is read).
std::optional<bool> grade(const Card& card, const Response& response);

}  // namespace qv::cards
