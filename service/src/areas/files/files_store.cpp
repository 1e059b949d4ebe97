/*
 * Reads and changes the folder and file rows of an account, and turns them into entries for
 * listing. A file starts as a pending row from create_pending_file and takes part in renames,
 * moves and folder counts only after mark_completed. Trashed rows stay in the tables with
 * deleted_at set, so queries about live items must exclude them. The functions use the connection
 * they are given and open no transaction themselves, so grouping several calls is up to the
 * caller.
 */
#include "areas/files/files_store.h"

#include <algorithm>

#include "areas/files/file_names.h"
#include "core/clock.h"
#include "core/crypto.h"

namespace qv::files {

namespace {

db::Value optional_value(const std::optional<std::string>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}

std::string now_text() { return clock::format_instant(clock::now()); }

// folder_from reads these by position, and its braces fill FolderRecord in the same order.
constexpr const char* kFolderColumns = "id, parent_id, name, updated_at, deleted_at, trashed_with";
// file_from reads these by position; a column added in the middle would shift the fields after it.
constexpr const char* kFileColumns =
    "id, folder_id, name, content_type, size, object_key, completed_at, created_at, updated_at, "
    "deleted_at, trashed_with";

FolderRecord folder_from(const db::Row& r) {
  return {r.text(0), r.optional_text(1), r.text(2),
          r.text(3), r.optional_text(4), r.optional_text(5)};
}

FileRecord file_from(const db::Row& r) {
  FileRecord f;
  f.id = r.text(0);
  f.folder_id = r.optional_text(1);
  f.name = r.text(2);
  f.content_type = r.text(3);
  f.size = r.integer(4);
  f.object_key = r.text(5);
  // The record keeps only whether the upload was completed, not when.
  f.completed = !r.is_null(6);
  f.created_at = r.text(7);
  f.updated_at = r.text(8);
  f.deleted_at = r.optional_text(9);
  f.trashed_with = r.optional_text(10);
  return f;
}

}  // namespace

// Returns trashed folders too; callers that need a live one test live() themselves. Another
// account's id gives the same empty result as an unknown one.
std::optional<FolderRecord> find_folder(db::Connection& c, const std::string& account,
                                        const std::string& id) {
  const auto r = c.run(std::string("SELECT ") + kFolderColumns +
                           " FROM file_folders WHERE account_id = ? AND id = ?",
                       {account, id});
  if (r.rows.empty()) return std::nullopt;
  return folder_from(r.rows.front());
}

// Returns trashed and pending files as well, so callers check live() and completed as they need.
std::optional<FileRecord> find_file(db::Connection& c, const std::string& account,
                                    const std::string& id) {
  const auto r =
      c.run(std::string("SELECT ") + kFileColumns + " FROM files WHERE account_id = ? AND id = ?",
            {account, id});
  if (r.rows.empty()) return std::nullopt;
  return file_from(r.rows.front());
}

// The item count covers direct children only, not what lies deeper. Trashed items and pending
// files are left out. The account and folder id are bound twice, once for each subquery.
Entry folder_entry(db::Connection& c, const std::string& account, const FolderRecord& folder) {
  const auto count = c.run(
      "SELECT (SELECT COUNT(*) FROM file_folders WHERE account_id = ? AND parent_id = ? AND "
      "deleted_at IS NULL) + (SELECT COUNT(*) FROM files WHERE account_id = ? AND folder_id = ? "
      "AND deleted_at IS NULL AND completed_at IS NOT NULL)",
      {account, folder.id, account, folder.id});
  Entry e;
  e.kind = "folder";
  e.id = folder.id;
  e.name = folder.name;
  e.parent_id = folder.parent_id;
  e.updated_at = folder.updated_at;
  e.item_count = count.rows.front().integer(0);
  e.sort_name = sort_name(folder.name);
  return e;
}

Entry file_entry(const FileRecord& file) {
  Entry e;
  e.kind = "file";
  e.id = file.id;
  e.name = file.name;
  e.parent_id = file.folder_id;
  e.updated_at = file.updated_at;
  e.content_type = file.content_type;
  e.size = file.size;
  e.sort_name = sort_name(file.name);
  return e;
}

// Pages by id: after_id is the last id of the previous page and is itself excluded. The order is
// therefore by id, not by name, and a folder created between two calls does not shift the later
// pages.
std::vector<FolderRecord> list_folders(db::Connection& c, const std::string& account,
                                       const std::optional<std::string>& after_id,
                                       std::size_t limit) {
  const auto r = c.run(std::string("SELECT ") + kFolderColumns +
                           " FROM file_folders WHERE account_id = ? AND deleted_at IS NULL AND "
                           "id > ? ORDER BY id LIMIT ?",
                       {account, after_id.value_or(""), static_cast<std::int64_t>(limit)});
  std::vector<FolderRecord> out;
  for (const auto& row : r.rows) out.push_back(folder_from(row));
  return out;
}

// Inserts without checking that the parent exists or is live. The creation time is stored as the
// first update time too.
FolderRecord create_folder(db::Connection& c, const std::string& account, const std::string& name,
                           const std::optional<std::string>& parent_id) {
  FolderRecord f{crypto::uuid_v4(), parent_id, name, now_text(), std::nullopt, std::nullopt};
  c.run(
      "INSERT INTO file_folders (id, account_id, parent_id, name, sort_name, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {f.id, account, optional_value(parent_id), name, sort_name(name), f.updated_at,
       f.updated_at});
  return f;
}

// The name and its sort key are written in one update, because listing and search would go wrong
// if they drifted apart. A folder that is missing, trashed or owned by another account matches no
// row and gives nothing.
std::optional<FolderRecord> rename_folder(db::Connection& c, const std::string& account,
                                          const std::string& id, const std::string& name) {
  const auto changed = c.run(
      "UPDATE file_folders SET name = ?, sort_name = ?, updated_at = ? WHERE account_id = ? AND "
      "id = ? AND deleted_at IS NULL",
      {name, sort_name(name), now_text(), account, id});
  if (changed.affected == 0) return std::nullopt;
  return find_folder(c, account, id);
}

// Unlike a folder, a file must also be completed, so a pending upload cannot be renamed.
std::optional<FileRecord> rename_file(db::Connection& c, const std::string& account,
                                      const std::string& id, const std::string& name) {
  const auto changed = c.run(
      "UPDATE files SET name = ?, sort_name = ?, updated_at = ? WHERE account_id = ? AND id = ? "
      "AND deleted_at IS NULL AND completed_at IS NOT NULL",
      {name, sort_name(name), now_text(), account, id});
  if (changed.affected == 0) return std::nullopt;
  return find_file(c, account, id);
}

// Lists the folder itself first and then its parents up to the root: for C inside B inside A, the
// result is C, B, A. Trashed folders are not filtered out, and an unknown id gives an empty list.
std::vector<std::string> ancestors_of(db::Connection& c, const std::string& account,
                                      const std::string& folder_id) {
  // Folders form a tree, so the walk ends; the depth cap guards the loop
  // against a cycle that a bug elsewhere could have written.
  const auto r = c.run(
      "WITH RECURSIVE up(id, parent_id, depth) AS ("
      " SELECT id, parent_id, 0 FROM file_folders WHERE account_id = ? AND id = ?"
      " UNION ALL"
      " SELECT f.id, f.parent_id, up.depth + 1 FROM file_folders f JOIN up ON f.id = up.parent_id"
      " WHERE f.account_id = ? AND up.depth < 1000)"
      " SELECT id FROM up ORDER BY depth",
      {account, folder_id, account});
  std::vector<std::string> out;
  for (const auto& row : r.rows) out.push_back(row.text(0));
  return out;
}

// Checks every item before changing one, so a single bad item returns an error with no row
// updated. A destination of nothing means the top level, where the chain stays empty and no folder
// can end up inside itself.
MoveOutcome move_items(db::Connection& c, const std::string& account,
                       const std::vector<ItemRef>& items,
                       const std::optional<std::string>& folder_id) {
  std::vector<std::string> chain;
  if (folder_id) {
    const auto destination = find_folder(c, account, *folder_id);
    if (!destination || !destination->live()) return MoveOutcome::not_found;
    chain = ancestors_of(c, account, *folder_id);
  }
  for (const auto& item : items) {
    if (item.kind == "folder") {
      const auto folder = find_folder(c, account, item.id);
      if (!folder || !folder->live()) return MoveOutcome::not_found;
      // With C inside B inside A, moving A into C finds A in the chain and is refused; so is
      // moving C into itself. All items go to one destination, so this one chain is enough to rule
      // out a cycle.
      if (std::find(chain.begin(), chain.end(), item.id) != chain.end()) {
        return MoveOutcome::into_itself;
      }
    } else {
      const auto file = find_file(c, account, item.id);
      if (!file || !file->live() || !file->completed) return MoveOutcome::not_found;
    }
  }
  const auto now = now_text();
  for (const auto& item : items) {
    const bool folder = item.kind == "folder";
    // An item of any kind other than "folder" is treated as a file, here as in the checks above.
    // One timestamp is shared by the whole move.
    c.run(folder ? "UPDATE file_folders SET parent_id = ?, updated_at = ? WHERE account_id = ? "
                   "AND id = ?"
                 : "UPDATE files SET folder_id = ?, updated_at = ? WHERE account_id = ? AND id = ?",
          {optional_value(folder_id), now, account, item.id});
  }
  return MoveOutcome::moved;
}

// Leaves completed_at out of the insert. The object key is supplied by the caller and stored as
// given, and the declared size counts as pending in usage.
FileRecord create_pending_file(db::Connection& c, const std::string& account,
                               const std::string& name, const std::string& content_type,
                               std::int64_t size, const std::optional<std::string>& folder_id,
                               const std::string& object_key) {
  FileRecord f;
  f.id = crypto::uuid_v4();
  f.folder_id = folder_id;
  f.name = name;
  f.content_type = content_type;
  f.size = size;
  f.object_key = object_key;
  f.created_at = f.updated_at = now_text();
  c.run(
      "INSERT INTO files (id, account_id, folder_id, name, sort_name, content_type, size, "
      "object_key, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {f.id, account, optional_value(folder_id), name, sort_name(name), content_type, size,
       object_key, f.created_at, f.updated_at});
  return f;
}

// From here on the size moves from the pending sum to the stored sum in usage.
void mark_completed(db::Connection& c, const std::string& account, const std::string& id) {
  const auto now = now_text();
  c.run("UPDATE files SET completed_at = ?, updated_at = ? WHERE account_id = ? AND id = ?",
        {now, now, account, id});
}

// The four figures are all completed bytes, the trashed part of them, the number of live files,
// and pending bytes. With a live file of 10 bytes, a trashed one of 5 and a recent pending one of
// 7, the result is 15, 5, 1, 7. Pending files created before pending_since are not counted. Times
// are compared as stored, so pending_since must have the format now_text produces.
Usage usage(db::Connection& c, const std::string& account, const std::string& pending_since) {
  const auto r = c.run(
      "SELECT"
      " COALESCE(SUM(CASE WHEN completed_at IS NOT NULL THEN size ELSE 0 END), 0),"
      " COALESCE(SUM(CASE WHEN completed_at IS NOT NULL AND deleted_at IS NOT NULL THEN size"
      " ELSE 0 END), 0),"
      " COALESCE(SUM(CASE WHEN completed_at IS NOT NULL AND deleted_at IS NULL THEN 1 ELSE 0"
      " END), 0),"
      " COALESCE(SUM(CASE WHEN completed_at IS NULL AND created_at >= ? THEN size ELSE 0 END),"
      " 0)"
      " FROM files WHERE account_id = ?",
      {pending_since, account});
  // The aggregate query returns one row even for an account without files; SUM would then be null,
  // which COALESCE turns into 0.
  const auto& row = r.rows.front();
  return {row.integer(0), row.integer(1), row.integer(2), row.integer(3)};
}

}  // namespace qv::files
