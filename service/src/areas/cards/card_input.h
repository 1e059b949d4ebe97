#pragma once
// Reading a card's create or update body with the card form's rules and
// messages. Fields of other card types are dropped, so a card only ever
// carries the answer fields of its own type.

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "areas/cards/card.h"
#include "core/body.h"

namespace qv::cards {

constexpr std::size_t kFrontMax = 10000;
constexpr std::size_t kBackMax = 10000;
constexpr std::size_t kTagNameMax = 50;
constexpr std::size_t kTagsPerCard = 20;
constexpr std::size_t kItemTextMax = 500;
constexpr std::size_t kChoicesMax = 10;
constexpr std::size_t kBlanksMax = 20;
constexpr std::size_t kAlternativesMax = 19;
constexpr std::size_t kFreeTextAnswersMax = 20;

struct CardInput {
  CardType type = CardType::true_false;
  std::string front;
  std::string back;
  std::vector<std::string> tags;  // trimmed, deduplicated ignoring case, in order
  std::optional<bool> bool_answer;
  std::vector<Choice> choices;  // ids left empty: the store assigns them
  std::vector<Blank> blanks;
  std::vector<std::string> free_text_answers;
  std::optional<double> numeric_answer;
  double numeric_tolerance = 0;
  bool fuzzy_match = false;
  int fuzzy_distance = 1;
  std::optional<bool> archived;
};

// The blanks a fill-blank front holds: the pieces between runs of two or
// more underscores, less one.
std::size_t count_blanks(std::string_view front);

// Reads and checks the body; throws the field errors together.
CardInput read_card_input(const boost::json::object& body);

// Gives each incoming choice an id: the id of an earlier choice with the same
// text, else the id of the earlier choice at its position, else a new one.
// No id is given out twice.
void assign_choice_ids(const std::vector<Choice>& before, std::vector<Choice>& after);

}  // namespace qv::cards
