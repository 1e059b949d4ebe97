// The schedule step: recurring moments to look back, as tasks on the schedule.
#include "areas/metrics/input.h"
#include "areas/notes/text.h"
#include "areas/onboarding/questionnaire.h"
#include "areas/schedules/store.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/days.h"

namespace qv::onboarding {

namespace json = boost::json;

namespace {

// A reflection is both an answer option and a recurrence rule. The weekday or month-day list that
// does not apply to `freq` stays empty.
struct Reflection {
  const char* value;
  const char* name;
  const char* detail;
  schedules::Freq freq;
  std::vector<int> by_weekday;   // weekly: ISO weekdays
  std::vector<int> by_monthday;  // monthly: days of the month
};

// Weekday 7 is Sunday in ISO numbering, matching the detail text \"Every Sunday\"; the two have to
// be changed together.
const std::vector<Reflection>& reflections() {
  static const std::vector<Reflection> list{
      {"daily", "Daily journal", "Every day", schedules::Freq::day, {}, {}},
      {"weekly", "Weekly review", "Every Sunday", schedules::Freq::week, {7}, {}},
      {"monthly", "Monthly review", "On the 1st of every month", schedules::Freq::month, {}, {1}},
  };
  return list;
}

// Whether the `reflections` answer lists this value. An absent answer or one that is not an array
// means no, and entries that are not text are passed over.
bool chosen(const json::object& answers, std::string_view value) {
  const auto* v = answers.if_contains("reflections");
  if (!v || !v->is_array()) return false;
  for (const auto& item : v->as_array())
    if (item.is_string() && item.as_string() == value) return true;
  return false;
}

}  // namespace

AreaSetup reflections_setup() {
  AreaSetup s;
  std::vector<Option> options;
  for (const auto& r : reflections()) options.push_back({r.value, r.name});
  s.step = {
      "Schedule",
      "Time set aside to look back.",
      {{"reflections", "multi", "Make time to reflect", "Each becomes a task on your schedule.",
        json::array{"weekly"}, std::nullopt, std::nullopt, options, std::nullopt, std::nullopt}}};
  s.items = [](const json::object& answers) {
    std::vector<StarterItem> out;
    // Items come out in table order whatever the order of the answer: [\"monthly\", \"daily\"]
    // gives \"Daily journal\", then \"Monthly review\".
    for (const auto& r : reflections())
      if (chosen(answers, r.value)) out.push_back({"schedule", r.name, std::string(r.detail)});
    return out;
  };
  s.exists = [](Target& t, const StarterItem& item) {
    // Matches by name whatever the schedule's kind or rule, so the user's own \"weekly review\"
    // also counts as the starter one.
    return !t.c.run("SELECT 1 FROM schedules WHERE account_id = ? AND name_key = ? LIMIT 1",
                    {t.account_id, notes::text::lower(item.name)})
                .rows.empty();
  };
  s.create = [](Target& t, const StarterItem& item) {
    for (const auto& r : reflections()) {
      // The names in the table differ, so at most one entry gets past this line and one schedule
      // is inserted.
      if (item.name != r.name) continue;
      // The account's calendar supplies both the first day of the week and the time zone used
      // below.
      const auto cal = metrics::calendar_of(t.c, t.account_id);
      schedules::Schedule sch;
      sch.id = crypto::uuid_v4();
      sch.name = r.name;
      // The item's kind is \"schedule\", but the stored schedule's own kind is \"task\".
      sch.kind = "task";
      sch.rule.freq = r.freq;
      sch.rule.by_weekday = r.by_weekday;
      sch.rule.by_monthday = r.by_monthday;
      sch.rule.week_start_day = cal.week_start;
      // The start is today in the account's zone: at 23:30 UTC, an account two hours ahead already
      // starts on the next day.
      sch.rule.starts_on = days::day_of(clock::now(), cal.zone);
      sch.created_at = sch.updated_at = clock::format_instant(clock::now());
      schedules::Store(t.c, t.account_id).insert(sch);
    }
  };
  return s;
}

}  // namespace qv::onboarding
