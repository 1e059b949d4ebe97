// The Quorvantis service: reads its settings, opens the database, wires the
// areas and serves until it is told to stop.

#include <curl/curl.h>
#include <fcntl.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <boost/json.hpp>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "app.h"
#include "areas/exports/runner.h"
#include "areas/files/uploads.h"
#include "core/crypto.h"
#include "db/database.h"
#include "http/server.h"
#include "mail/mailer.h"
#include "objects/background_sweep.h"
#include "objects/local_store.h"
#include "objects/s3_store.h"
#include "settings.h"

namespace {

void set_up_logging(const qv::Settings& settings) {
  std::vector<spdlog::sink_ptr> sinks{std::make_shared<spdlog::sinks::stdout_sink_mt>()};
  if (!settings.log_file.empty()) {
    sinks.push_back(std::make_shared<spdlog::sinks::basic_file_sink_mt>(settings.log_file));
  }
  auto logger = std::make_shared<spdlog::logger>("quorvantis", sinks.begin(), sinks.end());
  // Every line is one JSON object: {"ts":…,"level":…, then the message's own members}.
  logger->set_pattern(R"({"ts":"%Y-%m-%dT%H:%M:%S.%eZ","level":"%l",%v})",
                      spdlog::pattern_time_type::utc);
  spdlog::set_default_logger(logger);
  spdlog::flush_on(spdlog::level::info);
}

// The object store the settings name. Addresses of the embedded store are
// signed with a key of their own, derived from the service's secret key.
std::unique_ptr<qv::objects::ObjectStore> make_object_store(const qv::Settings& settings,
                                                            const std::string& secret_key,
                                                            qv::db::Database& db) {
  if (settings.object_store == "s3") {
    return std::make_unique<qv::objects::S3Store>(qv::objects::S3Store::Config{
        settings.s3_endpoint,
        settings.s3_bucket,
        {settings.s3_access_key_id, settings.s3_secret_access_key, settings.s3_region, "s3"}});
  }
  return std::make_unique<qv::objects::LocalStore>(qv::objects::LocalStore::Config{
      settings.objects_dir,
      qv::crypto::hmac_sha256(secret_key, "quorvantis object store addresses"),
      settings.public_origin,
      {settings.public_origin, settings.desktop_origin},
      [&db](std::string_view key) {
        return db.read_value([&](qv::db::Connection& c) {
          return !c.run(
                       "SELECT 1 FROM files WHERE object_key = ? UNION ALL SELECT 1 FROM "
                       "exports WHERE object_key = ?",
                       {std::string(key), std::string(key)})
                      .rows.empty();
        });
      }});
}

// Each connection costs a descriptor: take all the hard limit allows.
void raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// One service per data folder: an exclusive lock on <data dir>/service.lock,
// held (by the open descriptor) for the life of the process. The file holds
// the running service's process id for the message a second one gives.
int lock_data_folder(const std::filesystem::path& data_dir) {
  const auto path = data_dir / "service.lock";
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    throw std::runtime_error("cannot open " + path.string() + ": " + std::strerror(errno));
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    char pid[32] = {};
    const auto n = ::pread(fd, pid, sizeof pid - 1, 0);
    ::close(fd);
    std::string holder = n > 0 ? std::string(pid, static_cast<std::size_t>(n)) : "";
    while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
    if (error == EWOULDBLOCK) {
      throw std::runtime_error("another service is already using the data folder " +
                               data_dir.string() +
                               (holder.empty() ? "" : " (process " + holder + ")"));
    }
    throw std::runtime_error("cannot lock " + path.string() + ": " + std::strerror(error));
  }
  const auto text = std::to_string(::getpid()) + "\n";
  if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, text.data(), text.size(), 0) < 0) {
    // The lock holds all the same; only the message would lack the id.
  }
  return fd;
}

}  // namespace

int main(int argc, char** argv) {
  auto parsed = qv::parse_settings(argc, argv, [](const char* name) { return std::getenv(name); });
  if (!parsed.settings) {
    (parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message << "\n";
    return parsed.exit_code;
  }
  auto settings = std::move(*parsed.settings);
  set_up_logging(settings);
  raise_descriptor_limit();
  curl_global_init(CURL_GLOBAL_DEFAULT);

  try {
    std::filesystem::create_directories(settings.data_dir);
    const int data_lock = lock_data_folder(settings.data_dir);
    (void)data_lock;  // released when the process ends
    qv::http::ServerOptions server_options;
    server_options.host = settings.listen_host;
    server_options.port = settings.listen_port;
    server_options.threads = settings.workers;
    server_options.max_connections = settings.max_connections;
    server_options.header_timeout = std::chrono::seconds(settings.header_timeout_seconds);

    // Requests may arrive between binding and the end of start-up: they are
    // refused as unavailable until the app is ready.
    std::unique_ptr<qv::App> app;
    std::atomic<const qv::App*> ready{nullptr};
    auto not_ready = [] {
      qv::http::Response r;
      r.status = 503;
      r.header("content-type", "text/plain; charset=utf-8");
      r.body = "Starting up.\n";
      return r;
    };
    qv::http::Server server(server_options, {[&](qv::http::Request& r) {
                                               const auto* a = ready.load();
                                               return a ? a->handle(r) : not_ready();
                                             },
                                             [&](const qv::http::Request& head) {
                                               const auto* a = ready.load();
                                               return a ? a->body_plan(head) : qv::http::BodyPlan{};
                                             },
                                             [&](int status, const qv::http::Request& r) {
                                               const auto* a = ready.load();
                                               return a ? a->refuse(status, r) : not_ready();
                                             }});
    server.start();  // binds now, so a busy port fails before anything else
    const auto port = server.port();
    const bool origin_was_default =
        settings.public_origin == "http://localhost:" + std::to_string(settings.listen_port);
    if (origin_was_default) settings.public_origin = "http://localhost:" + std::to_string(port);

    auto db = qv::db::open({settings.database});
    qv::mail::Mailer mailer({settings.mail_from,
                             settings.data_dir / "outbox",
                             {settings.smtp_url, settings.smtp_user, settings.smtp_password,
                              settings.smtp_require_tls, settings.smtp_ca_file}});
    const auto secret_key = qv::load_or_create_secret_key(settings.secret_key_file);
    const auto objects = make_object_store(settings, secret_key, *db);
    qv::Services services{settings,
                          *db,
                          mailer,
                          qv::account::Permissions(settings.admin_emails),
                          secret_key,
                          {std::chrono::hours(24 * settings.session_days)},
                          {*db, settings.sign_in_limit_per_address, std::chrono::minutes(15)},
                          {*db, settings.sign_in_limit_per_client, std::chrono::minutes(15)},
                          objects.get()};
    // Bytes of removed records and of abandoned uploads: swept at start,
    // every minute, and at once when an account is deleted.
    std::unique_ptr<qv::objects::BackgroundSweep> object_sweep;
    if (objects) {
      object_sweep = std::make_unique<qv::objects::BackgroundSweep>(
          "object sweep", std::chrono::seconds(60),
          [&services] { qv::files::sweep(services, 1000); });
      services.objects_released = [sweep = object_sweep.get()] { sweep->wake(); };
    }
    // Account exports, claimed in the database.
    qv::exports::Runner export_runner(services, settings.export_workers,
                                      std::chrono::seconds(settings.export_lease_seconds));
    services.exports_requested = [&export_runner] { export_runner.wake(); };
    app = std::make_unique<qv::App>(services);
    ready.store(app.get());

    const bool sqlite = settings.database.rfind("sqlite:", 0) == 0;
    spdlog::info(
        R"("msg":"started","listen":"http://{}:{}","publicOrigin":"{}","database":"{}","mail":"{}")",
        settings.listen_host, port, settings.public_origin, sqlite ? settings.database : "postgres",
        settings.smtp_url.empty() ? "outbox" : "smtp");
    std::cout << "Quorvantis is listening on http://" << settings.listen_host << ":" << port
              << " (open " << settings.public_origin << ")" << std::endl;
    server.wait();
  } catch (const std::exception& e) {
    spdlog::critical(R"("msg":"cannot start","error":{})",
                     boost::json::serialize(boost::json::value(e.what())));
    std::cerr << "quorvantis-service: " << e.what() << "\n";
    return 1;
  }
  curl_global_cleanup();
  return 0;
}
