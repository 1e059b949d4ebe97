// Exercises: the library and the caller's own, searched and filtered; the
// caller's options for body parts, equipment and muscles.
#include <algorithm>
#include <set>

#include "areas/fitness/common.h"
#include "areas/fitness/operations.h"
#include "areas/metrics/input.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/fields.h"

namespace qv::fitness {

using metrics::Input;

namespace {

// Holds one placeholder for the account, to be bound where the text lands in the query. The
// leading space lets it follow WHERE or AND directly.
constexpr const char* kVisible =
    " (e.account_id IS NULL OR e.account_id = ?) AND e.deleted_at IS NULL";

// An empty text counts as no value, so it is stored as NULL and adds no empty entry to the
// filters.
std::optional<std::string> short_text(Input& in, const char* f) {
  auto v = in.name(f, 50, false);
  if (v && v->empty()) v.reset();
  return v;
}

// A list of at most `max` texts of at most `each` code points (trimmed, empty dropped).
std::vector<std::string> text_list(const json::object& o, const char* f, std::size_t max,
                                   std::size_t each, Input& in, const char* too_many) {
  // A missing or null field is an empty list. Problems are recorded on `in` rather than thrown
  // here, so call this before in.finish().
  std::vector<std::string> out;
  const auto* v = o.if_contains(f);
  if (!v || v->is_null()) return out;
  if (!v->is_array()) {
    in.fail(f, "Must be a list of texts");
    return out;
  }
  for (const auto& item : v->as_array()) {
    if (!item.is_string()) {
      in.fail(f, "Must be a list of texts");
      return {};
    }
    auto t = fields::trim(item.as_string());
    if (t.empty()) continue;
    // Counted in code points, not bytes, so accented letters do not use up the limit faster.
    if (fields::code_points(t) > each) {
      in.fail(f, "Each entry can be at most " + std::to_string(each) + " characters");
      return {};
    }
    out.push_back(t);
  }
  // Blank entries are already gone: twelve entries of which three are blank count as nine and pass
  // a limit of ten.
  if (out.size() > max) in.fail(f, too_many);
  return out;
}

}  // namespace

json::value list_exercises(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  // Lowered because name_lower and search_text are stored in lower case.
  const auto q = lower_ascii(fields::trim(in.text("q").value_or("")));
  auto category = in.text("category");
  auto equipment = in.text("equipment");
  std::vector<std::string> ids;
  if (auto t = in.text("ids")) {
    // The set drops repeated ids, so the limit of 100 below counts different ones.
    std::set<std::string> unique;
    std::size_t start = 0;
    // The bound includes the end of the text, where a trailing comma leaves one last empty piece.
    // "a,,b," splits into "a", "", "b" and "", and the empty pieces are skipped.
    while (start <= t->size()) {
      auto end = t->find(',', start);
      if (end == std::string::npos) end = t->size();
      auto id = lower_ascii(fields::trim(t->substr(start, end - start)));
      if (!id.empty()) {
        // A result from the check means the id is malformed; the first such id ends the loop.
        if (fields::check_record_id(id)) {
          in.fail("ids", "Each id must be a record id");
          break;
        }
        unique.insert(id);
      }
      start = end + 1;
    }
    ids.assign(unique.begin(), unique.end());
    if (ids.size() > 100) in.fail("ids", "At most 100 ids at a time");
  }
  in.finish();
  const auto limit = metrics::page_limit(o, q.empty() ? 50 : 20);
  // The cursor is read with the same key, account and list name that next_cursor gets at the end;
  // change them together.
  const auto offset = metrics::page_offset(s.secret_key, account, "exercises", o);

  std::string sql = std::string("SELECT ") + kExerciseColumns + " FROM exercises e WHERE";
  // Values must be pushed in the order their placeholders appear in the SQL. The account comes
  // first because both branches below begin with its placeholder.
  std::vector<db::Value> params{account};
  // An `ids` text with nothing but commas and blanks leaves the list empty and gives the ordinary
  // listing.
  if (!ids.empty()) {
    // By id: the caller's deleted exercises still answer, so what names them keeps showing them.
    sql += " (e.account_id IS NULL OR e.account_id = ?) AND e.id IN (";
    for (std::size_t i = 0; i < ids.size(); ++i) {
      sql += i ? ",?" : "?";
      params.emplace_back(ids[i]);
    }
    sql += ")";
  } else {
    sql += kVisible;
  }
  // The category and equipment filters also narrow a request by ids. Both compare whole values,
  // without regard to ASCII case.
  if (category && !category->empty()) {
    sql += " AND LOWER(e.category) = ?";
    params.emplace_back(lower_ascii(*category));
  }
  if (equipment && !equipment->empty()) {
    sql += " AND LOWER(e.equipment) = ?";
    params.emplace_back(lower_ascii(*equipment));
  }
  // The id settles equal names, so the order is fixed and paging by offset does not shuffle rows
  // between pages.
  std::string order = " ORDER BY e.name_lower, e.id";
  if (!q.empty()) {
    // The pattern is bound three times: twice for the condition and once for the ordering, which
    // stands after it in the SQL. Searching "chest" puts an exercise named "chest dip" ahead of a
    // "bench press" that only has chest as its target.
    const auto pattern = contains_pattern(q);
    sql += " AND (e.name_lower LIKE ? ESCAPE '\\' OR e.search_text LIKE ? ESCAPE '\\')";
    params.emplace_back(pattern);
    params.emplace_back(pattern);
    // Name matches first.
    order =
        " ORDER BY CASE WHEN e.name_lower LIKE ? ESCAPE '\\' THEN 0 ELSE 1 END, e.name_lower, e.id";
    params.emplace_back(pattern);
  }
  sql += order + " LIMIT ? OFFSET ?";
  // One row more than the page shows whether another page follows: for a limit of 50 it asks for
  // 51. The extra row is not returned, and the next page starts at offset + limit, which is that
  // row.
  params.emplace_back(static_cast<std::int64_t>(limit + 1));
  params.emplace_back(static_cast<std::int64_t>(offset));
  auto rows = read(s, [&](db::Connection& c) { return c.run(sql, params).rows; });
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < limit; ++i)
    items.push_back(exercise_json(rows[i]));
  return json::object{
      {"items", items},
      {"nextCursor", rows.size() > limit ? json::value(metrics::next_cursor(
                                               s.secret_key, account, "exercises", offset + limit))
                                         : json::value(nullptr)}};
}

// Collects the values in use on visible exercises together with the options the account added
// itself. The sets remove exact repeats and sort by bytes, so "Chest" and "chest" remain two
// entries and capitals come before small letters.
json::value exercise_filters(Services& s, const std::string& account, const json::object&) {
  return read(s, [&](db::Connection& c) {
    std::set<std::string> categories, equipment, muscles;
    auto rows = c.run(
        "SELECT e.category, e.equipment, e.target, e.secondary_muscles FROM exercises e WHERE" +
            std::string(kVisible),
        {account});
    for (const auto& r : rows.rows) {
      if (auto v = r.optional_text(0)) categories.insert(*v);
      if (auto v = r.optional_text(1)) equipment.insert(*v);
      // Targets and secondary muscles share one list.
      if (auto v = r.optional_text(2)) muscles.insert(*v);
      auto list = json::parse(r.text(3));
      if (list.is_array()) {
        for (const auto& m : list.as_array()) {
          if (m.is_string()) muscles.insert(std::string(m.as_string()));
        }
      }
    }
    for (const auto& r :
         c.run("SELECT kind, name FROM exercise_options WHERE account_id = ?", {account}).rows) {
      const auto& kind = r.text(0);
      (kind == "body_part"   ? categories
       : kind == "equipment" ? equipment
                             : muscles)
          .insert(r.text(1));
    }
    auto arr = [](const std::set<std::string>& v) {
      json::array a;
      for (const auto& x : v) a.push_back(json::value(x));
      return a;
    };
    return json::value(json::object{
        {"categories", arr(categories)}, {"equipment", arr(equipment)}, {"muscles", arr(muscles)}});
  });
}

json::value add_option(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  auto kind = in.text("kind").value_or("");
  if (kind != "body_part" && kind != "equipment" && kind != "muscle") {
    in.fail("kind", "Choose body_part, equipment or muscle");
  }
  auto name = in.name("name", 50, true);
  in.finish();
  // The lookup and the insert share one write transaction, and the account's lock on PostgreSQL
  // keeps two equal requests from both finding nothing and inserting twice.
  return write(s, account, [&](db::Connection& c) {
    // Adding an option that exists returns the stored one with its id instead of an error. The
    // name is compared as written, so another spelling in capitals is a new option under SQL's
    // usual comparison.
    auto found = c.run(
        "SELECT id, name FROM exercise_options WHERE account_id = ? AND kind = ? AND name = ?",
        {account, kind, *name});
    if (found.rows.empty()) {
      const auto id = crypto::uuid_v4();
      c.run(
          "INSERT INTO exercise_options (id, account_id, kind, name, created_at)"
          " VALUES (?, ?, ?, ?, ?)",
          {id, account, kind, *name, clock::format_instant(clock::now())});
      return json::value(json::object{{"id", id}, {"kind", kind}, {"name", *name}});
    }
    return json::value(json::object{
        {"id", found.rows[0].text(0)}, {"kind", kind}, {"name", found.rows[0].text(1)}});
  });
}

json::value create_exercise(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  auto name = in.name("name", 100, true, "Give the exercise a name");
  auto measure = in.text("measure").value_or("reps");
  // An empty measure is treated like a missing one.
  if (measure.empty()) measure = "reps";
  if (measure != "reps" && measure != "duration") in.fail("measure", "Choose reps or duration");
  auto category = short_text(in, "category");
  auto target = short_text(in, "target");
  auto group = short_text(in, "muscleGroup");
  auto equipment = short_text(in, "equipment");
  auto secondary = text_list(o, "secondaryMuscles", 10, 50, in, "At most 10 muscles");
  auto steps = text_list(o, "instructions", 30, 500, in, "At most 30 steps");
  // Input errors have to surface here, since `name` is used below without another check.
  in.finish();
  // The text list_exercises searches besides the name. A category "Chest" and equipment "Barbell"
  // give "chest", a line break, "barbell" and a line break; the breaks keep a search from matching
  // across two neighbouring values. Instructions are left out, and the name has its own column.
  std::string search;
  for (const auto& t : {category, target, group, equipment}) {
    if (t) search += lower_ascii(*t) + "\n";
  }
  json::array sec, ins;
  for (const auto& m : secondary) {
    sec.push_back(json::value(m));
    search += lower_ascii(m) + "\n";
  }
  for (const auto& t : steps) ins.push_back(json::value(t));
  const auto id = crypto::uuid_v4();
  return write(s, account, [&](db::Connection& c) {
    // source_id stays NULL, and account_id makes the exercise the caller's own. The lists are
    // stored as JSON text, which exercise_json parses again.
    c.run(
        "INSERT INTO exercises (id, account_id, source_id, name, name_lower, measure, category,"
        " target, muscle_group, equipment, secondary_muscles, instructions, search_text,"
        " created_at) VALUES (?, ?, NULL, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {id, account, *name, lower_ascii(*name), measure, param(category), param(target),
         param(group), param(equipment), json::serialize(sec), json::serialize(ins), search,
         clock::format_instant(clock::now())});
    // Read back in the same transaction, so the answer has the shape of every other exercise
    // answer. The row was just inserted live for this account, so the lookup finds it.
    return json::value(*find_exercise(c, account, id, false));
  });
}

// Marks the row as deleted and keeps it, so lookups that include deleted exercises still find it.
json::value delete_exercise(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "exerciseId");
  write(s, account, [&](db::Connection& c) {
    // The id is bound before the account because kVisible, with its own placeholder, comes last.
    auto found =
        c.run("SELECT account_id FROM exercises e WHERE id = ? AND" + std::string(kVisible),
              {id, account});
    // Another account's exercise and one already deleted look the same as one that does not exist.
    if (found.rows.empty()) throw not_found("Exercise not found");
    // Library rows are visible to everyone and so pass the lookup; having no account is what marks
    // them.
    if (found.rows[0].is_null(0)) throw forbidden("Library exercises cannot be deleted");
    c.run("UPDATE exercises SET deleted_at = ? WHERE id = ? AND account_id = ?",
          {clock::format_instant(clock::now()), id, account});
    // `write` passes on what the function returns, so it needs some value; this one is not used.
    return 0;
  });
  return nullptr;
}

}  // namespace qv::fitness
