#include "main/app_config.h"

#include <cstdlib>

namespace qv {

namespace {

#ifdef QV_HOST_TEST_OVERRIDES
std::string setting(const char* env, const char* built_in) {
  const char* value = std::getenv(env);
  return value ? value : built_in;
}
#else
std::string setting(const char*, const char* built_in) { return built_in; }
#endif

AppConfig build_config() {
  AppConfig c;
  c.version = QV_HOST_VERSION;
  c.identifier = QV_HOST_IDENTIFIER;
  c.app_scheme = QV_HOST_APP_SCHEME;
  c.app_host = "localhost";
  c.link_scheme = QV_HOST_LINK_SCHEME;
  c.service_origin = setting("QV_TEST_SERVICE_ORIGIN", QV_HOST_SERVICE_ORIGIN);
  c.object_store_origin = setting("QV_TEST_OBJECT_STORE_ORIGIN", QV_HOST_OBJECT_STORE_ORIGIN);
  c.dev_server = QV_HOST_DEV_SERVER;
  c.device_name = "Quorvantis for Linux";
  c.script_hashes = QV_HOST_SCRIPT_HASHES;
  UpdateConfig updates{setting("QV_TEST_UPDATE_MANIFEST", QV_HOST_UPDATE_MANIFEST),
                       setting("QV_TEST_UPDATE_PUBLIC_KEY", QV_HOST_UPDATE_PUBLIC_KEY),
                       setting("QV_TEST_UPDATE_CA_FILE", "")};
  if (!updates.manifest_address.empty()) c.updates = updates;
  return c;
}

}  // namespace

const AppConfig& app_config() {
  static const AppConfig config = build_config();
  return config;
}

std::string content_security_policy(const AppConfig& c) {
  // The bridge is a script message handler, not a network transport, so it
  // adds no origin to connect-src; its page library is a user script, which
  // the policy does not govern, so script-src needs no hash for it.
  std::string connect = "'self' " + c.service_origin;
  if (!c.object_store_origin.empty() && c.object_store_origin != c.service_origin) {
    connect += " " + c.object_store_origin;
  }
  if (!c.dev_server.empty()) connect += " " + c.dev_server;
  return "base-uri 'self'; "
         "connect-src " +
         connect +
         "; "
         "default-src 'self'; "
         "font-src 'self' data:; "
         "form-action 'self'; "
         "img-src 'self' data: blob: https:; "
         "object-src 'none'; "
         "script-src 'self' 'wasm-unsafe-eval'" +
         (c.script_hashes.empty() ? std::string() : " " + c.script_hashes) +
         "; "
         "style-src 'self' 'unsafe-inline'; "
         "worker-src 'self'";
}

}  // namespace qv
