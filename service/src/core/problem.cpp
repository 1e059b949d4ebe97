/*
 * Builds the exception that stands for a failed request and renders it as a JSON problem document.
 * The factory functions fix the status, code and title of each common failure, and some take the
 * detail from the caller. Field errors and extensions are attached afterwards, and nothing is
 * rendered until to_json is called with a trace id.
 */
#include "core/problem.h"

#include <boost/json.hpp>

namespace qv {

ApiError::ApiError(int status, std::string code, std::string title, std::string detail)
    : std::runtime_error(code),
      status_(status),
      code_(std::move(code)),
      title_(std::move(title)),
      detail_(std::move(detail)) {}

ApiError& ApiError::with_errors(std::vector<FieldError> errors) {
  // Replaces any errors set before; returning the object lets calls be chained.
  errors_ = std::move(errors);
  return *this;
}

ApiError& ApiError::with_extension(std::string name, boost::json::value value) {
  // Setting the same name again overwrites the earlier value.
  extensions_[name] = std::move(value);
  return *this;
}

boost::json::object ApiError::to_json(const std::string& trace_id) const {
  // Starting from the extensions lets the standard members written below win when names clash.
  boost::json::object body = extensions_;
  body["type"] = "about:blank";
  body["title"] = title_;
  body["status"] = status_;
  if (!detail_.empty()) body["detail"] = detail_;
  body["code"] = code_;
  // The array is written even when there are no field errors, so readers of the document always
  // find "errors".
  boost::json::array errors;
  for (const auto& e : errors_) {
    errors.push_back({{"field", e.field}, {"code", e.code}, {"message", e.message}});
  }
  body["errors"] = std::move(errors);
  body["traceId"] = trace_id;
  return body;
}

ApiError not_found(std::string detail) {
  return ApiError(404, "not_found", "Not found", std::move(detail));
}

ApiError unauthorized() {
  return ApiError(401, "unauthorized", "Unauthorized", "Sign in to continue.");
}

ApiError forbidden(std::string detail) {
  return ApiError(403, "forbidden", "Forbidden", std::move(detail));
}

ApiError invalid(std::vector<FieldError> errors) {
  // Joins the messages with spaces into one readable detail: "A." and "B." give "A. B.". This has
  // to happen before the errors are moved into the exception below.
  std::string detail;
  for (const auto& e : errors) {
    if (!detail.empty()) detail += " ";
    detail += e.message;
  }
  ApiError error(422, "invalid", "Invalid request", std::move(detail));
  error.with_errors(std::move(errors));
  return error;
}

ApiError bad_request(std::string detail) {
  // Shares the code "invalid" with the 422 failure above, so the status and title tell them apart.
  return ApiError(400, "invalid", "Bad request", std::move(detail));
}

ApiError conflict(std::string detail) {
  return ApiError(409, "conflict", "Conflict", std::move(detail));
}

ApiError rate_limited() {
  return ApiError(429, "rate_limited", "Too many requests",
                  "Too many requests. Wait a few minutes and try again.");
}

ApiError unavailable(std::string detail) {
  return ApiError(503, "unavailable", "Service unavailable", std::move(detail));
}

ApiError internal_error() {
  return ApiError(500, "internal", "Internal error",
                  "The server couldn't finish this. Try again in a moment.");
}

}  // namespace qv
