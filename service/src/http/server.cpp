#include "http/server.h"

#include <array>
#include <boost/asio.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <thread>
#include <vector>

namespace qv::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

struct Shared {
  ServerOptions options;
  ServerHooks hooks;
  std::atomic<std::size_t> pending{0};

  Shared(ServerOptions o, ServerHooks h) : options(std::move(o)), hooks(std::move(h)) {}
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, std::shared_ptr<Shared> shared)
      : stream_(std::move(socket)), shared_(std::move(shared)) {
    beast::error_code ec;
    const auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) client_ = endpoint.address().to_string();
  }

  void start() {
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->read(); });
  }

 private:
  void read() {
    parser_.emplace();
    parser_->header_limit(32 * 1024);
    // The parser checks Content-Length against its limit as soon as the
    // header is complete, before the route is known; the route's own limit
    // is applied in on_header instead.
    parser_->body_limit(boost::none);
    stream_.expires_after(shared_->options.idle_timeout);
    bhttp::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
  }

  Request partial_request() const {
    Request r;
    const auto& h = parser_->get();
    r.method = std::string(h.method_string());
    r.target = std::string(h.target());
    const auto q = r.target.find('?');
    r.path = r.target.substr(0, q);
    if (q != std::string::npos) r.query = r.target.substr(q + 1);
    for (const auto& field : h)
      r.headers.emplace_back(lower(field.name_string()), std::string(field.value()));
    r.client_address = client_;
    return r;
  }

  void on_header(beast::error_code ec) {
    if (ec) return fail_read(ec);
    const auto& h = parser_->get();
    const auto limit = shared_->hooks.body_limit(h.method_string(), h.target());
    if (const auto length = parser_->content_length(); length && *length > limit) {
      return refuse(413);
    }
    parser_->body_limit(limit);  // chunked bodies are counted as they arrive
    keep_alive_ = h.keep_alive();
    version_ = h.version();
    bhttp::async_read(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_body(ec); });
  }

  void fail_read(beast::error_code ec) {
    if (ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
        ec == beast::error::timeout || ec == asio::error::connection_reset ||
        ec == asio::error::operation_aborted) {
      return close();
    }
    if (ec == bhttp::error::body_limit) return refuse(413);
    if (parser_ && parser_->is_header_done()) return refuse(400);
    Request empty;
    empty.method = "GET";
    empty.client_address = client_;
    keep_alive_ = false;
    write(shared_->hooks.refuse(400, empty));
  }

  void refuse(int status) {
    keep_alive_ = false;
    write(shared_->hooks.refuse(status, partial_request()));
  }

  void on_body(beast::error_code ec) {
    if (ec) return fail_read(ec);
    Request request = partial_request();
    request.body = std::move(parser_->get().body());
    if (shared_->pending.fetch_add(1) >= shared_->options.max_pending) {
      shared_->pending.fetch_sub(1);
      return write(shared_->hooks.refuse(503, request));
    }
    // The handler runs right here, on one of the threads that run the I/O
    // context: handing it to a separate pool and back cost two thread
    // wake-ups per request, which dominated the latency of small requests.
    // A handler that blocks (on the database) holds only its own thread.
    Response response = shared_->hooks.handle(request);
    shared_->pending.fetch_sub(1);
    write(std::move(response), request.method == "HEAD");
  }

  void write(Response response, bool head = false) {
    auto res = std::make_shared<bhttp::response<bhttp::string_body>>();
    res->version(version_ ? version_ : 11);
    res->result(static_cast<unsigned>(response.status));
    for (auto& [name, value] : response.headers) res->insert(name, value);
    res->keep_alive(keep_alive_);
    const auto size = response.body.size();
    if (head) {
      res->content_length(size);
    } else {
      res->body() = std::move(response.body);
      res->prepare_payload();
    }
    stream_.expires_after(shared_->options.idle_timeout);
    bhttp::async_write(stream_, *res,
                       [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
                         if (ec) return self->close();
                         if (!self->keep_alive_) return self->drain_and_close();
                         self->read();
                       });
  }

  // After refusing a request mid-body, read what the client is still sending
  // (up to a cap) before closing, so that it sees the answer rather than a
  // reset connection.
  void drain_and_close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    drained_ = 0;
    drain();
  }

  void drain() {
    stream_.expires_after(std::chrono::seconds(5));
    stream_.async_read_some(asio::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->drained_ += n;
                              if (ec || self->drained_ > kDrainCap) return;
                              self->drain();
                            });
  }

  void close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  std::shared_ptr<Shared> shared_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::string client_;
  bool keep_alive_ = true;
  unsigned version_ = 11;
  static constexpr std::size_t kDrainCap = 8 * 1024 * 1024;
  std::array<char, 16 * 1024> scratch_{};
  std::size_t drained_ = 0;
};

}  // namespace

struct Server::Impl {
  std::shared_ptr<Shared> shared;
  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  asio::signal_set signals{ioc, SIGINT, SIGTERM};
  std::vector<std::thread> threads;

  void accept() {
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (!acceptor.is_open()) return;
      if (!ec) {
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Connection>(std::move(socket), shared)->start();
      }
      accept();
    });
  }
};

Server::Server(ServerOptions options, ServerHooks hooks) : impl_(std::make_unique<Impl>()) {
  impl_->shared = std::make_shared<Shared>(std::move(options), std::move(hooks));
}

Server::~Server() {
  stop();
  for (auto& t : impl_->threads) {
    if (t.joinable()) t.join();
  }
}

void Server::start() {
  const auto& o = impl_->shared->options;
  const auto address = asio::ip::make_address(o.host);
  tcp::endpoint endpoint{address, o.port};
  auto& acceptor = impl_->acceptor;
  acceptor.open(endpoint.protocol());
  acceptor.set_option(asio::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen(asio::socket_base::max_listen_connections);
  impl_->signals.async_wait([this](beast::error_code, int) { stop(); });
  impl_->accept();
  for (std::size_t i = 0; i < std::max<std::size_t>(1, o.threads); ++i) {
    impl_->threads.emplace_back([this] { impl_->ioc.run(); });
  }
}

unsigned short Server::port() const { return impl_->acceptor.local_endpoint().port(); }

void Server::wait() {
  for (auto& t : impl_->threads) {
    if (t.joinable()) t.join();
  }
}

void Server::stop() {
  asio::post(impl_->ioc, [this] {
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->signals.cancel(ignored);
    impl_->ioc.stop();
  });
}

}  // namespace qv::http
