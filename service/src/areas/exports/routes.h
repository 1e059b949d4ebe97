#pragma once
// /api/account/exports: request an export (one pending at a time), list
// them, and the signed download address of a ready one.
#include "http/api.h"
#include "services.h"

namespace qv::exports {
void add_routes(http::Api& api, Services& s);
}
