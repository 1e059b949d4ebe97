/*
 * Turns a request body into a JSON object and reads typed fields from it. parse_body_object throws
 * at once on a body it cannot use, while BodyReader's getters note each problem in errors_ and
 * carry on until finish throws them together. A failed read returns the same empty result as an
 * absent field, so finish must run before the values are relied on. The reader keeps a reference
 * to the object, which must outlive it.
 */
#include "core/body.h"

#include <boost/json.hpp>
#include <cmath>

namespace qv {

namespace {

// Every text in the body (and every member name) free of U+0000: SQLite would
// keep it and PostgreSQL refuses or cuts text at it, so it is refused here
// for both, as a field error at the text's path.
void find_nul(const boost::json::value& v, const std::string& path, std::vector<FieldError>& out) {
  constexpr const char* kMessage = "Remove the NUL character (U+0000).";
  if (v.is_string()) {
    if (v.as_string().find('\0') != boost::json::string::npos) {
      out.push_back({path, "invalid", kMessage});
    }
  } else if (v.is_array()) {
    const auto& a = v.as_array();
    // The limit keeps a body full of bad texts from building an ever longer error list.
    for (std::size_t i = 0; i < a.size() && out.size() < 100; ++i) {
      // Paths join names and indexes with slashes: a bad second element of "tags" is reported at
      // "tags/1".
      find_nul(a[i], path + (path.empty() ? "" : "/") + std::to_string(i), out);
    }
  } else if (v.is_object()) {
    for (const auto& member : v.as_object()) {
      const auto key = std::string(member.key());
      const auto at = path + (path.empty() ? "" : "/") + key;
      if (key.find('\0') != std::string::npos) {
        // A bad name cannot serve as a path itself, so the error goes to the enclosing object, or
        // to "body" at the top.
        out.push_back({path.empty() ? std::string("body") : path, "invalid", kMessage});
      }
      if (out.size() >= 100) return;
      find_nul(member.value(), at, out);
    }
  }
}

}  // namespace

boost::json::object parse_body_object(std::string_view body) {
  // No body counts as an empty object, so only required fields make it fail.
  if (body.empty()) return {};
  boost::system::error_code ec;
  boost::json::parse_options options;
  // This also bounds the recursion of find_nul.
  options.max_depth = 64;
  auto value = boost::json::parse(body, ec, {}, options);
  if (ec) throw bad_request("The request body is not valid JSON.");
  if (!value.is_object()) throw bad_request("The request body must be a JSON object.");
  // JSON allows NUL only as this escape, so most bodies skip the walk. The search can also hit an
  // escaped backslash followed by "u0000", which holds no NUL; the walk decides.
  if (body.find("\\u0000") != std::string_view::npos) {
    std::vector<FieldError> errors;
    find_nul(value, "", errors);
    if (!errors.empty()) throw invalid(std::move(errors));
  }
  return std::move(value.as_object());
}

const boost::json::value* BodyReader::find(std::string_view field) const {
  const auto* v = body_.if_contains(field);
  if (v == nullptr || v->is_null()) return nullptr;
  return v;
}

// Unlike the getters, this is true for an explicit null, so a caller can tell a cleared field from
// one left out.
bool BodyReader::has(std::string_view field) const { return body_.contains(field); }

// `required` refuses absent and null, but an empty text passes.
std::optional<std::string> BodyReader::string(std::string_view field, bool required) {
  const auto* v = find(field);
  if (v == nullptr) {
    if (required) fail(std::string(field), "Required");
    return std::nullopt;
  }
  if (!v->is_string()) {
    fail(std::string(field), "Expected text");
    return std::nullopt;
  }
  return std::string(v->as_string());
}

std::optional<std::int64_t> BodyReader::integer(std::string_view field, bool required) {
  const auto* v = find(field);
  if (v == nullptr) {
    if (required) fail(std::string(field), "Required");
    return std::nullopt;
  }
  if (v->is_int64()) return v->as_int64();
  if (v->is_uint64() && v->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX)) {
    return static_cast<std::int64_t>(v->as_uint64());
  }
  if (v->is_double()) {
    const double d = v->as_double();
    // Accepts whole numbers written as 5.0 or 1e3 and refuses 2.5. The limit lies just below 2^53,
    // where doubles still hold each whole number exactly, and it keeps the cast in range.
    if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) {
      return static_cast<std::int64_t>(d);
    }
  }
  fail(std::string(field), "Expected a whole number");
  return std::nullopt;
}

std::optional<bool> BodyReader::boolean(std::string_view field) {
  const auto* v = find(field);
  if (v == nullptr) return std::nullopt;
  if (!v->is_bool()) {
    fail(std::string(field), "Expected true or false");
    return std::nullopt;
  }
  return v->as_bool();
}

// The result points into the body object and is valid only as long as that is.
const boost::json::object* BodyReader::object(std::string_view field) {
  const auto* v = find(field);
  if (v == nullptr) return nullptr;
  if (!v->is_object()) {
    fail(std::string(field), "Expected an object");
    return nullptr;
  }
  return &v->as_object();
}

void BodyReader::fail(std::string field, std::string message, std::string code) {
  // FieldError takes the code before the message, the reverse of the parameters.
  errors_.push_back({std::move(field), std::move(code), std::move(message)});
}

void BodyReader::finish() const {
  if (!errors_.empty()) throw invalid(errors_);
}

}  // namespace qv
