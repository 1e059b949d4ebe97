#pragma once
// The request and response as the rest of the service sees them: plain
// values, no networking types. The server (server.cpp) converts to and from
// the wire.

#include <boost/json/value.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qv::http {

class EventQueue;

using Headers = std::vector<std::pair<std::string, std::string>>;  // names in lower case

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string target;  // path and query as received
  std::string path;    // the target before "?"
  std::string query;   // the target after "?", without it
  Headers headers;
  std::string body;
  // Set instead of `body` when the body was streamed into a file (the
  // server removes that file once the request has been answered, so a
  // handler that keeps the bytes moves the file away).
  std::filesystem::path body_file;
  std::string client_address;

  // The first header of that (lower-case) name, or empty.
  std::string_view header(std::string_view name) const;
  // The first query parameter of that name, percent-decoded.
  std::optional<std::string> query_param(std::string_view name) const;
  // The value of a cookie, when the Cookie header carries it.
  std::optional<std::string> cookie(std::string_view name) const;
};

struct Response {
  int status = 200;
  Headers headers;
  std::string body;
  // When set, the body is this file's contents, streamed from disk, and
  // `body` is ignored. The file must exist when the handler returns. A
  // range sends `file_length` bytes from `file_offset` (the whole file when
  // there is no length).
  std::filesystem::path file;
  std::uint64_t file_offset = 0;
  std::optional<std::uint64_t> file_length;
  // When set, the body is a stream of events (http/event_stream.h), sent as
  // they come until the queue closes; the connection closes afterwards.
  std::shared_ptr<EventQueue> events;

  Response& header(std::string name, std::string value);
  std::string_view find_header(std::string_view name) const;

  static Response json(int status, const boost::json::value& body);
  static Response no_content();
};

// How the body of a request is read, decided once its header has arrived.
struct BodyPlan {
  std::size_t limit = 0;           // the largest body accepted; more answers 413
  std::filesystem::path file;      // non-empty: stream the body into this new file
  std::optional<Response> refuse;  // answer this at once, without reading the body
};

// Decodes %XX escapes (and "+" as space when asked); false on a bad escape or %00.
bool percent_decode(std::string_view in, std::string& out, bool plus_as_space);

}  // namespace qv::http
