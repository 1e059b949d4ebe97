#pragma once
// Schedules as iCalendar (RFC 5545), through libical.
//
// Export: one VEVENT per active schedule. DTSTART is the first occurrence
// (a DATE when untimed, else a local time with TZID and the zone's
// VTIMEZONE), DURATION the plan length, RRULE with INTERVAL, BYDAY,
// BYMONTHDAY, WKST (the schedule's own week start) and UNTIL; EXDATE per
// skip; a RECURRENCE-ID override per move. These rules map onto RRULE
// exactly, so any RFC 5545 reader expands them to our occurrences.
//
// Import: events whose rule maps exactly become `task` schedules; every
// other one is listed in `skipped` with its reason, never approximated.

#include <boost/json/object.hpp>
#include <string>

#include "areas/schedules/store.h"

namespace qv::schedules::ical {

constexpr std::size_t kImportMax = 1024 * 1024;  // bytes of iCalendar text

// The RRULE of a repeating schedule as written in the export (its value,
// without "RRULE:"); timed rules end at the UTC instant of their last day's time.
std::string rrule_text(const Schedule& s, const std::string& zone);

std::string export_calendar(Store& store, const std::string& zone, days::Day today);

// Reads the text; unless `dry_run`, creates the schedules (in the caller's
// transaction). Answers {created, skipped: [{uid, summary, reason}]} with the
// schedules created (or that would be).
boost::json::object import_calendar(Store& store, const std::string& text,
                                    const std::string& zone, int week_start_day, bool dry_run);

}  // namespace qv::schedules::ical
