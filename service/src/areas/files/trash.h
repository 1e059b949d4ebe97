#pragma once
// The files area's trash. Trashing a folder trashes everything live inside
// it with it; restoring or purging the folder does the same to exactly what
// was trashed with it. Items trashed on their own earlier stay separate
// trash entries. Purging removes the records; their objects are queued for
// deletion by the database (object_deletions) and deleted by uploads.h.

#include <optional>
#include <string>
#include <vector>

#include "areas/files/files_store.h"
#include "db/database.h"

namespace qv::files {

// Moves live items (and folders' contents) to the trash. False, changing
// nothing, when an item is missing or not live.
bool trash_items(db::Connection& c, const std::string& account, const std::vector<ItemRef>& items);

// Restores a trash root and what was trashed with it, into its former
// folder, or the top when that folder is no longer live. False when the
// item is not a trash root of this account.
bool restore_item(db::Connection& c, const std::string& account, const ItemRef& item);

// Removes a trash root and everything trashed with it. A file may also be
// removed while its upload is still pending. False when there is no such item.
bool purge_item(db::Connection& c, const std::string& account, const ItemRef& item);

struct TrashCounts {
  std::int64_t files = 0;
  std::int64_t folders = 0;
};
TrashCounts empty_trash(db::Connection& c, const std::string& account);

struct TrashedFile {
  std::string id;
  std::string name;
  std::string deleted_at;
  std::int64_t size = 0;
  std::optional<std::string> folder_name;
};
struct TrashedFolder {
  std::string id;
  std::string name;
  std::string deleted_at;
  std::int64_t file_count = 0;
  std::int64_t folder_count = 0;
  std::int64_t size = 0;
};
// Trash roots, newest first (then by id), after the given (deleted_at, id).
struct TrashAfter {
  std::string deleted_at;
  std::string id;
};
std::vector<TrashedFile> trashed_files(db::Connection& c, const std::string& account,
                                       const std::optional<TrashAfter>& after, std::size_t limit);
std::vector<TrashedFolder> trashed_folders(db::Connection& c, const std::string& account,
                                           const std::optional<TrashAfter>& after,
                                           std::size_t limit);

}  // namespace qv::files
