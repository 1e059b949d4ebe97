#include "http/server.h"

#include <sys/resource.h>

#include "http/event_stream.h"

#include <array>
#include <boost/asio.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <list>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

namespace {

class Connection;

// What every connection and the acceptor share. The idle list holds the
// connections waiting for a request's first byte, oldest first; at the
// connection cap the acceptor closes the one at its front.
struct Shared {
  ServerOptions options;
  ServerHooks hooks;
  std::atomic<std::size_t> pending{0};
  std::atomic<std::size_t> connections{0};
  std::atomic<bool> stopping{false};

  std::mutex idle_mutex;
  std::list<std::weak_ptr<Connection>> idle;
  // Called when a connection ends, so a paused acceptor can go on.
  std::function<void()> slot_freed;

  Shared(ServerOptions o, ServerHooks h) : options(std::move(o)), hooks(std::move(h)) {}

  // Closes the connection idle longest; false when none is idle.
  bool close_oldest_idle();
  bool has_idle() {
    std::lock_guard lock(idle_mutex);
    return !idle.empty();
  }
};

// A file response body read in large pieces: Beast's file_body reads 4 KiB
// at a time, one socket write each, which caps a download far below what
// the disk and the network give.
struct large_file_body {
  struct value_type {
    beast::file file;
    std::uint64_t size = 0;

    // The whole file, or `length` bytes from `offset`.
    void open(const char* path, std::uint64_t offset, std::optional<std::uint64_t> length,
              beast::error_code& ec) {
      file.open(path, beast::file_mode::scan, ec);
      if (ec) return;
      const auto whole = file.size(ec);
      if (ec) return;
      if (offset > whole || (length && *length > whole - offset)) {
        ec = beast::errc::make_error_code(beast::errc::invalid_argument);
        return;
      }
      size = length.value_or(whole - offset);
      if (offset > 0) file.seek(offset, ec);
    }
  };

  static std::uint64_t size(const value_type& body) { return body.size; }

  class writer {
   public:
    using const_buffers_type = asio::const_buffer;
    static constexpr std::size_t kPiece = 512 * 1024;

    template <bool isRequest, class Fields>
    writer(bhttp::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(beast::error_code& ec) {
      ec = {};
      remain_ = body_.size;
      piece_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, remain_)));
    }

    boost::optional<std::pair<const_buffers_type, bool>> get(beast::error_code& ec) {
      ec = {};
      if (remain_ == 0) return boost::none;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(piece_.size(), remain_));
      const auto got = body_.file.read(piece_.data(), want, ec);
      if (ec) return boost::none;
      if (got == 0) {
        // The file shrank while it was being sent.
        ec = beast::errc::make_error_code(beast::errc::io_error);
        return boost::none;
      }
      remain_ -= got;
      return {{const_buffers_type(piece_.data(), got), remain_ > 0}};
    }

   private:
    value_type& body_;
    std::uint64_t remain_ = 0;
    std::vector<char> piece_;
  };
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

class Connection : public std::enable_shared_from_this<Connection> {
  friend struct Shared;

 public:
  Connection(tcp::socket socket, std::shared_ptr<Shared> shared)
      : stream_(std::move(socket)), shared_(std::move(shared)) {
    shared_->connections.fetch_add(1);
    beast::error_code ec;
    const auto endpoint = stream_.socket().remote_endpoint(ec);
    if (!ec) client_ = endpoint.address().to_string();
  }

  ~Connection() {
    leave_idle();
    shared_->connections.fetch_sub(1);
    if (!shared_->stopping.load() && shared_->slot_freed) shared_->slot_freed();
  }

  void start() {
    asio::dispatch(stream_.get_executor(),
                   [self = shared_from_this()] { self->wait_for_request(); });
  }

  // Closes the socket from any thread; the pending read ends the connection.
  void close_from_outside() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] {
      beast::error_code ignored;
      self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
      self->stream_.socket().close(ignored);
    });
  }

 private:
  // Idle until the next request's first byte arrives: a new connection
  // waits the header timeout for it, a kept-alive one the idle timeout. The
  // header itself must then arrive within the header timeout.
  void wait_for_request() {
    if (buffer_.size() > 0) return read();  // pipelined: already here
    enter_idle();
    stream_.expires_after(served_ ? shared_->options.idle_timeout
                                  : shared_->options.header_timeout);
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->leave_idle();
                              if (ec) return self->close();
                              self->buffer_.commit(n);
                              self->read();
                            });
  }

  void enter_idle() {
    {
      std::lock_guard lock(shared_->idle_mutex);
      shared_->idle.push_back(weak_from_this());
      idle_entry_ = std::prev(shared_->idle.end());
      idle_ = true;
    }
    // An acceptor paused at the cap may now make room by closing this one.
    if (!shared_->stopping.load() && shared_->slot_freed) shared_->slot_freed();
  }

  void leave_idle() {
    std::lock_guard lock(shared_->idle_mutex);
    if (!idle_) return;
    shared_->idle.erase(idle_entry_);
    idle_ = false;
  }

  void read() {
    header_done_ = false;
    file_parser_.reset();
    parser_.emplace();
    parser_->header_limit(32 * 1024);
    // The parser checks Content-Length against its limit as soon as the
    // header is complete, before the route is known; the route's own limit
    // is applied in on_header instead.
    parser_->body_limit(boost::none);
    stream_.expires_after(shared_->options.header_timeout);
    bhttp::async_read_header(
        stream_, buffer_, *parser_,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->on_header(ec); });
  }

  Request head_request() const {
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

  // Shapes whose reading two parties could disagree on: a Transfer-Encoding
  // other than exactly "chunked" (the only coding a request may use here),
  // or a Host that is missing (HTTP/1.1) or repeated.
  bool ambiguous_framing() const {
    const auto& h = parser_->get();
    std::size_t hosts = 0;
    std::size_t codings = 0;
    for (const auto& field : h) {
      if (field.name() == bhttp::field::host) ++hosts;
      if (field.name() == bhttp::field::transfer_encoding) {
        ++codings;
        auto value = std::string_view(field.value());
        while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
          value.remove_prefix(1);
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
          value.remove_suffix(1);
        if (!beast::iequals(value, "chunked")) return true;
      }
    }
    return codings > 1 || hosts > 1 || (hosts == 0 && h.version() >= 11);
  }

  void on_header(beast::error_code ec) {
    if (ec) return fail_read(ec);
    header_done_ = true;
    served_ = true;
    head_ = head_request();
    const auto& h = parser_->get();
    keep_alive_ = h.keep_alive();
    version_ = h.version();
    if (ambiguous_framing()) return refuse(400);
    stream_.expires_after(shared_->options.idle_timeout);  // the body has its own pace
    auto plan = shared_->hooks.body_plan(head_);
    if (plan.refuse) {
      keep_alive_ = false;
      return write(std::move(*plan.refuse));
    }
    if (const auto length = parser_->content_length(); length && *length > plan.limit) {
      return refuse(413);
    }
    const bool expects_continue = beast::iequals(h[bhttp::field::expect], "100-continue");
    if (!plan.file.empty()) return read_into_file(std::move(plan), expects_continue);
    parser_->body_limit(plan.limit);  // chunked bodies are counted as they arrive
    continue_then(expects_continue, [self = shared_from_this()] {
      bhttp::async_read(self->stream_, self->buffer_, *self->parser_,
                        [self](beast::error_code ec, std::size_t) { self->on_body(ec); });
    });
  }

  // Clients that sent "Expect: 100-continue" wait for the interim answer
  // before they send the body.
  template <class Next>
  void continue_then(bool expects_continue, Next next) {
    if (!expects_continue) return next();
    auto res = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_,
                                                                    version_ ? version_ : 11);
    bhttp::async_write(stream_, *res,
                       [self = shared_from_this(), res, next](beast::error_code ec, std::size_t) {
                         if (ec) return self->close();
                         next();
                       });
  }

  // The body goes straight into a new file, never whole into memory; the
  // file is removed when the body does not arrive complete.
  void read_into_file(BodyPlan plan, bool expects_continue) {
    upload_file_ = std::move(plan.file);
    if (const auto length = parser_->content_length()) {
      return read_raw_into_file(*length, expects_continue);
    }
    // Chunked: the parser takes the chunks apart.
    file_parser_.emplace(std::move(*parser_));
    beast::error_code ec;
    file_parser_->get().body().open(upload_file_.c_str(), beast::file_mode::write_new, ec);
    if (ec) {
      upload_file_.clear();
      return refuse(503);
    }
    file_parser_->body_limit(plan.limit);
    // Each read takes what the buffer can hold; a small buffer (as the
    // header left it) would mean one system call per kilobyte.
    buffer_.reserve(64 * 1024);
    continue_then(expects_continue, [self = shared_from_this()] { self->read_file_piece(); });
  }

  // A body of known length is copied from the socket to the file in large
  // pieces, without the parser (which reads at most 64 KiB at a time, and
  // each read then costs a round through the I/O threads).
  void read_raw_into_file(std::uint64_t length, bool expects_continue) {
    beast::error_code ec;
    upload_.open(upload_file_.c_str(), beast::file_mode::write_new, ec);
    if (ec) {
      upload_file_.clear();
      return refuse(503);
    }
    upload_remaining_ = length;
    // What arrived together with the header.
    const auto early =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), upload_remaining_));
    if (early > 0) {
      if (!write_upload(static_cast<const char*>(buffer_.data().data()), early)) {
        return upload_failed();
      }
      buffer_.consume(early);
      upload_remaining_ -= early;
    }
    piece_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kUploadPiece, length)));
    continue_then(expects_continue, [self = shared_from_this()] { self->read_raw_piece(); });
  }

  void read_raw_piece() {
    if (upload_remaining_ == 0) return on_file_body({});
    stream_.expires_after(shared_->options.idle_timeout);
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(piece_.size(), upload_remaining_));
    stream_.async_read_some(
        asio::buffer(piece_.data(), want),
        [self = shared_from_this()](beast::error_code ec, std::size_t got) {
          if (ec)
            return self->on_file_body(ec == asio::error::eof ? asio::error::connection_reset : ec);
          if (!self->write_upload(self->piece_.data(), got)) return self->upload_failed();
          self->upload_remaining_ -= got;
          self->read_raw_piece();
        });
  }

  bool write_upload(const char* data, std::size_t size) {
    while (size > 0) {
      beast::error_code ec;
      const auto n = upload_.write(data, size, ec);
      if (ec || n == 0) {
        disk_full_ = ec == beast::errc::no_space_on_device || ec == beast::errc::file_too_large;
        return false;
      }
      data += n;
      size -= n;
    }
    return true;
  }

  // The disk refused the bytes (full, or gone): 507 says it is full.
  void upload_failed() {
    close_upload_files();
    remove_upload_file();
    refuse(disk_full_ ? 507 : 503);
  }

  void close_upload_files() {
    beast::error_code ignored;
    if (upload_.is_open()) upload_.close(ignored);
    if (file_parser_) file_parser_->get().body().close();
    piece_.clear();
    piece_.shrink_to_fit();
  }

  // Piece by piece, restarting the idle timeout each time, so a long upload
  // lasts as long as the client keeps sending.
  void read_file_piece() {
    if (file_parser_->is_done()) return on_file_body({});
    stream_.expires_after(shared_->options.idle_timeout);
    bhttp::async_read_some(stream_, buffer_, *file_parser_,
                           [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->on_file_body(ec);
                             self->read_file_piece();
                           });
  }

  void on_file_body(beast::error_code ec) {
    close_upload_files();
    if (ec) {
      remove_upload_file();
      return fail_read(ec);
    }
    Request request = head_;
    request.body_file = upload_file_;
    dispatch(std::move(request));
  }

  void remove_upload_file() {
    if (upload_file_.empty()) return;
    std::error_code ignored;
    std::filesystem::remove(upload_file_, ignored);
    upload_file_.clear();
  }

  void fail_read(beast::error_code ec) {
    if (ec == bhttp::error::end_of_stream || ec == asio::error::eof ||
        ec == beast::error::timeout || ec == asio::error::connection_reset ||
        ec == asio::error::operation_aborted) {
      return close();
    }
    if (ec == bhttp::error::body_limit) return refuse(413);
    if (header_done_) return refuse(400);
    Request empty;
    empty.method = "GET";
    empty.client_address = client_;
    keep_alive_ = false;
    write(shared_->hooks.refuse(400, empty));
  }

  void refuse(int status) {
    keep_alive_ = false;
    write(shared_->hooks.refuse(status, head_));
  }

  void on_body(beast::error_code ec) {
    if (ec) return fail_read(ec);
    Request request = head_;
    request.body = std::move(parser_->get().body());
    dispatch(std::move(request));
  }

  void dispatch(Request request) {
    if (shared_->pending.fetch_add(1) >= shared_->options.max_pending) {
      shared_->pending.fetch_sub(1);
      remove_upload_file();
      return write(shared_->hooks.refuse(503, request));
    }
    // The handler runs right here, on one of the threads that run the I/O
    // context: handing it to a separate pool and back cost two thread
    // wake-ups per request, which dominated the latency of small requests.
    // A handler that blocks (on the database) holds only its own thread.
    Response response = shared_->hooks.handle(request);
    shared_->pending.fetch_sub(1);
    remove_upload_file();
    write(std::move(response), request.method == "HEAD");
  }

  void write(Response response, bool head = false) {
    if (response.events && !head) return write_events(std::move(response));
    if (!response.file.empty()) return write_file(std::move(response), head);
    auto res = std::make_shared<bhttp::response<bhttp::string_body>>();
    start_response(*res, response);
    const auto size = response.body.size();
    if (head) {
      res->content_length(size);
    } else {
      res->body() = std::move(response.body);
      res->prepare_payload();
    }
    send(std::move(res));
  }

  // An event stream outlives any one read or write: a thread of its own
  // sends the events (chunked) as they come, with blocking writes, so no
  // I/O thread waits on it; the connection closes when the stream ends.
  void write_events(Response response) {
    keep_alive_ = false;
    std::thread([self = shared_from_this(), response = std::move(response)]() mutable {
      bhttp::response<bhttp::empty_body> res;
      self->start_response(res, response);
      res.chunked(true);
      auto& socket = self->stream_.socket();
      beast::error_code ec;
      bhttp::response_serializer<bhttp::empty_body> sr(res);
      bhttp::write_header(socket, sr, ec);
      if (!ec) {
        pump_event_stream(*response.events, [&](std::string_view data) {
          asio::write(socket, bhttp::make_chunk(asio::buffer(data.data(), data.size())), ec);
          return !ec;
        });
      }
      if (!ec) asio::write(socket, bhttp::make_chunk_last(), ec);
      asio::post(self->stream_.get_executor(), [self] { self->close(); });
    }).detach();
  }

  // The file is read in pieces as the socket takes them.
  void write_file(Response response, bool head) {
    auto res = std::make_shared<bhttp::response<large_file_body>>();
    beast::error_code ec;
    res->body().open(response.file.c_str(), response.file_offset, response.file_length, ec);
    if (ec) {
      // Gone between the handler's answer and now (deleted meanwhile).
      Response missing;
      missing.status = 404;
      missing.header("content-type", "text/plain; charset=utf-8");
      missing.header("cache-control", "no-store");
      missing.body = "Not found.\n";
      return write(std::move(missing), head);
    }
    start_response(*res, response);
    if (head) {
      auto empty = std::make_shared<bhttp::response<bhttp::empty_body>>();
      start_response(*empty, response);
      empty->content_length(res->body().size);
      return send(std::move(empty));
    }
    res->prepare_payload();
    send(std::move(res));
  }

  template <class Message>
  void start_response(Message& res, const Response& response) {
    res.version(version_ ? version_ : 11);
    res.result(static_cast<unsigned>(response.status));
    for (const auto& [name, value] : response.headers) res.insert(name, value);
    res.keep_alive(keep_alive_);
  }

  // Written piece by piece with the idle timeout restarted for each piece,
  // so a long download lasts as long as the client keeps taking bytes.
  template <class Body>
  void send(std::shared_ptr<bhttp::response<Body>> res) {
    auto serializer = std::make_shared<bhttp::response_serializer<Body>>(*res);
    write_piece(std::move(res), std::move(serializer));
  }

  template <class Body>
  void write_piece(std::shared_ptr<bhttp::response<Body>> res,
                   std::shared_ptr<bhttp::response_serializer<Body>> serializer) {
    stream_.expires_after(shared_->options.idle_timeout);
    auto& sr = *serializer;
    bhttp::async_write_some(
        stream_, sr,
        [self = shared_from_this(), res, serializer](beast::error_code ec, std::size_t) mutable {
          if (ec) return self->close();
          if (!serializer->is_done())
            return self->write_piece(std::move(res), std::move(serializer));
          if (!self->keep_alive_) return self->drain_and_close();
          self->wait_for_request();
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
    close_upload_files();
    remove_upload_file();
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
  }

  beast::tcp_stream stream_;
  std::shared_ptr<Shared> shared_;
  beast::flat_buffer buffer_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::optional<bhttp::request_parser<bhttp::file_body>> file_parser_;
  bool header_done_ = false;
  Request head_;                       // the current request without its body
  std::filesystem::path upload_file_;  // the body's file while it is being read or handled
  beast::file upload_;                 // that file, while a body of known length is read
  std::uint64_t upload_remaining_ = 0;
  std::vector<char> piece_;  // the socket-to-file buffer of an upload
  static constexpr std::size_t kUploadPiece = 1024 * 1024;
  std::string client_;
  bool keep_alive_ = true;
  unsigned version_ = 11;
  static constexpr std::size_t kDrainCap = 8 * 1024 * 1024;
  std::array<char, 16 * 1024> scratch_{};
  std::size_t drained_ = 0;
  bool served_ = false;     // a request has been read on this connection
  bool disk_full_ = false;  // the last upload write failed for want of space
  bool idle_ = false;       // in the shared idle list, at idle_entry_
  std::list<std::weak_ptr<Connection>>::iterator idle_entry_;
};

bool Shared::close_oldest_idle() {
  std::shared_ptr<Connection> oldest;
  {
    std::lock_guard lock(idle_mutex);
    while (!idle.empty() && !oldest) {
      oldest = idle.front().lock();  // nothing: ending already
      if (oldest) oldest->idle_ = false;
      idle.pop_front();
    }
  }
  if (!oldest) return false;
  oldest->close_from_outside();
  return true;
}

// Descriptors kept back from connections for the database, logs and files.
constexpr std::size_t kReservedDescriptors = 64;

}  // namespace

std::size_t default_max_connections() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 4096;
  const auto descriptors = static_cast<std::size_t>(limit.rlim_cur);
  if (descriptors <= kReservedDescriptors + 32) return 16;
  return std::min<std::size_t>(4096, (descriptors - kReservedDescriptors) / 2);
}

struct Server::Impl {
  std::shared_ptr<Shared> shared;
  asio::io_context ioc;
  tcp::acceptor acceptor{ioc};
  asio::signal_set signals{ioc, SIGINT, SIGTERM};
  std::vector<std::thread> threads;
  asio::steady_timer back_off{ioc};
  std::mutex accept_mutex;
  bool paused = false;  // waiting for a connection to end

  // One accept at a time. At the cap the oldest idle connection makes room;
  // with none idle, accepting pauses until a connection ends (new clients
  // wait in the listen queue). Running out of descriptors pauses briefly
  // instead of retrying at once, while open connections go on being served.
  void accept() {
    // Never holds accept_mutex while a connection may end (its destructor
    // calls resume, which takes the mutex).
    while (shared->connections.load() >= shared->options.max_connections &&
           !shared->close_oldest_idle()) {
      {
        std::lock_guard lock(accept_mutex);
        paused = true;
      }
      // A slot freed between the check and the pause finds `paused` set and
      // resumes; one freed before it is seen here.
      if (shared->connections.load() < shared->options.max_connections || shared->has_idle()) {
        std::lock_guard lock(accept_mutex);
        if (!paused) return;  // resumed meanwhile: that accept goes on
        paused = false;
        continue;
      }
      return;
    }
    acceptor.async_accept(asio::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
      if (!acceptor.is_open()) return;
      if (ec == asio::error::no_descriptors || ec == asio::error::no_buffer_space ||
          ec == asio::error::no_memory || ec.value() == ENFILE) {
        // Out of descriptors although under the cap: idle connections make
        // room, a few at a time, while the rest go on being served.
        for (int i = 0; i < 8 && shared->close_oldest_idle(); ++i) {
        }
        back_off.expires_after(std::chrono::milliseconds(50));
        back_off.async_wait([this](beast::error_code wait_ec) {
          if (!wait_ec && acceptor.is_open()) accept();
        });
        return;
      }
      if (!ec) {
        socket.set_option(tcp::no_delay(true), ec);
        std::make_shared<Connection>(std::move(socket), shared)->start();
      }
      accept();
    });
  }

  // A connection ended: a paused acceptor goes on.
  void resume() {
    {
      std::lock_guard lock(accept_mutex);
      if (!paused) return;
      paused = false;
    }
    asio::post(ioc, [this] {
      if (acceptor.is_open()) accept();
    });
  }
};

Server::Server(ServerOptions options, ServerHooks hooks) : impl_(std::make_unique<Impl>()) {
  if (options.max_connections == 0) options.max_connections = default_max_connections();
  impl_->shared = std::make_shared<Shared>(std::move(options), std::move(hooks));
  impl_->shared->slot_freed = [impl = impl_.get()] { impl->resume(); };
}

Server::~Server() {
  stop();
  for (auto& t : impl_->threads) {
    if (t.joinable()) t.join();
  }
  impl_->shared->stopping.store(true);  // connections freed from here on resume nothing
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
    impl_->back_off.cancel();
    beast::error_code ignored;
    impl_->acceptor.close(ignored);
    impl_->signals.cancel(ignored);
    impl_->ioc.stop();
  });
}

}  // namespace qv::http
