/*
 * Decides what happens when a page navigates or asks for a new window. Addresses are reduced to a
 * normalised origin and compared with the app's own origins; the others are judged by scheme
 * alone. An address that does not parse has no origin and an empty scheme, so it ends up refused.
 */
#include "window/navigation_policy.h"

#include <boost/url/parse.hpp>
#include <boost/url/url_view.hpp>

namespace qv::window {

namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string scheme_of(std::string_view address) {
  auto parsed = boost::urls::parse_uri(address);
  if (!parsed) return {};
  return lower(parsed->scheme());
}

bool opens_externally(std::string_view scheme) {
  return scheme == "http" || scheme == "https" || scheme == "mailto";
}

}  // namespace

std::optional<std::string> origin_of(std::string_view address) {
  auto parsed = boost::urls::parse_uri(address);
  if (!parsed || !parsed->has_authority() || parsed->encoded_host().empty()) return std::nullopt;
  std::string scheme = lower(parsed->scheme());
  std::string origin = scheme + "://" + lower(parsed->encoded_host());
  if (parsed->has_port()) {
    std::string port(parsed->port());
    bool default_port = (scheme == "http" && port == "80") || (scheme == "https" && port == "443");
    if (!default_port) origin += ":" + port;
  }
  return origin;
}

// An address without a usable origin is left out, so nothing matches it later.
AppOrigins::AppOrigins(std::string_view app_origin, std::string_view dev_server_address) {
  if (auto origin = origin_of(app_origin)) origins_.push_back(*origin);
  if (!dev_server_address.empty()) {
    if (auto origin = origin_of(dev_server_address)) origins_.push_back(*origin);
  }
}

bool AppOrigins::is_app_internal(std::string_view address) const {
  auto origin = origin_of(address);
  if (!origin) return false;
  for (const auto& known : origins_) {
    if (*origin == known) return true;
  }
  return false;
}

NavigationDecision decide_navigation(const AppOrigins& origins, std::string_view address) {
  // Must precede the scheme tests: an app origin served over http or https would otherwise open
  // externally.
  if (origins.is_app_internal(address)) return NavigationDecision::allow;
  std::string scheme = scheme_of(address);
  if (scheme == "about" || scheme == "blob") return NavigationDecision::allow;
  if (opens_externally(scheme)) return NavigationDecision::open_externally;
  return NavigationDecision::refuse;
}

// Unlike navigation, a new window for an "about" or "blob" address is refused.
NewWindowDecision decide_new_window(const AppOrigins& origins, std::string_view address) {
  if (origins.is_app_internal(address)) {
    // Dereferencing is fine since is_app_internal has already parsed the same text.
    auto url = *boost::urls::parse_uri(address);
    std::string route(url.encoded_path());
    if (route.empty()) route = "/";
    if (url.has_query()) route += "?" + std::string(url.encoded_query());
    if (url.has_fragment()) route += "#" + std::string(url.encoded_fragment());
    return {NewWindowDecision::Kind::navigate_in_app, route};
  }
  if (opens_externally(scheme_of(address))) {
    return {NewWindowDecision::Kind::open_externally, {}};
  }
  return {NewWindowDecision::Kind::refuse, {}};
}

}  // namespace qv::window
