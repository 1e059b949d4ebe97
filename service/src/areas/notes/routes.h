#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::notes {

// /api/notes/*, /api/note-folders/* and /api/note-tags/*.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::notes
