// The core's step: the user's name and units. It creates no items; its
// answers change the account (name) and its settings (`units`).
#include "areas/account/account_store.h"
#include "areas/onboarding/questionnaire.h"

namespace qv::onboarding {

namespace json = boost::json;

// Builds the step and its four callbacks. Unlike the other areas, the work here is in `apply`,
// which edits the account row instead of creating items.
AreaSetup core_setup() {
  AreaSetup s;
  // Question fields are filled by position, so an unused field still needs its placeholder. The
  // final 80 in `name` replaces the default max_length of 200.
  s.step = {"About you",
            "How Quorvantis addresses you and measures things.",
            {
                {"name",
                 "text",
                 "What should we call you?",
                 "Shown on your dashboard and your account page.",
                 nullptr,
                 std::nullopt,
                 std::nullopt,
                 {},
                 std::nullopt,
                 std::nullopt,
                 80},
                {"units",
                 "single",
                 "Which units do you use?",
                 "Weights and distances are shown in these units.",
                 "metric",
                 std::nullopt,
                 std::nullopt,
                 {{"metric", "Metric (kg, km)"}, {"imperial", "Imperial (lb, mi)"}},
                 std::nullopt,
                 std::nullopt},
            }};
  // With no items, planned() never pairs this area with one, so the routes do not reach `exists`
  // or `create` below.
  s.items = [](const json::object&) { return std::vector<StarterItem>{}; };
  s.exists = [](Target&, const StarterItem&) { return false; };
  s.create = [](Target&, const StarterItem&) {};
  s.apply = [](Target& t, const json::object& answers) {
    const auto* name = answers.if_contains("name");
    const auto* units = answers.if_contains("units");
    if (!name && !units) return;
    const auto account = account::find_by_id(t.c, t.account_id);
    if (!account) return;
    account::AccountChange change;
    // as_string throws on a value of another kind, so this relies on the answers having been
    // checked first.
    if (name) change.name = std::string(name->as_string());
    if (units) {
      json::object settings;
      boost::system::error_code ec;
      // With an error_code, bad JSON is reported instead of thrown. Settings that do not parse, or
      // are not an object, give way to a fresh object.
      auto parsed = json::parse(account->settings, ec);
      if (!ec && parsed.is_object()) settings = std::move(parsed.as_object());
      // Only this key is replaced; the other parsed settings are kept, as the whole object is
      // written back.
      settings["units"] = *units;
      change.settings = json::serialize(settings);
    }
    account::update(t.c, t.account_id, change);
  };
  return s;
}

}  // namespace qv::onboarding
