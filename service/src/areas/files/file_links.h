#pragma once
// Which notes and chats use a file: those whose text mentions
// "quorvantis:file/<id>". The notes and chats areas keep those texts; until
// their tables exist in this service, every file answers an empty list.

#include <string>
#include <vector>

#include "areas/files/files_store.h"
#include "db/database.h"

namespace qv::files {

// Fills `links` of the file entries.
void attach_links(db::Connection& c, const std::string& account, std::vector<Entry>& entries);

// The in-text address that marks a use of the file.
std::string file_address(const std::string& file_id);

}  // namespace qv::files
