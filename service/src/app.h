#pragma once
// One request's way through the service: the trace id, then the API, the
// embedded object store's addresses (/objects/) or the web client's files,
// then the headers every answer carries and one JSON access-log line.

#include "http/api.h"
#include "http/client_address.h"
#include "http/static_files.h"
#include "objects/local_store.h"
#include "services.h"

namespace qv {

class App {
 public:
  explicit App(Services& services);

  http::Response handle(http::Request& request) const;
  // How the body of a request is read: API bodies into memory up to the
  // route's limit, uploads to the embedded object store into a file.
  http::BodyPlan body_plan(const http::Request& head) const;
  // Answers what the server refused before reading it all (400, 413, 503).
  http::Response refuse(int status, const http::Request& partial) const;

 private:
  void finish(const http::Request& request, http::Response& response, const std::string& trace_id,
              const std::string& route, double millis) const;

  Services& services_;
  http::Api api_;
  http::WebRoot web_root_;
  objects::LocalStore* local_objects_;  // the embedded store, when it is the one in use
  http::ClientAddress client_address_;
};

}  // namespace qv
