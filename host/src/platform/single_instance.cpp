/*
 * Lets one process own a lock file and a Unix socket, while later ones send it their working
 * directory and arguments as JSON. claim() tries the lock and, when it is taken, acts as the
 * client: it connects, sends, closes its writing side and waits for the byte "1". listen() is the
 * other end and belongs after a claim that returned `first`, since it replaces the socket file.
 * From then on connections are read asynchronously on the GLib main loop, and each complete, valid
 * message is acknowledged and passed to the callback.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

namespace qv::platform {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Hand-over messages are small; anything larger is not one.
constexpr size_t kMaxMessage = 1 << 20;

fs::path runtime_directory() {
  // g_get_user_runtime_dir falls back to the cache directory when
  // $XDG_RUNTIME_DIR is unset; both belong to the user alone.
  fs::path dir = g_get_user_runtime_dir();
  std::error_code ignored;
  fs::create_directories(dir, ignored);
  return dir;
}

int connect_socket(const fs::path& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The struct starts zeroed and the copy stops one byte short of the field, so the path stays
  // terminated.
  std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Waits only for what is left until a deadline shared by several calls: with 10000 ms granted and
// 4000 already spent, poll gets 6000. A hang-up or socket error also counts as ready, and the send
// or recv that follows then reports it.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return false;
  pollfd p{fd, events, 0};
  return ::poll(&p, 1, static_cast<int>(left.count())) == 1;
}

}  // namespace

SingleInstanceGuard::SingleInstanceGuard(std::string identifier) {
  fs::path dir = runtime_directory();
  lock_path_ = dir / (identifier + ".lock");
  socket_path_ = dir / (identifier + ".sock");
}

std::string SingleInstanceGuard::encode(const Handover& handover) {
  return nlohmann::json{{"cwd", handover.working_directory}, {"args", handover.arguments}}.dump();
}

std::optional<SingleInstanceGuard::Handover> SingleInstanceGuard::decode(
    const std::string& message) {
  // With exceptions turned off, malformed text gives a discarded value, which is_object() refuses
  // like any other non-object.
  auto json = nlohmann::json::parse(message, nullptr, false);
  if (!json.is_object() || !json.contains("cwd") || !json["cwd"].is_string() ||
      !json.contains("args") || !json["args"].is_array()) {
    return std::nullopt;
  }
  Handover handover{json["cwd"].get<std::string>(), {}};
  for (const auto& arg : json["args"]) {
    // One argument that is not a string rejects the whole message: ["a", 1] gives nothing, not a
    // list holding just "a".
    if (!arg.is_string()) return std::nullopt;
    handover.arguments.push_back(arg.get<std::string>());
  }
  return handover;
}

SingleInstanceGuard::Claim SingleInstanceGuard::claim(const Handover& handover, std::string& error,
                                                      std::chrono::milliseconds reach_wait,
                                                      std::chrono::milliseconds handover_wait) {
  // The lock lasts as long as this descriptor is open, so the kernel releases it even after a
  // crash and a leftover file does no harm. O_CLOEXEC keeps programs started later from inheriting
  // the descriptor, and the lock with it.
  lock_fd_ = ::open(lock_path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd_ >= 0 && ::flock(lock_fd_, LOCK_EX | LOCK_NB) == 0) return Claim::first;
  if (lock_fd_ >= 0) {
    ::close(lock_fd_);
    // Resetting the field keeps the destructor from closing the same descriptor number again.
    lock_fd_ = -1;
  }

  // Another instance holds the lock: reach it.
  auto reach_deadline = Clock::now() + reach_wait;
  int fd = -1;
  // The first instance takes its lock before it listens, so an early connection may fail and is
  // tried again. The time is checked after an attempt, so even a wait of zero makes one try.
  while ((fd = connect_socket(socket_path_)) < 0) {
    if (Clock::now() >= reach_deadline) {
      error = "the running instance could not be reached";
      return Claim::handover_failed;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }

  // A single deadline covers both the sending and the wait for the answer.
  auto deadline = Clock::now() + handover_wait;
  std::string message = encode(handover);
  size_t sent = 0;
  while (sent < message.size()) {
    if (!wait_for(fd, POLLOUT, deadline)) break;
    // send may take only part of the message, so `sent` marks where the next round continues.
    // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would end
    // the process.
    ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  ::shutdown(fd, SHUT_WR);
  // Closing the writing side gives the listener its end of stream, which is how it knows the
  // message is complete; the reading side stays open for the answer. A message cut short is never
  // counted as acknowledged.
  char ack = 0;
  bool acknowledged = sent == message.size() && wait_for(fd, POLLIN, deadline) &&
                      ::recv(fd, &ack, 1, 0) == 1 && ack == '1';
  ::close(fd);
  if (!acknowledged) {
    error = "the running instance did not take the arguments";
    return Claim::handover_failed;
  }
  return Claim::handed_over;
}

// One accepted connection: read until the sender closes its side, answer
// "1" and hand the message to the callback.
struct SingleInstanceGuard::Listener {
  GSocketService* service = nullptr;
  std::function<void(Handover)> on_handover;

  // Lives through a chain of asynchronous reads: on_incoming creates it, each read carries it as
  // user data, and finish() deletes it. It must not be touched after finish().
  struct Connection {
    Listener* listener;
    GSocketConnection* connection;
    std::string message;
    char buffer[4096];
  };

  // Only one read is pending per connection, because the next starts after on_read has copied the
  // shared buffer out.
  static void read_more(Connection* c) {
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(c->connection));
    g_input_stream_read_async(in, c->buffer, sizeof(c->buffer), G_PRIORITY_DEFAULT, nullptr,
                              on_read, c);
  }

  static void finish(Connection* c) {
    g_io_stream_close(G_IO_STREAM(c->connection), nullptr, nullptr);
    g_object_unref(c->connection);
    delete c;
  }

  static void on_read(GObject* source, GAsyncResult* result, gpointer data) {
    auto* c = static_cast<Connection*>(data);
    gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, nullptr);
    // The limit is tested before appending: with 1048000 bytes held, another 4096 would exceed
    // 1048576, so the connection is closed unanswered. A read error (negative n) ends the same
    // way, and the sender sees a failed hand-over.
    if (n > 0 && c->message.size() + static_cast<size_t>(n) <= kMaxMessage) {
      c->message.append(c->buffer, static_cast<size_t>(n));
      read_more(c);
      return;
    }
    if (n == 0) {
      if (auto handover = decode(c->message)) {
        GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(c->connection));
        // The answer goes out before the callback runs, so the sender does not wait for whatever
        // the callback does.
        g_output_stream_write_all(out, "1", 1, nullptr, nullptr, nullptr);
        c->listener->on_handover(std::move(*handover));
      }
    }
    finish(c);
  }

  static gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*,
                              gpointer data) {
    // The signal only lends the connection; the extra reference keeps it open for the reads after
    // this handler returns, and finish() gives it back.
    auto* c = new Connection{
        static_cast<Listener*>(data), G_SOCKET_CONNECTION(g_object_ref(connection)), {}, {}};
    read_more(c);
    return TRUE;
  }
};

void SingleInstanceGuard::listen(std::function<void(Handover)> on_handover) {
  listener_ = std::make_unique<Listener>();
  listener_->on_handover = std::move(on_handover);
  // The lock is ours, so a socket file left by an instance that crashed is stale.
  ::unlink(socket_path_.c_str());
  listener_->service = g_socket_service_new();
  GSocketAddress* address = g_unix_socket_address_new(socket_path_.c_str());
  GError* error = nullptr;
  // The mask is in force while the socket file is created, leaving access to the owner alone. It
  // applies to the whole process, so it is put back straight after.
  mode_t old_mask = ::umask(0077);
  gboolean added = g_socket_listener_add_address(G_SOCKET_LISTENER(listener_->service), address,
                                                 G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_DEFAULT,
                                                 nullptr, nullptr, &error);
  ::umask(old_mask);
  g_object_unref(address);
  if (!added) {
    std::string message = error ? error->message : "could not listen";
    g_clear_error(&error);
    throw std::runtime_error("the single-instance guard could not listen: " + message);
  }
  // The handler receives a bare pointer to the listener, which therefore has to outlive the
  // service.
  g_signal_connect(listener_->service, "incoming", G_CALLBACK(Listener::on_incoming),
                   listener_.get());
  g_socket_service_start(listener_->service);
}

SingleInstanceGuard::~SingleInstanceGuard() {
  // Only an instance that called listen() removes the socket file, so a process that handed over
  // leaves the running one's in place. The file goes before the lock is released; otherwise the
  // next owner's new socket could be deleted here.
  if (listener_ && listener_->service) {
    g_socket_service_stop(listener_->service);
    g_object_unref(listener_->service);
    ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

}  // namespace qv::platform
