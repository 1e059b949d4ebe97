// The notes step: a few notes to start writing from.
#include "areas/notes/note_fields.h"
#include "areas/notes/store.h"
#include "areas/onboarding/questionnaire.h"

namespace qv::onboarding {

namespace json = boost::json;

namespace {

// `value` is the option's value in the answer, `title` names both the item and the note, `detail`
// is shown with the item, and `body` is the note's markdown.
struct StarterNote {
  const char* value;
  const char* title;
  const char* detail;
  const char* body;
};

// The order here is the order of the options and of the items. Titles must differ once passed
// through name_key, because `find` returns the first match.
constexpr StarterNote kNotes[] = {
    {"welcome", "Getting started", "How notes, links and tags work",
     "# Getting started\n\nWrite in markdown: **bold**, *italic*, `code` and lists.\n\n"
     "- Type `@` to link another note; its backlinks show the way back.\n"
     "- Add tags to group notes across folders.\n"
     "- Press the search shortcut to find anything from one box.\n"},
    {"journal", "Journal", "A page for what happened today",
     "# Journal\n\nOne heading a day, newest first.\n"},
    {"reading", "Reading list", "Books and articles to get to", "# Reading list\n\n- [ ] \n"},
};

// Expects a key already made with notes::name_key and applies the same function to each title, so
// both sides are compared in the same form. Returns nullptr when none matches.
const StarterNote* find(std::string_view title_key) {
  for (const auto& n : kNotes) {
    if (notes::name_key(n.title) == title_key) return &n;
  }
  return nullptr;
}

}  // namespace

AreaSetup notes_setup() {
  AreaSetup s;
  std::vector<Option> options;
  for (const auto& n : kNotes) options.push_back({n.value, n.title});
  s.step = {"Notes",
            "Notes to start writing from.",
            {{"starter_notes", "multi", "Which notes should we start you with?",
              "Each becomes a note at the top of your notes.", json::array{"welcome"}, std::nullopt,
              std::nullopt, std::move(options), std::nullopt, std::nullopt}}};
  s.items = [](const json::object& answers) {
    std::vector<StarterItem> out;
    const auto* chosen = answers.if_contains("starter_notes");
    if (!chosen || !chosen->is_array()) return out;
    // The table drives the outer loop, so items follow its order rather than the answer's:
    // [\"journal\", \"welcome\"] gives \"Getting started\" first, then \"Journal\". Unknown values
    // match nothing.
    for (const auto& n : kNotes) {
      for (const auto& v : chosen->as_array()) {
        if (v.is_string() && v.as_string() == n.value) out.push_back({"note", n.title, n.detail});
      }
    }
    return out;
  };
  s.exists = [](Target& t, const StarterItem& item) {
    // Rows with deleted_at set are left out, so a starter note the user has deleted does not block
    // a new one of the same title.
    return !t.c.run(
                   "SELECT 1 FROM notes WHERE account_id = ? AND deleted_at IS NULL"
                   " AND title_key = ? LIMIT 1",
                   {t.account_id, notes::name_key(item.name)})
                .rows.empty();
  };
  s.create = [](Target& t, const StarterItem& item) {
    // The item carries no body, so the starter is looked up again by title; the body stays empty
    // if it is not found.
    const auto* starter = find(notes::name_key(item.name));
    notes::NewNote n;
    n.title = item.name;
    n.body = starter ? starter->body : "";
    notes::Store(t.c, t.dialect, t.account_id).create_note(n);
  };
  return s;
}

}  // namespace qv::onboarding
