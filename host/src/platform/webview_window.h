#pragma once

#include <memory>
#include <string>

#include "main/app_config.h"
#include "main/asset_table.h"
#include "main/shell.h"

namespace qv {
class Host;
}

namespace qv::platform {

// The window `main` with its WebKitGTK webview: serves the app origin from
// the asset table, carries the command bridge (a script message handler with
// replies plus a user script defining the page library before any page
// script), applies the host's navigation and new-window policies and turns
// close requests into the quit sequence. Implements Shell for the host.
class WebViewWindow final : public Shell {
 public:
  struct Options {
    bool automation = false;  // allow WebKitWebDriver to drive the window
  };

  WebViewWindow(const AppConfig& config, const assets::AssetTable& assets, Options options);
  ~WebViewWindow() override;

  // Creates the window and loads the start page; throws std::runtime_error
  // when the window or its webview cannot be created.
  void open(Host& host);

  // Runs the event loop until exit(); answers the exit status.
  int run();

  void post(std::function<void()> job) override;
  void emit(const std::string& name, EventTarget target, const Json& payload,
            std::function<void(std::optional<std::string>)> done) override;
  void set_page_zoom(double factor) override;
  void hide_main_window() override;
  void focus_main_window() override;
  void exit(int status) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The page library the bridge injects: the global marker
// `window.__QUORVANTIS_HOST__` with `invoke` and `listen`.
extern const char* const kBridgeScript;

// True when `name` may name an event: letters, digits, "-", "/", ":", "_".
bool is_event_name(const std::string& name);

}  // namespace qv::platform
