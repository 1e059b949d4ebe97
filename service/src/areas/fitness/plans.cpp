// Workout plans: ordered exercises with the sets the user intends to do. A
// deleted plan leaves lists and reads as not found, but its row stays so its
// workouts keep their plan and its goals their history.
#include "areas/fitness/plans.h"

#include <cmath>

#include "areas/fitness/common.h"
#include "areas/fitness/operations.h"
#include "areas/metrics/input.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/fields.h"
#include "search/entries.h"
#include "search/note_search.h"

namespace qv::fitness {

using metrics::Input;

namespace {

// A live plan in the search index: its name, described by the start of its notes.
// Written in the transaction that writes the plan; a deleted plan leaves the index.
void index_plan(db::Connection& c, const std::string& account, const std::string& id) {
  auto r = c.run(
      "SELECT name, notes, updated_at FROM workout_plans WHERE id = ? AND account_id = ? AND"
      " deleted_at IS NULL",
      {id, account});
  // A missing or deleted plan is not an error here, and its index entry is left as it was.
  if (r.rows.empty()) return;
  const auto& row = r.rows.front();
  auto notes = search::plain_snippet(row.text(1));
  search::upsert_entry(c, account,
                       {"workout_plan", id, row.text(0),
                        notes.empty() ? std::nullopt : std::optional<std::string>(notes),
                        std::nullopt, row.text(2)});
}

// Reads a JSON number as a whole number: 10 and 10.0 both give 10, while 10.5, a string, null or
// an absent value gives none. Callers apply their own range.
std::optional<std::int64_t> whole(const json::value* v) {
  if (!v || !v->is_number()) return std::nullopt;
  if (v->is_int64()) return v->as_int64();
  if (v->is_uint64())
    return v->as_uint64() > 1000000000 ? std::nullopt : std::optional<std::int64_t>(v->as_uint64());
  const double d = v->as_double();
  // The size check has to come before the cast, because converting a double that does not fit the
  // integer type is undefined.
  if (std::floor(d) != d || std::fabs(d) > 1e12) return std::nullopt;
  return static_cast<std::int64_t>(d);
}

// Reads the plan's `exercises`, every problem on its slash path.
std::vector<ItemInput> read_items(const json::value& v, std::vector<FieldError>& errors) {
  std::vector<ItemInput> out;
  auto fail = [&](std::string f, std::string m) {
    errors.push_back({std::move(f), "invalid", std::move(m)});
  };
  // Without an array there is nothing to walk, so this is the one problem that ends the reading
  // early. The others are collected so the user sees them together.
  if (!v.is_array()) {
    fail("exercises", "Add at least one exercise");
    return out;
  }
  const auto& list = v.as_array();
  if (list.empty()) fail("exercises", "Add at least one exercise");
  if (list.size() > 50) fail("exercises", "A plan can hold at most 50 exercises");
  std::size_t total = 0;
  // Stops at 50, so an oversized list gets its length error plus problems from the first 50
  // exercises, not one for every entry.
  for (std::size_t i = 0; i < list.size() && i < 50; ++i) {
    const auto base = "exercises/" + std::to_string(i);
    ItemInput item;
    if (!list[i].is_object()) {
      fail(base + "/exerciseId", "Pick an exercise");
      continue;
    }
    const auto& o = list[i].as_object();
    const auto* id = o.if_contains("exerciseId");
    // check_record_id yields a value when the id is malformed. Whether the exercise exists is
    // checked later, in write_items, where there is a connection.
    if (!id || !id->is_string() || fields::check_record_id(id->as_string())) {
      fail(base + "/exerciseId", "Pick an exercise");
    } else {
      // Library ids are built with lower-case hex digits, so an id sent in capitals is lowered
      // before it is looked up.
      item.exercise_id = lower_ascii(std::string(id->as_string()));
    }
    const auto* sets = o.if_contains("sets");
    if (!sets || !sets->is_array() || sets->as_array().empty()) {
      fail(base + "/sets", "Add at least one set");
    } else if (sets->as_array().size() > 50) {
      fail(base + "/sets", "An exercise can hold at most 50 sets");
    } else {
      // Only set lists within the limit of 50 count towards the plan's total.
      total += sets->as_array().size();
      for (std::size_t j = 0; j < sets->as_array().size(); ++j) {
        const auto sb = base + "/sets/" + std::to_string(j);
        SetInput set;
        const auto& sv = sets->as_array()[j];
        if (!sv.is_object()) {
          fail(sb + "/repetitions", "Provide either repetitions or durationSeconds");
          continue;
        }
        const auto& so = sv.as_object();
        // An explicit null counts as not given, so a client may send both fields with one of them
        // null.
        auto given = [&](const char* f) {
          const auto* x = so.if_contains(f);
          return x && !x->is_null();
        };
        const bool reps = given("repetitions"), dur = given("durationSeconds");
        // Equal flags mean both were given or neither was, and a set needs exactly one.
        if (reps == dur) {
          fail(sb + "/repetitions", "Provide either repetitions or durationSeconds");
        } else {
          const char* f = reps ? "repetitions" : "durationSeconds";
          auto n = whole(so.if_contains(f));
          if (!n || *n < 1 || *n > 100000) {
            fail(sb + "/" + f, "Must be a whole number from 1 to 100000");
          } else {
            (reps ? set.repetitions : set.duration) = n;
          }
        }
        if (given("weightKg")) {
          const auto* w = so.if_contains("weightKg");
          if (!w->is_number() || w->to_number<double>() < 0 || w->to_number<double>() > 10000) {
            fail(sb + "/weightKg", "Must be a number from 0 to 10000");
          } else if (w->to_number<double>() > 0) {
            // A weight of 0 is accepted but left unset, the same as sending no weight at all.
            set.weight = w->to_number<double>();
          }
        }
        // When no rest is given, the set keeps the default from SetInput.
        if (given("restSeconds")) {
          auto n = whole(so.if_contains("restSeconds"));
          if (!n || *n < 0 || *n > 3600) {
            fail(sb + "/restSeconds", "Must be a whole number from 0 to 3600");
          } else {
            set.rest = *n;
          }
        }
        // A set is added even when one of its fields failed, so the list is fit to use only if
        // `errors` is empty.
        item.sets.push_back(set);
      }
    }
    out.push_back(std::move(item));
  }
  // Catches plans whose exercises each pass: five exercises of 41 sets make 205 and are refused.
  if (total > 200) fail("exercises", "A plan can hold at most 200 sets");
  return out;
}

// Replaces the plan's whole exercise list; nothing is merged with the old rows. Run it inside the
// caller's transaction, with the plan row already in place. The same exercise may appear twice,
// since each entry gets its own row and id.
void write_items(db::Connection& c, const std::string& account, const std::string& plan,
                 const std::vector<ItemInput>& items) {
  // Every exercise is looked up before the delete, so an unknown one throws while the old list is
  // still untouched.
  for (const auto& item : items) {
    if (!find_exercise(c, account, item.exercise_id, false)) throw not_found("Exercise not found");
  }
  c.run("DELETE FROM plan_exercises WHERE plan_id = ? AND account_id = ?", {plan, account});
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Made before the insert because the sets below refer to it.
    const auto pe = crypto::uuid_v4();
    // Position is the index in the input, counted from 0, and reading sorts by it.
    c.run(
        "INSERT INTO plan_exercises (id, account_id, plan_id, position, exercise_id)"
        " VALUES (?, ?, ?, ?, ?)",
        {pe, account, plan, static_cast<std::int64_t>(i), items[i].exercise_id});
    for (std::size_t j = 0; j < items[i].sets.size(); ++j) {
      const auto& set = items[i].sets[j];
      c.run(
          "INSERT INTO plan_sets (id, account_id, plan_exercise_id, position, repetitions,"
          " duration_seconds, weight_kg, rest_seconds) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {crypto::uuid_v4(), account, pe, static_cast<std::int64_t>(j), param(set.repetitions),
           param(set.duration), param(set.weight), set.rest});
    }
  }
}

}  // namespace

// Adds a plan through the caller's connection and returns its new id. It trims the notes but does
// not check the name or the limits, so callers must pass validated input. An exercise that cannot
// be found throws from write_items.
std::string insert_plan(db::Connection& c, const std::string& account, const std::string& name,
                        const std::string& notes, const std::vector<ItemInput>& items) {
  const auto id = crypto::uuid_v4();
  const auto now = clock::format_instant(clock::now());
  c.run(
      "INSERT INTO workout_plans (id, account_id, name, name_lower, notes, created_at,"
      " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {id, account, name, lower_ascii(name), fields::trim(notes), now, now});
  write_items(c, account, id, items);
  // Must follow the insert, because index_plan reads the plan's row back from the database.
  index_plan(c, account, id);
  return id;
}

// Compares lower-cased names, so "Push Day" matches "push day". Deleted plans are ignored, which
// leaves their names free to use again.
bool has_plan_named(db::Connection& c, const std::string& account, const std::string& name) {
  return !c.run(
               "SELECT 1 FROM workout_plans WHERE account_id = ? AND name_lower = ? AND"
               " deleted_at IS NULL LIMIT 1",
               {account, lower_ascii(name)})
              .rows.empty();
}

namespace {

json::value plans_page(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  const auto q = lower_ascii(fields::trim(in.text("q").value_or("")));
  in.finish();
  const auto limit = metrics::page_limit(o, q.empty() ? 50 : 20);
  const auto offset = metrics::page_offset(s.secret_key, account, "plans", o);
  return read(s, [&](db::Connection& c) {
    std::string sql = "SELECT id FROM workout_plans WHERE account_id = ? AND deleted_at IS NULL";
    std::vector<db::Value> params{account};
    if (!q.empty()) {
      // The SQL receives a single backslash as its escape character, so a literal % or _ can be
      // searched for when the pattern escapes it.
      sql += " AND name_lower LIKE ? ESCAPE '\\'";
      params.emplace_back(contains_pattern(q));
    }
    // The id settles the order of plans with the same name; without it, offset paging could repeat
    // or skip one.
    sql += " ORDER BY name_lower, id LIMIT ? OFFSET ?";
    // The extra row tells whether another page exists without a count query. With a limit of 20 it
    // asks for 21; if all 21 arrive, 20 are returned and the cursor points 20 further on.
    params.emplace_back(static_cast<std::int64_t>(limit + 1));
    params.emplace_back(static_cast<std::int64_t>(offset));
    auto rows = c.run(sql, params).rows;
    json::array items;
    for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
      // The id was just selected with the same account and not-deleted conditions, so the plan is
      // expected to be there.
      items.push_back(*plan_json(c, account, rows[i].text(0), false));
    }
    return json::value(json::object{
        {"items", items},
        {"nextCursor", rows.size() > limit ? json::value(metrics::next_cursor(
                                                 s.secret_key, account, "plans", offset + limit))
                                           : json::value(nullptr)}});
  });
}

}  // namespace

// Builds the full JSON of one plan from three queries: the plan, its sets and its exercises. It
// returns nothing when the id is unknown, belongs to another account, or is deleted and
// `include_deleted` is false.
std::optional<json::object> plan_json(db::Connection& c, const std::string& account,
                                      const std::string& id, bool include_deleted) {
  std::string sql =
      "SELECT id, name, notes, created_at, updated_at FROM workout_plans WHERE id = ? AND"
      " account_id = ?";
  if (!include_deleted) sql += " AND deleted_at IS NULL";
  auto plan = c.run(sql, {id, account});
  if (plan.rows.empty()) return std::nullopt;
  const auto& p = plan.rows[0];
  // Fetches the sets of all the plan's exercises at once; the loop below hands each set to its
  // exercise. Sorting by position here keeps the sets in order within each one.
  auto sets = c.run(
      "SELECT s.plan_exercise_id, s.id, s.position, s.repetitions, s.duration_seconds,"
      " s.weight_kg, s.rest_seconds FROM plan_sets s JOIN plan_exercises pe ON"
      " pe.id = s.plan_exercise_id WHERE pe.plan_id = ? AND s.account_id = ?"
      " ORDER BY s.position, s.id",
      {id, account});
  // Two columns come before the exercise's own, which is why exercise_json is told to start at
  // column 2. Keep the two in step when adding a column.
  auto items = c.run(std::string("SELECT pe.id, pe.position, ") + kExerciseColumns +
                         " FROM plan_exercises pe JOIN exercises e ON e.id = pe.exercise_id"
                         " WHERE pe.plan_id = ? AND pe.account_id = ? ORDER BY pe.position, pe.id",
                     {id, account});
  json::array exercises;
  for (const auto& r : items.rows) {
    json::array list;
    for (const auto& srow : sets.rows) {
      if (srow.text(0) != r.text(0)) continue;
      list.push_back(json::object{{"id", srow.text(1)},
                                  {"position", srow.integer(2)},
                                  {"repetitions", integer_or_null(srow.optional_integer(3))},
                                  {"durationSeconds", integer_or_null(srow.optional_integer(4))},
                                  {"weightKg", number_or_null(optional_number(srow, 5))},
                                  {"restSeconds", srow.integer(6)}});
    }
    exercises.push_back(json::object{{"id", r.text(0)},
                                     {"position", r.integer(1)},
                                     {"exercise", exercise_json(r, 2)},
                                     {"sets", list}});
  }
  return json::object{{"id", p.text(0)},        {"name", p.text(1)},      {"notes", p.text(2)},
                      {"exercises", exercises}, {"createdAt", p.text(3)}, {"updatedAt", p.text(4)}};
}

json::value list_plans(Services& s, const std::string& account, const json::object& o) {
  return plans_page(s, account, o);
}

json::value get_plan(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "planId");
  return read(s, [&](db::Connection& c) {
    auto p = plan_json(c, account, id, false);
    if (!p) throw not_found("Plan not found");
    return json::value(*p);
  });
}

json::value create_plan(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  auto name = in.name("name", 100, true, "Give the plan a name");
  auto notes = in.long_text("notes", 10000).value_or("");
  std::vector<FieldError> errors;
  const auto* ex = o.if_contains("exercises");
  // A missing list is read as an empty one, so it gets the same "Add at least one exercise"
  // message.
  auto items = read_items(ex ? *ex : json::value(json::array{}), errors);
  // Moves the exercise problems into the Input, so they are reported along with those of the name
  // and notes.
  for (auto& e : errors) in.fail(e.field, e.message);
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    const auto id = insert_plan(c, account, *name, notes, items);
    return json::value(*plan_json(c, account, id, false));
  });
}

// Changes only the fields present in the input. An absent field keeps its stored value, while
// `exercises`, when given, replaces the entire list, so a client must send the exercises it wants
// to keep as well.
json::value update_plan(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "planId");
  Input in(o);
  std::optional<std::string> name, notes;
  if (o.contains("name")) name = in.name("name", 100, true, "Give the plan a name");
  // Trimmed here because the update below stores the text as it stands; insert_plan does its own
  // trimming for new plans.
  if (o.contains("notes")) notes = fields::trim(in.long_text("notes", 10000).value_or(""));
  std::optional<std::vector<ItemInput>> items;
  if (o.contains("exercises")) {
    std::vector<FieldError> errors;
    items = read_items(o.at("exercises"), errors);
    for (auto& e : errors) in.fail(e.field, e.message);
  }
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    // This check has to come first: the updates below do not look at how many rows they changed,
    // and write_items would add rows under whatever id it was given.
    if (!plan_json(c, account, id, false)) throw not_found("Plan not found");
    const auto now = clock::format_instant(clock::now());
    if (name) {
      c.run("UPDATE workout_plans SET name = ?, name_lower = ? WHERE id = ? AND account_id = ?",
            {*name, lower_ascii(*name), id, account});
    }
    if (notes) {
      c.run("UPDATE workout_plans SET notes = ? WHERE id = ? AND account_id = ?",
            {*notes, id, account});
    }
    if (items) write_items(c, account, id, *items);
    // Runs even when only the exercises changed, or when no field was sent, so each successful
    // update moves the time forward.
    c.run("UPDATE workout_plans SET updated_at = ? WHERE id = ? AND account_id = ?",
          {now, id, account});
    // Comes after all the updates so that the index gets the new name, notes and time.
    index_plan(c, account, id);
    return json::value(*plan_json(c, account, id, false));
  });
}

// Marks the plan as deleted instead of removing its row. The condition on deleted_at makes a
// second delete match nothing, so it answers not found and the first deletion time is kept.
json::value delete_plan(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "planId");
  write(s, account, [&](db::Connection& c) {
    auto r = c.run(
        "UPDATE workout_plans SET deleted_at = ? WHERE id = ? AND account_id = ? AND"
        " deleted_at IS NULL",
        {clock::format_instant(clock::now()), id, account});
    if (r.affected == 0) throw not_found("Plan not found");
    // The entry must be removed explicitly, since index_plan does nothing for a deleted plan.
    search::remove_entry(c, account, "workout_plan", id);
    // The value is not used; the operation itself answers with JSON null.
    return 0;
  });
  return nullptr;
}

}  // namespace qv::fitness
