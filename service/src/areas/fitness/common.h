#pragma once
// Shared pieces of the fitness operations: transactions with the account's
// write lock, JSON helpers and the exercise record every answer embeds.
//
// Visibility: an exercise is the library's (no account) or the caller's own.
// Deleted own exercises leave lists and searches but stay readable where a
// plan, workout, record or goal names them.

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/problem.h"
#include "db/database.h"
#include "services.h"

namespace qv::fitness {

namespace json = boost::json;

template <class F>
auto read(Services& s, F&& f) {
  return s.db.read_value([&](db::Connection& c) { return f(c); });
}

// Writes for one account run one at a time on PostgreSQL (SQLite has one writer).
template <class F>
auto write(Services& s, const std::string& account, F&& f) {
  return s.db.write_value([&](db::Connection& c) {
    if (s.db.dialect() == db::Dialect::postgres) {
      c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"fitness:" + account});
    }
    return f(c);
  });
}

inline json::value text_or_null(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
inline json::value integer_or_null(const std::optional<std::int64_t>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
std::optional<double> optional_number(const db::Row& r, std::size_t i);
inline json::value number_or_null(const std::optional<double>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}
inline db::Value param(const std::optional<std::string>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}
inline db::Value param(const std::optional<std::int64_t>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}
inline db::Value param(const std::optional<double>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}

std::string lower_ascii(std::string s);
// A LIKE pattern matching `needle` anywhere, with "\" as the escape.
std::string contains_pattern(const std::string& needle);

// The columns `exercise_json` reads, for "SELECT <kExerciseColumns> FROM exercises e".
extern const char* const kExerciseColumns;
json::object exercise_json(const db::Row& r, std::size_t first = 0);

// The exercise as its JSON when the caller may use it (the library's or
// their own; deleted ones only with `include_deleted`), else nothing.
std::optional<json::object> find_exercise(db::Connection& c, const std::string& account,
                                          const std::string& id, bool include_deleted);

// Exercises by id (own or library, deleted included), keyed by id.
std::vector<json::object> exercises_by_id(db::Connection& c, const std::string& account,
                                          const std::vector<std::string>& ids);

}  // namespace qv::fitness
