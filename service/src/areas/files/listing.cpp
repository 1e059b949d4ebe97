/*
 * Merges live folders and completed files into one ordered listing with a single SQL statement and
 * cuts the rows into a page. Both halves of the inner union yield the same ten columns, so the
 * outer query can filter, sort and limit them as one set, e. Values are bound by position and must
 * be pushed in the order of their question marks: folder half, file half, keyset condition, limit.
 */
#include "areas/files/listing.h"

#include "areas/files/file_names.h"

namespace qv::files {

namespace {

// The keyset condition "the entry comes after `p`" for this sort and direction.
std::string after_condition(const ListRequest& r, const Position& p,
                            std::vector<db::Value>& params) {
  // Descending order wants smaller values next, so the operator flips for the sort column, the
  // name and the id together. Rank is compared with > either way, as folders stay first.
  const char* op = r.descending ? "<" : ">";
  std::string tail =
      std::string("(e.sort_name ") + op + " ? OR (e.sort_name = ? AND e.id " + op + " ?))";
  std::vector<db::Value> tail_params{p.sort_name, p.sort_name, p.id};
  std::string key_condition = tail;
  std::vector<db::Value> key_params = tail_params;
  // Puts the sort column in front of the name and id test. Ascending by size after size 50, name
  // b, id 7 this reads: size > 50, or size = 50 and (name > b, or name = b and id > 7).
  if (r.sort != Sort::name) {
    const char* column = r.sort == Sort::size ? "e.size" : "e.updated_at";
    const db::Value key = r.sort == Sort::size ? db::Value(p.size) : db::Value(p.updated_at);
    key_condition =
        std::string("(") + column + " " + op + " ? OR (" + column + " = ? AND " + tail + "))";
    key_params = {key, key};
    key_params.insert(key_params.end(), tail_params.begin(), tail_params.end());
  }
  // When the last page ended on a folder, rank 0, files pass through e.rank > 0 whatever their
  // name or size.
  params.push_back(p.rank);
  params.push_back(p.rank);
  params.insert(params.end(), key_params.begin(), key_params.end());
  return "(e.rank > ? OR (e.rank = ? AND " + key_condition + "))";
}

}  // namespace

ListPage list_entries(db::Connection& c, const std::string& account, const ListRequest& r) {
  std::vector<db::Value> params;
  std::string folder_scope;
  std::string file_scope;
  // Both halves test the same value, so it is kept apart and added twice below. At the top level
  // IS NULL takes no value and this stays empty.
  std::vector<db::Value> scope_params;
  if (r.search) {
    folder_scope = "f.sort_name LIKE ? ESCAPE '\\'";
    file_scope = "x.sort_name LIKE ? ESCAPE '\\'";
    scope_params.push_back(contains_pattern(*r.search));
  } else if (r.folder_id) {
    folder_scope = "f.parent_id = ?";
    file_scope = "x.folder_id = ?";
    scope_params.push_back(*r.folder_id);
  } else {
    folder_scope = "f.parent_id IS NULL";
    file_scope = "x.folder_id IS NULL";
  }
  std::string sql =
      "SELECT e.rank, e.kind, e.id, e.name, e.sort_name, e.parent_id, e.updated_at,"
      " e.content_type, e.size, e.item_count FROM ("
      " SELECT 0 AS rank, 'folder' AS kind, f.id, f.name, f.sort_name, f.parent_id,"
      " f.updated_at, '' AS content_type, 0 AS size,"
      " (SELECT COUNT(*) FROM file_folders g WHERE g.account_id = f.account_id AND"
      " g.parent_id = f.id AND g.deleted_at IS NULL) + (SELECT COUNT(*) FROM files y WHERE"
      " y.account_id = f.account_id AND y.folder_id = f.id AND y.deleted_at IS NULL AND"
      " y.completed_at IS NOT NULL) AS item_count"
      " FROM file_folders f WHERE f.account_id = ? AND f.deleted_at IS NULL AND " +
      folder_scope +
      " UNION ALL"
      " SELECT 1, 'file', x.id, x.name, x.sort_name, x.folder_id, x.updated_at, x.content_type,"
      " x.size, 0 FROM files x WHERE x.account_id = ? AND x.deleted_at IS NULL AND"
      " x.completed_at IS NOT NULL AND " +
      file_scope + ") e";
  params.push_back(account);
  params.insert(params.end(), scope_params.begin(), scope_params.end());
  params.push_back(account);
  params.insert(params.end(), scope_params.begin(), scope_params.end());
  if (r.after) sql += " WHERE " + after_condition(r, *r.after, params);
  const char* dir = r.descending ? " DESC" : " ASC";
  // Folders carry size 0, so under the size sort they tie and fall through to name and id.
  sql += " ORDER BY e.rank ASC, ";
  if (r.sort == Sort::size) sql += std::string("e.size") + dir + ", ";
  if (r.sort == Sort::updated_at) sql += std::string("e.updated_at") + dir + ", ";
  sql += std::string("e.sort_name") + dir + ", e.id" + dir + " LIMIT ?";
  // One more than asked tells whether another page follows.
  params.push_back(static_cast<std::int64_t>(r.limit + 1));

  const auto result = c.run(sql, params);
  ListPage page;
  for (const auto& row : result.rows) {
    // Only the extra row gets here. The position comes from the last kept row, because the next
    // query asks for entries strictly after it.
    if (page.items.size() == r.limit) {
      const auto& last = page.items.back();
      page.next = Position{last.kind == "folder" ? 0 : 1, last.updated_at,
                           last.kind == "folder" ? 0 : last.size, last.sort_name, last.id};
      break;
    }
    Entry e;
    e.kind = row.text(1);
    e.id = row.text(2);
    e.name = row.text(3);
    e.sort_name = row.text(4);
    e.parent_id = row.optional_text(5);
    e.updated_at = row.text(6);
    e.content_type = row.text(7);
    e.size = row.integer(8);
    e.item_count = row.integer(9);
    page.items.push_back(std::move(e));
  }
  return page;
}

}  // namespace qv::files
