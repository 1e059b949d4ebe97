/*
 * Gathers the areas' setups into one fixed list and turns their steps, questions and starter items
 * into JSON for the routes. The list's order decides the order of steps, of planned items and of
 * the `apply` calls. Converting a step converts its questions in turn.
 */
#include "areas/onboarding/questionnaire.h"

namespace qv::onboarding {

namespace json = boost::json;

// Built once on first use and never changed afterwards, so planned() can keep pointers to its
// elements.
const std::vector<AreaSetup>& registry() {
  // One line per area; the core's step comes first.
  static const std::vector<AreaSetup> setups{core_setup(),       notes_setup(),
                                             trackers_setup(),   fitness_setup(),
                                             flashcards_setup(), reflections_setup()};
  return setups;
}

// `default` is present even when null, while unset optional fields and an empty option list are
// left out.
json::object to_json(const Question& q) {
  json::object o{{"id", q.id},
                 {"kind", q.kind},
                 {"title", q.title},
                 {"description", q.description},
                 {"default", q.default_value}};
  if (q.requires_) o["requires"] = *q.requires_;
  if (q.unit) o["unit"] = *q.unit;
  if (!q.options.empty()) {
    json::array options;
    for (const auto& opt : q.options) {
      options.push_back(json::object{{"value", opt.value}, {"label", opt.label}});
    }
    o["options"] = std::move(options);
  }
  if (q.min) o["min"] = *q.min;
  if (q.max) o["max"] = *q.max;
  return o;
}

json::object to_json(const Step& s) {
  json::array questions;
  for (const auto& q : s.questions) questions.push_back(to_json(q));
  return {{"title", s.title}, {"description", s.description}, {"questions", std::move(questions)}};
}

json::object to_json(const StarterItem& item) {
  json::object o{{"kind", item.kind}, {"name", item.name}};
  // An item without a detail has no `detail` key, rather than a null one.
  if (item.detail) o["detail"] = *item.detail;
  return o;
}

}  // namespace qv::onboarding
