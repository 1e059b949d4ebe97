#pragma once
// The service's settings, from command-line flags and the matching
// QV_* environment variables (a flag wins over its variable). Every setting
// has a safe local default; secrets come only from settings or files.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qv {

struct Settings {
  std::string listen_host = "127.0.0.1";
  unsigned short listen_port = 8080;
  std::filesystem::path data_dir = "data";
  std::string database;       // default: sqlite:<data dir>/quorvantis.db
  std::string public_origin;  // default: http://localhost:<port>
  std::filesystem::path web_root;
  std::string desktop_origin = "quorvantis-app://localhost";
  std::vector<std::string> admin_emails;

  std::string smtp_url;  // empty: e-mail goes to <data dir>/outbox
  std::string smtp_user;
  std::string smtp_password;  // from QV_SMTP_PASSWORD or --smtp-password-file
  bool smtp_require_tls = false;
  std::string smtp_ca_file;
  std::string mail_from = "Quorvantis <no-reply@localhost>";

  std::filesystem::path secret_key_file;  // default: <data dir>/secret.key
  std::size_t workers = 8;
  std::size_t max_connections = 0;  // 0: sized from the descriptor limit
  std::size_t header_timeout_seconds = 10;
  // Peers whose X-Forwarded-For / Forwarded headers name the client (CIDR).
  std::vector<std::string> trusted_proxies;
  std::size_t sign_in_limit_per_address = 5;  // links per address in 15 minutes
  std::size_t sign_in_limit_per_client = 30;  // links per client address in 15 minutes
  std::size_t session_days = 30;
  std::string log_file;  // empty: console only

  // Uploaded files.
  std::string object_store = "local";               // "local" (under the data folder) or "s3"
  std::filesystem::path objects_dir;                // default: <data dir>/objects
  std::uint64_t storage_quota_bytes = 10ull << 30;  // per account; 0: no limit
  std::uint64_t max_file_bytes = 5ull << 30;        // per file
  bool uploads_disabled = false;
  std::size_t upload_window_seconds = 3600;  // how long an upload address is valid
  std::string s3_endpoint;
  std::string s3_bucket;
  std::string s3_region = "us-east-1";
  std::string s3_access_key_id;
  std::string s3_secret_access_key;  // from QV_S3_SECRET_ACCESS_KEY or --s3-secret-key-file

  // The assistant's model server (OpenAI-compatible); empty: none.
  std::string assistant_url;
  std::string assistant_model = "default";
  std::string assistant_key;  // from QV_ASSISTANT_KEY or --assistant-key-file; never logged
  std::filesystem::path assistant_models_file;  // "cost=model" lines
  std::size_t assistant_runs = 4;               // replies written at once by this process
};

struct ParseResult {
  std::optional<Settings> settings;  // nothing when the program should exit
  int exit_code = 0;
  std::string message;  // help text or the error
};

// `environment` looks a variable up (getenv in production, a map in tests).
ParseResult parse_settings(int argc, const char* const* argv,
                           const std::function<const char*(const char*)>& environment);

std::string settings_help();

}  // namespace qv
