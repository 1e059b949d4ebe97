#pragma once
// Onboarding: a questionnaire made of one step per area, and the starter kit
// the answers ask for. Each area contributes one `AreaSetup` in a file of its
// own (core_setup.cpp, notes_setup.cpp, ...), listed once in registry.cpp.
//
// Contract of an area's setup:
// - `step` holds its questions; a question's `id` is unique across areas.
// - `items` turns the answers (already checked, see answers.h) into the
//   starter items the area would create; it reads only its own answers and
//   treats an absent answer as "nothing chosen", so a partial answer set (the
//   skip set) creates nothing it did not ask for.
// - `exists` tells whether the account already has an item of that kind and
//   name (ignoring case); such an item is skipped, never created twice.
// - `create` makes one item inside the commit's transaction.
// - `apply` (optional) changes the account itself (name, settings).

#include <boost/json.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::onboarding {

struct Option {
  std::string value;
  std::string label;
};

struct Question {
  std::string id;
  std::string kind;  // "number", "text", "single", "multi" or "boolean"
  std::string title;
  std::string description;
  boost::json::value default_value;      // null when there is none
  std::optional<std::string> requires_;  // "<id>", "<id>=<value>" or "<id>!=<value>"
  std::optional<std::string> unit;       // "weight", ...
  std::vector<Option> options;           // single and multi
  std::optional<double> min;             // numbers
  std::optional<double> max;
  std::size_t max_length = 200;  // texts, in code points
};

struct Step {
  std::string title;
  std::string description;
  std::vector<Question> questions;
};

struct StarterItem {
  std::string kind;  // "note", "project", "metric", "plan", "flashcards", "goal", "schedule"
  std::string name;
  std::optional<std::string> detail;
};

// Where an area's setup runs: one account, inside one write transaction.
struct Target {
  db::Connection& c;
  db::Dialect dialect;
  const std::string& account_id;
};

struct AreaSetup {
  Step step;
  std::function<std::vector<StarterItem>(const boost::json::object& answers)> items;
  std::function<bool(Target&, const StarterItem&)> exists;
  std::function<void(Target&, const StarterItem&)> create;
  std::function<void(Target&, const boost::json::object& answers)> apply;
};

AreaSetup core_setup();
AreaSetup notes_setup();
AreaSetup flashcards_setup();
AreaSetup trackers_setup();
AreaSetup fitness_setup();
AreaSetup reflections_setup();

// Every area's setup, in the order its step is shown.
const std::vector<AreaSetup>& registry();

boost::json::object to_json(const Question& q);
boost::json::object to_json(const Step& s);
boost::json::object to_json(const StarterItem& item);

}  // namespace qv::onboarding
