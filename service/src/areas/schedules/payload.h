#pragma once
// Reading a schedule from a request body onto a base record (a new one, or
// the stored one for an update), with the form's messages on their fields.
// Absent fields keep the base's values; the result is checked as a whole.

#include <boost/json/object.hpp>
#include <functional>
#include <optional>
#include <string>

#include "areas/schedules/schedule.h"
#include "core/body.h"

namespace qv::schedules {

// Looks a subject up in the caller's account: its name, or nothing when unknown.
using SubjectLookup = std::function<std::optional<std::string>(
    const char* table, const char* live, const std::string& id)>;

// Applies the body to `s`; collects field errors in `in`. A subject id that
// the account does not have throws not_found.
void apply_payload(BodyReader& in, const boost::json::object& body, Schedule& s,
                   const SubjectLookup& lookup);

// "HH:MM" from "HH:MM" or "HH:MM:SS", else nothing.
std::optional<std::string> time_of_day(std::string_view text);

}  // namespace qv::schedules
