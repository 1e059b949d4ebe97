/*
 * Keeps one list of output sinks and gives it to named loggers created on demand. target() works
 * before start() with standard output alone; start() then adds a rotating file and moves existing
 * loggers to the new list. One mutex guards the list, and both functions hold it throughout.
 */
#include "platform/log.h"

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <mutex>
#include <vector>

namespace qv::logging {

namespace {

std::mutex mutex;
std::vector<spdlog::sink_ptr> sinks;

// Callers must hold the mutex.
std::vector<spdlog::sink_ptr>& current_sinks() {
  if (sinks.empty()) sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
  return sinks;
}

}  // namespace

void start(const std::filesystem::path& directory, const std::string& product) {
  std::lock_guard lock(mutex);
  auto& all = current_sinks();
  all.resize(1);  // standard output; a new file replaces an earlier one
  std::error_code error;
  // An empty path or a directory that can't be created leaves standard output only.
  if (!directory.empty() && (std::filesystem::create_directories(directory, error), !error)) {
    try {
      all.push_back(std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
          (directory / (product + ".log")).string(), kLogFileLimit, 2));
    } catch (const spdlog::spdlog_ex&) {
      // Standard output alone.
    }
  }
  for (auto& sink : all) sink->set_pattern("%Y-%m-%dT%H:%M:%S.%e%z [%l] %n: %v");
  spdlog::apply_all([&](const std::shared_ptr<spdlog::logger>& logger) {
    // A logger copies the sinks when built, so without this those made earlier would never write
    // to the file.
    logger->sinks() = all;
    logger->set_level(spdlog::level::info);
    logger->flush_on(spdlog::level::info);
  });
}

std::shared_ptr<spdlog::logger> target(const std::string& name) {
  std::lock_guard lock(mutex);
  // register_logger() throws on a duplicate name, so lookup and registration share one lock.
  if (auto existing = spdlog::get(name)) return existing;
  auto& all = current_sinks();
  auto logger = std::make_shared<spdlog::logger>(name, all.begin(), all.end());
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::info);
  spdlog::register_logger(logger);
  return logger;
}

}  // namespace qv::logging
