#pragma once
// The plan kinds: what a schedule is for, which subject field belongs to it,
// and whether its area exists yet. Areas that are added later switch their
// kind on here and name the table their subject lives in.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::schedules {

// One subject field of a schedule: its API name, column and where its
// records live (empty while the area is not built: every id is unknown).
struct SubjectField {
  const char* field;   // "noteFolderId"
  const char* column;  // "note_folder_id"
  const char* table;   // "note_folders", or "" while its area is not built
  const char* live;    // extra condition on that table ("deleted_at IS NULL")
};

struct Kind {
  const char* id;
  const char* label;
  int plan_minutes;
  bool built;                          // false: refused with "Not available yet"
  std::vector<SubjectField> subjects;  // the fields this kind may set
  std::optional<const char*> required_message;  // the first subject is required
  bool servings = false;
};

const std::vector<SubjectField>& subject_fields();  // all seven, in record order
const std::vector<Kind>& kinds();                   // in the "I plan to" order
const Kind* find_kind(std::string_view id);

}  // namespace qv::schedules

namespace qv::schedules {
// The name a schedule gets when its name is left blank; `subject` is the
// subject's name when it has one.
std::string default_name(std::string_view kind, const std::optional<std::string>& subject);
}  // namespace qv::schedules
