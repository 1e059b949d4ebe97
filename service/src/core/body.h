#pragma once
// Reading JSON request bodies: parse once, then read fields with type checks
// that collect every problem as a field error before failing together.

#include <boost/json/object.hpp>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/problem.h"

namespace qv {

// The body as a JSON object; malformed JSON or another JSON type answers 400.
boost::json::object parse_body_object(std::string_view body);

class BodyReader {
 public:
  explicit BodyReader(const boost::json::object& body) : body_(body) {}

  bool has(std::string_view field) const;
  // Absent or null gives nothing; a value of another type is a field error.
  std::optional<std::string> string(std::string_view field, bool required = false);
  std::optional<std::int64_t> integer(std::string_view field, bool required = false);
  std::optional<bool> boolean(std::string_view field);
  const boost::json::object* object(std::string_view field);

  void fail(std::string field, std::string message, std::string code = "invalid");
  bool ok() const { return errors_.empty(); }
  // Throws the collected field errors, if any.
  void finish() const;

 private:
  const boost::json::value* find(std::string_view field) const;
  const boost::json::object& body_;
  std::vector<FieldError> errors_;
};

}  // namespace qv
