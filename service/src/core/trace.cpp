/*
 * Takes the trace id out of a traceparent header, or makes a new one when the header fails any
 * check, so a caller of trace_id_for gets an id either way.
 */
#include "core/trace.h"

#include "core/crypto.h"

namespace qv::trace {

namespace {
bool lower_hex(std::string_view s) {
  // Upper case is refused, and an empty text would pass, so callers give it slices of fixed
  // length.
  for (char c : s) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}
bool all_zero(std::string_view s) { return s.find_first_not_of('0') == std::string_view::npos; }
}  // namespace

std::optional<std::string> parse_traceparent(std::string_view h) {
  // version "-" trace-id "-" parent-id "-" flags, then (only after version 00) more fields.
  if (h.size() < 55 || h[2] != '-' || h[35] != '-' || h[52] != '-') return std::nullopt;
  // The fixed part is 2 + 1 + 32 + 1 + 16 + 1 + 2 = 55 characters, so these slices are in range
  // after the size check.
  const auto version = h.substr(0, 2);
  const auto trace_id = h.substr(3, 32);
  const auto parent = h.substr(36, 16);
  const auto flags = h.substr(53, 2);
  if (!lower_hex(version) || version == "ff") return std::nullopt;
  if (version == "00" && h.size() != 55) return std::nullopt;
  // Later versions may be longer, but only with a dash after the flags.
  if (h.size() > 55 && h[55] != '-') return std::nullopt;
  if (!lower_hex(trace_id) || all_zero(trace_id)) return std::nullopt;
  if (!lower_hex(parent) || all_zero(parent)) return std::nullopt;
  if (!lower_hex(flags)) return std::nullopt;
  return std::string(trace_id);
}

// 16 bytes give 32 hex digits, the same form as a parsed id.
std::string fresh_trace_id() { return crypto::hex(crypto::random_bytes(16)); }

std::string trace_id_for(std::string_view header) {
  if (auto id = parse_traceparent(header)) return *id;
  return fresh_trace_id();
}

}  // namespace qv::trace
