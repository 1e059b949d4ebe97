// The areas whose export is their tables, one file per table.
#include "areas/exports/part.h"

namespace qv::exports {

// The lists of a spec are filled by position: `card_tags` has to spell out "id" to reach its third
// list, while a bare name such as `cards` leaves the others at their defaults.
AreaPart cards_part() {
  return tables_part("flashcards", {{"cards"},
                                    {"card_tags", {"id"}, {"name_key"}},
                                    {"card_tag_links", {"card_id", "tag_id"}},
                                    {"card_schedules", {"card_id"}},
                                    {"card_reviews"}});
}

// registry.cpp declares this function itself, so a change of name or namespace here has to be made
// there too, or the link fails.
AreaPart metrics_part() {
  return tables_part("metrics", {{"units"}, {"metrics"}, {"metric_entries"}});
}

AreaPart goals_part() { return tables_part("goals", {{"goals"}}); }

// The last three tables name the schedule together with the date, since one schedule can have rows
// for many dates.
AreaPart schedules_part() {
  return tables_part("schedules", {{"schedules", {"id"}, {"name_key"}},
                                   {"schedule_completions", {"schedule_id", "original_date"}},
                                   {"schedule_skips", {"schedule_id", "original_date"}},
                                   {"schedule_moves", {"schedule_id", "original_date"}}});
}

}  // namespace qv::exports

namespace qv::exports {

AreaPart fitness_part() {
  return tables_part("fitness", {{"exercises"},
                                 {"exercise_options"},
                                 {"workout_plans"},
                                 {"plan_exercises"},
                                 {"plan_sets"},
                                 {"workouts"},
                                 {"workout_exercises"},
                                 {"set_logs"}});
}

AreaPart diagrams_part() { return tables_part("diagrams", {{"diagrams", {"id"}, {"name_key"}}}); }

// `chat_message_files` names both ids, as a message alone does not single out a row when it has
// several files.
AreaPart chats_part() {
  return tables_part("chats", {{"chat_folders"},
                               {"chats"},
                               {"chat_messages"},
                               {"chat_message_files", {"message_id", "file_id"}}});
}

}  // namespace qv::exports
