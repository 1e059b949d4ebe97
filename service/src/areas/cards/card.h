#pragma once
// A flashcard as the service keeps and returns it, and the answer a user
// gives to one in a review.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::cards {

enum class CardType { true_false, multiple_choice, fill_blank, free_text, numeric };

std::optional<CardType> parse_type(std::string_view name);
const char* type_name(CardType type);

struct Choice {
  std::string id;
  std::string text;
  bool is_correct = false;
  int position = 0;
};

struct Blank {
  int position = 0;
  std::string answer;
  std::vector<std::string> alternatives;
};

struct CardTag {
  std::string id;
  std::string name;
  std::optional<std::string> color;
  std::string created_at;
  std::string updated_at;
};

struct Card {
  std::string id;
  CardType type = CardType::true_false;
  std::string front;
  std::string back;
  std::optional<bool> bool_answer;
  std::optional<double> numeric_answer;
  double numeric_tolerance = 0;
  std::vector<std::string> free_text_answers;
  bool fuzzy_match = false;
  int fuzzy_distance = 1;
  std::vector<Choice> choices;  // in position order
  std::vector<Blank> blanks;    // in position order
  std::vector<CardTag> tags;
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;
};

// What the user answered. `kind` decides which member holds it.
struct Response {
  enum class Kind { boolean, choices, blanks, text, number, self };
  Kind kind = Kind::self;
  bool value = false;               // boolean
  std::vector<std::string> ids;     // choices
  std::vector<std::string> values;  // blanks, one per blank in order
  std::string text;                 // text
  double number = 0;                // number
};

}  // namespace qv::cards
