/*
 * Serves the schedules API: reading and changing schedules, listing occurrences, marking them
 * done, skipped or moved, and iCalendar in both directions. A handler checks what it can of the
 * path, query and body, then works inside read() or write(), which hand it a Store bound to the
 * caller's account. Where the answer depends on the current day or the zone, who() supplies them
 * from the same connection. Completions, skips and moves are keyed by an occurrence's original
 * day, so they are checked against the rule and not against the day it was moved to.
 */
#include "areas/schedules/routes.h"

#include <boost/json.hpp>

#include "areas/account/account_store.h"
#include "areas/notes/text.h"
#include "areas/schedules/ical.h"
#include "areas/schedules/kinds.h"
#include "areas/schedules/occurrences.h"
#include "areas/schedules/payload.h"
#include "areas/schedules/store.h"
#include "core/body.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/cursor.h"
#include "core/fields.h"

namespace qv::schedules {

namespace json = boost::json;

namespace {

// The limit for a request body unless add_routes gives a route its own, as it does for the import.
constexpr std::size_t kBodyLimit = 64 * 1024;
// Bounds how many unresolved tasks today_feed adds to the day's occurrences.
constexpr std::size_t kUnresolvedMax = 200;

using Handler = ServiceHandler;

// What a request needs to know of its account: the zone, the week start and today.
struct Who {
  std::string zone;  // empty when the service does not know the account's zone
  int week_start_day = 1;
  days::Day today{};
};

// Today in the account's zone. An account whose zone the service does not
// know takes the client's day from the `today` query, but only within a day
// of the UTC date, so that "today" agrees with the device.
Who who(db::Connection& c, http::ApiContext& ctx) {
  Who w;
  const auto account = account::find_by_id(c, ctx.account_id());
  if (!account) throw unauthorized();
  w.week_start_day = account->week_start_day;
  const auto now = clock::now();
  // A known zone settles the day by itself, and the `today` query is then ignored.
  if (account->timezone && clock::is_time_zone(*account->timezone)) {
    w.zone = *account->timezone;
    w.today = days::day_of(now, w.zone);
    return w;
  }
  w.today = days::day_of(now, "UTC");
  if (auto asked = ctx.request.query_param("today"); asked && !asked->empty()) {
    // With a UTC date of 2024-05-10, a device that says 2024-05-11 is believed, as zones ahead of
    // UTC may already be there. One that says 2024-05-12 is not: the UTC date stays, without an
    // error.
    if (auto d = days::parse(*asked); d && std::abs(days::between(w.today, *d)) <= 1) {
      w.today = *d;
    }
  }
  return w;
}

template <class F>
auto write(Services& s, http::ApiContext& ctx, F&& f) {
  // On Postgres the advisory lock makes writes to one account's schedules run one after another,
  // and it is held until the transaction ends. Handlers rely on this when they look before they
  // write, as skip() does with is_done. It must be taken before the first read in `f`, or that
  // read could be out of date. Two accounts whose keys hash alike merely wait for each other.
  return s.db.write_value([&](db::Connection& c) {
    if (s.db.dialect() == db::Dialect::postgres) {
      c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"schedules:" + ctx.account_id()});
    }
    Store store(c, ctx.account_id());
    return f(c, store);
  });
}

template <class F>
auto read(Services& s, http::ApiContext& ctx, F&& f) {
  // Takes no lock, so handlers that change anything must go through write() instead.
  return s.db.read_value([&](db::Connection& c) {
    Store store(c, ctx.account_id());
    return f(c, store);
  });
}

std::string path_id(http::ApiContext& ctx) {
  const auto& raw = ctx.param("scheduleId");
  // A malformed id answers the same not_found as an unknown one. The id is then lowered, as
  // apply_payload does with subject ids, so its letter case does not matter.
  if (fields::check_record_id(raw)) throw not_found();
  return notes::text::lower(raw);
}

Schedule must_find(Store& store, const std::string& id) {
  auto s = store.find(id);
  if (!s) throw not_found("This schedule no longer exists.");
  return *s;
}

// A path day that the schedule's rule gives, else not_found.
days::Day path_day(http::ApiContext& ctx, std::string_view name, const Schedule& s) {
  auto d = days::parse(ctx.param(name));
  // A day that no longer fits the rule is unknown here, even if an exception was once stored for
  // it.
  if (!d || !falls_on(s.rule, *d)) throw not_found();
  return *d;
}

// A body `onDate` that the rule gives, else a field error.
days::Day body_day(const json::object& body, const Schedule& s) {
  BodyReader in(body);
  auto text = in.string("onDate", true);
  // Must come before the dereference below: a missing onDate ends the request here.
  in.finish();
  auto d = days::parse(*text);
  if (!d) throw invalid({{"onDate", "invalid", "Enter a day as YYYY-MM-DD"}});
  if (!falls_on(s.rule, *d)) throw invalid({{"onDate", "invalid", "Not a day of this schedule"}});
  return *d;
}

json::array ints(const std::vector<int>& list) {
  json::array a;
  for (int v : list) a.emplace_back(v);
  return a;
}

json::value nullable(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

void put_subject(json::object& o, Store& store, const Schedule& s,
                 std::map<std::string, std::optional<std::string>>* names = nullptr) {
  const auto& all = subject_fields();
  std::optional<std::string> name, id;
  for (std::size_t i = 0; i < all.size(); ++i) {
    // Each subject field is written, as null when unset, so the members are the same for every
    // kind. The "subject" object is added only when a record is found: the first one in record
    // order, passing over ids whose record is gone.
    o[all[i].field] = nullable(s.subjects[i]);
    if (s.subjects[i] && !id) {
      // The field is part of the key because the same id could stand in two tables.
      const auto key = std::string(all[i].field) + ":" + *s.subjects[i];
      std::optional<std::string> found;
      if (names && names->count(key)) {
        found = names->at(key);
      } else {
        found = store.subject_name(all[i].table, all[i].live, *s.subjects[i]);
        // A miss is stored too, so a subject that is gone is looked up only once for the whole
        // answer.
        if (names) (*names)[key] = found;
      }
      if (found) {
        id = s.subjects[i];
        name = found;
      }
    }
  }
  if (id) o["subject"] = json::object{{"id", *id}, {"name", *name}};
}

json::object schedule_json(Store& store, const Schedule& s, days::Day today) {
  json::object o{
      {"id", s.id},
      {"name", s.name},
      {"kind", s.kind},
      {"servings", s.servings ? json::value(*s.servings) : json::value(nullptr)},
      {"freq", freq_name(s.rule.freq)},
      {"interval", s.rule.interval},
      {"byWeekday", ints(s.rule.by_weekday)},
      {"byMonthday", ints(s.rule.by_monthday)},
      {"timeOfDay", nullable(s.time_of_day)},
      {"startsOn", days::format(s.rule.starts_on)},
      {"endsOn", s.rule.ends_on ? json::value(days::format(*s.rule.ends_on)) : json::value(nullptr)},
      {"weekStartDay", s.rule.week_start_day},
      {"archivedAt", nullable(s.archived_at)},
      {"awaitingResolution", awaiting_resolution(s, today)},
      {"movedTo", nullable(s.moved_to)},
      {"createdAt", s.created_at},
      {"updatedAt", s.updated_at},
  };
  put_subject(o, store, s);
  return o;
}

json::object occurrence_json(Store& store, const Occurrence& oc,
                             std::map<std::string, std::optional<std::string>>& names) {
  // Gives the same members as occurrences_response writes by hand; a member added to one must be
  // added to the other.
  const auto& s = *oc.schedule;
  json::object o{
      {"scheduleId", s.id},
      {"name", s.name},
      {"kind", s.kind},
      {"date", days::format(oc.date)},
      {"originalDate", days::format(oc.original)},
      {"timeOfDay", nullable(oc.time_of_day)},
      {"moved", oc.moved},
      {"done", oc.done},
      {"skipped", oc.skipped},
  };
  put_subject(o, store, s, &names);
  return o;
}

// The answer of the occurrences read, written as text: each schedule's own
// members are serialised once and shared by its occurrences, which only add
// their day, time and flags. Ranges hold up to 50,000 occurrences.
http::Response occurrences_response(Store& store, const std::vector<Occurrence>& list) {
  std::map<std::string, std::optional<std::string>> names;
  std::map<const Schedule*, std::string> heads;
  std::string out = "[";
  for (const auto& o : list) {
    // Keyed by the schedule's address, which holds because all occurrences of a schedule point at
    // the same map entry in the Expansion.
    auto& head = heads[o.schedule];
    if (head.empty()) {
      json::object members{{"scheduleId", o.schedule->id},
                           {"name", o.schedule->name},
                           {"kind", o.schedule->kind}};
      put_subject(members, store, *o.schedule, &names);
      head = json::serialize(members);
      head.pop_back();  // the closing brace: the occurrence's own members follow
    }
    // The text starts as "[", so a length above 1 means that an occurrence has been written.
    if (out.size() > 1) out += ',';
    out += head;
    out += ",\"date\":\"" + days::format(o.date) + "\",\"originalDate\":\"" +
           days::format(o.original) + "\",\"timeOfDay\":";
    // The time goes between the quotes unescaped, so it must be plain HH:MM text, as time_of_day()
    // produces.
    out += o.time_of_day ? "\"" + *o.time_of_day + "\"" : "null";
    out += o.moved ? ",\"moved\":true" : ",\"moved\":false";
    out += o.done ? ",\"done\":true" : ",\"done\":false";
    out += o.skipped ? ",\"skipped\":true}" : ",\"skipped\":false}";
  }
  out += ']';
  http::Response r;
  r.status = 200;
  r.body = std::move(out);
  r.header("content-type", "application/json");
  return r;
}

SubjectLookup lookup_in(Store& store) {
  // Keeps a reference to the store, so the lookup must not be used after the read() or write()
  // callback that owns it.
  return [&store](const char* table, const char* live, const std::string& id) {
    return store.subject_name(table, live, id);
  };
}

// --- schedules ----------------------------------------------------------------

http::Response list_schedules(http::ApiContext& ctx, Services& s) {
  ListRequest r;
  if (auto status = ctx.request.query_param("status"); status && !status->empty()) {
    if (*status != "active" && *status != "past")
      throw invalid({{"status", "invalid", "Choose active or past"}});
    // Without a status the list is the active one.
    r.past = *status == "past";
  }
  if (auto sort = ctx.request.query_param("sort"); sort && !sort->empty() && *sort != "name")
    throw invalid({{"sort", "invalid", "Schedules sort by name"}});
  if (auto q = ctx.request.query_param("q")) {
    if (fields::code_points(*q) > 200) throw invalid({{"q", "invalid", "At most 200 characters"}});
    // The lowered query also goes into the cursor's scope, so "Gym" and "gym" are one list and can
    // share cursors.
    r.query = notes::text::lower(fields::trim(*q));
  }
  const auto limit = ctx.request.query_param("limit");
  const auto after = ctx.request.query_param("cursor");
  const auto page = cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      after ? std::optional<std::string_view>(*after) : std::nullopt, 50, 100);
  r.limit = page.limit;
  // The scope ties a cursor to the account, status and query it was made for. Its position is a
  // place in that list only, so used with another query it could pass over or repeat schedules;
  // the check below refuses it instead.
  const std::string scope =
      ctx.account_id() + "|" + (r.past ? "past" : "active") + "|" + r.query;
  if (page.after) {
    const auto* sc = page.after->if_contains("s");
    const auto* k = page.after->if_contains("k");
    const auto* i = page.after->if_contains("i");
    if (!sc || !sc->is_string() || sc->as_string() != scope || !k || !k->is_string() || !i ||
        !i->is_string())
      throw invalid({{"cursor", "invalid", "This cursor belongs to another list"}});
    r.after = std::pair{std::string(k->as_string()), std::string(i->as_string())};
  }
  return read(s, ctx, [&](db::Connection& c, Store& store) {
    r.today = who(c, ctx).today;
    bool more = false;
    auto list = store.list(r, more);
    json::array items;
    for (const auto& sch : list) items.push_back(schedule_json(store, sch, r.today));
    json::value next = nullptr;
    if (more && !list.empty()) {
      // The next page starts after the last item's lowered name and id; the id separates schedules
      // of the same name. The lowering must agree with the order that store.list gives, or pages
      // would not join up.
      next = cursor::encode(s.secret_key, json::object{{"s", scope},
                                                       {"k", notes::text::lower(list.back().name)},
                                                       {"i", list.back().id}});
    }
    return http::Response::json(200, json::object{{"items", items}, {"nextCursor", next}});
  });
}

http::Response get_schedule(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  return read(s, ctx, [&](db::Connection& c, Store& store) {
    const auto w = who(c, ctx);
    return http::Response::json(200, schedule_json(store, must_find(store, id), w.today));
  });
}

http::Response create_schedule(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  return write(s, ctx, [&](db::Connection& c, Store& store) {
    const auto w = who(c, ctx);
    Schedule sch;
    sch.id = crypto::uuid_v4();
    sch.rule.week_start_day = w.week_start_day;
    // Gives the check of endsOn against the start a real day to work with when startsOn is missing
    // or unreadable.
    sch.rule.starts_on = w.today;
    BodyReader in(body);
    // apply_payload reads an absent field as "keep the base's value", which for a new schedule
    // would quietly accept the defaults. The two fields without a sensible default are therefore
    // demanded here.
    if (!body.contains("startsOn")) in.fail("startsOn", "Choose a start date");
    if (!body.contains("freq")) in.fail("freq", "Choose how it repeats");
    apply_payload(in, body, sch, lookup_in(store));
    // Has to stand between apply_payload and the insert, since this is where the collected errors
    // end the request.
    in.finish();
    sch.created_at = sch.updated_at = clock::format_instant(clock::now());
    store.insert(sch);
    // The answer is built from the record read back from the store, not from `sch`.
    return http::Response::json(201, schedule_json(store, must_find(store, sch.id), w.today));
  });
}

http::Response patch_schedule(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  const auto body = ctx.body_object();
  return write(s, ctx, [&](db::Connection& c, Store& store) {
    const auto w = who(c, ctx);
    auto sch = must_find(store, id);
    BodyReader in(body);
    if (auto archived = in.boolean("archived")) {
      // Archiving again keeps the first time, so archivedAt tells when the schedule left the
      // active state and not when it was last asked to.
      if (*archived && !sch.archived_at) sch.archived_at = clock::format_instant(clock::now());
      if (!*archived) sch.archived_at.reset();
    }
    apply_payload(in, body, sch, lookup_in(store));
    in.finish();
    store.update(sch);
    return http::Response::json(200, schedule_json(store, must_find(store, id), w.today));
  });
}

http::Response delete_schedule(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  // The 0 is only a value for write() to return; nobody reads it.
  write(s, ctx, [&](db::Connection&, Store& store) {
    if (!store.remove(id)) throw not_found();
    return 0;
  });
  return http::Response::no_content();
}

// Changes a schedule from `fromDate` on: the old one ends the day before with
// its history, the new one starts on it and takes the exceptions from then
// on whose day its rule has. On or before the first occurrence there is no
// history to keep, so the schedule changes in place.
http::Response split_schedule(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  const auto body = ctx.body_object();
  return write(s, ctx, [&](db::Connection& c, Store& store) {
    const auto w = who(c, ctx);
    auto old = must_find(store, id);
    BodyReader in(body);
    const auto from_text = in.string("fromDate", true);
    // Finished early, with only fromDate read, because the choice between changing in place and
    // splitting depends on it. The same reader then goes on to collect the errors of the other
    // fields.
    in.finish();
    const auto from = days::parse(*from_text);
    if (!from) throw invalid({{"fromDate", "invalid", "Enter a day as YYYY-MM-DD"}});
    if (old.rule.ends_on && *from > *old.rule.ends_on)
      throw invalid({{"fromDate", "invalid", "The schedule ends before this day"}});
    // The first occurrence can be later than startsOn. A weekly Monday rule that starts on
    // Wednesday 2024-05-01 first falls on 2024-05-06, so a split from 2024-05-06 changes the
    // schedule in place and one from 2024-05-07 makes two.
    const auto first = first_date(old.rule);
    auto next = old;
    // Also taken when the rule has no occurrence at all. The id stays the same and fromDate is not
    // stored; the status 200, against 201 below, tells the client that no schedule was added.
    if (!first || *from <= *first) {
      apply_payload(in, body, next, lookup_in(store));
      in.finish();
      store.update(next);
      return http::Response::json(200, schedule_json(store, must_find(store, id), w.today));
    }
    next.id = crypto::uuid_v4();
    // The new part starts out active even when the old one is archived.
    next.archived_at.reset();
    apply_payload(in, body, next, lookup_in(store));
    // Set after apply_payload, so fromDate wins over any startsOn in the body.
    next.rule.starts_on = *from;
    next.rule.week_start_day = old.rule.week_start_day;
    // apply_payload compared the end with the start it had then, so the check is repeated for the
    // new one. With an old start of 2024-05-01, a fromDate of 2024-06-10 and an endsOn of
    // 2024-06-05, the earlier check passes and this one fails.
    if (next.rule.ends_on && *next.rule.ends_on < *from)
      in.fail("endsOn", "Must be on or after the start");
    in.finish();
    next.created_at = next.updated_at = clock::format_instant(clock::now());
    // `from` is after the first occurrence here, so the old schedule keeps at least that one. A
    // split from 2024-05-20 ends it on 2024-05-19.
    old.rule.ends_on = days::add(*from, -1);
    store.update(old);
    store.insert(next);
    // Comes last because it moves exceptions to next.id, which exists only after the insert. It
    // takes the new rule in order to tell which of their days still count.
    store.hand_over(old.id, next.id, *from, next.rule);
    return http::Response::json(201, schedule_json(store, must_find(store, next.id), w.today));
  });
}

// --- occurrences ----------------------------------------------------------------

days::Day query_day(http::ApiContext& ctx, std::string_view name) {
  auto v = ctx.request.query_param(name);
  if (!v || v->empty()) throw invalid({{std::string(name), "required", "Required"}});
  if (auto m = fields::check_calendar_day(*v)) throw invalid({{std::string(name), "invalid", *m}});
  // Dereferenced without a test because check_calendar_day has just accepted the text; the two
  // must agree on what a day is.
  return *days::parse(*v);
}

http::Response list_occurrences(http::ApiContext& ctx, Services& s) {
  const auto from = query_day(ctx, "from");
  const auto to = query_day(ctx, "to");
  if (to < from) throw invalid({{"to", "invalid", "Must be on or after the start"}});
  // Both ends count, hence the + 1: from 2024-01-01 to 2024-04-01 is 91 days apart and 92 days
  // long, which is allowed, while 2024-04-02 is refused.
  if (days::between(from, to) + 1 > kMaxRangeDays)
    throw invalid({{"to", "invalid", "At most 92 days at once"}});
  return read(s, ctx, [&](db::Connection&, Store& store) {
    auto e = expand(store, from, to);
    // The list stops growing at the cap but the count does not, so a count above the cap means the
    // list is incomplete. The request is then refused with both numbers, and a shortened list is
    // never sent.
    if (e.count > kMaxOccurrences) {
      ApiError err = invalid({{"to", "too_many",
                               "Too many occurrences to show at once (" + std::to_string(e.count) +
                                   ", at most " + std::to_string(kMaxOccurrences) + ")."}});
      err.with_extension("count", static_cast<std::int64_t>(e.count));
      err.with_extension("max", static_cast<std::int64_t>(kMaxOccurrences));
      throw err;
    }
    return occurrences_response(store, e.occurrences);
  });
}

http::Response today_feed(http::ApiContext& ctx, Services& s) {
  return read(s, ctx, [&](db::Connection& c, Store& store) {
    const auto w = who(c, ctx);
    auto e = expand(store, w.today, w.today);
    std::map<std::string, std::optional<std::string>> names;
    json::array items;
    for (const auto& o : e.occurrences) items.push_back(occurrence_json(store, o, names));
    // These tasks come from the store and not from expand(), so their occurrences are put together
    // by hand below.
    for (const auto& t : store.unresolved_tasks(w.today, kUnresolvedMax)) {
      Occurrence o;
      // Points at the loop's own element, so the occurrence must be turned into JSON before the
      // next turn.
      o.schedule = &t;
      o.original = t.rule.starts_on;
      o.date = t.moved_to ? *days::parse(*t.moved_to) : t.rule.starts_on;
      o.moved = t.moved_to.has_value();
      o.time_of_day = t.time_of_day;
      if (o.moved) {
        // The schedule carries only the day of the move, so its time is read from the move itself.
        // A move without a time makes the occurrence untimed, just as in expand().
        if (auto m = store.find_move(t.id, o.original)) o.time_of_day = m->time_of_day;
      }
      items.push_back(occurrence_json(store, o, names));
    }
    return http::Response::json(
        200, json::object{{"date", days::format(w.today)}, {"occurrences", items}});
  });
}

// --- done, skip, move -------------------------------------------------------------

http::Response mark_done(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  const auto body = ctx.body_object();
  write(s, ctx, [&](db::Connection&, Store& store) {
    const auto sch = must_find(store, id);
    const auto d = body_day(body, sch);
    // The skip is cleared first so that a day is not both skipped and done. Marking done overrides
    // a skip, whereas skip() refuses a day that is done.
    store.set_skipped(id, d, false);
    store.set_done(id, d, true);
    return 0;
  });
  return http::Response::no_content();
}

http::Response unmark_done(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  write(s, ctx, [&](db::Connection&, Store& store) {
    const auto sch = must_find(store, id);
    store.set_done(id, path_day(ctx, "date", sch), false);
    return 0;
  });
  return http::Response::no_content();
}

http::Response skip(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  const auto body = ctx.body_object();
  write(s, ctx, [&](db::Connection&, Store& store) {
    const auto sch = must_find(store, id);
    const auto d = body_day(body, sch);
    // Tested under the same account lock as the write below, so on Postgres a completion can't
    // slip in between.
    if (store.is_done(id, d)) throw conflict("This one is done. Mark it not done to skip it.");
    store.set_skipped(id, d, true);
    return 0;
  });
  return http::Response::no_content();
}

http::Response unskip(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  write(s, ctx, [&](db::Connection&, Store& store) {
    const auto sch = must_find(store, id);
    store.set_skipped(id, path_day(ctx, "date", sch), false);
    return 0;
  });
  return http::Response::no_content();
}

http::Response put_move(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  const auto body = ctx.body_object();
  return write(s, ctx, [&](db::Connection&, Store& store) {
    const auto sch = must_find(store, id);
    const auto original = path_day(ctx, "originalDate", sch);
    BodyReader in(body);
    // The time starts empty and not as the schedule's own. A body without timeOfDay therefore
    // makes the moved occurrence untimed, and a client that wants to keep the time has to send it.
    Move m{id, original, original, std::nullopt};
    if (auto date = in.string("date")) {
      // The new day is not held against the rule: a move may land on any day, even one the
      // schedule already has.
      if (auto d = days::parse(*date)) {
        m.date = *d;
      } else {
        in.fail("date", "Choose a date");
      }
    } else if (!body.contains("date") || body.at("date").is_null()) {
      // Unlike the time, the date has no default: leaving it out is an error, although `m` holds
      // the original day until then.
      in.fail("date", "Choose a date");
    }
    if (auto t = in.string("timeOfDay")) {
      m.time_of_day = time_of_day(*t);
      if (!m.time_of_day) in.fail("timeOfDay", "Use HH:MM");
    }
    in.finish();
    store.put_move(m);
    Occurrence o;
    o.schedule = &sch;
    o.original = original;
    o.date = m.date;
    o.time_of_day = m.time_of_day;
    o.moved = true;
    // Both marks are looked up by the original day, so an occurrence keeps them when it is moved.
    o.done = store.is_done(id, original);
    o.skipped = store.is_skipped(id, original);
    std::map<std::string, std::optional<std::string>> names;
    return http::Response::json(200, occurrence_json(store, o, names));
  });
}

http::Response delete_move(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  write(s, ctx, [&](db::Connection&, Store& store) {
    const auto sch = must_find(store, id);
    store.delete_move(id, path_day(ctx, "originalDate", sch));
    return 0;
  });
  return http::Response::no_content();
}

// --- iCalendar ----------------------------------------------------------------------

http::Response export_calendar(http::ApiContext& ctx, Services& s) {
  return read(s, ctx, [&](db::Connection& c, Store& store) {
    const auto w = who(c, ctx);
    http::Response r;
    r.status = 200;
    // Without a known zone the export is written in UTC, the zone who() also used for today.
    r.body = ical::export_calendar(store, w.zone.empty() ? "UTC" : w.zone, w.today);
    r.header("content-type", "text/calendar; charset=utf-8");
    r.header("content-disposition", "attachment; filename=\"schedule.ics\"");
    return r;
  });
}

http::Response import_calendar(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto text = in.string("ics", true);
  const auto dry = in.boolean("dryRun").value_or(false);
  in.finish();
  // Counts bytes of the decoded text, before the write lock is taken, so an oversized calendar
  // does not hold up the account's other writes.
  if (text->size() > ical::kImportMax) throw invalid({{"ics", "too_large", "At most 1 MiB"}});
  // A dry run goes through write() too and so waits for the same lock, though it creates nothing.
  return write(s, ctx, [&](db::Connection& c, Store& store) {
    const auto w = who(c, ctx);
    return http::Response::json(
        200, ical::import_calendar(store, *text, w.zone.empty() ? "UTC" : w.zone,
                                   w.week_start_day, dry));
  });
}

}  // namespace

void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto bind = [&s](Handler fn) { return bind_services(s, fn); };
  auto add = [&](const char* method, const char* path, Handler fn, std::size_t max_body = 0) {
    // Each route added here requires a session, which the handlers need for account_id(). A
    // max_body of 0 stands for kBodyLimit.
    api.add(method, path, Access::session, bind(fn), max_body ? max_body : kBodyLimit);
  };
  add("GET", "/api/today", today_feed);
  add("GET", "/api/schedules", list_schedules);
  add("POST", "/api/schedules", create_schedule);
  add("GET", "/api/schedules/occurrences", list_occurrences);
  add("GET", "/api/schedules/export", export_calendar);
  // The calendar travels as a JSON string, where a line break takes two bytes. Doubling the limit
  // leaves room for such escapes, and the extra 64 KiB for the rest of the body; import_calendar
  // then checks the text's real size.
  add("POST", "/api/schedules/import", import_calendar, ical::kImportMax * 2 + 64 * 1024);
  add("GET", "/api/schedules/{scheduleId}", get_schedule);
  add("PATCH", "/api/schedules/{scheduleId}", patch_schedule);
  add("DELETE", "/api/schedules/{scheduleId}", delete_schedule);
  add("POST", "/api/schedules/{scheduleId}/split", split_schedule);
  add("POST", "/api/schedules/{scheduleId}/completions", mark_done);
  add("DELETE", "/api/schedules/{scheduleId}/completions/{date}", unmark_done);
  add("POST", "/api/schedules/{scheduleId}/skips", skip);
  add("DELETE", "/api/schedules/{scheduleId}/skips/{date}", unskip);
  add("PUT", "/api/schedules/{scheduleId}/moves/{originalDate}", put_move);
  add("DELETE", "/api/schedules/{scheduleId}/moves/{originalDate}", delete_move);
}

}  // namespace qv::schedules
