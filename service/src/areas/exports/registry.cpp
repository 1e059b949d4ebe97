// The areas an export holds. An area that lands adds its part (one file
// under parts/) and one line here.
#include "areas/exports/part.h"

namespace qv::exports {

AreaPart account_part();
AreaPart notes_part();
AreaPart files_part();
AreaPart cards_part();
AreaPart metrics_part();
AreaPart goals_part();
AreaPart schedules_part();
AreaPart feedback_part();
AreaPart fitness_part();
AreaPart diagrams_part();
AreaPart chats_part();

const std::vector<AreaPart>& area_parts() {
  static const std::vector<AreaPart> parts{
      account_part(),   notes_part(),   files_part(),    cards_part(), metrics_part(), goals_part(),
      schedules_part(), fitness_part(), diagrams_part(), chats_part(), feedback_part()};
  return parts;
}

}  // namespace qv::exports
