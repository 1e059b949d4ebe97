#pragma once
// The records of the files area and their SQL. Every function takes the
// account and touches only that account's rows; an id of another account
// reads as absent.
//
// Only completed uploads appear in listings; trashed items (deleted_at set)
// appear only in the trash listings, and only the items the user trashed
// (trash roots), each standing for everything trashed with it.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::files {

struct Link {
  std::string kind;  // "note" or "chat"
  std::string id;
  std::optional<std::string> title;
};

// One row of a folder listing: a folder or a completed file.
struct Entry {
  std::string kind;  // "folder" or "file"
  std::string id;
  std::string name;
  std::optional<std::string> parent_id;
  std::string updated_at;
  std::string content_type;     // files
  std::int64_t size = 0;        // files
  std::int64_t item_count = 0;  // folders: live entries directly inside
  std::string sort_name;
  std::vector<Link> links;  // files
};

struct FolderRecord {
  std::string id;
  std::optional<std::string> parent_id;
  std::string name;
  std::string updated_at;
  std::optional<std::string> deleted_at;
  std::optional<std::string> trashed_with;
  bool live() const { return !deleted_at; }
};

struct FileRecord {
  std::string id;
  std::optional<std::string> folder_id;
  std::string name;
  std::string content_type;
  std::int64_t size = 0;
  std::string object_key;
  bool completed = false;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> deleted_at;
  std::optional<std::string> trashed_with;
  bool live() const { return !deleted_at; }
};

struct ItemRef {
  std::string kind;  // "file" or "folder"
  std::string id;
};

std::optional<FolderRecord> find_folder(db::Connection& c, const std::string& account,
                                        const std::string& id);
std::optional<FileRecord> find_file(db::Connection& c, const std::string& account,
                                    const std::string& id);
// The folder as a listing entry (with its item count).
Entry folder_entry(db::Connection& c, const std::string& account, const FolderRecord& folder);
Entry file_entry(const FileRecord& file);

// Live folders, by id, after `after_id`.
std::vector<FolderRecord> list_folders(db::Connection& c, const std::string& account,
                                       const std::optional<std::string>& after_id,
                                       std::size_t limit);

FolderRecord create_folder(db::Connection& c, const std::string& account, const std::string& name,
                           const std::optional<std::string>& parent_id);
// Nothing when there is no such live folder or file.
std::optional<FolderRecord> rename_folder(db::Connection& c, const std::string& account,
                                          const std::string& id, const std::string& name);
std::optional<FileRecord> rename_file(db::Connection& c, const std::string& account,
                                      const std::string& id, const std::string& name);

// The ids of the folder and every folder above it, nearest first.
std::vector<std::string> ancestors_of(db::Connection& c, const std::string& account,
                                      const std::string& folder_id);

enum class MoveOutcome { moved, not_found, into_itself };
// Moves live items into a live folder (or the top). Refuses, changing
// nothing, when an item or the destination is missing or when a folder would
// go into itself or one of its own subfolders.
MoveOutcome move_items(db::Connection& c, const std::string& account,
                       const std::vector<ItemRef>& items,
                       const std::optional<std::string>& folder_id);

// A new, not yet completed file record.
FileRecord create_pending_file(db::Connection& c, const std::string& account,
                               const std::string& name, const std::string& content_type,
                               std::int64_t size, const std::optional<std::string>& folder_id,
                               const std::string& object_key);
void mark_completed(db::Connection& c, const std::string& account, const std::string& id);

struct Usage {
  std::int64_t used_bytes = 0;     // completed files, trash included
  std::int64_t trashed_bytes = 0;  // completed files in the trash
  std::int64_t files = 0;          // completed files outside the trash
  std::int64_t pending_bytes = 0;  // uploads started since `pending_since`, not completed
};
Usage usage(db::Connection& c, const std::string& account, const std::string& pending_since);

}  // namespace qv::files
