#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "updates/semver.h"

namespace qv::updates {

// One release for one platform: the installer's address and the content of
// its minisign signature file, base64-encoded.
struct PlatformRelease {
  std::string url;
  std::string signature;
};

// The update server's manifest, reduced to what the host uses.
struct Release {
  std::string version_text;
  Version version;
  PlatformRelease platform;
};

// The platform keys this program looks for, most preferred first; the
// top-level `url` and `signature` are the last resort.
inline constexpr std::string_view kPlatformKeys[] = {
    "linux-x86_64-appimage",
    "linux-x86_64-deb",
    "linux-x86_64",
};

// The manifest address with its placeholders replaced: "{{current_version}}"
// by the running version, "{{target}}" by "linux", "{{arch}}" by "x86_64" and
// "{{bundle_type}}" by "appimage".
std::string manifest_address(std::string_view configured, std::string_view current_version);

// Parses a manifest and picks this platform's entry. Throws
// std::runtime_error with a reason when the body is not a valid manifest or
// carries no entry for this platform.
Release parse_manifest(std::string_view body,
                       std::span<const std::string_view> platform_keys = kPlatformKeys);

}  // namespace qv::updates
