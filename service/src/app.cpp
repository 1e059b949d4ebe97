/*
 * Carries a request from its head to a logged answer. The constructor registers every area's
 * routes on api_; body_plan then decides from the head how the body is read, and handle passes the
 * request to the API, the embedded object store or the web root. Requests turned away early get
 * their answer from refuse or from the store's plan. All these answers go through finish, which
 * adds the common headers and writes the log line. The secret key loader stands apart and works on
 * its file alone.
 */
#include "app.h"

#include <spdlog/spdlog.h>
#include <sys/stat.h>

#include <boost/json.hpp>
#include <chrono>
#include <cmath>
#include <fstream>

#include "areas/account/routes.h"
#include "areas/beacon/routes.h"
#include "areas/cards/routes.h"
#include "areas/chats/routes.h"
#include "areas/diagrams/routes.h"
#include "areas/files/routes.h"
#include "areas/fitness/routes.h"
#include "areas/goals/operations.h"
#include "areas/metrics/routes.h"
#include "areas/notes/routes.h"
#include "areas/onboarding/routes.h"
#include "areas/schedules/routes.h"
#include "areas/search/routes.h"
#include "auth/routes.h"
#include "auth/sessions.h"
#include "core/crypto.h"
#include "core/trace.h"

namespace qv {

// Returns the first line of the file, or creates the file when it cannot be opened. A key read
// from disk needs at least 32 characters; a new one has 64, the hex form of 32 random bytes.
std::string load_or_create_secret_key(const std::filesystem::path& file) {
  std::string key;
  std::error_code ec;
  // On Linux an ifstream can open a folder and then read nothing, which would be reported as a key
  // that is too short.
  if (std::filesystem::is_directory(file, ec)) {
    throw std::runtime_error("the secret key file " + file.string() +
                             " is a folder; point --secret-key-file at a file");
  }
  if (std::ifstream in(file); in) {
    std::getline(in, key);
    if (key.size() < 32)
      throw std::runtime_error("the secret key in " + file.string() + " is too short");
    return key;
  }
  // A bare file name has an empty parent path, which create_directories cannot make, so "." stands
  // in for it.
  std::filesystem::create_directories(file.parent_path().empty() ? "." : file.parent_path());
  key = crypto::hex(crypto::random_bytes(32));
  // The key is written beside its target and then renamed, so the final name never shows a
  // half-written key.
  const auto partial = file.string() + ".part";
  {
    // The inner block closes the stream, which flushes the key to the file before the rename.
    std::ofstream out(partial, std::ios::trunc);
    out << key << "\n";
  }
  ::chmod(partial.c_str(), 0600);
  std::filesystem::rename(partial, file);
  return key;
}

namespace {

std::vector<http::Cidr> trusted_proxies(const Settings& settings) {
  std::vector<http::Cidr> out;
  for (const auto& text : settings.trusted_proxies) {
    // Text that does not parse as a CIDR adds no proxy to the list.
    if (auto cidr = http::parse_cidr(text)) out.push_back(*cidr);
  }
  return out;
}

// The object store's origin when files are read from one of its own (S3).
std::string image_origin(const Settings& settings) {
  if (settings.object_store != "s3" || settings.s3_endpoint.empty()) return {};
  const auto scheme = settings.s3_endpoint.find("://");
  if (scheme == std::string::npos) return {};
  const auto end = settings.s3_endpoint.find('/', scheme + 3);
  auto origin = settings.s3_endpoint.substr(0, end);
  // Only characters an origin may hold, so nothing else can enter the policy.
  for (char c : origin) {
    if (!std::isalnum(static_cast<unsigned char>(c)) &&
        std::string_view(":/.-[]").find(c) == std::string_view::npos)
      return {};
  }
  return origin;
}

}  // namespace

// The authentication callback and services_ both refer to the caller's Services, which must
// therefore outlive the App. The dynamic_cast gives null when another kind of store is in use, and
// body_plan and handle then skip their object branches.
App::App(Services& services)
    : services_(services),
      api_(http::Api::Config{services.settings.public_origin,
                             services.settings.desktop_origin,
                             1024 * 1024,
                             {"/api/beacon"}},
           [&services](const http::Request& r) { return auth::authenticate(services.db, r); }),
      web_root_(services.settings.web_root, image_origin(services.settings)),
      local_objects_(dynamic_cast<objects::LocalStore*>(services.objects)),
      client_address_(trusted_proxies(services.settings)) {
  auth::add_routes(api_, services_);
  account::add_routes(api_, services_);
  beacon::add_routes(api_, services_);
  notes::add_routes(api_, services_);
  files::add_routes(api_, services_);
  diagrams::add_routes(api_, services_);
  cards::add_routes(api_, services_);
  chats::add_routes(api_, services_);
  metrics::add_routes(api_, services_);
  goals::add_routes(api_, services_);
  fitness::add_routes(api_, services_);
  schedules::add_routes(api_, services_);
  search::add_routes(api_, services_);
  onboarding::add_routes(api_, services_);
}

namespace {

// substr shortens itself to the text there is, so a path shorter than the prefix, such as "/ap"
// against "/api/", compares unequal and does not throw.
bool under(std::string_view path, std::string_view prefix) {
  return path.substr(0, prefix.size()) == prefix;
}

}  // namespace

http::BodyPlan App::body_plan(const http::Request& head) const {
  http::BodyPlan plan;
  if (under(head.target, "/api/")) {
    plan.limit = api_.body_limit(head.method, head.target);
  } else if (local_objects_ && under(head.path, objects::LocalStore::kPathPrefix)) {
    plan = local_objects_->body_plan(head);
    // A refusal in the plan is already a complete answer, so it gets its headers and log line
    // here, with a duration of 0.
    if (plan.refuse) {
      const auto trace_id = trace::trace_id_for(head.header("traceparent"));
      finish(head, *plan.refuse, trace_id, "objects", 0);
    }
  }
  return plan;  // the web client's files are only read
}

http::Response App::handle(http::Request& request) const {
  const auto started = std::chrono::steady_clock::now();
  const auto trace_id = trace::trace_id_for(request.header("traceparent"));
  // This comes before the dispatch so that the handlers and the log line see the same resolved
  // client address.
  request.client_address = client_address_.of(request.client_address, request.headers);
  std::string route;
  http::Response response;
  // "/api" alone also belongs to the API, while a path such as "/apix" falls through to the web
  // root.
  if (request.path == "/api" || request.path.rfind("/api/", 0) == 0) {
    response = api_.handle(request, trace_id, route);
  } else if (local_objects_ && under(request.path, objects::LocalStore::kPathPrefix)) {
    route = "objects";
    try {
      response = local_objects_->serve(request);
    } catch (const std::exception& e) {
      // The exception text is serialized as a JSON string so that quotes and line breaks in it
      // cannot break the log line.
      spdlog::error(R"("msg":"object store failed","traceId":"{}","error":{})", trace_id,
                    boost::json::serialize(boost::json::value(e.what())));
      response = http::Api::problem(unavailable("The file store could not take this."), trace_id);
    }
  } else {
    response = web_root_.serve(request);
    // finish compares against this exact word to leave the web root's content policy alone.
    route = "static";
  }
  const auto millis =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
  finish(request, response, trace_id, route, millis);
  return response;
}

// Builds an answer without going through the API or the stores. A status other than 413, 507 or
// 503 is answered as a bad request.
http::Response App::refuse(int status, const http::Request& partial) const {
  const auto trace_id = trace::trace_id_for(partial.header("traceparent"));
  ApiError error = status == 413   ? ApiError(413, "too_large", "Payload too large",
                                              "The request body is too large.")
                   : status == 507 ? unavailable("The service's storage is full. Try again later.")
                   : status == 503 ? unavailable()
                                   : bad_request("The request could not be read.");
  auto response = http::Api::problem(error, trace_id);
  response.header("cache-control", "no-store");
  http::Request logged = partial;  // logged with the client a trusted proxy names
  logged.client_address = client_address_.of(partial.client_address, partial.headers);
  finish(logged, response, trace_id, "", 0);
  return response;
}

// The type, frame and content policies are added only where the response has none, so a value set
// by an earlier step stands. The referrer policy is set on every answer.
void App::finish(const http::Request& request, http::Response& response,
                 const std::string& trace_id, const std::string& route, double millis) const {
  if (response.find_header("x-content-type-options").empty()) {
    response.header("x-content-type-options", "nosniff");
  }
  response.header("referrer-policy", "no-referrer");
  if (response.find_header("x-frame-options").empty()) response.header("x-frame-options", "DENY");
  // Answers that are data get a policy that runs nothing. The web client's
  // own files keep the one the web root gave them (or none): a worker
  // script takes its policy from its own response, and a locked-down one
  // would stop the service worker from fetching anything.
  if (route != "static" && response.find_header("content-security-policy").empty()) {
    response.header("content-security-policy", "default-src 'none'; frame-ancestors 'none'");
  }
  // The value has the W3C trace context form: version 00, the trace id, a fresh 16-digit span id
  // and flags 01.
  response.header("traceresponse",
                  "00-" + trace_id + "-" + crypto::hex(crypto::random_bytes(8)) + "-01");
  // The path only: query strings may carry tokens.
  boost::json::object line{
      {"msg", "request"},          {"method", request.method},
      {"path", request.path},      {"route", route},
      {"status", response.status}, {"us", static_cast<std::int64_t>(std::llround(millis * 1000))},
      {"traceId", trace_id},       {"client", request.client_address}};
  const auto text = boost::json::serialize(line);
  // The outer braces are cut off, leaving bare "msg":"request",... members like those in handle's
  // error line. The duration is logged in whole microseconds, so 1.25 ms becomes 1250.
  spdlog::info("{}", std::string_view(text).substr(1, text.size() - 2));
}

}  // namespace qv
