#pragma once
// The HTTP/1.1 server: keep-alive connections served by a pool of threads
// that all run one I/O context. Handlers run on those threads and may block
// (on the database); bodies are capped per request before they are read.
// Large bodies go to and come from files in bounded memory: a request body
// can be streamed into a file (removed again when the upload fails or once
// the request is answered), and a response can stream a file.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "http/message.h"

namespace qv::http {

struct ServerOptions {
  std::string host = "127.0.0.1";
  unsigned short port = 8080;  // 0 picks a free port
  std::size_t threads = 8;
  std::size_t max_pending = 1024;  // requests being handled at once; more answer 503
  // Open connections at most (0: sized from the descriptor limit, see
  // default_max_connections). At the cap the oldest idle connection is
  // closed for a new one; with none idle, accepting waits for a free slot.
  std::size_t max_connections = 0;
  // How long a kept-alive connection may wait for its next request.
  std::chrono::seconds idle_timeout{75};
  // How long a request's header may take to arrive, from its first byte (and
  // a new connection's wait for that first byte).
  std::chrono::seconds header_timeout{10};
};

// The connection cap for this process's descriptor limit: every connection
// may hold a socket and a file, and the rest is kept for the database, logs
// and the files the service opens itself.
std::size_t default_max_connections();

struct ServerHooks {
  // Answers one request on a worker thread; must not throw.
  std::function<Response(Request&)> handle;
  // How to read the body of a request whose header (no body yet) is given.
  std::function<BodyPlan(const Request& head)> body_plan;
  // Answers a request refused before it reached `handle`: 400 (unreadable),
  // 413 (body over the limit), 503 (too many pending requests, or an upload
  // the disk refused) or 507 (an upload the disk had no room for).
  std::function<Response(int status, const Request& partial)> refuse;
};

class Server {
 public:
  Server(ServerOptions options, ServerHooks hooks);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens; throws when the address cannot be used.
  void start();
  // The bound port (useful with port 0).
  unsigned short port() const;
  // Blocks until stop() is called or a stop signal arrives.
  void wait();
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace qv::http
