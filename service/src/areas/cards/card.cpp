/*
 * Maps card types to and from their names through one table, which both lookups scan, so a new
 * type needs a row in it before either can find it.
 */
#include "areas/cards/card.h"

namespace qv::cards {

namespace {
constexpr struct {
  CardType type;
  const char* name;
} kTypes[] = {{CardType::true_false, "true_false"},
              {CardType::multiple_choice, "multiple_choice"},
              {CardType::fill_blank, "fill_blank"},
              {CardType::free_text, "free_text"},
              {CardType::numeric, "numeric"}};
}  // namespace

std::optional<CardType> parse_type(std::string_view name) {
  for (const auto& t : kTypes) {
    if (name == t.name) return t.type;
  }
  return std::nullopt;
}

const char* type_name(CardType type) {
  for (const auto& t : kTypes) {
    if (t.type == type) return t.name;
  }
  // Reached only for a value without a row in kTypes.
  return "true_false";
}

}  // namespace qv::cards
