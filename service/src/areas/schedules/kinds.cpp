/*
 * Holds two constant tables, the subject fields and the plan kinds, and derives a blank schedule's
 * name from them. Each table is built on first use and lives until the program ends, so the
 * references and pointers handed out stay valid. kinds() copies its fields out of
 * subject_fields(), and a field's position in that list is also its index in a schedule's
 * subjects.
 */
#include "areas/schedules/kinds.h"

namespace qv::schedules {

const std::vector<SubjectField>& subject_fields() {
  static const std::vector<SubjectField> all{
      {"metricId", "metric_id", "metrics", ""},
      {"projectId", "project_id", "projects", ""},
      {"planId", "plan_id", "workout_plans", "deleted_at IS NULL"},
      {"tagId", "tag_id", "", ""},
      {"noteFolderId", "note_folder_id", "note_folders", "deleted_at IS NULL"},
      {"recipeId", "recipe_id", "", ""},
      {"mealId", "meal_id", "", ""},
  };
  return all;
}

namespace {
// An unknown name gives a field of null pointers that matches no entry, so names passed in from
// kinds() must be spelled as in the table above.
SubjectField field(std::string_view name) {
  for (const auto& f : subject_fields())
    if (name == f.field) return f;
  return {};
}
}  // namespace

const std::vector<Kind>& kinds() {
  static const std::vector<Kind> all{
      {"metric", "Record a metric", 15, true, {field("metricId")}, "Choose a metric"},
      {"project", "Work on a project", 60, true, {field("projectId")}, "Choose a project"},
      {"workout", "Work out", 60, true, {field("planId")}, std::nullopt},
      {"review", "Review flashcards", 20, false, {field("tagId")}, std::nullopt},
      {"note", "Write a note", 30, true, {field("noteFolderId")}, std::nullopt},
      {"task", "Complete a task", 30, true, {}, std::nullopt},
      {"meal", "Eat a meal", 30, false, {field("recipeId"), field("mealId")}, "Choose a recipe",
       true},
      {"cook", "Cook a recipe", 60, false, {field("recipeId")}, "Choose a recipe", true},
  };
  return all;
}

const Kind* find_kind(std::string_view id) {
  for (const auto& k : kinds())
    if (id == k.id) return &k;
  return nullptr;
}

}  // namespace qv::schedules

namespace qv::schedules {

std::string default_name(std::string_view kind, const std::optional<std::string>& subject) {
  // An empty subject name counts as none, so a metric gives "Log a metric" and not "Log ". Kinds
  // without a line below ignore the subject and take their label.
  const bool named = subject && !subject->empty();
  if (kind == "metric") return named ? "Log " + *subject : "Log a metric";
  if (kind == "project") return named ? "Work on " + *subject : "Work on a project";
  if (kind == "meal") return named ? *subject : "Eat a meal";
  if (kind == "cook") return named ? "Cook " + *subject : "Cook a recipe";
  const auto* k = find_kind(kind);
  return k ? k->label : "";
}

}  // namespace qv::schedules
