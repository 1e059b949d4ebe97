#pragma once
#include "http/api.h"
#include "services.h"

namespace qv::chats {

// /api/chats/*: chats, their messages and branches, folders, trash, replies.
void add_routes(http::Api& api, Services& services);

}  // namespace qv::chats
