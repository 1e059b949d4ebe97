#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "updates/manifest.h"
#include "updates/minisign.h"

namespace qv::updates {

struct UpdateSettings {
  std::string manifest_address;
  PublicKey public_key;
  std::string current_version;
  std::string extra_ca_file;  // test builds only
};

// A release whose installer was downloaded and verified, kept in memory.
struct DownloadedUpdate {
  Release release;
  std::string installer;
};

// The update component's check and download against the update server.
// Both throw std::runtime_error with the reason they failed.
class Updater {
 public:
  explicit Updater(UpdateSettings settings);

  // The newer release the server offers, or nothing (204, or a version that
  // is not greater than the running one).
  std::optional<Release> check() const;

  // Downloads the release's installer and verifies its signature, which must
  // name the release's version.
  DownloadedUpdate download(const Release& release) const;

 private:
  UpdateSettings settings_;
  Version current_;
};

// The managed `Ready` state: the downloaded update, or nothing.
class ReadyState {
 public:
  void store(DownloadedUpdate update);
  bool holds();

  // Runs `use` on the held update with the lock held (installing keeps it
  // until the process ends); answers false without calling it when empty.
  bool with_update(const std::function<void(const DownloadedUpdate&)>& use);

 private:
  std::mutex mutex_;
  std::optional<DownloadedUpdate> update_;
};

}  // namespace qv::updates
