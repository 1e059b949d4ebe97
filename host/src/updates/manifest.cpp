/*
 * Builds the address of the update manifest and reduces the JSON found there to one release.
 * Parsing first settles the version, then tries the platform entries in the caller's order, then
 * the manifest's own top level. Whatever is malformed on the way ends in an exception with a
 * reason.
 */
#include "updates/manifest.h"

#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

namespace qv::updates {

namespace {

using nlohmann::json;

std::optional<PlatformRelease> release_from(const json& object, std::string_view where) {
  if (!object.is_object()) throw std::runtime_error(std::string(where) + " is not an object");
  auto url = object.find("url");
  auto signature = object.find("signature");
  // Having neither member means there is no release here, so the caller may look elsewhere. Having
  // just one, or one that is not text, is an error and ends the search.
  if (url == object.end() && signature == object.end()) return std::nullopt;
  if (url == object.end() || !url->is_string() || signature == object.end() ||
      !signature->is_string()) {
    throw std::runtime_error(std::string(where) + " needs `url` and `signature` texts");
  }
  return PlatformRelease{url->get<std::string>(), signature->get<std::string>()};
}

}  // namespace

std::string manifest_address(std::string_view configured, std::string_view current_version) {
  const std::pair<std::string_view, std::string_view> placeholders[] = {
      {"{{current_version}}", current_version},
      {"{{target}}", "linux"},
      {"{{arch}}", "x86_64"},
      {"{{bundle_type}}", "appimage"},
  };
  std::string address(configured);
  for (const auto& [name, value] : placeholders) {
    // The search resumes behind the inserted value, so a value containing its own placeholder
    // cannot loop forever. "/{{target}}/{{arch}}" becomes "/linux/x86_64".
    for (size_t at = address.find(name); at != std::string::npos;
         at = address.find(name, at + value.size())) {
      address.replace(at, name.size(), value);
    }
  }
  return address;
}

Release parse_manifest(std::string_view body, std::span<const std::string_view> platform_keys) {
  // With exceptions off, bad input yields a discarded value, which lets the failure be reported as
  // the promised std::runtime_error.
  json manifest = json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (manifest.is_discarded()) throw std::runtime_error("the manifest is not JSON");
  if (!manifest.is_object()) throw std::runtime_error("the manifest is not an object");
  auto version = manifest.find("version");
  if (version == manifest.end() || !version->is_string()) {
    throw std::runtime_error("the manifest has no `version`");
  }
  std::string version_text = version->get<std::string>();
  // Versions are often published with a leading "v".
  std::string_view bare = version_text;
  // "v1.2.3" is kept as "1.2.3". This text, not the parsed form, is later compared with the
  // version named in the signature.
  if (bare.starts_with('v')) bare.remove_prefix(1);
  auto parsed = Version::parse(bare);
  if (!parsed) throw std::runtime_error("the manifest's version is not a semantic version");

  std::optional<PlatformRelease> chosen;
  if (auto platforms = manifest.find("platforms"); platforms != manifest.end()) {
    if (!platforms->is_object()) throw std::runtime_error("`platforms` is not an object");
    for (auto key : platform_keys) {
      auto entry = platforms->find(std::string(key));
      if (entry == platforms->end()) continue;
      chosen = release_from(*entry, "platform " + std::string(key));
      if (chosen) break;
    }
  }
  // Also reached when `platforms` exists but has no matching entry with a release.
  if (!chosen) chosen = release_from(manifest, "the manifest");
  if (!chosen) throw std::runtime_error("the manifest has no release for this platform");
  return Release{std::string(bare), *parsed, std::move(*chosen)};
}

}  // namespace qv::updates
