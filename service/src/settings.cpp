/*
 * Turns environment variables and command-line arguments into one Settings value, or into a
 * message and an exit code when the program should stop. A single option table drives it: the
 * parser walks it for variables, searches it for flags, and the help text is printed from it, so
 * the three stay in step. Sources are applied from weakest to strongest: built-in defaults, table
 * variables, the variables that hold a secret directly, then flags. Defaults that depend on other
 * settings are filled in last, once the data folder and port are final.
 */
#include "settings.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <functional>
#include <sstream>

#include "http/client_address.h"

namespace qv {

namespace {

// One row of the table. The same apply function serves the variable and the flag, so both get
// identical checks. Its error text need not name the source, because parse_settings puts the
// variable or flag in front of it.
struct Option {
  const char* flag;
  const char* env;
  const char* value_name;  // nullptr for a switch
  const char* help;
  // For a switch the string is ignored: being called at all turns the setting on. An empty result
  // means success, so a failing apply must return some text.
  std::function<std::string(Settings&, const std::string&)> apply;  // returns an error or ""
};

// Accepts a value only when the whole text is a number that fits Int. For the unsigned settings
// used here, "-1", "+5", " 8", "12x" and "" all fail. With "12x" the 12 is already stored in out
// when false comes back, so callers must treat false as the end of parsing and not go on with out.
template <class Int>
bool parse_size(const std::string& text, Int& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // from_chars stops quietly at the first character it can't use, so the pointer check is what
  // refuses trailing text; a number too large is reported through ec.
  return ec == std::errc{} && ptr == text.data() + text.size();
}

// Stores the first line without its newline and ignores later lines, so a file ending in a newline
// works. Only failure to open is an error; an empty file gives an empty secret, which for S3 the
// last check in parse_settings then refuses.
std::string read_secret_file(const std::string& path, std::string& out) {
  std::ifstream in(path);
  if (!in) return "cannot read " + path;
  std::getline(in, out);
  return {};
}

// Lets a mistyped proxy range stop the start with a message instead of being stored as text.
bool valid_cidr(const std::string& text) { return http::parse_cidr(text).has_value(); }

// The table is built on the first call and shared afterwards. Returning a reference matters:
// parse_settings takes begin and end from separate calls, and the iterators must belong to the
// same vector. Row order is the order of the help text and of applying variables.
const std::vector<Option>& options() {
  static const std::vector<Option> kOptions = {
      {"--listen", "QV_LISTEN", "HOST:PORT", "address to listen on (default 127.0.0.1:8080)",
       [](Settings& s, const std::string& v) -> std::string {
         // The last colon separates the port, because an IPv6 host contains colons itself:
         // "[::1]:8080" splits into "[::1]" and 8080, and the brackets are then dropped to leave
         // "::1".
         const auto colon = v.rfind(':');
         if (colon == std::string::npos) return "--listen wants HOST:PORT";
         std::size_t port = 0;
         // The port is parsed into a size_t and range-checked before the cast below; cast first,
         // 65537 would wrap to 1. Port 0 passes.
         if (!parse_size(v.substr(colon + 1), port) || port > 65535) return "bad port in --listen";
         s.listen_host = v.substr(0, colon);
         if (s.listen_host.size() > 2 && s.listen_host.front() == '[') {
           s.listen_host = s.listen_host.substr(1, s.listen_host.size() - 2);
         }
         // Pins the name to IPv4 loopback, so it never means ::1 here.
         if (s.listen_host == "localhost") s.listen_host = "127.0.0.1";
         s.listen_port = static_cast<unsigned short>(port);
         return {};
       }},
      {"--data-dir", "QV_DATA_DIR", "DIR",
       "folder for the database, secret key, outbox and telemetry (default ./data)",
       [](Settings& s, const std::string& v) {
         s.data_dir = v;
         return std::string();
       }},
      {"--database", "QV_DATABASE", "URL",
       "sqlite:PATH or postgres://user@host:port/db (default sqlite:<data dir>/quorvantis.db)",
       [](Settings& s, const std::string& v) {
         s.database = v;
         return std::string();
       }},
      {"--public-origin", "QV_PUBLIC_ORIGIN", "URL",
       "origin that e-mailed links point to (default http://localhost:PORT)",
       [](Settings& s, const std::string& v) {
         s.public_origin = v;
         // Trailing slashes go, so a path beginning with a slash can follow without doubling it. A
         // value of only slashes ends up empty and gets the localhost default later.
         while (!s.public_origin.empty() && s.public_origin.back() == '/')
           s.public_origin.pop_back();
         return std::string();
       }},
      {"--web-root", "QV_WEB_ROOT", "DIR", "the built web client (default: web/dist of this build)",
       [](Settings& s, const std::string& v) {
         s.web_root = v;
         return std::string();
       }},
      {"--desktop-origin", "QV_DESKTOP_ORIGIN", "ORIGIN",
       "the desktop app's page origin, allowed by CORS (default quorvantis-app://localhost; "
       "empty turns CORS off)",
       [](Settings& s, const std::string& v) {
         s.desktop_origin = v;
         return std::string();
       }},
      {"--admin-email", "QV_ADMIN_EMAILS", "ADDRESS",
       "an address whose account may administer (repeatable; the variable takes a comma list)",
       [](Settings& s, const std::string& v) {
         // Splitting happens here for flags as well as the variable, so one flag may also carry a
         // comma list. Empty items are skipped: "a,,b," adds a and b. Items are appended;
         // parse_settings does the clearing between sources.
         std::stringstream in(v);
         std::string item;
         while (std::getline(in, item, ',')) {
           if (!item.empty()) s.admin_emails.push_back(item);
         }
         return std::string();
       }},
      {"--smtp-url", "QV_SMTP_URL", "URL",
       "smtp://host:port or smtps://host:port; without it e-mails go to <data dir>/outbox",
       [](Settings& s, const std::string& v) {
         s.smtp_url = v;
         return std::string();
       }},
      {"--smtp-user", "QV_SMTP_USER", "NAME", "SMTP user name",
       [](Settings& s, const std::string& v) {
         s.smtp_user = v;
         return std::string();
       }},
      {"--smtp-password-file", "QV_SMTP_PASSWORD_FILE", "FILE",
       "file whose first line is the SMTP password (or set QV_SMTP_PASSWORD)",
       [](Settings& s, const std::string& v) { return read_secret_file(v, s.smtp_password); }},
      {"--smtp-starttls", "QV_SMTP_STARTTLS", nullptr, "require STARTTLS on smtp:// relays",
       [](Settings& s, const std::string&) {
         s.smtp_require_tls = true;
         return std::string();
       }},
      {"--smtp-ca-file", "QV_SMTP_CA_FILE", "FILE", "extra CA certificates for the SMTP relay",
       [](Settings& s, const std::string& v) {
         s.smtp_ca_file = v;
         return std::string();
       }},
      {"--mail-from", "QV_MAIL_FROM", "ADDRESS",
       "sender of e-mails (default \"Quorvantis <no-reply@localhost>\")",
       [](Settings& s, const std::string& v) {
         s.mail_from = v;
         return std::string();
       }},
      {"--secret-key-file", "QV_SECRET_KEY_FILE", "FILE",
       "key for signed cursors and addresses (default <data dir>/secret.key, made on first start)",
       [](Settings& s, const std::string& v) {
         s.secret_key_file = v;
         return std::string();
       }},
      {"--workers", "QV_WORKERS", "N", "request worker threads (default 8)",
       [](Settings& s, const std::string& v) {
         // Zero is refused along with text that isn't a number, so at least one worker is
         // configured.
         return parse_size(v, s.workers) && s.workers > 0 ? "" : "--workers wants a number";
       }},
      {"--max-connections", "QV_MAX_CONNECTIONS", "N",
       "open connections at most; at the cap the oldest idle one is closed (default: from the "
       "descriptor limit, keeping room for the database and files)",
       [](Settings& s, const std::string& v) {
         // Zero is the built-in value that means "size it from the descriptor limit". It can't be
         // given explicitly; leaving the option out is the way to get it.
         return parse_size(v, s.max_connections) && s.max_connections > 0 ? "" : "wants a number";
       }},
      {"--header-timeout-seconds", "QV_HEADER_TIMEOUT_SECONDS", "N",
       "how long a request's header may take to arrive, and a new connection may stay silent "
       "(default 10)",
       [](Settings& s, const std::string& v) {
         return parse_size(v, s.header_timeout_seconds) && s.header_timeout_seconds > 0
                    ? ""
                    : "wants a number";
       }},
      {"--trusted-proxy", "QV_TRUSTED_PROXIES", "CIDR",
       "a reverse proxy whose X-Forwarded-For or Forwarded header names the client, e.g. "
       "127.0.0.1/32 (repeatable; the variable takes a comma list; none by default)",
       [](Settings& s, const std::string& v) -> std::string {
         std::stringstream in(v);
         std::string item;
         while (std::getline(in, item, ',')) {
           if (item.empty()) continue;
           // The first bad item ends the parse. Items before it are already in the list, but the
           // error discards the whole Settings value.
           if (!valid_cidr(item)) return "wants an address or ADDRESS/BITS, not " + item;
           s.trusted_proxies.push_back(item);
         }
         return {};
       }},
      {"--sign-in-limit-per-address", "QV_SIGN_IN_LIMIT_PER_ADDRESS", "N",
       "sign-in links one address may ask for in 15 minutes (default 5)",
       [](Settings& s, const std::string& v) {
         // Unlike most counts in this table, zero is accepted here and for the per-client limit
         // below.
         return parse_size(v, s.sign_in_limit_per_address) ? "" : "wants a number";
       }},
      {"--sign-in-limit-per-client", "QV_SIGN_IN_LIMIT_PER_CLIENT", "N",
       "sign-in links one client address may ask for in 15 minutes (default 30)",
       [](Settings& s, const std::string& v) {
         return parse_size(v, s.sign_in_limit_per_client) ? "" : "wants a number";
       }},
      {"--session-days", "QV_SESSION_DAYS", "N", "how long a browser session lasts (default 30)",
       [](Settings& s, const std::string& v) {
         return parse_size(v, s.session_days) && s.session_days > 0 ? "" : "wants a number";
       }},
      {"--log-file", "QV_LOG_FILE", "FILE", "also write the JSON log lines to this file",
       [](Settings& s, const std::string& v) {
         s.log_file = v;
         return std::string();
       }},
      {"--object-store", "QV_OBJECT_STORE", "KIND",
       "where uploaded files are kept: local (default, under --objects-dir) or s3",
       [](Settings& s, const std::string& v) {
         // Stored before it is checked, which is harmless because an error means the settings are
         // not returned. The comparison is exact, so "S3" is refused.
         s.object_store = v;
         return v == "local" || v == "s3" ? "" : "wants local or s3";
       }},
      {"--objects-dir", "QV_OBJECTS_DIR", "DIR",
       "folder of the local object store (default <data dir>/objects)",
       [](Settings& s, const std::string& v) {
         s.objects_dir = v;
         return std::string();
       }},
      {"--storage-quota-bytes", "QV_STORAGE_QUOTA_BYTES", "N",
       "bytes of files one account may keep, trash included (default 10737418240; 0: no limit)",
       [](Settings& s, const std::string& v) {
         // Zero must stay valid here, since it means no limit; the file size limit below refuses
         // it.
         return parse_size(v, s.storage_quota_bytes) ? "" : "wants a number";
       }},
      {"--max-file-bytes", "QV_MAX_FILE_BYTES", "N",
       "largest file that may be uploaded (default 5368709120)",
       [](Settings& s, const std::string& v) {
         return parse_size(v, s.max_file_bytes) && s.max_file_bytes > 0 ? "" : "wants a number";
       }},
      {"--uploads-disabled", "QV_UPLOADS_DISABLED", nullptr,
       "refuse new uploads (files already stored stay readable)",
       [](Settings& s, const std::string&) {
         s.uploads_disabled = true;
         return std::string();
       }},
      {"--upload-window-seconds", "QV_UPLOAD_WINDOW_SECONDS", "N",
       "how long an upload address is valid (default 3600); uploads not completed within twice "
       "this time are removed, bytes included",
       [](Settings& s, const std::string& v) {
         return parse_size(v, s.upload_window_seconds) && s.upload_window_seconds > 0
                    ? ""
                    : "wants a number";
       }},
      {"--s3-endpoint", "QV_S3_ENDPOINT", "URL",
       "origin of the S3-compatible store, e.g. https://s3.eu-central-1.amazonaws.com",
       [](Settings& s, const std::string& v) {
         s.s3_endpoint = v;
         return std::string();
       }},
      {"--s3-bucket", "QV_S3_BUCKET", "NAME", "bucket of the S3-compatible store",
       [](Settings& s, const std::string& v) {
         s.s3_bucket = v;
         return std::string();
       }},
      {"--s3-region", "QV_S3_REGION", "NAME", "region the S3 signatures name (default us-east-1)",
       [](Settings& s, const std::string& v) {
         s.s3_region = v;
         return std::string();
       }},
      {"--s3-access-key-id", "QV_S3_ACCESS_KEY_ID", "ID", "access key id for the S3 store",
       [](Settings& s, const std::string& v) {
         s.s3_access_key_id = v;
         return std::string();
       }},
      {"--s3-secret-key-file", "QV_S3_SECRET_KEY_FILE", "FILE",
       "file whose first line is the S3 secret access key (or set QV_S3_SECRET_ACCESS_KEY)",
       [](Settings& s, const std::string& v) {
         // Keeps the secret itself, not the path, so the file is read once, during parsing.
         return read_secret_file(v, s.s3_secret_access_key);
       }},
      {"--assistant-url", "QV_ASSISTANT_URL", "URL",
       "base address of an OpenAI-compatible model server, e.g. https://host/v1 (default: none)",
       [](Settings& s, const std::string& v) {
         // rfind with position 0 only tests the start of the text, so this is a prefix check. It
         // is case-sensitive, and an empty value given by flag fails it too; the setting is empty
         // only when the option is left out.
         if (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0) {
           return std::string("--assistant-url wants an http:// or https:// address");
         }
         s.assistant_url = v;
         while (!s.assistant_url.empty() && s.assistant_url.back() == '/') s.assistant_url.pop_back();
         return std::string();
       }},
      {"--assistant-model", "QV_ASSISTANT_MODEL", "NAME", "model the assistant asks for",
       [](Settings& s, const std::string& v) {
         s.assistant_model = v;
         return std::string();
       }},
      {"--assistant-key-file", "QV_ASSISTANT_KEY_FILE", "FILE",
       "file whose first line is the model server's API key (or set QV_ASSISTANT_KEY)",
       [](Settings& s, const std::string& v) { return read_secret_file(v, s.assistant_key); }},
      {"--assistant-models", "QV_ASSISTANT_MODELS", "FILE",
       "file of cost=model lines (cheap, fair, expensive) choosing the model per chat setting",
       [](Settings& s, const std::string& v) {
         s.assistant_models_file = v;
         return std::string();
       }},
      {"--assistant-runs", "QV_ASSISTANT_RUNS", "N",
       "replies this process writes at once (default 4)",
       [](Settings& s, const std::string& v) {
         return parse_size(v, s.assistant_runs) && s.assistant_runs > 0
                    ? ""
                    : "--assistant-runs wants a number";
       }},
  };
  return kOptions;
}

// Finds the web client relative to the running program, so the working directory doesn't matter in
// a build tree. Used only when no web root was given.
std::filesystem::path default_web_root() {
  // build/bin/quorvantis-service → <repository>/web/dist
  std::error_code ec;
  // The error_code overloads keep a missing /proc or an unreadable path from throwing; the
  // relative fallback is used instead.
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Three steps up: /repo/build/bin/program gives /repo/build/bin, /repo/build, then /repo, so
    // the candidate is /repo/web/dist. It counts only if index.html is there, which rules out an
    // installed binary elsewhere and a client not yet built.
    const auto candidate = exe.parent_path().parent_path().parent_path() / "web" / "dist";
    if (std::filesystem::exists(candidate / "index.html", ec)) return candidate;
  }
  return std::filesystem::path("web") / "dist";
}

}  // namespace

// Rows of the table appear by themselves. What parse_settings handles outside the table, such as
// --help and the variables holding a secret directly, has to be described by hand.
std::string settings_help() {
  std::string out =
      "Usage: quorvantis-service [options]\n\n"
      "Every option can also be set by the environment variable shown.\n\n";
  for (const auto& o : options()) {
    // Gives "  --workers N  (QV_WORKERS)"; a switch has no value name and shows just the flag and
    // variable.
    std::string left =
        std::string("  ") + o.flag + (o.value_name ? std::string(" ") + o.value_name : "");
    left += "  (" + std::string(o.env) + ")";
    out += left + "\n      " + o.help + "\n";
  }
  out += "  --help\n      show this text\n";
  out +=
      "\nQV_SMTP_PASSWORD may hold the SMTP password directly, and QV_S3_SECRET_ACCESS_KEY\n"
      "the S3 secret access key.\n";
  return out;
}

// Settings are present in the result only on success. Help leaves them empty with exit code 0, an
// error leaves them empty with exit code 2, so callers must test the optional and not the exit
// code alone.
ParseResult parse_settings(int argc, const char* const* argv,
                           const std::function<const char*(const char*)>& environment) {
  Settings s;
  ParseResult result;
  // Fills in the error and hands back a copy of the result. It doesn't stop the parse by itself;
  // each use has to return what it gives.
  auto fail = [&](std::string message) {
    result.settings.reset();
    result.exit_code = 2;
    result.message = std::move(message) + "\n(see --help)";
    return result;
  };
  for (const auto& o : options()) {
    // A variable set to nothing counts as unset, so it can't blank out a default. Turning CORS off
    // therefore takes the flag with an empty value, "--desktop-origin=".
    if (const char* value = environment(o.env); value && *value) {
      // A switch is turned on only by exactly "1" or "true". Other values, such as "0" or "yes",
      // are passed over without an error.
      if (!o.value_name && std::string(value) != "1" && std::string(value) != "true") continue;
      if (auto error = o.apply(s, value); !error.empty())
        return fail(std::string(o.env) + ": " + error);
    }
  }
  // These come after the table, so a secret given directly wins over one read through the matching
  // file variable, and before the flags, so a file named on the command line wins over both. An
  // unreadable file named by a variable has already failed above.
  if (const char* pw = environment("QV_SMTP_PASSWORD"); pw && *pw) s.smtp_password = pw;
  if (const char* key = environment("QV_ASSISTANT_KEY"); key && *key) s.assistant_key = key;
  if (const char* key = environment("QV_S3_SECRET_ACCESS_KEY"); key && *key) {
    s.s3_secret_access_key = key;
  }
  // Remember whether a list has been started from flags. With a,b in the variable and the flag
  // given for c and then d, the first flag clears a,b and the second only appends, leaving c,d.
  bool admin_from_flags = false;
  bool proxies_from_flags = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Returns at once, so arguments after it are not looked at.
    if (arg == "--help" || arg == "-h") {
      result.exit_code = 0;
      result.message = settings_help();
      return result;
    }
    std::string value;
    bool has_inline = false;
    // Splits at the first equals sign, so the value may contain more: "--database=x?a=b" gives the
    // value "x?a=b". An inline value may also be empty, which has_inline tells apart from no
    // value.
    if (const auto eq = arg.find('='); eq != std::string::npos && arg.rfind("--", 0) == 0) {
      value = arg.substr(eq + 1);
      arg = arg.substr(0, eq);
      has_inline = true;
    }
    const auto it = std::find_if(options().begin(), options().end(),
                                 [&](const Option& o) { return arg == o.flag; });
    // Plain words that aren't flags end here too; the program takes no positional arguments.
    if (it == options().end()) return fail("unknown option " + arg);
    if (it->value_name && !has_inline) {
      if (i + 1 >= argc) return fail(arg + " needs a value");
      // The next argument is taken as it stands, even if it begins with dashes. Advancing i keeps
      // the loop from reading it again as a flag.
      value = argv[++i];
    }
    if (arg == "--trusted-proxy" && !proxies_from_flags) {
      s.trusted_proxies.clear();  // flags replace the variable's list
      proxies_from_flags = true;
    }
    if (arg == "--admin-email" && !admin_from_flags) {
      s.admin_emails.clear();  // flags replace the variable's list
      admin_from_flags = true;
    }
    // Single values are overwritten, so the last of several equal flags wins; the two lists grow
    // instead.
    if (auto error = it->apply(s, value); !error.empty()) return fail(arg + ": " + error);
  }
  // Empty means not set. Filling these in any earlier would use a data folder or port that a later
  // flag could still change: with --listen on port 9000 and no origin given, the origin must end
  // in :9000.
  if (s.database.empty()) s.database = "sqlite:" + (s.data_dir / "quorvantis.db").string();
  if (s.public_origin.empty())
    s.public_origin = "http://localhost:" + std::to_string(s.listen_port);
  if (s.web_root.empty()) s.web_root = default_web_root();
  if (s.secret_key_file.empty()) s.secret_key_file = s.data_dir / "secret.key";
  if (s.objects_dir.empty()) s.objects_dir = s.data_dir / "objects";
  // Checked last because the four values may come from different sources and in any order. The
  // region isn't tested, as it has a built-in value, and the local store ignores these fields.
  if (s.object_store == "s3" && (s.s3_endpoint.empty() || s.s3_bucket.empty() ||
                                 s.s3_access_key_id.empty() || s.s3_secret_access_key.empty())) {
    return fail(
        "--object-store s3 needs --s3-endpoint, --s3-bucket, --s3-access-key-id and the secret "
        "key (--s3-secret-key-file or QV_S3_SECRET_ACCESS_KEY)");
  }
  result.settings = std::move(s);
  return result;
}

}  // namespace qv
