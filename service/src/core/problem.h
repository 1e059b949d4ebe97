#pragma once
// The one way a request fails: an ApiError carries everything the problem
// document needs (status, machine code, texts, field errors, extensions).
// Handlers throw it; the HTTP layer renders it with the request's trace id.

#include <boost/json/object.hpp>
#include <stdexcept>
#include <string>
#include <vector>

namespace qv {

struct FieldError {
  std::string field;  // request field name, or a slash-separated path such as sets/0/weightKg
  std::string code;   // "invalid" unless more is known
  std::string message;
};

class ApiError : public std::runtime_error {
 public:
  ApiError(int status, std::string code, std::string title, std::string detail = {});

  int status() const { return status_; }
  const std::string& code() const { return code_; }
  const std::string& title() const { return title_; }
  const std::string& detail() const { return detail_; }
  const std::vector<FieldError>& errors() const { return errors_; }
  const boost::json::object& extensions() const { return extensions_; }

  ApiError& with_errors(std::vector<FieldError> errors);
  ApiError& with_extension(std::string name, boost::json::value value);

  // The problem document, with `traceId` set.
  boost::json::object to_json(const std::string& trace_id) const;

 private:
  int status_;
  std::string code_;
  std::string title_;
  std::string detail_;
  std::vector<FieldError> errors_;
  boost::json::object extensions_;
};

// The failures every area shares.
ApiError not_found(std::string detail = "Not found.");
ApiError unauthorized();
ApiError forbidden(std::string detail);
ApiError invalid(std::vector<FieldError> errors);  // 422, field errors
ApiError bad_request(std::string detail);          // 400 "invalid"
ApiError conflict(std::string detail);
ApiError rate_limited();
ApiError unavailable(std::string detail = "The service is busy. Try again in a moment.");
ApiError internal_error();

}  // namespace qv
