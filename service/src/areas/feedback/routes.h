#pragma once
// Feedback threads: users send feedback and read the staff's replies;
// administrators read every thread through the inbox. A thread is read,
// answered and marked only by its author or an administrator; anyone else
// gets not_found.
#include "http/api.h"
#include "services.h"

namespace qv::feedback {
void add_routes(http::Api& api, Services& s);
}
