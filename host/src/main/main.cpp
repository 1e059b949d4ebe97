// The desktop program: one window with the embedded web client.
//
// Start-up order: the single-instance guard (a second launch hands over its
// arguments and ends), the log facility, the URL opener, the managed state,
// the window-event hook and the command table (the Host and its window),
// then the setup: update task and window `main`. Then the event loop runs
// until the quit sequence or the update installer ends it.

#include <spdlog/spdlog.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <future>
#include <iostream>

#include "main/app_config.h"
#include "main/asset_table.h"
#include "main/host.h"
#include "main/thread_pool.h"
#include "platform/log.h"
#include "platform/secret_store.h"
#include "platform/single_instance.h"
#include "platform/system_services.h"
#include "platform/webview_window.h"
#include "updates/update_task.h"
#include "updates/updater.h"

namespace {

std::string working_directory() {
  char buffer[4096];
  return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qv;
  const AppConfig& config = app_config();
  std::vector<std::string> arguments(argv + 1, argv + argc);

  platform::SingleInstanceGuard guard(config.identifier);
  std::string handover_error;
  auto claim = guard.claim({working_directory(), arguments}, handover_error);
  if (claim != platform::SingleInstanceGuard::Claim::first) {
    if (claim == platform::SingleInstanceGuard::Claim::handover_failed) {
      logging::target(logging::kHost)
          ->warn("couldn't hand the launch to the running instance: {}", handover_error);
    }
    return 0;
  }

  logging::start(platform::log_directory(config.identifier), config.product_name);

  platform::GioUrlOpener opener;
  platform::SecretServiceStore credentials(config.identifier);
  platform::DetachedInstaller installer;
  ThreadPool workers(4);
  ThreadPool blocking(2);
  bool automation =
      std::find(arguments.begin(), arguments.end(), "--automation") != arguments.end();
  platform::WebViewWindow window(config, assets::embedded_assets(), {automation});
  Host host({config, window, credentials, opener, installer, workers, blocking});

  std::unique_ptr<updates::Updater> updater;
  std::unique_ptr<updates::UpdateTask> update_task;
  try {
    guard.listen([&host](platform::SingleInstanceGuard::Handover handover) {
      host.on_second_instance(handover.arguments);
    });
    if (config.updates) {
      updater = std::make_unique<updates::Updater>(
          updates::UpdateSettings{config.updates->manifest_address,
                                  updates::parse_public_key_setting(config.updates->public_key),
                                  config.version, config.updates->extra_ca_file});
      update_task = std::make_unique<updates::UpdateTask>(*updater, host.ready(), [&host] {
        auto sent = std::make_shared<std::promise<std::optional<std::string>>>();
        auto result = sent->get_future();
        host.announce_update([sent](std::optional<std::string> error) { sent->set_value(error); });
        return result.get();
      });
      update_task->start();
    }
    window.open(host);
  } catch (const std::exception& e) {
    logging::target(logging::kHost)->error("the desktop app builds: {}", e.what());
    std::cerr << "the desktop app builds: " << e.what() << std::endl;
    spdlog::shutdown();
    std::_Exit(1);
  }

  int status = window.run();
  // Worker threads may still wait (the update task, a quit's grace period);
  // the process ends here without unwinding them.
  spdlog::shutdown();
  std::_Exit(status);
}
