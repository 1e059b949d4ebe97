/*
 * Turns exercise rows into the JSON the fitness answers use and holds the small text and number
 * helpers around that. Both lookups select kExerciseColumns and pass their rows to exercise_json,
 * and both limit the result to library exercises and the account's own.
 */
#include "areas/fitness/common.h"

namespace qv::fitness {

// The value is read as text and parsed; std::stod throws when the text does not start with a
// number.
std::optional<double> optional_number(const db::Row& r, std::size_t i) {
  if (r.is_null(i)) return std::nullopt;
  return std::stod(r.text(i));
}

std::string lower_ascii(std::string s) {
  for (auto& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

// Typed wildcards match as plain characters: 50%_a becomes %50\%\_a%. The query has to name the
// backslash in an ESCAPE clause.
std::string contains_pattern(const std::string& needle) {
  std::string out = "%";
  for (char ch : needle) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

// exercise_json reads these by position, so a column added, dropped or moved here needs the same
// change there.
const char* const kExerciseColumns =
    "e.id, e.account_id, e.source_id, e.name, e.measure, e.category, e.target, e.muscle_group,"
    " e.equipment, e.secondary_muscles, e.instructions, e.image_url, e.gif_url,"
    " e.media_attribution";

namespace {
// JSON that is not a list gives an empty one; text that is not JSON at all throws.
json::array text_list(const std::string& stored) {
  json::array out;
  auto v = json::parse(stored);
  if (v.is_array()) out = v.as_array();
  return out;
}
}  // namespace

// `f` is the position of e.id in the row, so a query may select other columns before these
// fourteen, which must follow one another.
json::object exercise_json(const db::Row& r, std::size_t f) {
  return {{"id", r.text(f)},
          {"accountId", text_or_null(r.optional_text(f + 1))},
          {"sourceId", text_or_null(r.optional_text(f + 2))},
          {"name", r.text(f + 3)},
          {"measure", r.text(f + 4)},
          {"category", text_or_null(r.optional_text(f + 5))},
          {"target", text_or_null(r.optional_text(f + 6))},
          {"muscleGroup", text_or_null(r.optional_text(f + 7))},
          {"equipment", text_or_null(r.optional_text(f + 8))},
          {"secondaryMuscles", text_list(r.text(f + 9))},
          {"instructions", text_list(r.text(f + 10))},
          {"imageUrl", text_or_null(r.optional_text(f + 11))},
          {"gifUrl", text_or_null(r.optional_text(f + 12))},
          {"mediaAttribution", text_or_null(r.optional_text(f + 13))}};
}

std::optional<json::object> find_exercise(db::Connection& c, const std::string& account,
                                          const std::string& id, bool include_deleted) {
  std::string sql =
      std::string("SELECT ") + kExerciseColumns +
      " FROM exercises e WHERE e.id = ? AND (e.account_id IS NULL OR e.account_id = ?)";
  if (!include_deleted) sql += " AND e.deleted_at IS NULL";
  auto res = c.run(sql, {id, account});
  if (res.rows.empty()) return std::nullopt;
  return exercise_json(res.rows[0]);
}

// Rows come back by name, not in the order of `ids`. An id given twice yields one row, and unknown
// ids or those of another account are simply absent.
std::vector<json::object> exercises_by_id(db::Connection& c, const std::string& account,
                                          const std::vector<std::string>& ids) {
  std::vector<json::object> out;
  // An empty list would build "IN ()", which PostgreSQL rejects.
  if (ids.empty()) return out;
  std::string sql =
      std::string("SELECT ") + kExerciseColumns +
      " FROM exercises e WHERE (e.account_id IS NULL OR e.account_id = ?) AND e.id IN (";
  std::vector<db::Value> params{account};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sql += i ? ",?" : "?";
    params.emplace_back(ids[i]);
  }
  sql += ") ORDER BY e.name_lower, e.id";
  for (const auto& r : c.run(sql, params).rows) out.push_back(exercise_json(r));
  return out;
}

}  // namespace qv::fitness
