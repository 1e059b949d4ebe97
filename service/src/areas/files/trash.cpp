/*
 * Moves files and folders into the trash, brings them back, removes them for good and lists what
 * is there. Two columns carry the state: deleted_at says when a row was trashed, and trashed_with
 * names the item whose trashing took it along. A row whose trashed_with is its own id is a trash
 * root, and restoring, purging and the two listings start from such roots. The functions work on
 * the connection they are given and open no transaction themselves, so a caller that needs several
 * statements to stand or fall together has to hold one.
 */
#include "areas/files/trash.h"

#include "core/clock.h"

namespace qv::files {

namespace {

// The live folders of a subtree, the root included (when live).
constexpr const char* kLiveSubtree =
    "WITH RECURSIVE sub(id) AS ("
    " SELECT id FROM file_folders WHERE account_id = ? AND id = ? AND deleted_at IS NULL"
    " UNION ALL"
    " SELECT f.id FROM file_folders f JOIN sub ON f.parent_id = sub.id"
    " WHERE f.account_id = ? AND f.deleted_at IS NULL) ";

// Continues a newest-first listing after its last row. With after = (T2, "b"), a row of T2 with id
// "a" and rows older than T2 follow, while a row of T2 with id "c" does not. The three values are
// appended to `params` in placeholder order, so call it when `params` holds just the values of the
// placeholders before this clause. `table` becomes part of the SQL and must be a fixed alias.
std::string after_clause(const std::optional<TrashAfter>& after, const char* table,
                         std::vector<db::Value>& params) {
  if (!after) return "";
  params.push_back(after->deleted_at);
  params.push_back(after->deleted_at);
  params.push_back(after->id);
  return std::string(" AND (") + table + ".deleted_at < ? OR (" + table + ".deleted_at = ? AND " +
         table + ".id < ?))";
}

}  // namespace

bool trash_items(db::Connection& c, const std::string& account, const std::vector<ItemRef>& items) {
  // Everything is checked before anything is written, so one bad item leaves the others untouched.
  // A kind other than "folder" is treated as a file.
  for (const auto& item : items) {
    if (item.kind == "folder") {
      const auto f = find_folder(c, account, item.id);
      if (!f || !f->live()) return false;
    } else {
      const auto f = find_file(c, account, item.id);
      // A file still being uploaded cannot be trashed by itself, though trashing its folder below
      // does take it along.
      if (!f || !f->live() || !f->completed) return false;
    }
  }
  // One instant for the whole request; its rows then sort among themselves by id.
  const auto now = clock::format_instant(clock::now());
  // Folders first: a file of the same request inside one of them goes with
  // the folder, and its own update below then finds nothing live to change.
  for (const auto& item : items) {
    if (item.kind != "folder") continue;
    // The files must be updated before the folders: the subtree query walks live folders only, so
    // once the folders carry deleted_at it would find none and their files would stay live.
    c.run(std::string(kLiveSubtree) +
              "UPDATE files SET deleted_at = ?, trashed_with = ? WHERE account_id = ? AND "
              "deleted_at IS NULL AND folder_id IN (SELECT id FROM sub)",
          {account, item.id, account, now, item.id, account});
    // The root is part of the subtree and gets its own id in trashed_with, which makes it the
    // trash root. If the request also names a folder inside it, order decides: listed later it
    // finds nothing live and stays with the outer folder, listed earlier it is a root of its own.
    c.run(std::string(kLiveSubtree) +
              "UPDATE file_folders SET deleted_at = ?, trashed_with = ? WHERE account_id = ? AND "
              "id IN (SELECT id FROM sub)",
          {account, item.id, account, now, item.id, account});
  }
  for (const auto& item : items) {
    if (item.kind == "folder") continue;
    c.run(
        "UPDATE files SET deleted_at = ?, trashed_with = ? WHERE account_id = ? AND id = ? AND "
        "deleted_at IS NULL",
        {now, item.id, account, item.id});
  }
  return true;
}

bool restore_item(db::Connection& c, const std::string& account, const ItemRef& item) {
  std::optional<std::string> parent;
  if (item.kind == "folder") {
    const auto f = find_folder(c, account, item.id);
    // Refuses live items and items that went to the trash with a folder; those come back through
    // that folder.
    if (!f || f->trashed_with != f->id) return false;
    parent = f->parent_id;
  } else {
    const auto f = find_file(c, account, item.id);
    if (!f || f->trashed_with != f->id) return false;
    parent = f->folder_id;
  }
  // For example, folder A inside B is trashed, then B: A stays its own root, and restoring A alone
  // finds B not live, so A moves to the top.
  if (parent) {
    const auto p = find_folder(c, account, *parent);
    if (!p || !p->live()) {
      c.run(item.kind == "folder"
                ? "UPDATE file_folders SET parent_id = NULL WHERE account_id = ? AND id = ?"
                : "UPDATE files SET folder_id = NULL WHERE account_id = ? AND id = ?",
            {account, item.id});
    }
  }
  // Matching on trashed_with rather than on the folder tree leaves alone whatever was trashed
  // separately before.
  c.run(
      "UPDATE files SET deleted_at = NULL, trashed_with = NULL WHERE account_id = ? AND "
      "trashed_with = ?",
      {account, item.id});
  c.run(
      "UPDATE file_folders SET deleted_at = NULL, trashed_with = NULL WHERE account_id = ? AND "
      "trashed_with = ?",
      {account, item.id});
  return true;
}

bool purge_item(db::Connection& c, const std::string& account, const ItemRef& item) {
  if (item.kind == "folder") {
    const auto f = find_folder(c, account, item.id);
    if (!f || f->trashed_with != f->id) return false;
  } else {
    const auto f = find_file(c, account, item.id);
    if (!f) return false;
    // A live, uncompleted file has no trashed_with to match, so it is deleted by its id here
    // instead of by the statements below.
    const bool pending = !f->completed && f->live();
    if (!pending && f->trashed_with != f->id) return false;
    if (pending) {
      c.run("DELETE FROM files WHERE account_id = ? AND id = ?", {account, item.id});
      return true;
    }
  }
  // An item trashed earlier from inside this folder carries its own id in trashed_with, so these
  // statements do not match it.
  c.run("DELETE FROM files WHERE account_id = ? AND trashed_with = ?", {account, item.id});
  c.run("DELETE FROM file_folders WHERE account_id = ? AND trashed_with = ?", {account, item.id});
  return true;
}

// Goes by deleted_at, not by roots, so the counts include what went along: one folder trashed with
// three files gives folders = 1 and files = 3.
TrashCounts empty_trash(db::Connection& c, const std::string& account) {
  TrashCounts n;
  n.files = c.run("DELETE FROM files WHERE account_id = ? AND deleted_at IS NOT NULL", {account})
                .affected;
  n.folders =
      c.run("DELETE FROM file_folders WHERE account_id = ? AND deleted_at IS NOT NULL", {account})
          .affected;
  return n;
}

std::vector<TrashedFile> trashed_files(db::Connection& c, const std::string& account,
                                       const std::optional<TrashAfter>& after, std::size_t limit) {
  std::vector<db::Value> params{account};
  // The left join keeps files that lie at the top or whose folder row is gone; they come out
  // without a folder name.
  const auto sql =
      "SELECT x.id, x.name, x.deleted_at, x.size, p.name FROM files x LEFT JOIN file_folders p"
      " ON p.account_id = x.account_id AND p.id = x.folder_id"
      " WHERE x.account_id = ? AND x.trashed_with = x.id AND x.completed_at IS NOT NULL" +
      after_clause(after, "x", params) + " ORDER BY x.deleted_at DESC, x.id DESC LIMIT ?";
  params.push_back(static_cast<std::int64_t>(limit));
  std::vector<TrashedFile> out;
  for (const auto& r : c.run(sql, params).rows) {
    out.push_back({r.text(0), r.text(1), r.text(2), r.integer(3), r.optional_text(4)});
  }
  return out;
}

std::vector<TrashedFolder> trashed_folders(db::Connection& c, const std::string& account,
                                           const std::optional<TrashAfter>& after,
                                           std::size_t limit) {
  std::vector<db::Value> params{account};
  // The counts and the size cover what was trashed with the folder, uncompleted uploads left out.
  // The folder carries its own id in trashed_with too, hence `g.id <> f.id`. SUM over no rows is
  // NULL, which COALESCE turns into 0.
  const auto sql =
      "SELECT f.id, f.name, f.deleted_at,"
      " (SELECT COUNT(*) FROM files x WHERE x.account_id = f.account_id AND"
      " x.trashed_with = f.id AND x.completed_at IS NOT NULL),"
      " (SELECT COUNT(*) FROM file_folders g WHERE g.account_id = f.account_id AND"
      " g.trashed_with = f.id AND g.id <> f.id),"
      " (SELECT COALESCE(SUM(x.size), 0) FROM files x WHERE x.account_id = f.account_id AND"
      " x.trashed_with = f.id AND x.completed_at IS NOT NULL)"
      " FROM file_folders f WHERE f.account_id = ? AND f.trashed_with = f.id" +
      after_clause(after, "f", params) + " ORDER BY f.deleted_at DESC, f.id DESC LIMIT ?";
  params.push_back(static_cast<std::int64_t>(limit));
  std::vector<TrashedFolder> out;
  for (const auto& r : c.run(sql, params).rows) {
    out.push_back({r.text(0), r.text(1), r.text(2), r.integer(3), r.integer(4), r.integer(5)});
  }
  return out;
}

}  // namespace qv::files
