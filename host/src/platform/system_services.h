#pragma once

#include <filesystem>
#include <string>

#include "main/shell.h"

namespace qv::platform {

// GIO's default handler for an address (the browser for http and https, the
// mail program for mailto).
class GioUrlOpener final : public UrlOpener {
 public:
  void open(const std::string& address) override;
};

// Writes the installer into a fresh private temporary directory and starts it
// detached in its own session: a ".deb" through `pkexec apt-get install`,
// anything else (an AppImage or a script) as an executable.
class DetachedInstaller final : public InstallerStarter {
 public:
  void start(const updates::DownloadedUpdate& update) override;
};

// The per-user directories named after the application identifier; empty
// when they cannot be determined.
std::filesystem::path data_directory(const std::string& identifier);   // $XDG_DATA_HOME/<id>
std::filesystem::path cache_directory(const std::string& identifier);  // $XDG_CACHE_HOME/<id>
std::filesystem::path log_directory(const std::string& identifier);    // $XDG_STATE_HOME/<id>/logs

}  // namespace qv::platform
