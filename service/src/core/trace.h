#pragma once
// W3C trace context: the trace id of a request comes from its "traceparent"
// header when that is well formed, otherwise it is fresh.

#include <optional>
#include <string>
#include <string_view>

namespace qv::trace {

// The trace id (32 lower-case hex digits) of a well-formed traceparent value.
std::optional<std::string> parse_traceparent(std::string_view header);

std::string fresh_trace_id();

// The header's trace id, or a fresh one.
std::string trace_id_for(std::string_view traceparent_header);

}  // namespace qv::trace
