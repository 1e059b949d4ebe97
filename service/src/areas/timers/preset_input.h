#pragma once
// Reads a preset payload into a record, collecting every field error with
// the form's messages. PUT and POST take the same payload: a member not sent
// is null, and members of another kind than the preset's are stored null.

#include <boost/json/object.hpp>

#include "areas/metrics/input.h"
#include "areas/timers/store.h"

namespace qv::timers {

constexpr std::int64_t kMaxSeconds = 604800;  // the longest one entry may record

// Fills name, kind, lengths and the requested metric id; link ownership is
// checked by the caller against the database.
void read_preset(metrics::Input& in, Preset& p);

}  // namespace qv::timers
