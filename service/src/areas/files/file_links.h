#pragma once
// Which notes and chats use a file: those whose text mentions
// "quorvantis:file/<id>". Notes are read from the notes area's table
// (trashed notes do not count); chats join once their area keeps their
// texts in this service.

#include <string>
#include <vector>

#include "areas/files/files_store.h"
#include "db/database.h"

namespace qv::files {

// Fills `links` of the file entries: the notes that mention each, by title.
void attach_links(db::Connection& c, const std::string& account, std::vector<Entry>& entries);

// The ids of files a text mentions, lower case, in text order, with repeats.
std::vector<std::string> mentioned_files(std::string_view text);

}  // namespace qv::files
