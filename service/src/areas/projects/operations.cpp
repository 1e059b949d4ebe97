/*
 * Carries out the requests on project boards: projects, their columns, their cards and the time
 * tracked on them. A handler checks its input through Input, which gathers failures until
 * finish(), and the code after finish() dereferences values on the understanding that it does not
 * return when one was recorded. Database work then runs in read() or write(), which hand the
 * handler a Store bound to one account. Card order is changed by loading a Layout, editing it and
 * saving the touched columns. Tracked time is not kept on cards but as metric entries linked to
 * the project, and board_json adds it up.
 */
#include "areas/projects/operations.h"

#include <algorithm>
#include <boost/json.hpp>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "areas/account/account_store.h"
#include "areas/metrics/input.h"
#include "areas/metrics/store.h"
#include "areas/projects/store.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/fields.h"
#include "core/text.h"

namespace qv::projects {

namespace json = boost::json;
using metrics::Input;
using metrics::path_id;

namespace {

// Seven days: 7 * 24 * 3600 seconds.
constexpr std::int64_t kMaxSeconds = 604800;
// The unit given to a time metric made by record_time, which dereferences the lookup, so a unit
// with this id has to exist.
constexpr const char* kSecondsUnit = "00000000-0000-4000-8000-000000000001";

// A missing value becomes an explicit null, so the key is present in the reply either way.
json::value nullable(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

json::object project_json(const Project& p) {
  json::array statuses;
  for (const auto& s : p.statuses) statuses.emplace_back(s);
  return {{"id", p.id},
          {"position", p.position},
          {"name", p.name},
          {"statuses", statuses},
          {"archivedAt", nullable(p.archived_at)},
          {"createdAt", p.created_at},
          {"updatedAt", p.updated_at}};
}

json::object card_json(const Card& c) {
  return {{"id", c.id},
          {"projectId", c.project_id},
          {"title", c.title},
          {"details", c.details},
          {"status", c.status},
          {"position", c.position},
          {"startAt", nullable(c.start_at)},
          {"dueAt", nullable(c.due_at)},
          {"archivedAt", nullable(c.archived_at)},
          {"createdAt", c.created_at},
          {"updatedAt", c.updated_at}};
}

// The Store lives only for this call, so f must return plain values and keep no reference to it or
// to the connection.
template <class F>
auto read(Services& s, const std::string& account, F&& f) {
  return s.db.read_value([&](db::Connection& c) {
    Store store(c, account);
    return f(c, store);
  });
}

// Project writes share the metrics and goals lock: recording time makes and
// links metrics, and deleting a project unlinks them.
template <class F>
auto write(Services& s, const std::string& account, F&& f) {
  return s.db.write_value([&](db::Connection& c) {
    // Taken before f reads anything, so that column sizes and positions worked out from those
    // reads are not overtaken by another writer holding the same lock.
    metrics::lock_account(c, s.db.dialect(), account);
    Store store(c, account);
    return f(c, store);
  });
}

std::string now_text() { return clock::format_instant(clock::now()); }

Project must_project(Store& st, const std::string& id) {
  auto p = st.project(id);
  if (!p) throw not_found("Project not found");
  return *p;
}

Card must_card(Store& st, const std::string& id) {
  auto c = st.card(id);
  if (!c) throw not_found("Card not found");
  return *c;
}

// An empty result comes with a failure recorded on `in`, so callers may dereference it after
// finish(). There is no upper bound here; for cards, apply_moves clamps the index.
std::optional<std::int64_t> read_index(Input& in, const char* field = "index") {
  auto index = in.integer(field);
  if (!index && !in.failed(field)) in.fail(field, "Required");
  if (index && *index < 0) {
    in.fail(field, "At least 0");
    return std::nullopt;
  }
  return index;
}

// The project's time metric: (id, name, unit factor, unit offset).
struct TimeMetric {
  std::string id;
  std::string name;
  // Seconds are value * factor + offset: with factor 60 and offset 0, a stored 5 means 300
  // seconds.
  double factor = 1;
  double offset = 0;
};

std::optional<TimeMetric> time_metric(db::Connection& c, const std::string& account,
                                      const std::string& project_id) {
  // Live metrics sort before archived ones, then by position and id. An archived metric is still
  // returned when there is no live one, so record_time goes on using it instead of making a
  // second.
  auto r = c.run(
      "SELECT m.id, m.name, u.factor, u.offset_base FROM metrics m JOIN units u ON u.id = m.unit_id"
      " WHERE m.account_id = ? AND m.project_id = ? ORDER BY m.archived_at IS NOT NULL,"
      " m.position, m.id LIMIT 1",
      {account, project_id});
  if (r.rows.empty()) return std::nullopt;
  const auto& row = r.rows.front();
  return TimeMetric{row.text(0), row.text(1), metrics::number_cell(row, 2),
                    metrics::number_cell(row, 3)};
}

// Seconds tracked on the project's cards ("" for the project in general),
// and since `since` when given; one grouped query over the linked entries.
std::map<std::string, double> tracked(db::Connection& c, const std::string& account,
                                      const std::string& project_id,
                                      const std::optional<std::string>& since) {
  // Entries are picked by their own project link, not by the project of their metric, and each is
  // converted with the unit of its metric before summing. The offset is therefore added once per
  // entry, not once per sum.
  std::string sql =
      "SELECT COALESCE(e.project_item_id, ''), SUM(e.value * u.factor + u.offset_base)"
      " FROM metric_entries e JOIN metrics m ON m.id = e.metric_id"
      " JOIN units u ON u.id = m.unit_id"
      " WHERE e.account_id = ? AND e.project_id = ?";
  std::vector<db::Value> params{account, project_id};
  if (since) {
    sql += " AND e.occurred_at >= ?";
    params.emplace_back(*since);
  }
  sql += " GROUP BY COALESCE(e.project_item_id, '')";
  std::map<std::string, double> out;
  // Cards without entries have no key here; readers must treat a missing key as zero.
  for (const auto& row : c.run(sql, params).rows) out[row.text(0)] = metrics::number_cell(row, 1);
  return out;
}

// Rounds to the nearest second, halves away from zero: 2.5 becomes 3.
std::int64_t whole_seconds(double s) { return static_cast<std::int64_t>(std::llround(s)); }

// The day is taken in the account's own zone before going back to the first day of its week. The
// same moment can thus belong to different weeks for accounts in different zones.
std::string week_start_instant(db::Connection& c, const std::string& account) {
  const auto cal = metrics::calendar_of(c, account);
  const auto today = days::day_of(clock::now(), cal.zone);
  return clock::format_instant(
      days::start_of_day(days::week_start(today, cal.week_start), cal.zone));
}

// Card fields shared by create and update; `merged` is the card as it will be.
void read_card_fields(Input& in, Card& merged, bool creating) {
  // On create the title is read even when absent, so that a missing one fails as required. On
  // update an absent title keeps the stored one.
  if (creating || in.has("title")) {
    if (auto t = in.name("title", 100, true)) merged.title = *t;
  }
  if (auto d = in.long_text("details", 10000)) merged.details = *d;
  // An absent date keeps its value, null clears it, a readable instant replaces it, and unreadable
  // text leaves it alone with the failure recorded.
  for (auto [field, slot] : {std::pair{"startAt", &merged.start_at}, {"dueAt", &merged.due_at}}) {
    if (!in.has(field)) continue;
    if (in.is_null(field)) {
      slot->reset();
    } else if (auto v = in.instant(field)) {
      *slot = *v;
    } else if (!in.failed(field)) {
      slot->reset();  // an empty text clears the date
    }
  }
  // The merged card is checked, not just the fields sent, so an update that moves only the due
  // date is still compared with the stored start. A date that failed to parse skips the check, as
  // the slot then holds the old value. The comparison is between texts and gives time order only
  // while both use the same instant format.
  if (!in.failed("startAt") && !in.failed("dueAt") && merged.start_at && merged.due_at &&
      *merged.start_at > *merged.due_at) {
    in.fail("startAt", "Must not be after the due date.");
  }
}

void place_at_end(Store& st, Card& c, const Project& p) {
  // The card's column may be gone from the project; the first column then takes it.
  if (!has_status(p.statuses, c.status)) c.status = p.statuses.front();
  // Positions count from 0, so in a column of three cards the next free one is 3.
  c.position = st.column_size(p.id, c.status);
}

// Applies moves one after another on the layout: each card leaves its
// column and is inserted at `index` (clamped) in the target column.
std::vector<std::string> apply_moves(Layout& layout, const std::vector<Card>& cards,
                                     const std::vector<std::int64_t>& indexes,
                                     const std::vector<std::string>& statuses) {
  // Columns whose order changed, each listed once. A move within one column touches it twice but
  // adds it once.
  std::vector<std::string> touched;
  auto touch = [&](const std::string& s) {
    if (std::find(touched.begin(), touched.end(), s) == touched.end()) touched.push_back(s);
  };
  for (std::size_t i = 0; i < cards.size(); ++i) {
    // The card is looked for in the layout rather than by its stored status, because an earlier
    // move in the same batch may already have put it elsewhere.
    for (auto& [status, ids] : layout) {
      auto it = std::find(ids.begin(), ids.end(), cards[i].id);
      if (it != ids.end()) {
        ids.erase(it);
        touch(status);
      }
    }
    auto& column = layout[statuses[i]];
    // The size is taken after the removal, so the index refers to the column without the card.
    // Moving A to 2 in A, B, C first leaves B, C and then gives B, C, A; an index of 9 would end
    // up the same.
    const auto at = std::min<std::int64_t>(indexes[i], static_cast<std::int64_t>(column.size()));
    column.insert(column.begin() + at, cards[i].id);
    touch(statuses[i]);
  }
  return touched;
}

// Builds the full board reply from several queries, so it has to run inside the caller's read or
// write to describe one state. reorder_cards calls it after saving, which makes its reply show the
// new order.
json::value board_json(db::Connection& c, const std::string& account, Store& st, const Project& p) {
  auto o = project_json(p);
  const auto all = tracked(c, account, p.id, std::nullopt);
  const auto week = tracked(c, account, p.id, week_start_instant(c, account));
  double total = 0, week_total = 0;
  // The sums take in the "" key and cards that are not listed below, so the project total can
  // exceed the sum of the cards shown.
  for (const auto& [k, v] : all) total += v;
  for (const auto& [k, v] : week) week_total += v;
  // Cards by column in the project's order, then by position.
  auto cards = st.board_cards(p.id);
  // A status missing from the project's list gets the index past the last column and sorts to the
  // end; the loop below leaves such cards out.
  std::stable_sort(cards.begin(), cards.end(), [&](const Card& a, const Card& b) {
    auto ia = std::find(p.statuses.begin(), p.statuses.end(), a.status) - p.statuses.begin();
    auto ib = std::find(p.statuses.begin(), p.statuses.end(), b.status) - p.statuses.begin();
    if (ia != ib) return ia < ib;
    if (a.position != b.position) return a.position < b.position;
    return a.id < b.id;
  });
  json::array items;
  for (const auto& card : cards) {
    if (!has_status(p.statuses, card.status)) continue;
    auto j = card_json(card);
    auto t = all.find(card.id);
    j["trackedSeconds"] = t == all.end() ? 0 : whole_seconds(t->second);
    items.push_back(std::move(j));
  }
  o["items"] = std::move(items);
  auto metric = time_metric(c, account, p.id);
  o["timeMetric"] = metric ? json::value(json::object{{"id", metric->id}, {"name", metric->name}})
                           : json::value(nullptr);
  json::value goal = nullptr;
  // A goal hangs on the time metric, so without a metric there is none to look for. The first live
  // goal by position is shown.
  if (metric) {
    auto g = c.run(
        "SELECT id, name FROM goals WHERE account_id = ? AND metric_id = ? AND archived_at IS NULL"
        " ORDER BY position, id LIMIT 1",
        {account, metric->id});
    if (!g.rows.empty()) {
      goal = json::object{{"id", g.rows.front().text(0)}, {"name", g.rows.front().text(1)}};
    }
  }
  o["timeGoal"] = goal;
  // The unrounded sum is rounded once. Two cards of 1.4 seconds show 1 each while the total of 2.8
  // shows 3.
  o["trackedSeconds"] = whole_seconds(total);
  o["weekSeconds"] = whole_seconds(week_total);
  return o;
}

// A null cursor tells the client that this was the last page.
json::value page_json(json::array items, std::optional<std::string> next) {
  return json::object{{"items", std::move(items)}, {"nextCursor", nullable(next)}};
}

}  // namespace

// --- projects ----------------------------------------------------------------

json::value list_projects(Services& s, const std::string& account, const json::object& o, int&) {
  Input in(o);
  ProjectFilter f;
  f.include_archived = in.flag("includeArchived").value_or(false);
  f.archived_only = in.flag("archived").value_or(false);
  auto q = in.text("q");
  // The limit counts code points, not bytes, so accented letters are not charged double.
  if (q && fields::code_points(*q) > 100) in.fail("q", "At most 100 characters");
  in.finish();
  if (q) f.q = text::lower(fields::trim(*q));
  const auto limit = metrics::page_limit(o, 50);
  f.offset = metrics::page_offset(s.secret_key, account, "projects", o);
  // One row more than the page is requested: with a limit of 50, a 51st row proves that another
  // page exists. It is never put in the reply.
  f.limit = limit + 1;
  return read(s, account, [&](db::Connection&, Store& st) {
    auto list = st.projects(f);
    json::array items;
    for (std::size_t i = 0; i < list.size() && i < limit; ++i) {
      items.push_back(project_json(list[i]));
    }
    std::optional<std::string> next;
    if (list.size() > limit) {
      // The account and the list name must match those given to page_offset above, or the next
      // request could not continue from this cursor.
      next = metrics::next_cursor(s.secret_key, account, "projects", f.offset + limit);
    }
    return page_json(std::move(items), next);
  });
}

json::value get_board(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  return read(s, account, [&](db::Connection& c, Store& st) {
    return board_json(c, account, st, must_project(st, id));
  });
}

json::value create_project(Services& s, const std::string& account, const json::object& o, int&) {
  Input in(o);
  auto name = in.name("name", 100, true, "Give the project a name");
  std::vector<FieldError> errors;
  Statuses statuses;
  // A null list counts as not given and leads to the account's default columns.
  const bool given = o.contains("statuses") && !o.at("statuses").is_null();
  if (given) statuses = read_statuses(o.at("statuses"), errors);
  // read_statuses reports into its own list; copying it to `in` lets finish() report a bad name
  // and bad columns together.
  for (auto& e : errors) in.fail(e.field, e.message);
  in.finish();
  return write(s, account, [&](db::Connection& c, Store& st) {
    Project p;
    p.id = crypto::uuid_v4();
    p.name = *name;
    if (given) {
      p.statuses = statuses;
    } else {
      auto a = account::find_by_id(c, account);
      // Without an account row the defaults are derived from an empty settings object.
      p.statuses = default_statuses(a ? a->settings : "{}");
    }
    st.insert_project(p, now_text());
    return json::value(project_json(p));
  });
}

json::value rename_project(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  Input in(o);
  // The name is required only when the key is sent. A request without it keeps the name but still
  // writes the project with a new time.
  auto name = in.name("name", 100, in.has("name"), "Give the project a name");
  in.finish();
  return write(s, account, [&](db::Connection&, Store& st) {
    auto p = must_project(st, id);
    if (name) p.name = *name;
    const auto now = now_text();
    st.update_project(p, now);
    return json::value(project_json(*st.project(id)));
  });
}

json::value archive_project(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  Input in(o);
  auto archived = in.flag("archived");
  // A value of the wrong type has already failed, so "Required" is added only when nothing was
  // recorded yet.
  if (!archived && !in.failed("archived")) in.fail("archived", "Required");
  in.finish();
  return write(s, account, [&](db::Connection&, Store& st) {
    auto p = must_project(st, id);
    const auto now = now_text();
    // Archiving twice keeps the first archive time; restoring a live project leaves it live.
    if (*archived && !p.archived_at) p.archived_at = now;
    if (!*archived) p.archived_at.reset();
    st.update_project(p, now);
    return json::value(project_json(*st.project(id)));
  });
}

json::value delete_project(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  write(s, account, [&](db::Connection& c, Store& st) {
    // Called for its exception: an unknown id ends the request before any of the updates below.
    must_project(st, id);
    // Tracked time outlives the project: its metric, entries and goals are unlinked.
    c.run(
        "UPDATE metric_entries SET project_id = NULL, project_item_id = NULL"
        " WHERE account_id = ? AND project_id = ?",
        {account, id});
    c.run("UPDATE metrics SET project_id = NULL WHERE account_id = ? AND project_id = ?",
          {account, id});
    c.run("UPDATE goals SET project_id = NULL WHERE account_id = ? AND project_id = ?",
          {account, id});
    // Schedules keep their plan without the project.
    c.run("UPDATE schedules SET project_id = NULL WHERE account_id = ? AND project_id = ?",
          {account, id});
    // Comes after the unlinking, so no entry, metric, goal or schedule of the account still points
    // at the row when it goes.
    st.delete_project(id);
    return 0;
  });
  return nullptr;
}

json::value move_project(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  Input in(o);
  auto index = read_index(in);
  in.finish();
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto p = must_project(st, id);
    // An archived project has to be restored first; the check comes before the other projects'
    // positions are touched.
    if (p.archived_at) throw conflict("Restore the project before moving it.");
    metrics::reorder_positions(c, "projects", account, id, *index, now_text());
    return json::value(project_json(*st.project(id)));
  });
}

json::value set_statuses(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  Input in(o);
  std::vector<FieldError> errors;
  Statuses next;
  // Unlike in create_project, a missing list is an error, since there is no default to fall back
  // on when replacing columns.
  if (!o.contains("statuses")) {
    errors.push_back({"statuses", "invalid", "At least one status is required"});
  } else {
    next = read_statuses(o.at("statuses"), errors);
  }
  std::map<std::string, std::string> renames;
  if (const auto* r = o.if_contains("renames"); r && !r->is_null()) {
    if (!r->is_object()) {
      errors.push_back({"renames", "invalid", "Expected an object"});
    } else {
      for (const auto& [from, to] : r->as_object()) {
        if (!to.is_string()) {
          errors.push_back({"renames", "invalid", "Each rename names a column"});
          continue;
        }
        // The target is trimmed but the former name is kept as sent, so it has to match the stored
        // column exactly to have an effect.
        renames[std::string(from)] = fields::trim(std::string_view(to.as_string()));
      }
    }
  }
  // Targets are checked only when the rest was valid; with errors in the column list, `next` may
  // be incomplete and would give misleading messages.
  if (errors.empty()) {
    for (const auto& [from, to] : renames) {
      if (!has_status(next, to)) {
        errors.push_back(
            {"renames", "invalid", "\u201c" + to + "\u201d is not one of the new columns"});
        break;
      }
    }
  }
  for (auto& e : errors) in.fail(e.field, e.message);
  in.finish();
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto p = must_project(st, id);
    const auto& old = p.statuses;
    // Where each former column's cards go; nothing for a removed column without a target.
    auto target = [&](const std::string& status) -> std::optional<std::string> {
      // A rename wins over a column keeping its name, which makes swaps possible: with A to B and
      // B to A, each column's cards go to the other name.
      if (auto r = renames.find(status); r != renames.end()) return r->second;
      if (has_status(next, status)) return status;
      return std::nullopt;
    };
    // Only a column that is neither renamed nor kept can stop the change, and only while it holds
    // cards. This runs before the first update, so a refusal leaves the cards where they were.
    for (const auto& status : old) {
      if (!target(status) && st.column_size(id, status) > 0) {
        throw conflict("The column \u201c" + status + "\u201d still holds cards.")
            .with_extension("status", json::value(status));
      }
    }
    // Every card follows its column (archived ones too, to the first column when
    // theirs goes without a target), so a restored card always lands on the board.
    auto rows = c.run(
        "SELECT id, status, position, archived_at IS NULL FROM project_items"
        " WHERE account_id = ? AND project_id = ?",
        {account, id});
    struct Move {
      std::string id;
      std::string to;
      int rank;  // 0: the column's own cards, 1: cards merged into it
      // Index of the former column, so merged groups follow the old column order. A status that
      // was in no former column gets the index past the last one and comes after them.
      long source;
      std::int64_t position;
      bool live;
    };
    // The full plan is made from the rows as read, before any card is updated. Updating along the
    // way by column name would mix up cards in a swap.
    std::vector<Move> moves;
    for (const auto& row : rows.rows) {
      const auto status = row.text(1);
      // A status outside the former columns is not sent through the renames; it stays if the new
      // list has it and otherwise goes to the first column.
      auto to = has_status(old, status) ? target(status) : std::nullopt;
      if (!to) to = has_status(next, status) ? status : next.front();
      const bool own = status == *to || (renames.count(status) && renames.at(status) == *to &&
                                         !(has_status(old, *to) && !renames.count(*to)));
      moves.push_back({row.text(0), *to, own ? 0 : 1,
                       std::find(old.begin(), old.end(), status) - old.begin(), row.integer(2),
                       row.integer(3) != 0});
    }
    // Groups by target column first, then own cards before merged ones, then by old column and old
    // position. The id settles equal positions so that the result is repeatable.
    std::stable_sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) {
      return std::tie(a.to, a.rank, a.source, a.position, a.id) <
             std::tie(b.to, b.rank, b.source, b.position, b.id);
    });
    const auto now = now_text();
    std::map<std::string, std::int64_t> next_position;
    for (const auto& m : moves) {
      // Live cards are numbered from 0 in each target: two own cards and three merged ones get 0,
      // 1 and 2, 3, 4. Archived cards keep their number and use up no place on the board.
      const auto pos = m.live ? next_position[m.to]++ : m.position;
      c.run("UPDATE project_items SET status = ?, position = ? WHERE account_id = ? AND id = ?",
            {m.to, pos, account, m.id});
    }
    // `old` refers to this very list, so it may be replaced only after the last use of `old` and
    // of target().
    p.statuses = next;
    st.update_project(p, now);
    return json::value(project_json(*st.project(id)));
  });
}

json::value archived_cards(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  const auto limit = metrics::page_limit(o, 50);
  // The project id is part of the list name, which ties a cursor to the archive of one project.
  // The name must be the same when the next cursor is made.
  const auto offset = metrics::page_offset(s.secret_key, account, ("archived:" + id).c_str(), o);
  return read(s, account, [&](db::Connection&, Store& st) {
    // Gives not found for an unknown project, which would otherwise look like an empty archive.
    must_project(st, id);
    auto list = st.archived_cards(id, offset, limit + 1);
    json::array items;
    for (std::size_t i = 0; i < list.size() && i < limit; ++i) items.push_back(card_json(list[i]));
    std::optional<std::string> next;
    if (list.size() > limit) {
      next =
          metrics::next_cursor(s.secret_key, account, ("archived:" + id).c_str(), offset + limit);
    }
    return page_json(std::move(items), next);
  });
}

json::value archive_column(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  Input in(o);
  auto status = in.text("status");
  if (!status) in.fail("status", "Required");
  in.finish();
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto p = must_project(st, id);
    if (!has_status(p.statuses, *status)) throw invalid({{"status", "invalid", "Not a column"}});
    auto layout = st.layout(id);
    // A column without cards yields an empty list here, and the request then succeeds with a count
    // of 0.
    const auto ids = layout[*status];
    const auto now = now_text();
    json::array item_ids;
    // The whole column goes under one shared time. Positions are not renumbered, as no live card
    // stays behind in it.
    for (const auto& card : ids) {
      c.run(
          "UPDATE project_items SET archived_at = ?, updated_at = ? WHERE account_id = ?"
          " AND id = ?",
          {now, now, account, card});
      item_ids.emplace_back(card);
    }
    return json::value(json::object{{"archived", static_cast<std::int64_t>(ids.size())},
                                    {"itemIds", std::move(item_ids)}});
  });
}

json::value reorder_cards(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "projectId");
  Input in(o);
  const auto* m = o.if_contains("moves");
  if (!m || !m->is_array()) {
    // finish() has to end the request here, because the next statement reads through `m`.
    in.fail("moves", "Required");
    in.finish();
  }
  const auto& list = m->as_array();
  if (list.size() > 5000) in.fail("moves", "At most 5000 moves");
  struct Wanted {
    std::string item, status;
    std::int64_t index;
  };
  std::vector<Wanted> wanted;
  // A longer list has already failed above; the bound just keeps the work and the number of
  // messages limited.
  for (std::size_t i = 0; i < list.size() && i < 5000; ++i) {
    const auto at = "moves/" + std::to_string(i);
    if (!list[i].is_object()) {
      in.fail(at, "Expected an object");
      continue;
    }
    Input one(list[i].as_object());
    const auto item = list[i].as_object().if_contains("itemId");
    // A malformed id is answered like an unknown card, at once, ahead of the failures gathered so
    // far.
    if (!item || !item->is_string() || fields::check_record_id(item->as_string())) {
      throw not_found("Card not found");
    }
    auto status = one.text("status");
    // `one` is never finished, so what it records is not reported. The two checks below repeat the
    // failure on `in` under the path of the move, such as moves/3/index.
    auto index = read_index(one);
    if (!status) in.fail(at + "/status", "Required");
    if (!index) in.fail(at + "/index", "Enter a whole number of at least 0");
    if (status && index) {
      std::string item_id(item->as_string());
      // Ids are looked up in lower case. The cast matters because tolower is undefined for
      // negative char values.
      for (auto& ch : item_id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      wanted.push_back({item_id, *status, *index});
    }
  }
  in.finish();
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto p = must_project(st, id);
    std::vector<Card> cards;
    std::vector<std::int64_t> indexes;
    std::vector<std::string> statuses;
    // Every move is checked before the layout is touched, so one bad move rejects the whole batch.
    // The index still matches the request, since an entry left out of `wanted` has recorded a
    // failure and got no further than finish().
    for (std::size_t i = 0; i < wanted.size(); ++i) {
      auto card = st.card(wanted[i].item);
      if (!card || card->project_id != id || card->archived_at) throw not_found("Card not found");
      if (!has_status(p.statuses, wanted[i].status)) {
        throw invalid({{"moves/" + std::to_string(i) + "/status", "invalid", "Not a column"}});
      }
      cards.push_back(*card);
      indexes.push_back(wanted[i].index);
      statuses.push_back(wanted[i].status);
    }
    // Loaded once for the whole batch: later moves see the effect of earlier ones, including a
    // second move of the same card, and each touched column is saved once.
    auto layout = st.layout(id);
    const auto touched = apply_moves(layout, cards, indexes, statuses);
    st.save_layout(id, layout, touched, now_text());
    return board_json(c, account, st, p);
  });
}

json::value record_time(Services& s, const std::string& account, const json::object& o,
                        int& status) {
  const auto id = path_id(o, "projectId");
  Input in(o);
  auto seconds = in.integer("seconds");
  if (!seconds && !in.failed("seconds")) in.fail("seconds", "Required");
  if (seconds && (*seconds < 1 || *seconds > kMaxSeconds)) {
    in.fail("seconds", "Enter a whole number of seconds from 1 to 604800");
  }
  auto item = in.id("projectItemId");
  auto occurred = in.instant("occurredAt");
  auto note = in.long_text("note", 10000);
  auto request = in.name("requestId", 100, false);
  in.finish();
  return write(s, account, [&](db::Connection& c, Store& st) {
    auto p = must_project(st, id);
    std::optional<std::string> item_title;
    if (item) {
      // The card has to belong to this project, but an archived one is accepted, so time can still
      // be booked on it.
      auto card = st.card(*item);
      if (!card || card->project_id != id) throw not_found("Card not found");
      item_title = card->title;
    }
    const auto now = now_text();
    auto metric = time_metric(c, account, id);
    // The metric is made with the first recorded time, so a project nobody tracked time on has
    // none.
    if (!metric) {
      metrics::Store ms(c, account);
      metrics::Metric m;
      m.id = crypto::uuid_v4();
      // Cut to 95 so that the five characters of " time" bring it to 100 at most.
      m.name = text::cut(p.name, 95) + " time";
      m.unit = *ms.unit(kSecondsUnit);
      m.allow_multiple = true;
      m.daily_agg = "sum";
      ms.insert_metric(m, now);
      // This link is what time_metric searches for; without it the next recording would create
      // another metric.
      c.run("UPDATE metrics SET project_id = ? WHERE account_id = ? AND id = ?",
            {id, account, m.id});
      // Factor 1 and offset 0 are taken for granted for the seconds unit and not read back from
      // the database.
      metric = TimeMetric{m.id, m.name, 1, 0};
    }
    // The inverse of the sum in tracked(): with factor 60 and offset 0, 3600 seconds are stored as
    // 60 and read back as 3600.
    const double value = (static_cast<double>(*seconds) - metric->offset) / metric->factor;
    std::optional<std::string> existing;
    // A request id makes a retry harmless: the second call finds the entry of the first and
    // overwrites it, where a blind insert would count the time twice. An empty id counts as none.
    if (request && !request->empty()) {
      auto r = c.run(
          "SELECT id, metric_id FROM metric_entries WHERE account_id = ? AND"
          " request_id = ?",
          {account, *request});
      if (!r.rows.empty()) {
        // The same id under another metric, for example that of another project, is refused rather
        // than moved over.
        if (r.rows.front().text(1) != metric->id) {
          throw conflict("This request id belongs to another entry.");
        }
        existing = r.rows.front().text(0);
      }
    }
    // A repeated request without a time also gets the current one, so it shifts the entry to the
    // moment of the retry.
    const auto when = occurred.value_or(now);
    const auto item_value = item ? db::Value(*item) : db::Value(nullptr);
    // The reply recognises a text by its variant index, so it depends on the order of the types in
    // db::Value.
    const auto request_value =
        request && !request->empty() ? db::Value(*request) : db::Value(nullptr);
    std::string entry_id, created_at = now;
    if (existing) {
      entry_id = *existing;
      // An omitted note or card clears the stored one, because the entry is replaced by what this
      // request says. Its creation time stays, and is read back for the reply.
      c.run(
          "UPDATE metric_entries SET value = ?, occurred_at = ?, note = ?, project_item_id = ?"
          " WHERE account_id = ? AND id = ?",
          {value, when, note.value_or(""), item_value, account, entry_id});
      created_at = c.run("SELECT created_at FROM metric_entries WHERE id = ?", {entry_id})
                       .rows.front()
                       .text(0);
      // Set for an overwritten entry only; for a new one the status passed in by the caller
      // stands.
      status = 200;
    } else {
      entry_id = crypto::uuid_v4();
      c.run(
          "INSERT INTO metric_entries (id, account_id, metric_id, occurred_at, value, note,"
          " created_at, project_id, project_item_id, request_id)"
          " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          {entry_id, account, metric->id, when, value, note.value_or(""), now, id, item_value,
           request_value});
    }
    return json::value(json::object{
        {"id", entry_id},
        {"metricId", metric->id},
        {"occurredAt", when},
        {"value", value},
        {"note", note.value_or("")},
        {"projectId", id},
        {"projectItemId", nullable(item)},
        {"projectItem", item ? json::value(json::object{{"id", *item}, {"title", *item_title}})
                             : json::value(nullptr)},
        {"requestId", request_value.index() == 3 ? json::value(*request) : json::value(nullptr)},
        {"createdAt", created_at}});
  });
}

// --- cards -------------------------------------------------------------------

json::value get_card(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "itemId");
  return read(s, account, [&](db::Connection&, Store& st) {
    return json::value(card_json(must_card(st, id)));
  });
}

json::value create_card(Services& s, const std::string& account, const json::object& o, int&) {
  const auto project_id = path_id(o, "projectId");
  return write(s, account, [&](db::Connection&, Store& st) {
    // The project is loaded before the input is judged, because the allowed columns are its own.
    // An unknown project is therefore reported ahead of any bad field.
    auto p = must_project(st, project_id);
    Input in(o);
    Card c;
    read_card_fields(in, c, true);
    auto status = in.text("status");
    if (status && !status->empty() && !has_status(p.statuses, *status)) {
      in.fail("status", "Choose one of the project's columns");
    }
    in.finish();
    c.id = crypto::uuid_v4();
    c.project_id = project_id;
    // An empty status counts as not given and puts the card in the first column.
    c.status = status && !status->empty() ? *status : p.statuses.front();
    c.position = st.column_size(project_id, c.status);
    // One reading of the clock for both, so a new card shows equal times.
    c.created_at = c.updated_at = now_text();
    st.insert_card(c);
    return json::value(card_json(c));
  });
}

json::value update_card(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "itemId");
  return write(s, account, [&](db::Connection&, Store& st) {
    auto c = must_card(st, id);
    Input in(o);
    // The fields are merged into the loaded copy, and a failure ends the request before it is
    // saved. Column and position are not read here; those change through move_card.
    read_card_fields(in, c, false);
    in.finish();
    c.updated_at = now_text();
    st.update_card(c);
    return json::value(card_json(c));
  });
}

json::value delete_card(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "itemId");
  write(s, account, [&](db::Connection& c, Store& st) {
    auto card = must_card(st, id);
    // The time stays on the project; only the link to the card goes.
    c.run(
        "UPDATE metric_entries SET project_item_id = NULL WHERE account_id = ? AND"
        " project_item_id = ?",
        {account, id});
    st.delete_card(id);
    // Read after the deletion, the layout no longer has the card, so saving its column closes the
    // gap. An archived card held no place on the board, so there is nothing to close.
    if (!card.archived_at) {
      auto layout = st.layout(card.project_id);
      st.save_layout(card.project_id, layout, {card.status}, now_text());
    }
    return 0;
  });
  return nullptr;
}

json::value move_card(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "itemId");
  Input in(o);
  auto status = in.text("status");
  if (!status) in.fail("status", "Required");
  auto index = read_index(in);
  in.finish();
  return write(s, account, [&](db::Connection&, Store& st) {
    auto card = must_card(st, id);
    // An archived card has no place in the layout; inserting it there would put it in a column
    // while it is still marked archived.
    if (card.archived_at) throw conflict("Restore the card before moving it.");
    auto p = must_project(st, card.project_id);
    if (!has_status(p.statuses, *status)) throw invalid({{"status", "invalid", "Not a column"}});
    auto layout = st.layout(p.id);
    // A batch of one, so the index is clamped and counted without the card just as in
    // reorder_cards.
    const auto touched = apply_moves(layout, {card}, {*index}, {*status});
    st.save_layout(p.id, layout, touched, now_text());
    // Read again because the layout was saved, not `card`, which still has the old column and
    // position.
    return json::value(card_json(*st.card(id)));
  });
}

json::value archive_card(Services& s, const std::string& account, const json::object& o, int&) {
  const auto id = path_id(o, "itemId");
  Input in(o);
  auto archived = in.flag("archived");
  if (!archived && !in.failed("archived")) in.fail("archived", "Required");
  in.finish();
  return write(s, account, [&](db::Connection&, Store& st) {
    auto card = must_card(st, id);
    auto p = must_project(st, card.project_id);
    const auto now = now_text();
    // Repeating the current state changes nothing, so a second archive request keeps the first
    // archive time and the update time.
    if (*archived && !card.archived_at) {
      card.archived_at = now;
      card.updated_at = now;
      st.update_card(card);
      // The card is stored as archived first, so that the layout loaded here leaves it out and the
      // rest of its column moves up.
      auto layout = st.layout(p.id);
      st.save_layout(p.id, layout, {card.status}, now);
    } else if (!*archived && card.archived_at) {
      card.archived_at.reset();
      // A restored card does not return to its old position, which others may hold by now, but
      // goes to the end of its column.
      place_at_end(st, card, p);
      card.updated_at = now;
      st.update_card(card);
    }
    return json::value(card_json(card));
  });
}

}  // namespace qv::projects
