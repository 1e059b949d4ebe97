// The flashcards step: starter decks, each a tag with a few cards.
#include "areas/cards/grading.h"
#include "areas/cards/store.h"
#include "areas/onboarding/questionnaire.h"

namespace qv::onboarding {

namespace json = boost::json;

namespace {

struct StarterCard {
  const char* front;
  const char* back;
  bool answer;
};

// `name` serves three purposes: the starter item's name, the key deck_named looks up, and the tag
// put on the deck's cards.
struct Deck {
  const char* name;
  std::vector<StarterCard> cards;
};

// The deck is a function-local static, so references and pointers to it stay valid after the call.
const Deck& study_tips() {
  static const Deck deck{
      "Study tips",
      {{"Reviewing a card just before you would forget it makes the memory last longer.",
        "True: that is why due cards come back at growing intervals.", true},
       {"Rereading notes is as good as testing yourself.",
        "False: recalling an answer strengthens memory far more.", false},
       {"Rating a card Hard brings it back sooner than Good.", "True.", true},
       {"Grind reviews move the due dates of cards.",
        "False: Grind is practice; due dates stay as they are.", false}}};
  return deck;
}

// Picks a deck by the option value of the `language` question. Spanish is the fallback for a value
// not matched here, in line with that question's default, so a new language needs its own branch
// as well as an option.
const Deck& language_deck(std::string_view language) {
  static const Deck spanish{
      "Spanish basics",
      {{"\"Hola\" means \"hello\".", "True.", true},
       {"\"Gracias\" means \"please\".", "False: it means \"thank you\".", false},
       {"\"Agua\" means \"water\".", "True.", true}}};
  static const Deck french{
      "French basics",
      {{"\"Bonjour\" means \"good day\".", "True.", true},
       {"\"Merci\" means \"please\".", "False: it means \"thank you\".", false},
       {"\"Eau\" means \"water\".", "True.", true}}};
  static const Deck german{
      "German basics",
      {{"\"Hallo\" means \"hello\".", "True.", true},
       {"\"Danke\" means \"please\".", "False: it means \"thank you\".", false},
       {"\"Wasser\" means \"water\".", "True.", true}}};
  if (language == "french") return french;
  if (language == "german") return german;
  return spanish;
}

// Leads from an item's name back to its deck, comparing the text exactly. A deck missing from this
// list could still be offered by `items`, but `create` would find nothing and add no cards.
const Deck* deck_named(std::string_view name) {
  for (const Deck* d : {&study_tips(), &language_deck("spanish"), &language_deck("french"),
                        &language_deck("german")}) {
    if (d->name == name) return d;
  }
  return nullptr;
}

// The count is taken from the deck itself, so \"Study tips\" shows \"4 cards\" and a language deck
// \"3 cards\".
StarterItem item_of(const Deck& d) {
  return {"flashcards", d.name, std::to_string(d.cards.size()) + " cards"};
}

// True only for a boolean answer of true; an absent answer or one of another kind counts as no, so
// a partial answer set adds no deck.
bool answered_true(const json::object& answers, std::string_view id) {
  const auto* v = answers.if_contains(id);
  return v && v->is_bool() && v->as_bool();
}

}  // namespace

AreaSetup flashcards_setup() {
  AreaSetup s;
  s.step = {"Flashcards",
            "Decks to start studying with.",
            {{"flashcards",
              "boolean",
              "Start with a deck of study tips",
              "A few cards on how spaced review works.",
              true,
              std::nullopt,
              std::nullopt,
              {},
              std::nullopt,
              std::nullopt},
             {"learn_language",
              "boolean",
              "I'm learning a language",
              "Adds a deck of first words.",
              false,
              std::nullopt,
              std::nullopt,
              {},
              std::nullopt,
              std::nullopt},
             {"language",
              "single",
              "Which language?",
              "",
              "spanish",
              std::string("learn_language"),
              std::nullopt,
              {{"spanish", "Spanish"}, {"french", "French"}, {"german", "German"}},
              std::nullopt,
              std::nullopt}}};
  s.items = [](const json::object& answers) {
    std::vector<StarterItem> out;
    if (answered_true(answers, "flashcards")) out.push_back(item_of(study_tips()));
    // The language is read only behind this answer, so a `language` value without it adds nothing.
    // With \"german\" the item is \"German basics\", \"3 cards\".
    if (answered_true(answers, "learn_language")) {
      const auto* lang = answers.if_contains("language");
      out.push_back(item_of(language_deck(lang && lang->is_string() ? lang->as_string() : "")));
    }
    return out;
  };
  // A deck is its tag: a tag of that name (ignoring case) means the deck is there.
  s.exists = [](Target& t, const StarterItem& item) {
    // The name is lowered before the lookup because name_key is compared as is; \"Spanish basics\"
    // is looked up as \"spanish basics\".
    return !t.c.run("SELECT 1 FROM card_tags WHERE account_id = ? AND name_key = ? LIMIT 1",
                    {t.account_id, cards::lower(item.name)})
                .rows.empty();
  };
  s.create = [](Target& t, const StarterItem& item) {
    const Deck* deck = deck_named(item.name);
    // An item whose name matches no deck is passed over without an error.
    if (!deck) return;
    if (t.dialect == db::Dialect::postgres) {
      // Transaction-level advisory lock, released when the commit's transaction ends. The
      // \"cards:\" prefix gives it a different key text from the \"notes:\" lock post_commit takes
      // for the same account.
      t.c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"cards:" + t.account_id});
    }
    cards::Store store(t.c, t.dialect, t.account_id);
    for (const auto& card : deck->cards) {
      cards::CardInput in;
      // These cards are all of the true/false type, so the expected answer goes in `bool_answer`
      // and `back` carries the explanation.
      in.type = cards::CardType::true_false;
      in.front = card.front;
      in.back = card.back;
      in.bool_answer = card.answer;
      // This tag is what `exists` looks for. Without it the cards would be added, but a later run
      // would not recognise the deck and would add them again.
      in.tags = {deck->name};
      store.create_card(in);
    }
  };
  return s;
}

}  // namespace qv::onboarding
