/*
 * Takes a request through routing, checks and its handler, and turns whatever happens into a
 * Response. Routes are registered with an access level and a body limit. handle then refuses in a
 * fixed order: unknown path, wrong method, foreign origin, wrong body type, missing sign-in,
 * missing staff rights. Code further down reports failure by throwing, and handle turns the
 * exception into a problem document carrying the trace id. Cross-origin and cache headers are
 * added at the end, so errors get them too.
 */
#include "http/api.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <boost/json.hpp>

#include "core/body.h"
#include "db/database.h"

namespace qv::http {

// Throws when nobody is signed in, which can happen on routes open to anyone, so such a handler
// must look at principal first.
const std::string& ApiContext::account_id() const {
  if (!principal) throw unauthorized();
  return principal->account_id;
}

const std::string& ApiContext::param(std::string_view name) const {
  const auto it = params_.find(name);
  // A mismatch between handler and path template is a programming mistake, so it ends as a 500,
  // not as an error of the client.
  if (it == params_.end()) throw std::logic_error("no path parameter " + std::string(name));
  return it->second;
}

boost::json::object ApiContext::body_object() const { return parse_body_object(request.body); }

Api::Api(Config config, Authenticate authenticate)
    : config_(std::move(config)), authenticate_(std::move(authenticate)) {}

void Api::add(std::string method, std::string_view path_template, Access access, ApiHandler handler,
              std::size_t max_body) {
  // A max_body of 0 stands for the configured default.
  router_.add(std::move(method), path_template,
              Route{access, max_body ? max_body : config_.default_max_body, std::move(handler)});
}

std::size_t Api::body_limit(std::string_view method, std::string_view target) const {
  // The query is cut off before matching: "/a?b=1" is looked up as "/a". Without a "?", find gives
  // npos and the whole target is kept.
  const auto path = target.substr(0, target.find('?'));
  if (const auto m = router_.find(method, path); m && m->handler) return m->handler->max_body;
  return config_.default_max_body;
}

Response Api::problem(const ApiError& error, const std::string& trace_id) {
  auto r = Response::json(error.status(), error.to_json(trace_id));
  // Relies on Response::json having put the content type first among the headers.
  r.headers.front().second = "application/problem+json";
  if (error.status() == 405) {
    // The caller adds Allow.
  }
  return r;
}

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
  // have.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "application/json", with parameters (a charset) allowed.
bool is_json_type(std::string_view content_type) {
  // "Application/JSON ; charset=utf-8" is cut at the semicolon, lowered and trimmed to
  // "application/json". An empty or blank type finds no first character and is refused.
  const auto type = lower(content_type.substr(0, content_type.find(';')));
  const auto first = type.find_first_not_of(" \t");
  const auto last = type.find_last_not_of(" \t");
  return first != std::string::npos && type.substr(first, last - first + 1) == "application/json";
}

}  // namespace

bool Api::allowed_origin(const Request& request, std::string_view origin) const {
  if (origin.empty()) return true;
  if (origin == config_.public_origin) return true;
  if (!config_.desktop_origin.empty() && origin == config_.desktop_origin) return true;
  // The origin the browser used to reach this service: the public origin's
  // scheme with the Host it sent (loopback names and addresses differ).
  const auto host = request.header("host");
  if (host.empty()) return false;
  const auto scheme_end = config_.public_origin.find("://");
  if (scheme_end == std::string::npos) return false;
  return lower(origin) ==
         lower(config_.public_origin.substr(0, scheme_end + 3) + std::string(host));
}

// Answers the browser's question before a cross-origin request. Only the configured desktop origin
// gets a yes; with none configured each preflight is refused.
Response Api::preflight(const Request& request, const std::string& trace_id) const {
  const auto origin = request.header("origin");
  if (config_.desktop_origin.empty() || origin != config_.desktop_origin) {
    return problem(forbidden("Cross-origin requests from this origin are not allowed."), trace_id);
  }
  Response r;
  r.status = 204;
  r.header("access-control-allow-origin", std::string(origin));
  r.header("access-control-allow-methods", "GET, POST, PUT, PATCH, DELETE");
  r.header("access-control-allow-headers",
           "Authorization, Content-Type, traceparent, baggage, Last-Event-ID");
  // In seconds: a browser may reuse the answer for ten minutes.
  r.header("access-control-max-age", "600");
  r.header("vary", "Origin");
  return r;
}

Response Api::handle(Request& request, const std::string& trace_id,
                     std::string& route_template) const {
  Response response;
  try {
    const auto origin = request.header("origin");
    // Settled before routing, so a preflight gets its answer for unknown paths too and leaves
    // route_template untouched.
    if (request.method == "OPTIONS" && !request.header("access-control-request-method").empty()) {
      response = preflight(request, trace_id);
    } else {
      const auto match = router_.find(request.method, request.path);
      if (!match) throw not_found("There is no such operation.");
      // Set before the checks below, so the caller knows the route even when the request is
      // refused.
      route_template = match->template_path;
      // The path is known but not with this method; allowed holds the methods it does answer,
      // joined as in "GET, POST".
      if (!match->handler) {
        ApiError error(405, "method_not_allowed", "Method not allowed",
                       "This operation does not answer " + request.method + ".");
        response = problem(error, trace_id);
        std::string allow;
        for (const auto& m : match->allowed) allow += (allow.empty() ? "" : ", ") + m;
        response.header("allow", allow);
      } else {
        const Route& route = *match->handler;
        const bool changes_state =
            request.method != "GET" && request.method != "HEAD" && request.method != "OPTIONS";
        // Before anything is read or written, whoever is signed in: a page on
        // another site must not act for a browser, nor sign it in.
        if (changes_state && !allowed_origin(request, origin)) {
          throw forbidden("This request came from another site.");
        }
        // A request without a body needs no content type. Routes listed in any_body_type, by
        // template and not by actual path, take other types.
        if (!request.body.empty() && !is_json_type(request.header("content-type")) &&
            std::find(config_.any_body_type.begin(), config_.any_body_type.end(),
                      match->template_path) == config_.any_body_type.end()) {
          throw ApiError(415, "unsupported_media_type", "Unsupported media type",
                         "Send the request body as application/json.");
        }
        auto principal = authenticate_(request);
        // This must come before the staff check, which dereferences principal. Routes open to
        // anyone go on with an empty principal.
        if (route.access != Access::anyone && !principal) throw unauthorized();
        // Staff tools are invisible to everyone else: the same answer as a missing page.
        if (route.access == Access::admin && (!is_admin_ || !is_admin_(*principal)))
          throw not_found();
        // principal is moved away here, so checks that need it belong above.
        ApiContext context(request, match->params, trace_id, std::move(principal));
        response = route.handler(context);
      }
    }
  } catch (const ApiError& error) {
    response = problem(error, trace_id);
  } catch (const db::Unavailable& e) {
    // Serializing the text as a JSON string escapes quotes and line breaks, which keeps the log
    // entry well formed.
    spdlog::warn(R"("msg":"storage unavailable","traceId":"{}","error":{})", trace_id,
                 boost::json::serialize(boost::json::value(e.what())));
    const std::string_view what = e.what();
    // The storage layer passes a full disk on only as message text, for example "step: database or
    // disk is full" from SQLite.
    const bool full = what.find("disk is full") != std::string_view::npos ||
                      what.find("No space left") != std::string_view::npos ||
                      what.find("53100") != std::string_view::npos;
    response = problem(
        full ? unavailable("The service's storage is full. Try again later.") : unavailable(),
        trace_id);
  } catch (const std::exception& e) {
    spdlog::error(R"("msg":"request failed","traceId":"{}","error":{})", trace_id,
                  boost::json::serialize(boost::json::value(e.what())));
    // The details go to the log only; the client gets a general error whose trace id leads to that
    // entry.
    response = problem(internal_error(), trace_id);
  }
  const auto origin = request.header("origin");
  // Errors need this header as well, or the desktop client could not read them. A preflight answer
  // already has it.
  if (!config_.desktop_origin.empty() && origin == config_.desktop_origin &&
      response.find_header("access-control-allow-origin").empty()) {
    response.header("access-control-allow-origin", std::string(origin));
    response.header("vary", "Origin");
  }
  // A handler that set its own cache-control keeps it.
  if (response.find_header("cache-control").empty()) response.header("cache-control", "no-store");
  return response;
}

}  // namespace qv::http
