#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::window {

// The origins whose pages belong to the app: the app origin and, in a
// development build, the development server's origin. Captured when the
// window is created; origins compare by scheme, host and port.
class AppOrigins {
 public:
  AppOrigins(std::string_view app_origin, std::string_view dev_server_address);

  bool is_app_internal(std::string_view address) const;

 private:
  std::vector<std::string> origins_;
};

// The origin of an address ("scheme://host[:port]", lower-cased, default
// ports dropped), or nothing when the address cannot be parsed or has no host.
std::optional<std::string> origin_of(std::string_view address);

enum class NavigationDecision {
  allow,            // load it in the window
  open_externally,  // refuse, and hand it to the system's default handler
  refuse,           // refuse without further action
};

// Navigation of the page's main frame: app-internal addresses and the
// "about" and "blob" schemes load; "http", "https" and "mailto" go to the
// system's handler; everything else is refused.
NavigationDecision decide_navigation(const AppOrigins& origins, std::string_view address);

// A request for a new window. It never creates one: app-internal addresses
// become in-app navigation to `route`, the rest is treated like a refused
// navigation.
struct NewWindowDecision {
  enum class Kind { navigate_in_app, open_externally, refuse } kind;
  std::string route;  // path, "?" and query when present, "#" and fragment when present
};
NewWindowDecision decide_new_window(const AppOrigins& origins, std::string_view address);

}  // namespace qv::window
