/*
 * Lays a request body over a schedule and then puts the result in a normal form. The kind is
 * settled first, since it decides which subject fields survive; then come the rule's parts, the
 * checks on the rule as a whole, and last the name, which may need the subject's name. Field
 * errors are collected rather than thrown, so `s` can be half changed on return and callers must
 * finish the reader before storing it. Unknown subjects throw at once.
 */
#include "areas/schedules/payload.h"

#include <algorithm>
#include <boost/json.hpp>

#include "areas/notes/text.h"
#include "areas/schedules/kinds.h"
#include "core/fields.h"

namespace qv::schedules {

namespace json = boost::json;

namespace {

constexpr std::size_t kNameMax = 200;

std::optional<std::vector<int>> int_list(BodyReader& in, const json::object& body,
                                         std::string_view field, const std::string& message,
                                         const std::function<bool(std::int64_t)>& ok) {
  // An absent field gives nothing, so the caller keeps the base's list, while an explicit null
  // gives an empty list, which clears it. A bad list also gives nothing, but with its error
  // recorded.
  const auto* v = body.if_contains(field);
  if (!v) return std::nullopt;
  if (v->is_null()) return std::vector<int>{};
  if (!v->is_array()) {
    in.fail(std::string(field), "Must be a list");
    return std::nullopt;
  }
  std::vector<int> out;
  for (const auto& item : v->as_array()) {
    if (!item.is_int64() && !item.is_uint64()) {
      in.fail(std::string(field), message);
      return std::nullopt;
    }
    const auto n = item.is_int64() ? item.as_int64() : static_cast<std::int64_t>(item.as_uint64());
    if (!ok(n)) {
      in.fail(std::string(field), message);
      return std::nullopt;
    }
    out.push_back(static_cast<int>(n));
  }
  return out;
}

std::optional<days::Day> day_field(BodyReader& in, const json::object& body,
                                   std::string_view field, bool& present) {
  // Set from the body itself, so that the caller can tell an explicit null from an absent field;
  // both return nothing.
  present = body.contains(field);
  auto text = in.string(field);
  if (!text) return std::nullopt;
  if (auto message = fields::check_calendar_day(*text)) {
    in.fail(std::string(field), *message);
    return std::nullopt;
  }
  return days::parse(*text);
}

}  // namespace

std::optional<std::string> time_of_day(std::string_view t) {
  auto digit = [&](std::size_t i) { return i < t.size() && t[i] >= '0' && t[i] <= '9'; };
  // The length check comes first because the lines below index t[2] and t[5] directly. Once the
  // characters are known to be digits, comparing two-character strings equals comparing numbers:
  // "24:00" fails as "24" > "23", and "09:30:45" passes and is cut to "09:30".
  if (t.size() != 5 && t.size() != 8) return std::nullopt;
  if (!digit(0) || !digit(1) || t[2] != ':' || !digit(3) || !digit(4)) return std::nullopt;
  if (t.size() == 8 && (t[5] != ':' || !digit(6) || !digit(7) || t.substr(6, 2) > "59"))
    return std::nullopt;
  if (t.substr(0, 2) > "23" || t.substr(3, 2) > "59") return std::nullopt;
  return std::string(t.substr(0, 5));
}

void apply_payload(BodyReader& in, const json::object& body, Schedule& s,
                   const SubjectLookup& lookup) {
  // Kind first: the subject fields and the default name depend on it.
  if (auto kind = in.string("kind")) {
    const auto* k = find_kind(*kind);
    if (!k) {
      in.fail("kind", "Choose what you plan to do");
    } else if (!k->built) {
      in.fail("kind", "Not available yet");
    } else {
      s.kind = k->id;
    }
  }
  const Kind* kind = find_kind(s.kind);
  if (!kind || !kind->built) {
    // A refused kind has already recorded its own message, so only a body without one gets it
    // here. Nothing below can be checked without a kind.
    if (!body.contains("kind")) in.fail("kind", "Choose what you plan to do");
    return;
  }

  // Subject fields: only the kind's own are kept; the others are cleared.
  const auto& all = subject_fields();
  std::optional<std::string> subject_name;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& f = all[i];
    // Compares pointers, not text. This works because kinds() copies its fields from
    // subject_fields(), so equal names share one literal; a field built elsewhere would not match.
    const bool own = std::any_of(kind->subjects.begin(), kind->subjects.end(),
                                 [&](const SubjectField& o) { return o.field == f.field; });
    if (!own) {
      s.subjects[i].reset();
      continue;
    }
    if (body.contains(f.field)) {
      if (body.at(f.field).is_null()) {
        s.subjects[i].reset();
      } else if (auto id = in.string(f.field)) {
        if (fields::check_record_id(*id)) throw not_found();
        s.subjects[i] = notes::text::lower(*id);
      }
    }
    // Runs for an id kept from the base as well as a new one, which also supplies the name for
    // default_name(). The first name in record order wins.
    if (s.subjects[i]) {
      auto name = lookup(f.table, f.live, *s.subjects[i]);
      if (!name) throw not_found();
      if (!subject_name) subject_name = name;
    }
  }
  // Only the kind's first subject can be required: a meal would need its recipeId, while its
  // mealId stays optional.
  if (kind->required_message && !kind->subjects.empty()) {
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].field == kind->subjects.front().field && !s.subjects[i]) {
        in.fail(kind->subjects.front().field, *kind->required_message);
      }
    }
  }
  if (!kind->servings) s.servings.reset();

  if (auto freq = in.string("freq")) {
    if (auto f = parse_freq(*freq)) {
      s.rule.freq = *f;
    } else {
      in.fail("freq", "Choose how it repeats");
    }
  }
  if (auto interval = in.integer("interval")) {
    if (*interval < 1) {
      in.fail("interval", "At least 1");
    } else if (*interval > 1000) {
      in.fail("interval", "At most 1000");
    } else {
      s.rule.interval = static_cast<int>(*interval);
    }
  }
  if (auto list = int_list(in, body, "byWeekday", "Weekdays are 1 to 7",
                           [](std::int64_t n) { return n >= 1 && n <= 7; })) {
    s.rule.by_weekday = *list;
  }
  if (auto list = int_list(in, body, "byMonthday", "Days are 1 to 31, or -1 for the last day",
                           [](std::int64_t n) { return (n >= 1 && n <= 31) || n == -1; })) {
    s.rule.by_monthday = *list;
  }
  if (body.contains("timeOfDay")) {
    if (body.at("timeOfDay").is_null()) {
      s.time_of_day.reset();
    } else if (auto t = in.string("timeOfDay")) {
      if (auto cut = time_of_day(*t)) {
        s.time_of_day = *cut;
      } else {
        in.fail("timeOfDay", "Use HH:MM");
      }
    }
  }
  bool present = false;
  if (auto d = day_field(in, body, "startsOn", present)) s.rule.starts_on = *d;
  // A start can't be cleared, so null is an error here, whereas a null endsOn below removes the
  // end.
  if (present && body.at("startsOn").is_null()) in.fail("startsOn", "Choose a start date");
  if (auto d = day_field(in, body, "endsOn", present)) {
    s.rule.ends_on = *d;
  } else if (present && body.at("endsOn").is_null()) {
    s.rule.ends_on.reset();
  }

  // The rule as a whole.
  auto& r = s.rule;
  // std::unique only drops neighbours, so the sort must come first: [5, 1, 5] becomes [1, 5].
  std::sort(r.by_weekday.begin(), r.by_weekday.end());
  r.by_weekday.erase(std::unique(r.by_weekday.begin(), r.by_weekday.end()), r.by_weekday.end());
  {
    // The last-day marker -1 would sort to the front, so it is taken out and put back at the end:
    // [-1, 31, 1, 31] becomes [1, 31, -1].
    std::vector<int> days_;
    bool last = false;
    for (int d : r.by_monthday) (d == -1 ? last = true : (days_.push_back(d), false));
    std::sort(days_.begin(), days_.end());
    days_.erase(std::unique(days_.begin(), days_.end()), days_.end());
    if (last) days_.push_back(-1);
    r.by_monthday = days_;
  }
  // Parts that the frequency does not use are cleared before the checks, so leftovers of an
  // earlier frequency raise no error. Going from week to day drops the weekdays, and going back to
  // week needs them sent again.
  if (r.freq == Freq::once) {
    r.interval = 1;
    r.ends_on.reset();
  }
  if (r.freq != Freq::week) r.by_weekday.clear();
  if (r.freq != Freq::month) r.by_monthday.clear();
  if (r.freq == Freq::week && r.by_weekday.empty())
    in.fail("byWeekday", "Pick at least one weekday");
  if (r.freq == Freq::month && r.by_monthday.empty())
    in.fail("byMonthday", "Pick at least one day");
  if (r.ends_on && *r.ends_on < r.starts_on) in.fail("endsOn", "Must be on or after the start");

  // The name last: a blank one takes the kind's default.
  if (body.contains("name") && !body.at("name").is_null()) {
    // A name of blanks is trimmed to nothing and so takes the default. An absent or null name
    // keeps the base's, so changing the kind does not rename a schedule that has a name.
    if (auto name = in.string("name")) s.name = fields::trim(*name);
  }
  if (fields::code_points(s.name) > kNameMax) {
    in.fail("name", "At most 200 characters");
  } else if (s.name.empty()) {
    if (s.kind == "task") {
      in.fail("name", "Give the task a name");
    } else {
      s.name = default_name(s.kind, subject_name);
    }
  }
}

}  // namespace qv::schedules
