// The fitness step: a training split, whose days become starter workout plans
// of library exercises.
#include "areas/fitness/library.h"
#include "areas/fitness/plans.h"
#include "areas/onboarding/questionnaire.h"

namespace qv::onboarding {

namespace json = boost::json;

namespace {

struct StarterExercise {
  const char* slug;  // the library exercise
  int sets;
  int repetitions;
};

struct StarterPlan {
  const char* name;
  std::vector<StarterExercise> exercises;
};

// One answer to the `split` question: `value` is what the answer holds, `label` is what the user
// sees, and `plans` may be empty.
struct Split {
  const char* value;
  const char* label;
  std::vector<StarterPlan> plans;
};

constexpr int kRestSeconds = 90;

// The splits offered, each with the plans it starts with; "none" starts with nothing.
const std::vector<Split>& splits() {
  // Built once on first use and kept until the program ends, so chosen_split can hand out pointers
  // into it.
  static const std::vector<Split> list{
      {"full_body",
       "Full body",
       {{"Full body",
         {{"goblet-squat", 3, 10},
          {"push-up", 3, 10},
          {"one-arm-dumbbell-row", 3, 10},
          {"romanian-deadlift", 3, 10}}}}},
      {"upper_lower",
       "Upper and lower body",
       {{"Upper body",
         {{"dumbbell-bench-press", 3, 10}, {"lat-pulldown", 3, 10}, {"seated-cable-row", 3, 10}}},
        {"Lower body",
         {{"barbell-back-squat", 3, 8}, {"romanian-deadlift", 3, 10}, {"walking-lunge", 3, 12}}}}},
      {"push_pull_legs",
       "Push, pull and legs",
       {{"Push day",
         {{"dumbbell-bench-press", 3, 10}, {"incline-dumbbell-press", 3, 10}, {"chest-dip", 3, 8}}},
        {"Pull day",
         {{"pull-up", 3, 6}, {"bent-over-barbell-row", 3, 10}, {"lat-pulldown", 3, 10}}},
        {"Leg day",
         {{"barbell-back-squat", 3, 8}, {"romanian-deadlift", 3, 10}, {"walking-lunge", 3, 12}}}}},
      {"none", "No workouts for now", {}},
  };
  return list;
}

// Finds the split by its value. An absent answer, one that is not text and an unknown value all
// give nullptr, which `items` treats as nothing chosen.
const Split* chosen_split(const json::object& answers) {
  const auto* v = answers.if_contains("split");
  if (!v || !v->is_string()) return nullptr;
  for (const auto& s : splits())
    if (v->as_string() == s.value) return &s;
  return nullptr;
}

// Counts the exercises for the item's detail line: the \"Full body\" plan has four, giving \"4
// exercises\", while a plan with one would read \"1 exercise\".
std::string detail_of(const StarterPlan& plan) {
  const auto n = plan.exercises.size();
  return std::to_string(n) + (n == 1 ? " exercise" : " exercises");
}

}  // namespace

AreaSetup fitness_setup() {
  AreaSetup s;
  std::vector<Option> options;
  // The options come from the same table that chosen_split searches, so a split added there is
  // offered and recognised without another change.
  for (const auto& split : splits()) options.push_back({split.value, split.label});
  s.step = {"Workouts",
            "Plans to follow when you train.",
            {{"split", "single", "How do you like to train?",
              "Each training day becomes a workout plan you can change later.", "full_body",
              std::nullopt, std::nullopt, options, std::nullopt, std::nullopt}}};
  s.items = [](const json::object& answers) {
    // One item per plan: \"upper_lower\" gives \"Upper body\" and \"Lower body\", both with \"3
    // exercises\"; \"none\" has an empty plan list and gives nothing.
    std::vector<StarterItem> out;
    if (const auto* split = chosen_split(answers))
      for (const auto& plan : split->plans) out.push_back({"plan", plan.name, detail_of(plan)});
    return out;
  };
  s.exists = [](Target& t, const StarterItem& item) {
    return fitness::has_plan_named(t.c, t.account_id, item.name);
  };
  s.create = [](Target& t, const StarterItem& item) {
    // `create` receives the item but not the answers, so the plan is found again by name across
    // all splits. Plan names must therefore stay unique in the table: the first match wins.
    for (const auto& split : splits()) {
      for (const auto& plan : split.plans) {
        if (item.name != plan.name) continue;
        std::vector<fitness::ItemInput> items;
        for (const auto& e : plan.exercises) {
          fitness::ItemInput in;
          // The table names exercises by slug; the plan stores the id looked up here.
          in.exercise_id = fitness::library_id(e.slug);
          // The set count is expanded into separate sets: {\"goblet-squat\", 3, 10} becomes three
          // sets of 10 repetitions, each with a rest of 90.
          for (int i = 0; i < e.sets; ++i) {
            fitness::SetInput set;
            set.repetitions = e.repetitions;
            set.rest = kRestSeconds;
            in.sets.push_back(set);
          }
          items.push_back(std::move(in));
        }
        fitness::insert_plan(t.c, t.account_id, plan.name, "", items);
        // Leaves both loops, so one item makes one plan.
        return;
      }
    }
  };
  return s;
}

}  // namespace qv::onboarding
