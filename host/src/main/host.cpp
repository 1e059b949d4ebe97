/*
 * Carries out the page's commands and the window's events by joining the shell, credential store,
 * URL opener, installer and two thread pools. dispatch() decodes arguments on the calling thread,
 * then answers at once or hands the reply to run_async() or run_blocking(), which answer from a
 * worker. Sign-in spans two entry points that share sign_in_: start_sign_in() stores a pending
 * attempt and opens the browser, and handle_links() later matches an incoming link to it. Pool
 * jobs capture the Host, so it must outlive them.
 */
#include "main/host.h"

#include <chrono>
#include <thread>

#include "auth/token_shape.h"
#include "platform/log.h"

namespace qv {

namespace {

// A bridge refusal: the command does not run.
struct Refusal {
  std::string message;
};

// A key whose value is null counts as present and is left to the caller's type check. The
// reference points into `args` and is valid only as long as they are.
const Json& argument(const Json& args, std::string_view command, const char* name) {
  if (!args.is_object() || !args.contains(name)) {
    throw Refusal{"invalid args `" + std::string(name) + "` for command `" + std::string(command) +
                  "`: missing required key " + name};
  }
  return args.at(name);
}

std::string string_argument(const Json& args, std::string_view command, const char* name) {
  const Json& value = argument(args, command, name);
  if (!value.is_string()) {
    throw Refusal{"invalid args `" + std::string(name) + "` for command `" + std::string(command) +
                  "`: invalid type: " + value.type_name() + ", expected a string"};
  }
  return value.get<std::string>();
}

int step_argument(const Json& args, std::string_view command) {
  const Json& value = argument(args, command, "step");
  // 2.0 is refused because it is stored as a float, and 128 because it is past the range.
  bool integral = value.is_number_integer() || value.is_number_unsigned();
  if (!integral || value.get<long long>() < -128 || value.get<long long>() > 127) {
    throw Refusal{"invalid args `step` for command `" + std::string(command) +
                  "`: invalid value: " + value.dump() + ", expected an integer from -128 to 127"};
  }
  return static_cast<int>(value.get<long long>());
}

std::string error_text(const std::exception& e) { return e.what(); }

}  // namespace

Host::Host(Parts parts)
    : parts_(parts), origins_(parts.config.app_origin(), parts.config.dev_server) {}

void Host::run_async(CommandReply reply, std::function<CommandOutcome()> job) {
  // The job must turn its own exceptions into rejections: the pool doesn't catch them, and one
  // leaving a worker thread would end the process.
  parts_.workers.post([reply = std::move(reply), job = std::move(job)] { reply(job()); });
}

// Credential-store calls: scheduled from the worker pool onto the pool for
// blocking work, so no worker waits on the store itself for long and the
// event loop never does.
void Host::run_blocking(CommandReply reply, std::function<CommandOutcome()> job) {
  run_async(std::move(reply), [this, job = std::move(job)] {
    // Waiting on the future keeps this frame alive, which lets the inner lambda capture `job` by
    // reference, and makes the reply run on the worker.
    return parts_.blocking
        .submit([&job] {
          try {
            return job();
          } catch (const std::exception& e) {
            return CommandOutcome::rejection(error_text(e));
          }
        })
        .get();
  });
}

void Host::dispatch(std::string_view command, const Json& args, CommandReply reply) {
  try {
    if (command == "session_token") {
      run_blocking(std::move(reply), [this] {
        auto token = parts_.credentials.read();
        // No stored token is a success with null, so the page can tell it from a store failure,
        // which is a rejection.
        return CommandOutcome::result(token ? Json(*token) : Json(nullptr));
      });
    } else if (command == "keep_session_token") {
      // Decoding comes before the reply is moved away, because the Refusal handler at the end
      // still needs it.
      std::string token = string_argument(args, command, "token");
      if (!auth::is_token_shape(token)) {
        reply(CommandOutcome::rejection("not a session token"));
        return;
      }
      run_blocking(std::move(reply), [this, token = std::move(token)] {
        parts_.credentials.keep(token);
        return CommandOutcome::result(nullptr);
      });
    } else if (command == "forget_session_token") {
      run_blocking(std::move(reply), [this] {
        parts_.credentials.forget();
        return CommandOutcome::result(nullptr);
      });
    } else if (command == "start_sign_in") {
      reply(start_sign_in());
    } else if (command == "update_ready") {
      reply(CommandOutcome::result(ready_.holds()));
    } else if (command == "install_update") {
      run_async(std::move(reply), [this] {
        try {
          // If start() throws, the exit is never posted: the host keeps running and the page gets
          // the error text.
          ready_.with_update([this](const updates::DownloadedUpdate& update) {
            parts_.installer.start(update);
            // The installer takes over and the host ends. `Ready` stays
            // locked until then, so no second installer can start; the page
            // normally never sees the reply.
            parts_.shell.post([this] { parts_.shell.exit(0); });
            std::this_thread::sleep_for(std::chrono::seconds(5));
          });
          return CommandOutcome::result(nullptr);
        } catch (const std::exception& e) {
          return CommandOutcome::rejection(error_text(e));
        }
      });
    } else if (command == "zoom") {
      int step = step_argument(args, command);
      try {
        // Runs here rather than on a pool because set_page_zoom() must be called on the event-loop
        // thread.
        zoom_.apply(step, [this](double factor) { parts_.shell.set_page_zoom(factor); });
        reply(CommandOutcome::result(nullptr));
      } catch (const std::exception& e) {
        reply(CommandOutcome::rejection(error_text(e)));
      }
    } else if (command == "quit") {
      quit();
      reply(CommandOutcome::result(nullptr));
    } else {
      reply(CommandOutcome::rejection("command " + std::string(command) + " not found"));
    }
  } catch (const Refusal& refusal) {
    reply(CommandOutcome::rejection(refusal.message));
  }
}

CommandOutcome Host::start_sign_in() {
  auto pending = auth::new_pending_sign_in(auth::Clock::now());
  std::string address = auth::sign_in_page_address(parts_.config.service_origin, pending);
  // Stored before the browser opens, so a link that comes back quickly finds it. The address is
  // built first because `pending` is moved from here.
  sign_in_.replace(std::move(pending));
  try {
    parts_.opener.open(address);
  } catch (const std::exception& e) {
    // The pending sign-in stays: a later valid link still completes it.
    return CommandOutcome::rejection(error_text(e));
  }
  return CommandOutcome::result(nullptr);
}

void Host::handle_links(const std::vector<std::string>& arguments) {
  for (const auto& argument : arguments) {
    auto link = auth::parse_sign_in_link(argument);
    // Launch arguments can be anything, so one that isn't a sign-in link is skipped and the rest
    // are still tried.
    if (!link) continue;
    auto payload = sign_in_.take_if_answered(*link, auth::Clock::now(), parts_.config.device_name);
    if (!payload) continue;
    parts_.shell.focus_main_window();
    Json body = {{"code", payload->code},
                 {"codeVerifier", payload->code_verifier},
                 {"deviceName", payload->device_name}};
    parts_.shell.emit("sign-in", EventTarget::main_window, body,
                      [](std::optional<std::string> error) {
                        if (error)
                          logging::target(logging::kAuth)
                              ->warn("couldn't hand the sign-in to the page: {}", *error);
                      });
  }
}

void Host::on_second_instance(const std::vector<std::string>& arguments) {
  handle_links(arguments);
  // Focuses even when no argument was a link, so a plain second launch brings up the window.
  parts_.shell.focus_main_window();
}

void Host::quit() {
  parts_.shell.hide_main_window();
  parts_.shell.emit("quitting", EventTarget::main_window, nullptr,
                    [](std::optional<std::string>) {});
  // The wait happens on a worker to leave the event loop free to deliver the event, and the exit
  // goes back through post() because it belongs on the loop's thread. The second starts counting
  // once a worker takes the job.
  parts_.workers.post([this] {
    std::this_thread::sleep_for(std::chrono::seconds(1));
    parts_.shell.post([this] { parts_.shell.exit(0); });
  });
}

void Host::open_externally(std::string_view address) {
  try {
    parts_.opener.open(std::string(address));
  } catch (const std::exception& e) {
    logging::target(logging::kWindow)->warn("couldn't open the browser: {}", e.what());
  }
}

bool Host::allow_navigation(std::string_view address) {
  switch (window::decide_navigation(origins_, address)) {
    case window::NavigationDecision::allow:
      return true;
    case window::NavigationDecision::open_externally:
      // Returning false keeps the page where it is while the browser gets the address.
      open_externally(address);
      return false;
    case window::NavigationDecision::refuse:
      return false;
  }
  return false;
}

void Host::on_new_window_request(std::string_view address) {
  auto decision = window::decide_new_window(origins_, address);
  using Kind = window::NewWindowDecision::Kind;
  if (decision.kind == Kind::navigate_in_app) {
    parts_.shell.emit("navigate", EventTarget::main_window, decision.route,
                      [](std::optional<std::string>) {});
  } else if (decision.kind == Kind::open_externally) {
    open_externally(address);
  }
}

// main.cpp waits for `done`, which runs on the event-loop thread, so doing that wait on the same
// thread would deadlock.
void Host::announce_update(std::function<void(std::optional<std::string> error)> done) {
  parts_.shell.emit("update-ready", EventTarget::every_window, nullptr, std::move(done));
}

}  // namespace qv
