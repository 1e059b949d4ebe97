#include <string>

#include "platform/webview_window.h"

namespace qv::platform {

// Runs at document start in the top frame, before any script of the page.
//
// window.__QUORVANTIS_HOST__.invoke(command, args) → Promise of the command's
//   JSON result; rejects with the host's error text (a string).
// window.__QUORVANTIS_HOST__.listen(event, handler, { target }) → Promise of
//   an unlisten function; handler receives { event, payload }. Without a
//   target the listener hears events for any window.
const char* const kBridgeScript = R"JS((() => {
  if (window.__QUORVANTIS_HOST__) return;
  const channel = window.webkit.messageHandlers.quorvantis;
  const listeners = new Map();
  const errorText = (error) =>
    typeof error === "string" ? error : error && error.message ? error.message : String(error);

  const invoke = (command, args) =>
    channel
      .postMessage({ command: String(command), args: args === undefined ? {} : args })
      .then(
        (reply) => JSON.parse(reply),
        (error) => Promise.reject(errorText(error)),
      );

  const listen = (event, handler, options) => {
    const entry = { handler, target: options && options.target ? String(options.target) : null };
    const name = String(event);
    if (!listeners.has(name)) listeners.set(name, new Set());
    listeners.get(name).add(entry);
    return Promise.resolve(() => {
      const set = listeners.get(name);
      if (set) set.delete(entry);
    });
  };

  // Called by the host: delivers an event to the matching listeners and
  // answers how many heard it. `target` is a window label or "*" for all.
  const deliver = (event, target, payloadJson) => {
    const set = listeners.get(event);
    if (!set) return 0;
    const payload = JSON.parse(payloadJson);
    let heard = 0;
    for (const entry of [...set]) {
      if (target !== "*" && entry.target !== null && entry.target !== target) continue;
      heard += 1;
      try {
        entry.handler({ event, payload });
      } catch (error) {
        console.error(error);
      }
    }
    return heard;
  };

  const fixed = { writable: false, configurable: false, enumerable: false };
  Object.defineProperty(window, "__QUORVANTIS_HOST__", {
    ...fixed,
    value: Object.freeze({ invoke, listen }),
  });
  Object.defineProperty(window, "__QUORVANTIS_HOST_DELIVER__", { ...fixed, value: deliver });
})();
)JS";

bool is_event_name(const std::string& name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '-' || c == '/' || c == ':' || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace qv::platform
