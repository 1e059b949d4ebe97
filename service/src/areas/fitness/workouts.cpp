// Workouts and their set logs. Set logs are copies made at start, so editing
// or deleting the plan never rewrites a workout. An extra set is appended
// after its exercise's logs; a repeated `setLogId` updates that log.
#include <cmath>
#include <map>

#include "areas/fitness/common.h"
#include "areas/fitness/operations.h"
#include "areas/fitness/plans.h"
#include "areas/metrics/input.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/fields.h"

namespace qv::fitness {

using metrics::Input;

namespace {

// Instants are stored and compared as this text, in the range filters as well as in
// update_workout, so a new writer has to use the same format.
std::string now_text() { return clock::format_instant(clock::now()); }

// An empty finished_at means the workout is still in progress. plan_name is empty when there is no
// plan or the join finds no row for it.
struct WorkoutRow {
  std::string id, name, notes, started_at;
  std::optional<std::string> plan_id, plan_name, finished_at;
};

// Another account's id gives nullopt, just like an unknown one. The row is built by position, so
// the SELECT order and the field order of WorkoutRow have to change together.
std::optional<WorkoutRow> find_workout(db::Connection& c, const std::string& account,
                                       const std::string& id) {
  auto r = c.run(
      "SELECT w.id, w.name, w.notes, w.started_at, w.plan_id, p.name, w.finished_at"
      " FROM workouts w LEFT JOIN workout_plans p ON p.id = w.plan_id"
      " WHERE w.id = ? AND w.account_id = ?",
      {id, account});
  if (r.rows.empty()) return std::nullopt;
  const auto& x = r.rows[0];
  return WorkoutRow{x.text(0),          x.text(1),          x.text(2),         x.text(3),
                    x.optional_text(4), x.optional_text(5), x.optional_text(6)};
}

// The write operations call this first, so that a missing workout is reported as such before any
// of its rows are touched.
WorkoutRow must_workout(db::Connection& c, const std::string& account, const std::string& id) {
  auto w = find_workout(c, account, id);
  if (!w) throw not_found("Workout not found");
  return *w;
}

// What was done in the same exercise's set of each number in the latest
// earlier finished workout that has one.
std::map<std::pair<std::string, std::int64_t>, json::object> previous_sets(
    db::Connection& c, const std::string& account, const WorkoutRow& w) {
  // One query fetches the earlier completed sets of all the workout's exercises, newest workout
  // first, and the first row for each exercise and set number wins. If the last workout had sets 1
  // and 2 and an older one had set 3, set 3 is answered from the older one.
  std::map<std::pair<std::string, std::int64_t>, json::object> out;
  // "Earlier" is measured from this workout's start, not from now, so opening an old workout shows
  // what came before it then.
  auto rows = c.run(
      "SELECT l.exercise_id, l.set_number, l.repetitions, l.duration_seconds, l.weight_kg"
      " FROM set_logs l JOIN workouts o ON o.id = l.workout_id"
      " WHERE l.account_id = ? AND l.completed = 1 AND o.finished_at IS NOT NULL"
      " AND o.id <> ? AND o.started_at < ?"
      " AND l.exercise_id IN (SELECT exercise_id FROM set_logs WHERE workout_id = ?)"
      " ORDER BY o.started_at DESC, o.id DESC",
      {account, w.id, w.started_at, w.id});
  for (const auto& r : rows.rows) {
    auto key = std::make_pair(r.text(0), r.integer(1));
    if (out.count(key)) continue;  // the latest workout comes first
    out[key] = json::object{{"repetitions", integer_or_null(r.optional_integer(2))},
                            {"durationSeconds", integer_or_null(r.optional_integer(3))},
                            {"weightKg", number_or_null(optional_number(r, 4))}};
  }
  return out;
}

// Loads exercises and logs with one query each, joins them in memory, and works out the counts,
// the volume and the next set in the same pass. Both queries are ordered because the choice of the
// next set depends on it.
json::object workout_json(db::Connection& c, const std::string& account, const WorkoutRow& w) {
  // Two columns precede kExerciseColumns, which is why exercise_json is told to start at 2 below.
  // Adding a column in front means changing that offset too.
  auto items = c.run(std::string("SELECT we.id, we.position, ") + kExerciseColumns +
                         " FROM workout_exercises we JOIN exercises e ON e.id = we.exercise_id"
                         " WHERE we.workout_id = ? AND we.account_id = ?"
                         " ORDER BY we.position, we.id",
                     {w.id, account});
  auto logs = c.run(
      "SELECT workout_exercise_id, id, set_number, target_repetitions, target_duration_seconds,"
      " target_weight_kg, rest_seconds, repetitions, duration_seconds, weight_kg, completed,"
      " completed_at, exercise_id FROM set_logs WHERE workout_id = ? AND account_id = ?"
      " ORDER BY set_number, id",
      {w.id, account});
  const auto previous = previous_sets(c, account, w);
  json::array exercises;
  // Becomes the first log not completed, by exercise position and then set number. With all of the
  // first exercise done and the second untouched, it is set 1 of the second. It stays null when no
  // set is open.
  json::value next = nullptr;
  std::int64_t count = 0, done = 0;
  double volume = 0;
  for (const auto& item : items.rows) {
    json::array list;
    const auto exercise = exercise_json(item, 2);
    for (const auto& l : logs.rows) {
      if (l.text(0) != item.text(0)) continue;
      const bool completed = l.flag(10);
      const auto reps = l.optional_integer(7);
      const auto weight = optional_number(l, 9);
      ++count;
      if (completed) {
        ++done;
        // Timed sets and sets without a weight add nothing, as with the SQL sums elsewhere, where
        // a NULL factor drops the row. Sets of 10 and 8 at 60 kg give 600 + 480 = 1080.
        if (reps && weight) volume += static_cast<double>(*reps) * *weight;
      }
      // Keyed by exercise rather than by workout_exercise_id, since the earlier workout has its
      // own workout_exercises rows.
      auto prev = previous.find({l.text(12), l.integer(2)});
      json::object log{
          {"id", l.text(1)},
          {"setNumber", l.integer(2)},
          {"targetRepetitions", integer_or_null(l.optional_integer(3))},
          {"targetDurationSeconds", integer_or_null(l.optional_integer(4))},
          {"targetWeightKg", number_or_null(optional_number(l, 5))},
          {"restSeconds", l.integer(6)},
          {"repetitions", integer_or_null(reps)},
          {"durationSeconds", integer_or_null(l.optional_integer(8))},
          {"weightKg", number_or_null(weight)},
          {"completed", completed},
          {"completedAt", text_or_null(l.optional_text(11))},
          {"previous", prev == previous.end() ? json::value(nullptr) : json::value(prev->second)}};
      // Must run before `log` is moved into the list, because the targets are taken from it.
      if (!completed && next.is_null()) {
        next = json::object{{"setLogId", l.text(1)},
                            {"workoutExerciseId", item.text(0)},
                            {"exercise", exercise},
                            {"setNumber", l.integer(2)},
                            {"targetRepetitions", log.at("targetRepetitions")},
                            {"targetDurationSeconds", log.at("targetDurationSeconds")},
                            {"targetWeightKg", log.at("targetWeightKg")},
                            {"restSeconds", l.integer(6)}};
      }
      list.push_back(std::move(log));
    }
    exercises.push_back(json::object{{"id", item.text(0)},
                                     {"position", item.integer(1)},
                                     {"exercise", exercise},
                                     {"logs", list}});
  }
  return {{"id", w.id},
          {"planId", text_or_null(w.plan_id)},
          {"planName", text_or_null(w.plan_name)},
          {"name", w.name},
          {"notes", w.notes},
          {"startedAt", w.started_at},
          {"finishedAt", text_or_null(w.finished_at)},
          {"exercises", exercises},
          {"nextSet", next},
          {"setCount", count},
          {"completedSetCount", done},
          {"volumeKg", volume}};
}

// Rereads the workout from the database, so an operation that has just written answers with the
// rows as they now stand, on the same connection.
json::value answer(db::Connection& c, const std::string& account, const std::string& id) {
  return workout_json(c, account, must_workout(c, account, id));
}

// Changing a row in set_logs leaves the workouts row alone, so the three operations on sets call
// this to move updated_at. update_workout and finish_workout set it in their own statement.
void touch(db::Connection& c, const std::string& account, const std::string& id) {
  c.run("UPDATE workouts SET updated_at = ? WHERE id = ? AND account_id = ?",
        {now_text(), id, account});
}

// The done values of a set: exactly one of repetitions and durationSeconds,
// and a weight where 0 reads as no weight.
struct Done {
  std::optional<std::int64_t> repetitions, duration;
  std::optional<double> weight;
};

// Failures are collected in `in`, not thrown, and leave the result incomplete. The caller has to
// run in.finish() before it uses the values. For example, 8 repetitions with weightKg 0 give
// repetitions 8 and no weight.
Done read_done(Input& in, const json::object& o) {
  Done d;
  // A JSON null counts as absent, so a body with repetitions 8 and durationSeconds null passes the
  // "exactly one" rule.
  auto given = [&](const char* f) { return o.contains(f) && !o.at(f).is_null(); };
  const bool reps = given("repetitions"), dur = given("durationSeconds");
  if (reps && dur) {
    in.fail("repetitions", "Provide either repetitions or durationSeconds, not both");
  } else if (!reps && !dur) {
    in.fail("repetitions", "Provide either repetitions or durationSeconds");
  } else {
    const char* f = reps ? "repetitions" : "durationSeconds";
    auto n = in.integer(f);
    if (n && (*n < 1 || *n > 100000)) {
      in.fail(f, "Must be a whole number from 1 to 100000");
    } else if (n) {
      (reps ? d.repetitions : d.duration) = n;
    }
  }
  if (given("weightKg")) {
    auto w = in.number("weightKg");
    if (w && (*w < 0 || *w > 10000)) {
      in.fail("weightKg", "Must be a number from 0 to 10000");
    } else if (w && *w > 0) {
      // A weight of 0 is left empty and stored as NULL, which keeps the set out of the volume sums
      // and the weight records.
      d.weight = w;
    }
  }
  return d;
}

}  // namespace

// Checks the filters, builds the SQL from fixed fragments with bound values, and pages by offset
// behind a cursor. Each optional fragment adds its parameter at the same moment, because
// placeholders are matched by order.
json::value list_workouts(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  auto order = in.text("order").value_or("desc");
  if (order.empty()) order = "desc";
  if (order != "asc" && order != "desc") in.fail("order", "Choose asc or desc");
  std::optional<std::string> from, to;
  // An empty string, as in a query ending in "from=", means no bound. The same holds for order, to
  // and inProgress.
  if (o.contains("from") && !(o.at("from").is_string() && o.at("from").as_string().empty())) {
    from = in.instant("from");
  }
  if (o.contains("to") && !(o.at("to").is_string() && o.at("to").as_string().empty())) {
    to = in.instant("to");
  }
  std::optional<bool> in_progress;
  if (o.contains("inProgress") &&
      !(o.at("inProgress").is_string() && o.at("inProgress").as_string().empty())) {
    in_progress = in.flag("inProgress");
  }
  in.finish();
  const auto limit = metrics::page_limit(o, 50);
  // The account and the "workouts" label have to be the same here as in next_cursor below, so that
  // a cursor handed out by this list can be read back by it.
  const auto offset = metrics::page_offset(s.secret_key, account, "workouts", o);
  // setCount in this list counts completed sets only, whereas workout_json counts all logs under
  // that name. plannedSetCount takes logs with at least one target; extra sets from log_set are
  // stored without targets and so are left out.
  std::string sql =
      "SELECT w.id, w.name, w.plan_id, p.name, w.started_at, w.finished_at,"
      " (SELECT COUNT(*) FROM set_logs l WHERE l.workout_id = w.id AND l.completed = 1),"
      " (SELECT COUNT(*) FROM set_logs l WHERE l.workout_id = w.id AND"
      "   (l.target_repetitions IS NOT NULL OR l.target_duration_seconds IS NOT NULL OR"
      "    l.target_weight_kg IS NOT NULL)),"
      " (SELECT COALESCE(SUM(l.repetitions * l.weight_kg), 0) FROM set_logs l"
      "   WHERE l.workout_id = w.id AND l.completed = 1)"
      " FROM workouts w LEFT JOIN workout_plans p ON p.id = w.plan_id WHERE w.account_id = ?";
  std::vector<db::Value> params{account};
  // The range is half-open: a workout starting exactly at `from` is in, one starting exactly at
  // `to` is out, so adjoining ranges share no workout.
  if (from) {
    sql += " AND w.started_at >= ?";
    params.emplace_back(*from);
  }
  if (to) {
    sql += " AND w.started_at < ?";
    params.emplace_back(*to);
  }
  if (in_progress)
    sql += *in_progress ? " AND w.finished_at IS NULL" : " AND w.finished_at IS NOT NULL";
  // `order` is either asc or desc by now, and only fixed text reaches the SQL. The id breaks ties
  // between equal starts, since paging by offset needs one stable order.
  sql += order == "asc" ? " ORDER BY w.started_at, w.id" : " ORDER BY w.started_at DESC, w.id DESC";
  sql += " LIMIT ? OFFSET ?";
  // Asks for one row more than the page holds. With a limit of 50, a 51st row shows that another
  // page exists; it is not returned, and the next cursor starts at offset + 50.
  params.emplace_back(static_cast<std::int64_t>(limit + 1));
  params.emplace_back(static_cast<std::int64_t>(offset));
  auto rows = read(s, [&](db::Connection& c) { return c.run(sql, params).rows; });
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
    const auto& r = rows[i];
    items.push_back(json::object{{"id", r.text(0)},
                                 {"name", r.text(1)},
                                 {"planId", text_or_null(r.optional_text(2))},
                                 {"planName", text_or_null(r.optional_text(3))},
                                 {"startedAt", r.text(4)},
                                 {"finishedAt", text_or_null(r.optional_text(5))},
                                 {"setCount", r.integer(6)},
                                 {"plannedSetCount", r.integer(7)},
                                 {"volumeKg", optional_number(r, 8).value_or(0)}});
  }
  return json::object{
      {"items", items},
      {"nextCursor", rows.size() > limit ? json::value(metrics::next_cursor(
                                               s.secret_key, account, "workouts", offset + limit))
                                         : json::value(nullptr)}};
}

json::value get_workout(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "workoutId");
  return read(s, [&](db::Connection& c) { return answer(c, account, id); });
}

// Starts from a plan or, without one, from a name in the body. With a plan, its name, exercises
// and set targets are copied into the workout's own rows; a name sent along with planId is not
// read, and the plan's notes are not copied.
json::value start_workout(Services& s, const std::string& account, const json::object& o) {
  Input in(o);
  auto plan_id = in.id("planId");
  std::optional<std::string> name;
  // The name is required only if planId is truly absent. When planId was sent but malformed, the
  // caller gets that one error and not a second one about the name.
  if (!plan_id) name = in.name("name", 100, !in.failed("planId"), "Give the workout a name");
  in.finish();
  const auto id = crypto::uuid_v4();
  return write(s, account, [&](db::Connection& c) {
    const auto now = now_text();
    std::optional<json::object> plan;
    if (plan_id) {
      plan = plan_json(c, account, *plan_id, false);
      if (!plan) throw not_found("Plan not found");
      name = std::string(plan->at("name").as_string());
    }
    // One `now` serves the start, creation and update times, so they are equal. finished_at is not
    // set, which is what marks the workout as in progress.
    c.run(
        "INSERT INTO workouts (id, account_id, plan_id, name, notes, started_at, created_at,"
        " updated_at) VALUES (?, ?, ?, ?, '', ?, ?, ?)",
        {id, account, param(plan_id), *name, now, now, now});
    if (plan) {
      // Positions are counted afresh from 0 and set numbers from 1 within each exercise, following
      // the order of the plan's arrays. Two exercises of three sets get positions 0 and 1, each
      // with sets 1 to 3.
      std::int64_t position = 0;
      for (const auto& item : plan->at("exercises").as_array()) {
        const auto& it = item.as_object();
        const auto we = crypto::uuid_v4();
        const std::string exercise(it.at("exercise").as_object().at("id").as_string());
        c.run(
            "INSERT INTO workout_exercises (id, account_id, workout_id, position, exercise_id)"
            " VALUES (?, ?, ?, ?, ?)",
            {we, account, id, position++, exercise});
        std::int64_t number = 1;
        for (const auto& sv : it.at("sets").as_array()) {
          const auto& set = sv.as_object();
          // at() throws on a missing key, so plan_json has to emit each of these fields, with null
          // where there is no target.
          auto opt_int = [&](const char* f) -> db::Value {
            return set.at(f).is_null() ? db::Value(nullptr) : db::Value(set.at(f).as_int64());
          };
          // Only the targets and the rest are filled in; the done values stay unset until log_set
          // or correct_set writes them. to_number is used for the weight because the JSON number
          // may be held as an integer or a double, while as_int64 accepts only an integer.
          c.run(
              "INSERT INTO set_logs (id, account_id, workout_id, workout_exercise_id,"
              " exercise_id, set_number, target_repetitions, target_duration_seconds,"
              " target_weight_kg, rest_seconds) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              {crypto::uuid_v4(), account, id, we, exercise, number++, opt_int("repetitions"),
               opt_int("durationSeconds"),
               set.at("weightKg").is_null() ? db::Value(nullptr)
                                            : db::Value(set.at("weightKg").to_number<double>()),
               set.at("restSeconds").as_int64()});
        }
      }
    }
    return answer(c, account, id);
  });
}

// Merges the body over the stored row: a key that is absent keeps its value. The merge happens
// inside the write, so the check on start and finish sees the pair that will be stored.
json::value update_workout(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "workoutId");
  Input in(o);
  std::optional<std::string> name, notes, started, finished;
  // Three cases need telling apart: finishedAt absent keeps the stored finish, null clears it and
  // reopens the workout, and an instant replaces it. An empty `finished` alone could not separate
  // the first two.
  const bool finished_given = o.contains("finishedAt");
  if (o.contains("name")) name = in.name("name", 100, true, "Give the workout a name");
  if (o.contains("notes")) notes = fields::trim(in.long_text("notes", 10000).value_or(""));
  if (o.contains("startedAt")) {
    started = in.instant("startedAt");
    // Covers a null startedAt, which yields no value and no failure by itself. A start can be
    // changed but not cleared.
    if (!started && !in.failed("startedAt")) in.fail("startedAt", "Enter a date and time");
  }
  if (finished_given && !o.at("finishedAt").is_null()) finished = in.instant("finishedAt");
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    auto w = must_workout(c, account, id);
    const auto start = started.value_or(w.started_at);
    const auto finish = finished_given ? finished : w.finished_at;
    // Checks the merged pair, so moving only the start past a stored finish is refused as well.
    // Equal instants are allowed.
    if (finish && *finish < start) {
      throw invalid({{"finishedAt", "invalid", "Must be on or after the start"}});
    }
    c.run(
        "UPDATE workouts SET name = ?, notes = ?, started_at = ?, finished_at = ?, updated_at = ?"
        " WHERE id = ? AND account_id = ?",
        {name.value_or(w.name), notes.value_or(w.notes), start, param(finish), now_text(), id,
         account});
    return answer(c, account, id);
  });
}

// The workout is looked up first because an UPDATE that changes nothing is a valid outcome here:
// it means the workout was already finished. In that case updated_at stays as it was too.
json::value finish_workout(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "workoutId");
  return write(s, account, [&](db::Connection& c) {
    must_workout(c, account, id);
    // Finishing again keeps the first instant.
    c.run(
        "UPDATE workouts SET finished_at = ?, updated_at = ? WHERE id = ? AND account_id = ?"
        " AND finished_at IS NULL",
        {now_text(), now_text(), id, account});
    return answer(c, account, id);
  });
}

// Rows go from the innermost table outwards, logs, then exercises, then the workout, so that no
// remaining row refers to a deleted one along the way.
json::value delete_workout(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "workoutId");
  write(s, account, [&](db::Connection& c) {
    must_workout(c, account, id);
    c.run("DELETE FROM set_logs WHERE workout_id = ? AND account_id = ?", {id, account});
    c.run("DELETE FROM workout_exercises WHERE workout_id = ? AND account_id = ?", {id, account});
    c.run("DELETE FROM workouts WHERE id = ? AND account_id = ?", {id, account});
    return 0;
  });
  return nullptr;
}

// With a setLogId the named log is filled in, which is how a planned set offered as nextSet gets
// completed. Without one a new log is added, together with a workout_exercises row if the workout
// does not have the exercise yet.
json::value log_set(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "workoutId");
  Input in(o);
  auto exercise_id = in.id("exerciseId");
  if (!exercise_id && !in.failed("exerciseId")) in.fail("exerciseId", "Pick an exercise");
  std::optional<std::string> set_log_id;
  if (o.contains("setLogId") && !o.at("setLogId").is_null()) set_log_id = in.id("setLogId");
  const auto done = read_done(in, o);
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    must_workout(c, account, id);
    const auto now = now_text();
    // The exercise has to match as well, so the id of a log that belongs to another exercise
    // answers "Set not found". COALESCE keeps the first completion time when the same request is
    // sent again.
    if (set_log_id) {
      // A repeated id updates that log and never adds one.
      auto r = c.run(
          "UPDATE set_logs SET repetitions = ?, duration_seconds = ?, weight_kg = ?,"
          " completed = 1, completed_at = COALESCE(completed_at, ?)"
          " WHERE id = ? AND workout_id = ? AND exercise_id = ? AND account_id = ?",
          {param(done.repetitions), param(done.duration), param(done.weight), now, *set_log_id, id,
           *exercise_id, account});
      if (r.affected == 0) throw not_found("Set not found");
    } else {
      // If the workout holds the exercise more than once, the extra set goes to the last
      // occurrence.
      auto we = c.run(
          "SELECT id FROM workout_exercises WHERE workout_id = ? AND exercise_id = ? AND"
          " account_id = ? ORDER BY position DESC LIMIT 1",
          {id, *exercise_id, account});
      std::string workout_exercise;
      if (we.rows.empty()) {
        // Looked up only when the workout lacks the exercise; if a row is already there, that row
        // is enough.
        if (!find_exercise(c, account, *exercise_id, false)) throw not_found("Exercise not found");
        workout_exercise = crypto::uuid_v4();
        // MAX over no rows is NULL, so -1 + 1 gives position 0 in an empty workout, the same base
        // start_workout uses. After positions 0 and 1 the new one is 2.
        c.run(
            "INSERT INTO workout_exercises (id, account_id, workout_id, position, exercise_id)"
            " VALUES (?, ?, ?, (SELECT COALESCE(MAX(position), -1) + 1 FROM workout_exercises"
            " WHERE workout_id = ?), ?)",
            {workout_exercise, account, id, id, *exercise_id});
      } else {
        workout_exercise = we.rows[0].text(0);
      }
      // Appended after the exercise's logs, never completing an open planned one.
      c.run(
          "INSERT INTO set_logs (id, account_id, workout_id, workout_exercise_id, exercise_id,"
          " set_number, rest_seconds, repetitions, duration_seconds, weight_kg, completed,"
          " completed_at) VALUES (?, ?, ?, ?, ?, (SELECT COALESCE(MAX(set_number), 0) + 1 FROM"
          " set_logs WHERE workout_exercise_id = ?), 0, ?, ?, ?, 1, ?)",
          {crypto::uuid_v4(), account, id, workout_exercise, *exercise_id, workout_exercise,
           param(done.repetitions), param(done.duration), param(done.weight), now});
    }
    touch(c, account, id);
    return answer(c, account, id);
  });
}

// Also completes a set that was still open. All three done values are overwritten, so sending only
// durationSeconds 60 for a set logged as 8 at 60 kg clears both its repetitions and its weight.
json::value correct_set(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "workoutId");
  const auto log = metrics::path_id(o, "setLogId");
  Input in(o);
  const auto done = read_done(in, o);
  in.finish();
  return write(s, account, [&](db::Connection& c) {
    must_workout(c, account, id);
    auto r = c.run(
        "UPDATE set_logs SET repetitions = ?, duration_seconds = ?, weight_kg = ?,"
        " completed = 1, completed_at = COALESCE(completed_at, ?)"
        " WHERE id = ? AND workout_id = ? AND account_id = ?",
        {param(done.repetitions), param(done.duration), param(done.weight), now_text(), log, id,
         account});
    if (r.affected == 0) throw not_found("Set not found");
    touch(c, account, id);
    return answer(c, account, id);
  });
}

// Removes one log and renumbers the rest of its exercise. The workout_exercises row stays even
// when its last log goes, and the exercise then appears with an empty list.
json::value remove_set(Services& s, const std::string& account, const json::object& o) {
  const auto id = metrics::path_id(o, "workoutId");
  const auto log = metrics::path_id(o, "setLogId");
  return write(s, account, [&](db::Connection& c) {
    must_workout(c, account, id);
    // The exercise row and number are read before the delete, because the renumbering needs them
    // afterwards.
    auto found = c.run(
        "SELECT workout_exercise_id, set_number FROM set_logs WHERE id = ? AND workout_id = ?"
        " AND account_id = ?",
        {log, id, account});
    if (found.rows.empty()) throw not_found("Set not found");
    // Deleting first frees the number that the next set moves into. Removing set 2 of 4 turns 3
    // into 2 and 4 into 3, and a set logged later takes MAX + 1 = 4.
    c.run("DELETE FROM set_logs WHERE id = ? AND account_id = ?", {log, account});
    // Later sets of the exercise close the gap.
    c.run(
        "UPDATE set_logs SET set_number = set_number - 1 WHERE workout_exercise_id = ? AND"
        " set_number > ? AND account_id = ?",
        {found.rows[0].text(0), found.rows[0].integer(1), account});
    touch(c, account, id);
    return answer(c, account, id);
  });
}

}  // namespace qv::fitness
