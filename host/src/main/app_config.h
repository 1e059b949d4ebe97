#pragma once

#include <optional>
#include <string>

namespace qv {

// The window record of the only window.
struct WindowConfig {
  std::string label = "main";
  std::string start_page = "index.html";
  std::string title = "Quorvantis";
  int width = 1280, height = 840;         // inner size, logical pixels
  int min_width = 380, min_height = 480;  // minimum inner size
};

struct UpdateConfig {
  std::string manifest_address;
  std::string public_key;     // base64 of the minisign public key file
  std::string extra_ca_file;  // test builds only: a PEM bundle to trust instead of the system's
};

// The application record compiled into the program, read-only at run time.
struct AppConfig {
  std::string product_name = "Quorvantis";
  std::string version;
  std::string identifier;           // reverse-domain name: credential service, data dirs, lock
  std::string app_scheme;           // the page's custom scheme ("quorvantis-app")
  std::string app_host;             // "localhost"
  std::string link_scheme;          // "quorvantis"
  std::string service_origin;       // where the page's API lives
  std::string object_store_origin;  // upload addresses; "https://*.domain" allowed
  std::string dev_server;           // empty unless a development build
  std::string device_name;          // sent with the sign-in payload
  std::string script_hashes;        // CSP sources of the page's own inline scripts
  WindowConfig window;
  std::optional<UpdateConfig> updates;  // nothing when no manifest address is set

  // "quorvantis-app://localhost"
  std::string app_origin() const { return app_scheme + "://" + app_host; }
};

// The record of this build. Test builds of the host let a few environment
// variables (QV_TEST_*) stand in for the service origin and update settings;
// release builds read nothing from the environment.
const AppConfig& app_config();

// The "Content-Security-Policy" header the host serves with HTML.
std::string content_security_policy(const AppConfig& config);

}  // namespace qv
