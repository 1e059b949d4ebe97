#pragma once
// Study statistics over one account's cards and reviews. Days are the
// account's calendar days in its time zone: `perDay` holds the 30 days
// ending today, oldest first.

#include <boost/json/object.hpp>
#include <string>

#include "areas/cards/store.h"

namespace qv::cards {

boost::json::object study_stats(Store& store, const std::string& zone, clock::Instant now);

}  // namespace qv::cards
