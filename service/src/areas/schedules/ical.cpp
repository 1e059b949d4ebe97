/*
 * Converts schedules to iCalendar text and back with libical. Export writes one VEVENT per live
 * schedule, with skips as EXDATE and moved occurrences as extra VEVENTs that share the UID and
 * carry a RECURRENCE-ID. Import goes the other way in two passes, first collecting the changed
 * occurrences by UID, then building a schedule from each main event. Whatever a schedule cannot
 * express becomes a reason, and that event is reported as skipped while the rest go on. Times
 * count as local to the account's zone throughout, and an unknown zone falls back to UTC.
 */
#include "areas/schedules/ical.h"

#include <date/date.h>
#include <libical/ical.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <map>
#include <memory>

#include "areas/schedules/kinds.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/fields.h"
#include "core/problem.h"

namespace qv::schedules::ical {

namespace json = boost::json;
using namespace std::chrono;

namespace {

// Bounds the search that turns COUNT into an end date, about 54 years of days. A daily rule with
// interval 1000 and COUNT 20 ends on day 19000 and passes; COUNT 21 would need day 20000 and is
// refused.
constexpr long kCountScanDays = 20000;

struct ComponentFree {
  void operator()(icalcomponent* c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

// Needs two-digit hours and minutes: "09:30" gives 570.
int minutes_of(const std::string& hhmm) {
  return std::stoi(hhmm.substr(0, 2)) * 60 + std::stoi(hhmm.substr(3, 2));
}

// ISO weekday (1 Monday … 7 Sunday) and libical's (1 Sunday … 7 Saturday).
short ical_weekday(int iso) { return static_cast<short>(iso == 7 ? 1 : iso + 1); }
int iso_weekday(int ical) { return ical == 1 ? 7 : ical - 1; }

// The null date has is_date set, so the result is a DATE until a caller clears that flag.
icaltimetype date_value(days::Day d) {
  const auto ymd = date::year_month_day{date::sys_days{d}};
  icaltimetype t = icaltime_null_date();
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  return t;
}

// Takes the calendar day as written, without any zone conversion.
days::Day day_of_value(const icaltimetype& t) {
  return days::Day{date::sys_days{date::year{t.year} / static_cast<unsigned>(t.month) / static_cast<unsigned>(t.day)}};
}

// How times are written: a DATE, or a local time in the account's zone (TZID),
// or UTC when the account's zone is UTC.
struct Writer {
  std::string zone;
  bool utc() const { return zone == "UTC"; }

  // No time gives an all-day DATE. A local time carries no zone in the value itself, so each
  // property built from it must also go through zoned().
  icaltimetype value(days::Day d, const std::optional<std::string>& time) const {
    icaltimetype t = date_value(d);
    if (!time) return t;
    t.is_date = 0;
    t.second = 0;
    const int m = minutes_of(*time);
    if (utc()) {
      t.hour = m / 60;
      t.minute = m % 60;
      // The UTC zone makes libical print the trailing Z.
      t.zone = icaltimezone_get_utc_timezone();
    } else {
      t.hour = m / 60;
      t.minute = m % 60;
    }
    return t;
  }

  // iCalendar allows a TZID neither on a DATE nor on a UTC time.
  void zoned(icalproperty* p, const icaltimetype& t) const {
    if (!t.is_date && !utc()) icalproperty_add_parameter(p, icalparameter_new_tzid(zone.c_str()));
  }

  // For UNTIL, which must be in UTC when the start has a zone: 09:00 in a zone two hours ahead
  // becomes 07:00Z.
  icaltimetype utc_instant(days::Day d, const std::string& time) const {
    const auto at = days::local_instant(d, minutes(minutes_of(time)), zone);
    const auto secs = duration_cast<seconds>(at.time_since_epoch()).count();
    return icaltime_from_timet_with_zone(static_cast<time_t>(secs), 0,
                                         icaltimezone_get_utc_timezone());
  }
};

icalrecurrencetype rrule_of(const Schedule& s, const Writer& w) {
  icalrecurrencetype r;
  icalrecurrencetype_clear(&r);
  r.interval = static_cast<short>(s.rule.interval);
  r.week_start = static_cast<icalrecurrencetype_weekday>(ical_weekday(s.rule.week_start_day));
  switch (s.rule.freq) {
    case Freq::day:
      r.freq = ICAL_DAILY_RECURRENCE;
      break;
    case Freq::week: {
      r.freq = ICAL_WEEKLY_RECURRENCE;
      std::size_t i = 0;
      for (int d : s.rule.by_weekday) r.by_day[i++] = ical_weekday(d);
      // libical reads the list up to this end marker.
      r.by_day[i] = ICAL_RECURRENCE_ARRAY_MAX;
      break;
    }
    case Freq::month: {
      r.freq = ICAL_MONTHLY_RECURRENCE;
      std::size_t i = 0;
      for (int d : s.rule.by_monthday) r.by_month_day[i++] = static_cast<short>(d);
      r.by_month_day[i] = ICAL_RECURRENCE_ARRAY_MAX;
      break;
    }
    // No frequency is set; export_calendar adds no RRULE to a one-off event.
    case Freq::once:
      break;
  }
  if (s.rule.ends_on) {
    // UNTIL is inclusive and has to be of the same type as DTSTART, so a timed rule ends at the
    // instant of its last occurrence and an all-day rule at a plain date.
    r.until = s.time_of_day ? w.utc_instant(*s.rule.ends_on, *s.time_of_day)
                            : date_value(*s.rule.ends_on);
  }
  return r;
}

// A timed event lasts as long as its kind plans, or 30 minutes if the kind is not found; an
// all-day event lasts 24 hours.
icaldurationtype length_of(const Schedule& s, bool timed) {
  const auto* k = find_kind(s.kind);
  return timed ? icaldurationtype_from_int((k ? k->plan_minutes : 30) * 60)
               : icaldurationtype_from_int(24 * 3600);
}

// Shared by main events and moved occurrences, which is why both get the same UID. The caller owns
// the returned component until it is added to a calendar, which then frees it.
icalcomponent* event_base(const Schedule& s, const Writer& w, days::Day on,
                          const std::optional<std::string>& time) {
  icalcomponent* ev = icalcomponent_new_vevent();
  icalcomponent_add_property(ev, icalproperty_new_uid((s.id + "@quorvantis").c_str()));
  icalcomponent_add_property(
      ev, icalproperty_new_dtstamp(icaltime_current_time_with_zone(icaltimezone_get_utc_timezone())));
  icalcomponent_add_property(ev, icalproperty_new_summary(s.name.c_str()));
  const auto start = w.value(on, time);
  auto* dtstart = icalproperty_new_dtstart(start);
  w.zoned(dtstart, start);
  icalcomponent_add_property(ev, dtstart);
  icalcomponent_add_property(ev, icalproperty_new_duration(length_of(s, time.has_value())));
  return ev;
}

// A schedule that ends today is still exported. A one-off is judged by the date it was moved to,
// if there is one, and stays while it awaits resolution.
bool expired(const Schedule& s, days::Day today) {
  if (s.rule.ends_on && *s.rule.ends_on < today) return true;
  if (s.rule.freq != Freq::once) return false;
  const auto on = s.moved_to ? *days::parse(*s.moved_to) : s.rule.starts_on;
  return on < today && !awaiting_resolution(s, today);
}

}  // namespace

std::string rrule_text(const Schedule& s, const std::string& zone) {
  const Writer w{days::known_zone_or_utc(zone)};
  auto r = rrule_of(s, w);
  char* text = icalrecurrencetype_as_string_r(&r);
  std::string out(text ? text : "");
  // The _r functions of libical hand over memory that the caller has to free.
  std::free(text);
  return out;
}

std::string export_calendar(Store& store, const std::string& zone, days::Day today) {
  Writer w{days::known_zone_or_utc(zone)};
  Component cal(icalcomponent_new_vcalendar());
  icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
  icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Quorvantis//Schedule//EN"));
  icalcomponent_add_property(cal.get(), icalproperty_new_calscale("GREGORIAN"));
  bool timed_any = false;
  // Events wait here because only after the last one is it known whether a VTIMEZONE is needed,
  // and that goes in ahead of them.
  std::vector<icalcomponent*> events;
  for (const auto& s : store.unarchived()) {
    if (expired(s, today)) continue;
    const auto first = first_date(s.rule);
    if (!first) continue;
    // DTSTART counts as an occurrence itself, so it has to be the first day the rule yields: a
    // Wednesday rule that starts on a Monday is written from the Wednesday.
    auto* ev = event_base(s, w, *first, s.time_of_day);
    timed_any = timed_any || s.time_of_day.has_value();
    if (s.rule.freq != Freq::once) icalcomponent_add_property(ev, icalproperty_new_rrule(rrule_of(s, w)));
    for (auto d : store.skips_of(s.id)) {
      // A skip on a day the rule does not yield has nothing to exclude.
      if (!falls_on(s.rule, d)) continue;
      // An EXDATE works only if it equals the occurrence's start, so it takes the schedule's own
      // time of day.
      const auto t = w.value(d, s.time_of_day);
      auto* p = icalproperty_new_exdate(t);
      w.zoned(p, t);
      icalcomponent_add_property(ev, p);
    }
    events.push_back(ev);
    for (const auto& m : store.moves_of(s.id)) {
      if (!falls_on(s.rule, m.original)) continue;
      auto* over = event_base(s, w, m.date, m.time_of_day);
      timed_any = timed_any || m.time_of_day.has_value();
      // Names the occurrence by its original start. One moved from Monday 09:00 to Tuesday 10:30
      // has DTSTART Tuesday 10:30 and RECURRENCE-ID Monday 09:00.
      const auto rid = w.value(m.original, s.time_of_day);
      auto* p = icalproperty_new_recurrenceid(rid);
      w.zoned(p, rid);
      icalcomponent_add_property(over, p);
      events.push_back(over);
    }
  }
  if (timed_any && !w.utc()) {
    if (auto* tz = icaltimezone_get_builtin_timezone(w.zone.c_str())) {
      // A clone, because the built-in zone is shared by the whole process and the TZID is changed
      // below. It must equal the TZID parameter on the events, or readers could not link the two.
      auto* vtz = icalcomponent_new_clone(icaltimezone_get_component(tz));
      if (auto* id = icalcomponent_get_first_property(vtz, ICAL_TZID_PROPERTY)) {
        icalproperty_set_tzid(id, w.zone.c_str());
      }
      icalcomponent_add_component(cal.get(), vtz);
    }
  }
  for (auto* ev : events) icalcomponent_add_component(cal.get(), ev);
  char* text = icalcomponent_as_ical_string_r(cal.get());
  std::string out(text ? text : "");
  std::free(text);
  return out;
}

namespace {

// Why an event cannot become a schedule, or nothing when it can.
using Reason = std::optional<std::string>;

// Reads times without converting them: a value in another zone is refused, so the local day and
// time of an accepted one are exactly those in the file.
struct Reader {
  std::string zone;

  // A time as a local day and time in the account's zone, or a reason.
  Reason read(icalproperty* p, days::Day& day, std::optional<std::string>& time) const {
    const auto t = icalproperty_get_dtstart(p);  // DATE / DATE-TIME values read the same
    return read_value(p, t, day, time);
  }

  // On success a DATE leaves time empty. A time with neither Z nor TZID is accepted as local to
  // the account.
  Reason read_value(icalproperty* p, const icaltimetype& t, days::Day& day,
                    std::optional<std::string>& time) const {
    if (icaltime_is_null_time(t)) return "It has no start";
    day = day_of_value(t);
    if (t.is_date) {
      time.reset();
      return std::nullopt;
    }
    if (t.second != 0) return "Its times have seconds";
    auto* tzid = icalproperty_get_first_parameter(p, ICAL_TZID_PARAMETER);
    if (icaltime_is_utc(t)) {
      if (zone != "UTC") return "Its times are in UTC, not in your time zone";
    } else if (tzid) {
      const std::string id = icalparameter_get_tzid(tzid);
      if (id != zone) return "Its time zone (" + id + ") is not yours";
    }
    char buf[6];
    std::snprintf(buf, sizeof buf, "%02d:%02d", t.hour, t.minute);
    time = std::string(buf);
    return std::nullopt;
  }
};

// A list that begins with the end marker holds nothing.
bool empty_list(const short* list) { return list[0] == ICAL_RECURRENCE_ARRAY_MAX; }

// Fills s.rule from the RRULE. s.time_of_day must already be read, because a timed UNTIL is
// compared with it. After a returned reason s is only partly filled and must be dropped.
Reason rule_from(const icalrecurrencetype& r, Schedule& s, days::Day start,
                 const std::string& zone) {
  if (r.rscale) return "It uses another calendar scale";
  if (!empty_list(r.by_second) || !empty_list(r.by_minute) || !empty_list(r.by_hour) ||
      !empty_list(r.by_year_day) || !empty_list(r.by_week_no) || !empty_list(r.by_month) ||
      !empty_list(r.by_set_pos))
    return "Its rule uses parts a schedule cannot hold";
  if (r.interval < 1 || r.interval > 1000) return "Its interval is outside 1 to 1000";
  s.rule.interval = r.interval;
  // Monday is the iCalendar default when WKST is absent.
  s.rule.week_start_day = iso_weekday(static_cast<int>(r.week_start == ICAL_NO_WEEKDAY
                                                           ? ICAL_MONDAY_WEEKDAY
                                                           : r.week_start));
  switch (r.freq) {
    case ICAL_DAILY_RECURRENCE:
      s.rule.freq = Freq::day;
      if (!empty_list(r.by_day) || !empty_list(r.by_month_day)) return "Its daily rule picks days";
      break;
    case ICAL_WEEKLY_RECURRENCE:
      s.rule.freq = Freq::week;
      if (!empty_list(r.by_month_day)) return "Its weekly rule picks days of the month";
      for (int i = 0; r.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        // A numbered weekday such as 2MO means the second Monday; a plain MO has position 0.
        if (icalrecurrencetype_day_position(r.by_day[i]) != 0) return "Its weekdays are numbered";
        s.rule.by_weekday.push_back(
            iso_weekday(static_cast<int>(icalrecurrencetype_day_day_of_week(r.by_day[i]))));
      }
      // Without BYDAY a weekly rule repeats on the weekday of its start; the monthly case below
      // does the same with the day of the month.
      if (s.rule.by_weekday.empty()) s.rule.by_weekday.push_back(days::iso_weekday(start));
      break;
    case ICAL_MONTHLY_RECURRENCE:
      s.rule.freq = Freq::month;
      if (!empty_list(r.by_day)) return "Its monthly rule picks weekdays";
      for (int i = 0; r.by_month_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const int d = r.by_month_day[i];
        // Of the days counted from the end only -1, the last day of the month, is accepted.
        if (!((d >= 1 && d <= 31) || d == -1)) return "Its monthly rule counts days from the end";
        s.rule.by_monthday.push_back(d);
      }
      if (s.rule.by_monthday.empty())
        s.rule.by_monthday.push_back(static_cast<int>(days::day_of_month(start)));
      break;
    default:
      return "It repeats in a way a schedule cannot (only daily, weekly and monthly)";
  }
  std::sort(s.rule.by_weekday.begin(), s.rule.by_weekday.end());
  s.rule.by_weekday.erase(std::unique(s.rule.by_weekday.begin(), s.rule.by_weekday.end()),
                          s.rule.by_weekday.end());
  {
    // Sorted without duplicates, with -1 moved to the end, where a plain sort would put it first:
    // 31, -1, 5, 5 becomes 5, 31, -1.
    std::vector<int> pos;
    bool last = false;
    for (int d : s.rule.by_monthday) (d == -1 ? (void)(last = true) : pos.push_back(d));
    std::sort(pos.begin(), pos.end());
    pos.erase(std::unique(pos.begin(), pos.end()), pos.end());
    if (last) pos.push_back(-1);
    s.rule.by_monthday = pos;
  }
  // Set before the count scan below, which calls falls_on and so needs the rest of the rule in
  // place.
  s.rule.starts_on = start;
  if (!icaltime_is_null_time(r.until)) {
    if (r.until.is_date) {
      s.rule.ends_on = day_of_value(r.until);
    } else {
      // The last local day whose occurrence starts at or before UNTIL.
      const auto until = clock::Instant{
          seconds{static_cast<long long>(icaltime_as_timet_with_zone(r.until, r.until.zone))}};
      auto d = days::day_of(until, zone);
      const int m = s.time_of_day ? minutes_of(*s.time_of_day) : 0;
      // With a daily 09:00 schedule, an UNTIL of 08:00 local time falls before that day's
      // occurrence, so the last day is the one before.
      if (days::local_instant(d, minutes(m), zone) > until) d = days::add(d, -1);
      s.rule.ends_on = d;
    }
  } else if (r.count > 0) {
    // Walks day by day from the start until the rule has matched COUNT times. Weekly on Monday and
    // Wednesday from a Monday with COUNT 3 matches days 0, 2 and 7, so the rule ends on day 7.
    int seen = 0;
    for (long i = 0; i < kCountScanDays; ++i) {
      const auto d = days::add(start, i);
      if (falls_on(s.rule, d) && ++seen == r.count) {
        s.rule.ends_on = d;
        break;
      }
    }
    if (!s.rule.ends_on) return "Its count reaches too far ahead";
  }
  if (s.rule.ends_on && *s.rule.ends_on < start) return "It ends before it starts";
  return std::nullopt;
}

// One changed occurrence from the file: the day it replaces and its new day and time, or a
// cancellation, which becomes a skip.
struct Override {
  days::Day original{};
  days::Day date{};
  std::optional<std::string> time;
  bool cancelled = false;
};

}  // namespace

// Throws only for a text that is too large or no calendar; a problem in a single event lands in
// the skipped list. A dry run makes the same checks and lists the same events, but stores nothing
// and returns no ids.
json::object import_calendar(Store& store, const std::string& text, const std::string& zone_in,
                             int week_start_day, bool dry_run) {
  if (text.size() > kImportMax) throw invalid({{"ics", "too_large", "At most 1 MiB"}});
  const Reader reader{days::known_zone_or_utc(zone_in)};
  Component cal(icalparser_parse_string(text.c_str()));
  if (!cal || icalcomponent_isa(cal.get()) != ICAL_VCALENDAR_COMPONENT)
    throw invalid({{"ics", "invalid", "This is not an iCalendar file"}});

  json::array created, skipped;
  auto skip = [&](const std::string& uid, const std::string& summary, const std::string& why) {
    skipped.push_back(json::object{{"uid", uid}, {"summary", summary}, {"reason", why}});
  };

  // Overrides first, by UID; a reason spoils the whole series.
  std::map<std::string, std::vector<Override>> overrides;
  std::map<std::string, std::string> spoiled;
  for (auto* ev = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT)) {
    auto* rid = icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY);
    if (!rid) continue;
    const char* uid = icalcomponent_get_uid(ev);
    if (!uid) continue;
    Override o;
    std::optional<std::string> rid_time;
    Reason why = reader.read_value(rid, icalproperty_get_recurrenceid(rid), o.original, rid_time);
    if (!why) {
      if (auto* st = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY)) {
        why = reader.read(st, o.date, o.time);
      } else {
        why = "A changed occurrence has no start";
      }
    }
    o.cancelled = icalcomponent_get_status(ev) == ICAL_STATUS_CANCELLED;
    // A later reason for the same UID replaces an earlier one. Overrides already collected for it
    // are not used, since the second pass checks spoiled first.
    if (why) spoiled[uid] = *why;
    else overrides[uid].push_back(o);
  }

  for (auto* ev = icalcomponent_get_first_component(cal.get(), ICAL_VEVENT_COMPONENT); ev;
       ev = icalcomponent_get_next_component(cal.get(), ICAL_VEVENT_COMPONENT)) {
    // Handled in the first pass. That had to be complete, since a changed occurrence may stand
    // before its main event in the file.
    if (icalcomponent_get_first_property(ev, ICAL_RECURRENCEID_PROPERTY)) continue;
    const std::string uid = icalcomponent_get_uid(ev) ? icalcomponent_get_uid(ev) : "";
    const std::string summary = icalcomponent_get_summary(ev) ? icalcomponent_get_summary(ev) : "";
    Schedule s;
    // The id is new and not taken from the file's UID, which only groups events and identifies
    // them in the answer. It is needed even in a dry run, because the moves refer to it.
    s.id = crypto::uuid_v4();
    s.kind = "task";
    s.name = fields::trim(summary);
    s.rule.week_start_day = week_start_day;
    if (s.name.empty()) { skip(uid, summary, "It has no title"); continue; }
    if (fields::code_points(s.name) > 200) { skip(uid, summary, "Its title is longer than 200 characters"); continue; }
    if (spoiled.count(uid)) { skip(uid, summary, spoiled[uid]); continue; }
    if (icalcomponent_get_first_property(ev, ICAL_RDATE_PROPERTY) ||
        icalcomponent_get_first_property(ev, ICAL_EXRULE_PROPERTY)) {
      skip(uid, summary, "It has extra dates or exclusion rules");
      continue;
    }
    auto* start_prop = icalcomponent_get_first_property(ev, ICAL_DTSTART_PROPERTY);
    if (!start_prop) { skip(uid, summary, "It has no start"); continue; }
    days::Day start{};
    if (auto why = reader.read(start_prop, start, s.time_of_day)) { skip(uid, summary, *why); continue; }
    auto* rrule = icalcomponent_get_first_property(ev, ICAL_RRULE_PROPERTY);
    // libical keeps the search position inside the component, so this continues from the RRULE
    // found just above. Another property lookup in between would break it.
    if (rrule && icalcomponent_get_next_property(ev, ICAL_RRULE_PROPERTY)) {
      skip(uid, summary, "It has more than one rule");
      continue;
    }
    if (!rrule) {
      s.rule.freq = Freq::once;
      s.rule.starts_on = start;
    } else if (auto why = rule_from(icalproperty_get_rrule(rrule), s, start, reader.zone)) {
      skip(uid, summary, *why);
      continue;
    }
    // iCalendar counts DTSTART as an occurrence even off the rule, while a schedule has only the
    // rule's days. A Wednesday rule with a Monday start is therefore refused.
    if (!falls_on(s.rule, start)) { skip(uid, summary, "Its first date is not one of its days"); continue; }
    // Exclusions and changed occurrences must land on the rule's days.
    std::vector<days::Day> skips;
    Reason bad;
    for (auto* p = icalcomponent_get_first_property(ev, ICAL_EXDATE_PROPERTY); p && !bad;
         p = icalcomponent_get_next_property(ev, ICAL_EXDATE_PROPERTY)) {
      days::Day d{};
      std::optional<std::string> t;
      bad = reader.read_value(p, icalproperty_get_exdate(p), d, t);
      // A bare date on a timed event also differs, because its time is empty.
      if (!bad && t != s.time_of_day) bad = "An excluded date has another time";
      // An exclusion off the rule's days changes nothing and is dropped without a reason.
      if (!bad && falls_on(s.rule, d)) skips.push_back(d);
    }
    std::vector<Move> moves;
    for (const auto& o : overrides[uid]) {
      if (bad) break;
      if (!falls_on(s.rule, o.original)) { bad = "A changed occurrence is not one of its days"; break; }
      if (o.cancelled) skips.push_back(o.original);
      else moves.push_back(Move{s.id, o.original, o.date, o.time});
    }
    // The last check comes before the first write, so a skipped event leaves nothing in the store.
    if (bad) { skip(uid, summary, *bad); continue; }
    json::object row{{"uid", uid}, {"name", s.name}};
    if (!dry_run) {
      s.created_at = s.updated_at = clock::format_instant(clock::now());
      // The schedule goes in first because its skips and moves refer to its id.
      store.insert(s);
      for (auto d : skips) store.set_skipped(s.id, d, true);
      for (const auto& m : moves) store.put_move(m);
      row["id"] = s.id;
    }
    created.push_back(row);
  }
  return json::object{{"created", created}, {"skipped", skipped}, {"dryRun", dry_run}};
}

}  // namespace qv::schedules::ical
