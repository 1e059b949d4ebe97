/*
 * Connects the host with the desktop: it opens addresses through GIO, writes and launches the
 * installer of a downloaded update, and derives the application's directories from GLib's per-user
 * ones. Opening and installing report failure by throwing std::runtime_error, whereas a directory
 * that cannot be determined is an empty path the caller has to check for. The installer is started
 * but not waited for, so a normal return says nothing about whether the installation succeeded.
 */
#include "platform/system_services.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <vector>

extern char** environ;

namespace qv::platform {

namespace fs = std::filesystem;

void GioUrlOpener::open(const std::string& address) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
    std::string message = error ? error->message : "no handler for the address";
    g_clear_error(&error);
    throw std::runtime_error(message);
  }
}

namespace {

// The last path segment of the download address, reduced to safe characters.
std::string installer_file_name(const std::string& url) {
  // Query and fragment are cut off first, so a slash inside them is not taken for a path
  // separator: "/a/app%201.deb?x=/y" becomes "app%201.deb" and, once filtered, "app201.deb".
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::string name = path.substr(path.rfind('/') + 1);
  std::string safe;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '_' || c == '.';
    if (ok) safe += c;
  }
  // The prefix also avoids hidden names and keeps the extension: ".deb" becomes
  // "quorvantis-update.deb", which still selects the package route.
  if (safe.empty() || safe.front() == '.') safe = "quorvantis-update" + safe;
  return safe;
}

bool ends_with(const std::string& s, std::string_view suffix) {
  // The size test comes first because the unsigned subtraction would wrap for a string shorter
  // than the suffix.
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

void DetachedInstaller::start(const updates::DownloadedUpdate& update) {
  std::string base = (fs::temp_directory_path() / "quorvantis-update-XXXXXX").string();
  // mkdtemp writes the final name over the X characters, so it needs a writable, terminated copy.
  std::vector<char> templ(base.begin(), base.end());
  templ.push_back('\0');
  if (!mkdtemp(templ.data())) throw std::runtime_error("could not create a temporary directory");
  fs::path file = fs::path(templ.data()) / installer_file_name(update.release.platform.url);
  {
    // O_EXCL refuses a file that already exists, and the owner's execute bit is needed when the
    // file is started directly.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0) throw std::runtime_error("could not write the installer");
    const char* data = update.installer.data();
    size_t left = update.installer.size();
    while (left > 0) {
      // write may accept fewer bytes than asked, so pointer and remainder advance by what was
      // really taken.
      ssize_t n = ::write(fd, data, left);
      if (n <= 0) {
        ::close(fd);
        throw std::runtime_error("could not write the installer");
      }
      data += n;
      left -= static_cast<size_t>(n);
    }
    // A delayed write error can surface at close. The file also has to be closed by now, since
    // Linux refuses to execute one that is still open for writing.
    if (::close(fd) != 0) throw std::runtime_error("could not write the installer");
  }
  std::vector<std::string> argv;
  if (ends_with(file.string(), ".deb")) {
    argv = {"pkexec", "apt-get", "install", "-y", file.string()};
  } else {
    argv = {file.string()};
  }
  // These pointers refer into the strings of `argv`, which must not change until the spawn has
  // returned. No shell is involved, so the path needs no quoting.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
  posix_spawnattr_destroy(&attr);
  // posix_spawnp returns the error number itself and does not report through errno.
  if (rc != 0)
    throw std::runtime_error("could not start the installer: " + std::string(strerror(rc)));
}

namespace {
fs::path under(const char* base, const std::string& identifier) {
  // Joining an empty base would give a path relative to the working directory, so the result is
  // left empty instead.
  if (!base || !*base) return {};
  return fs::path(base) / identifier;
}
}  // namespace

fs::path data_directory(const std::string& identifier) {
  return under(g_get_user_data_dir(), identifier);
}

fs::path cache_directory(const std::string& identifier) {
  return under(g_get_user_cache_dir(), identifier);
}

fs::path log_directory(const std::string& identifier) {
  // GLib 2.72+ knows $XDG_STATE_HOME (default ~/.local/state).
  fs::path state = under(g_get_user_state_dir(), identifier);
  // An empty path is passed on as it is; appending to it would give a relative "logs".
  return state.empty() ? state : state / "logs";
}

}  // namespace qv::platform
