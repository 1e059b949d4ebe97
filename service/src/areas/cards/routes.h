#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::cards {

// /api/cards/*, /api/tags/*, /api/review/queue and /api/flashcards/stats.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::cards
