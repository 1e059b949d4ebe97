#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "auth/credential_store.h"
#include "auth/sign_in.h"
#include "main/app_config.h"
#include "main/shell.h"
#include "main/thread_pool.h"
#include "updates/updater.h"
#include "window/navigation_policy.h"
#include "window/zoom.h"

namespace qv {

// A command's answer: a JSON result, or a rejection with one error text.
struct CommandOutcome {
  bool ok = true;
  Json value;
  std::string error;

  static CommandOutcome result(Json v) { return {true, std::move(v), {}}; }
  static CommandOutcome rejection(std::string e) { return {false, nullptr, std::move(e)}; }
};
using CommandReply = std::function<void(CommandOutcome)>;

// Everything the host does for the page, above the window toolkit: the
// managed state, the command table, the link handler, the window policies
// and the quit sequence. Entry points are called on the event-loop thread;
// commands that block run on the worker pool and reply from there.
class Host {
 public:
  struct Parts {
    const AppConfig& config;
    Shell& shell;
    auth::CredentialStore& credentials;
    UrlOpener& opener;
    InstallerStarter& installer;
    ThreadPool& workers;
    ThreadPool& blocking;
  };
  explicit Host(Parts parts);

  // Looks the command up (exact name), decodes its declared arguments and
  // runs it. Unknown names and bad arguments are refused before anything runs.
  void dispatch(std::string_view command, const Json& args, CommandReply reply);

  // The link handler: every argument that is a valid sign-in link answering
  // the pending sign-in completes it; everything else is ignored silently.
  void handle_links(const std::vector<std::string>& arguments);

  // A second launch handed over its arguments (the working directory is not used).
  void on_second_instance(const std::vector<std::string>& arguments);

  // The quit sequence: hide, send `quitting`, exit with status 0 one second later.
  void quit();

  // Navigation policy of the main frame: true to let the page load `address`.
  bool allow_navigation(std::string_view address);

  // New-window policy: never opens a window.
  void on_new_window_request(std::string_view address);

  // The update task's announcement: `update-ready` to every window.
  void announce_update(std::function<void(std::optional<std::string> error)> done);

  bool is_app_internal(std::string_view address) const { return origins_.is_app_internal(address); }

  auth::SignInState& sign_in() { return sign_in_; }
  updates::ReadyState& ready() { return ready_; }
  window::ZoomState& zoom() { return zoom_; }

 private:
  CommandOutcome start_sign_in();
  void open_externally(std::string_view address);
  void run_async(CommandReply reply, std::function<CommandOutcome()> job);
  void run_blocking(CommandReply reply, std::function<CommandOutcome()> job);

  Parts parts_;
  window::AppOrigins origins_;
  auth::SignInState sign_in_;
  updates::ReadyState ready_;
  window::ZoomState zoom_;
};

}  // namespace qv
