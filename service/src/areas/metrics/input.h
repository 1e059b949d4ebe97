#pragma once
// Reading operation inputs for the metrics and goals areas. An operation takes
// one JSON object (the body, with the path's ids and the query's values merged
// in by the route, or an assistant tool's arguments) and collects every
// problem as a field error before failing together.

#include <boost/json/object.hpp>
#include <optional>
#include <string>

#include "core/days.h"
#include "core/problem.h"
#include "db/database.h"

namespace qv::metrics {

class Input {
 public:
  explicit Input(const boost::json::object& o) : o_(o) {}

  bool has(std::string_view f) const { return o_.contains(f); }
  bool is_null(std::string_view f) const;
  std::optional<std::string> text(std::string_view f);
  // Trimmed text of 1..max code points (required) or 0..max (optional).
  std::optional<std::string> name(std::string_view f, std::size_t max, bool required,
                                  const char* missing = "Required");
  std::optional<std::string> long_text(std::string_view f, std::size_t max);
  // A finite number (a JSON number, or a decimal text from a query).
  std::optional<double> number(std::string_view f, const char* message = "Enter a number");
  std::optional<std::int64_t> integer(std::string_view f);
  // true/false, or "true"/"false" from a query.
  std::optional<bool> flag(std::string_view f);
  std::optional<days::Day> day(std::string_view f);
  std::optional<std::string> instant(std::string_view f);  // canonical UTC text
  // A record id, lower-cased; a malformed one is a field error.
  std::optional<std::string> id(std::string_view f);

  void fail(std::string field, std::string message, std::string code = "invalid");
  bool failed(std::string_view field) const;
  void finish() const;

 private:
  const boost::json::object& o_;
  std::vector<FieldError> errors_;
};

// An id that must name one of the caller's records: malformed reads as missing.
std::string path_id(const boost::json::object& o, std::string_view f);

// Offset cursors bound to one account and one list.
std::size_t page_offset(const std::string& key, const std::string& account, const char* list,
                        const boost::json::object& in);
std::size_t page_limit(const boost::json::object& in, std::size_t fallback, std::size_t max = 100);
std::string next_cursor(const std::string& key, const std::string& account, const char* list,
                        std::size_t offset);

// The account's zone ("" for UTC) and week start.
struct Calendar {
  std::string zone;
  int week_start = 1;
};
Calendar calendar_of(db::Connection& c, const std::string& account);

// Serialises the account's writes to these areas on PostgreSQL (SQLite has one writer).
void lock_account(db::Connection& c, db::Dialect dialect, const std::string& account);

}  // namespace qv::metrics
