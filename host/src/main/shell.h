#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "updates/updater.h"

namespace qv {

using Json = nlohmann::json;

// Which pages an event reaches: the window `main` or every window.
enum class EventTarget { main_window, every_window };

// What the host needs from the window toolkit, implemented by the platform
// layer. Window operations must be called on the event-loop thread; post()
// and emit() may be called from any thread.
class Shell {
 public:
  virtual ~Shell() = default;

  // Runs `job` on the event-loop thread.
  virtual void post(std::function<void()> job) = 0;

  // Delivers an event to the page listeners registered for `name` whose
  // target matches. `done` runs on the event-loop thread with nothing when the
  // event was handed to the page, or with the reason it could not be.
  virtual void emit(const std::string& name, EventTarget target, const Json& payload,
                    std::function<void(std::optional<std::string> error)> done) = 0;

  virtual void set_page_zoom(double factor) = 0;  // throws with the webview's error text
  virtual void hide_main_window() = 0;
  virtual void focus_main_window() = 0;  // show, restore if minimized, give keyboard focus

  // Ends the event loop; the program then exits with `status`.
  virtual void exit(int status) = 0;
};

// Opens an address with the operating system's default handler; throws
// std::runtime_error with the opener's message.
class UrlOpener {
 public:
  virtual ~UrlOpener() = default;
  virtual void open(const std::string& address) = 0;
};

// Writes the installer to a temporary directory and starts it detached;
// throws std::runtime_error with the reason it could not.
class InstallerStarter {
 public:
  virtual ~InstallerStarter() = default;
  virtual void start(const updates::DownloadedUpdate& update) = 0;
};

}  // namespace qv
