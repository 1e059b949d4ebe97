#pragma once

#include <spdlog/logger.h>

#include <filesystem>
#include <memory>
#include <string>

namespace qv::logging {

// The targets of the host's own messages.
inline constexpr const char* kAuth = "quorvantis_desktop::auth";
inline constexpr const char* kWindow = "quorvantis_desktop::window";
inline constexpr const char* kUpdates = "quorvantis_desktop::updates";
inline constexpr const char* kHost = "quorvantis_desktop";

// The rotation limit of the log file.
inline constexpr std::size_t kLogFileLimit = 40000;

// Sends messages of level Info and above to standard output and to
// `<directory>/<product>.log`, rotated when it reaches 40000 bytes (two older
// files are kept as .1.log and .2.log). Loggers made before or after share
// these sinks. Without a directory (it cannot be created) only standard
// output is used.
void start(const std::filesystem::path& directory, const std::string& product);

// The logger of one target, created on first use with the current sinks.
std::shared_ptr<spdlog::logger> target(const std::string& name);

}  // namespace qv::logging
