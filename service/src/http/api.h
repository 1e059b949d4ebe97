#pragma once
// The API pipeline: match the route, find who is asking, guard against
// cross-site requests, run the handler, and turn every failure into a
// problem document. Areas register their operations here.

#include <boost/json/object.hpp>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/problem.h"
#include "http/message.h"
#include "http/router.h"

namespace qv::http {

// Who made the request, as found from the session cookie or the bearer token.
struct Principal {
  std::string account_id;
  std::string session_id;
  bool via_cookie = false;
};

enum class Access {
  anyone,   // no session needed (sign-in, telemetry); the principal is read when present
  session,  // 401 "unauthorized" without a session
  admin,    // a session of an administrator; 401 without a session, not_found for anyone else
};

class ApiContext {
 public:
  ApiContext(Request& request, const PathParams& params, std::string trace_id,
             std::optional<Principal> principal)
      : request(request),
        trace_id(std::move(trace_id)),
        principal(std::move(principal)),
        params_(params) {}

  Request& request;
  const std::string trace_id;
  std::optional<Principal> principal;

  // The signed-in account's id; throws unauthorized without a session.
  const std::string& account_id() const;
  // A path placeholder's decoded value.
  const std::string& param(std::string_view name) const;
  // The body as a JSON object (malformed JSON answers 400).
  boost::json::object body_object() const;

 private:
  const PathParams& params_;
};

using ApiHandler = std::function<Response(ApiContext&)>;

class Api {
 public:
  struct Config {
    std::string public_origin;   // the service's own origin, e.g. http://localhost:8080
    std::string desktop_origin;  // the desktop app's page origin, allowed by CORS
    std::size_t default_max_body = 1024 * 1024;
    // Routes whose bodies are read whatever their Content-Type (what
    // navigator.sendBeacon sends is text/plain); every other body must be
    // application/json.
    std::vector<std::string> any_body_type;
  };
  using Authenticate = std::function<std::optional<Principal>(const Request&)>;

  using IsAdmin = std::function<bool(const Principal&)>;

  Api(Config config, Authenticate authenticate);

  // Decides Access::admin routes, before their handlers run; unset, nobody is an administrator.
  void set_admin_check(IsAdmin is_admin) { is_admin_ = std::move(is_admin); }

  void add(std::string method, std::string_view path_template, Access access, ApiHandler handler,
           std::size_t max_body = 0);

  // The body limit for a request to this target (the route's, or the default).
  std::size_t body_limit(std::string_view method, std::string_view target) const;

  // Answers a request whose path is under /api/.
  Response handle(Request& request, const std::string& trace_id, std::string& route_template) const;

  // A problem document response.
  static Response problem(const ApiError& error, const std::string& trace_id);

 private:
  struct Route {
    Access access;
    std::size_t max_body;
    ApiHandler handler;
  };
  Response preflight(const Request& request, const std::string& trace_id) const;
  // Whether a state-changing request may come from this Origin: none (not a
  // browser), the service's own (scheme, host and port) or the desktop app's.
  bool allowed_origin(const Request& request, std::string_view origin) const;

  Config config_;
  Authenticate authenticate_;
  IsAdmin is_admin_;
  Router<Route> router_;
};

}  // namespace qv::http
