/*
 * Asks the update server for a newer release, downloads its installer and holds the verified
 * result for installation. Checking insists on HTTPS for the manifest, while a download may use
 * plain HTTP because its signature is verified before anything is returned. The ready state guards
 * its single update with a mutex, so different threads can store and use it.
 */
#include "updates/updater.h"

#include <stdexcept>

#include "platform/log.h"
#include "updates/https_fetch.h"

namespace qv::updates {

namespace {

bool is_success(long status) { return status >= 200 && status <= 299; }

bool is_https(std::string_view address) {
  return address.size() > 8 &&
         (address.substr(0, 8) == "https://" || address.substr(0, 8) == "HTTPS://");
}

}  // namespace

Updater::Updater(UpdateSettings settings) : settings_(std::move(settings)) {
  // Parsed once here, so a bad running version fails at construction and not at each check.
  auto current = Version::parse(settings_.current_version);
  if (!current) throw std::runtime_error("the running version is not a semantic version");
  current_ = *current;
}

std::optional<Release> Updater::check() const {
  std::string address = manifest_address(settings_.manifest_address, settings_.current_version);
  if (!is_https(address)) throw std::runtime_error("the update manifest address must use HTTPS");
  FetchOptions options{"application/json", true, 1 << 20, settings_.extra_ca_file};
  FetchResponse response = fetch(address, options);
  // Tested before the success range, which includes 204: its empty body would fail to parse as a
  // manifest.
  if (response.status == 204) return std::nullopt;
  if (!is_success(response.status)) {
    throw std::runtime_error("the update server answered with status " +
                             std::to_string(response.status));
  }
  Release release = parse_manifest(response.body);
  // With 0.2.8 running, an offered 0.2.8, 0.2.8-rc.1 or 0.2.7 counts as no update, so a check
  // never offers a downgrade.
  if (release.version <= current_) return std::nullopt;
  return release;
}

DownloadedUpdate Updater::download(const Release& release) const {
  if (!is_https(release.platform.url)) {
    // The signature still protects the content.
    logging::target(logging::kUpdates)
        ->warn("the update is downloaded without HTTPS: {}", release.platform.url);
  }
  // The second value permits HTTP, for the first address and for redirects; the body may reach 1
  // GiB and is held in memory.
  FetchOptions options{"application/octet-stream", false, std::size_t{1} << 30,
                       settings_.extra_ca_file};
  FetchResponse response = fetch(release.platform.url, options);
  if (!is_success(response.status)) {
    throw std::runtime_error("Download request failed with status: " +
                             std::to_string(response.status));
  }
  auto bytes =
      std::span(reinterpret_cast<const std::uint8_t*>(response.body.data()), response.body.size());
  // Must come before the move below, because `bytes` is a view of the response body.
  verify_release(bytes, release.platform.signature, settings_.public_key, release.version_text);
  return DownloadedUpdate{release, std::move(response.body)};
}

void ReadyState::store(DownloadedUpdate update) {
  std::lock_guard lock(mutex_);
  update_ = std::move(update);
}

bool ReadyState::holds() {
  std::lock_guard lock(mutex_);
  return update_.has_value();
}

// `use` must not call back into this object: the mutex is not recursive and is held throughout the
// call.
bool ReadyState::with_update(const std::function<void(const DownloadedUpdate&)>& use) {
  std::lock_guard lock(mutex_);
  if (!update_) return false;
  use(*update_);
  return true;
}

}  // namespace qv::updates
