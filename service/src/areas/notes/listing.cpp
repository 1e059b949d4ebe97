/*
 * Builds JSON lists of folders, notes, trash and tags from SQL rows. The four paged lists share
 * one scheme: the list's arguments go into an object, a given cursor is checked against it, the
 * WHERE clause continues strictly after the last row returned, and limit + 1 rows are read to
 * learn whether more follow. The next cursor is that same object plus the last row's position,
 * encoded with the caller's key. The ORDER BY, the continuing condition and the position must
 * therefore name the same columns in the same direction, or pages would skip or repeat rows.
 */
#include "areas/notes/listing.h"

#include <boost/json.hpp>

#include "core/cursor.h"
#include "core/problem.h"

namespace qv::notes {

namespace json = boost::json;

namespace {

json::value nullable(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

json::array strings(const std::vector<std::string>& v) {
  json::array a;
  for (const auto& s : v) a.emplace_back(s);
  return a;
}

// Returns the error for the caller to throw, so every cursor mistake gets the same answer.
ApiError bad_cursor() { return invalid({{"cursor", "invalid", "This cursor is not valid here"}}); }

// Gives null both for a missing key and for a value that is not a string. The pointer refers into
// the object passed in and is valid only as long as that object.
const json::string* text_at(const json::object& o, std::string_view k) {
  const auto* v = o.if_contains(k);
  return v && v->is_string() ? &v->as_string() : nullptr;
}

// The cursor must belong to this account and this list.
void check_cursor(const json::object& after, const json::object& expected) {
  // Only the expected keys are compared; the position keys that the cursor holds besides them are
  // read by the caller. A null value must be present as null, since a missing key is refused too.
  for (const auto& [k, v] : expected) {
    const auto* got = after.if_contains(k);
    if (!got || *got != v) throw bad_cursor();
  }
}

// "?" comparisons in a fixed sort order, with PostgreSQL comparing bytes.
std::string collated(db::Dialect d, std::string_view column) {
  // Sorting and the cursor comparison both go through this, so they agree whatever locale the
  // PostgreSQL database uses. The column may also be a select alias such as sort_key.
  return std::string(column) + (d == db::Dialect::postgres ? " COLLATE \"C\"" : "");
}

}  // namespace

// Gives nothing for an unknown name and leaves the choice of a default or an error to the caller.
// Matching is exact, including case.
std::optional<Order> parse_order(std::string_view name) {
  static constexpr std::pair<std::string_view, Order> kOrders[] = {
      {"name_asc", Order::name_asc},           {"name_desc", Order::name_desc},
      {"modified_desc", Order::modified_desc}, {"modified_asc", Order::modified_asc},
      {"created_desc", Order::created_desc},   {"created_asc", Order::created_asc}};
  for (const auto& [n, o] : kOrders) {
    if (n == name) return o;
  }
  return std::nullopt;
}

// The reverse of parse_order. The name is also stored in the cursors of children(), so changing
// one makes cursors already handed out invalid.
std::string_view order_name(Order order) {
  switch (order) {
    case Order::name_asc:
      return "name_asc";
    case Order::name_desc:
      return "name_desc";
    case Order::modified_desc:
      return "modified_desc";
    case Order::modified_asc:
      return "modified_asc";
    case Order::created_desc:
      return "created_desc";
    case Order::created_asc:
      return "created_asc";
  }
  // Reached only by a value outside the enumerators.
  return "name_asc";
}

json::object to_json(const Folder& f) {
  return {{"id", f.id},
          {"parentId", nullable(f.parent_id)},
          {"name", f.name},
          {"createdAt", f.created_at},
          {"updatedAt", f.updated_at}};
}

// The form used by tree(), which does not load bodies; to_json builds on it.
json::object summary_json(const Note& n) {
  return {{"id", n.id},
          {"folderId", nullable(n.folder_id)},
          {"title", n.title},
          {"version", n.version},
          {"aliases", strings(n.aliases)},
          {"tags", strings(n.tags)},
          {"createdAt", n.created_at},
          {"updatedAt", n.updated_at}};
}

json::object to_json(const Note& n) {
  auto o = summary_json(n);
  json::array colors;
  // Tags without a color keep their place as null, so the array is as long as tag_colors.
  for (const auto& c : n.tag_colors) colors.emplace_back(nullable(c));
  o["tagColors"] = std::move(colors);
  o["body"] = n.body;
  o["deletedAt"] = nullable(n.deleted_at);
  return o;
}

json::object to_json(const Tag& t) {
  return {
      {"id", t.id}, {"name", t.name}, {"color", nullable(t.color)}, {"noteCount", t.note_count}};
}

// Returns two flat lists, not a nested structure; the client joins them by parentId and folderId.
// Nothing is paged here.
json::object tree(Store& store) {
  auto& c = store.connection();
  const auto& account = store.account();
  json::array folders;
  for (const auto& row :
       c.run("SELECT id, parent_id, name, created_at, updated_at FROM note_folders"
             " WHERE account_id = ? AND deleted_at IS NULL ORDER BY " +
                 collated(store.dialect(), "name_key") + ", id",
             {account})
           .rows) {
    folders.emplace_back(
        to_json(Folder{row.text(0), row.optional_text(1), row.text(2), row.text(3), row.text(4)}));
  }
  std::vector<Note> notes;
  for (const auto& row :
       c.run("SELECT id, folder_id, title, version, aliases, created_at, updated_at"
             " FROM notes WHERE account_id = ? AND deleted_at IS NULL ORDER BY " +
                 collated(store.dialect(), "title_key") + ", id",
             {account})
           .rows) {
    Note n;
    n.id = row.text(0);
    n.folder_id = row.optional_text(1);
    n.title = row.text(2);
    n.version = row.integer(3);
    boost::system::error_code ec;
    // Aliases are stored as JSON text. The error code form of parse keeps a malformed value from
    // throwing: such a note is listed without aliases, and array entries that are not strings are
    // passed over.
    const auto aliases = json::parse(row.text(4), ec);
    if (!ec && aliases.is_array()) {
      for (const auto& a : aliases.as_array()) {
        if (a.is_string()) n.aliases.emplace_back(a.as_string());
      }
    }
    n.created_at = row.text(5);
    n.updated_at = row.text(6);
    notes.push_back(std::move(n));
  }
  // Must run before the summaries are built, because summary_json copies the tags out of each
  // note. One call covers the whole vector.
  store.load_tags(notes);
  json::array summaries;
  for (const auto& n : notes) summaries.emplace_back(summary_json(n));
  return {{"folders", std::move(folders)}, {"notes", std::move(summaries)}};
}

// Merges folders and notes into one sorted, paged list by giving both the same six columns in a
// UNION ALL. Rows are ordered by rank, then sort key, then id, and the id makes the order total
// when names or times are equal. The limit must be at least 1, since the next cursor is taken from
// the row at limit - 1.
json::object children(Store& store, std::string_view key, const ChildrenRequest& r) {
  const auto d = store.dialect();
  const auto& account = store.account();
  // Called only for its check; the folder it returns is not used.
  if (r.folder_id) store.live_folder(*r.folder_id);
  const bool desc = r.order == Order::name_desc || r.order == Order::modified_desc ||
                    r.order == Order::created_desc;
  const bool by_name = r.order == Order::name_asc || r.order == Order::name_desc;
  const bool by_modified = r.order == Order::modified_asc || r.order == Order::modified_desc;
  const std::string folder_key = by_name ? "name_key" : by_modified ? "updated_at" : "created_at";
  // A note with an empty title sorts as if it were called "untitled", so it lands among the names
  // under "u" and not at the very start. The cursor stores this substituted key.
  const std::string note_key = by_name
                                   ? "CASE WHEN title_key = '' THEN 'untitled' ELSE title_key END"
                               : by_modified ? "updated_at"
                                             : "created_at";
  // The top level needs its own form, because in SQL "= NULL" matches no row.
  const std::string place = r.folder_id ? " = ?" : " IS NULL";
  // Folders have rank 0. Notes get rank 1 when folders come first, and otherwise rank 0, so that
  // the two kinds mix by sort key.
  std::string sql =
      "SELECT rnk, sort_key, id, kind, name, parent FROM (SELECT 0 AS rnk, " + folder_key +
      " AS sort_key, id, 'folder' AS kind, name, parent_id AS parent FROM note_folders"
      " WHERE account_id = ? AND deleted_at IS NULL AND parent_id" +
      place + " UNION ALL SELECT " + (r.folders_first ? "1" : "0") + ", " + note_key +
      ", id, 'note', title, folder_id FROM notes WHERE account_id = ? AND"
      " deleted_at IS NULL AND folder_id" +
      place + ") AS items";
  // The values follow the placeholders in the text: account and folder for the first half of the
  // union, then both again for the second. At the top level the folder has no placeholder and is
  // left out of both.
  std::vector<db::Value> params{account};
  if (r.folder_id) params.emplace_back(*r.folder_id);
  params.emplace_back(account);
  if (r.folder_id) params.emplace_back(*r.folder_id);

  // Everything that changes which rows appear or how they are sorted belongs here. The limit is
  // absent, so a client may change the page size between pages.
  const json::object list{{"a", account},
                          {"f", r.folder_id ? json::value(*r.folder_id) : json::value(nullptr)},
                          {"o", order_name(r.order)},
                          {"ff", r.folders_first}};
  if (r.after) {
    check_cursor(*r.after, list);
    const auto* rank = r.after->if_contains("r");
    const auto* last_key = text_at(*r.after, "k");
    const auto* last_id = text_at(*r.after, "i");
    if (!rank || !rank->is_int64() || !last_key || !last_id) throw bad_cursor();
    const std::string op = desc ? " < ?" : " > ?";
    // Picks up right after the last row. With name_asc and a last row of rank 0, key "b", id "7",
    // it accepts rank 1, or rank 0 with a key above "b", or key "b" with an id above "7". The rank
    // test stays ">" in descending orders because rank itself always ascends.
    sql += " WHERE rnk > ? OR (rnk = ? AND (" + collated(d, "sort_key") + op + " OR (" +
           collated(d, "sort_key") + " = ? AND " + collated(d, "id") + op + ")))";
    params.emplace_back(rank->as_int64());
    params.emplace_back(rank->as_int64());
    params.emplace_back(std::string(*last_key));
    params.emplace_back(std::string(*last_key));
    params.emplace_back(std::string(*last_id));
  }
  const std::string dir = desc ? " DESC" : "";
  sql += " ORDER BY rnk, " + collated(d, "sort_key") + dir + ", " + collated(d, "id") + dir +
         " LIMIT ?";
  // With a limit of 100 this reads 101 rows; the extra one only shows that another page exists and
  // is not returned.
  params.emplace_back(static_cast<std::int64_t>(r.limit + 1));
  auto rows = store.connection().run(sql, params).rows;
  json::array items;
  json::value next = nullptr;
  for (std::size_t i = 0; i < rows.size() && i < r.limit; ++i) {
    const auto& row = rows[i];
    const bool folder = row.text(3) == "folder";
    json::object item{{"kind", row.text(3)}, {"id", row.text(2)}};
    // Folders and notes differ in their key names: name and parentId for one, title and folderId
    // for the other.
    item[folder ? "name" : "title"] = row.text(4);
    item[folder ? "parentId" : "folderId"] = nullable(row.optional_text(5));
    items.emplace_back(std::move(item));
  }
  if (rows.size() > r.limit) {
    // The position is that of the last row returned, not the extra row, which then opens the next
    // page.
    const auto& last = rows[r.limit - 1];
    auto position = list;
    position["r"] = last.integer(0);
    position["k"] = last.text(1);
    position["i"] = last.text(2);
    next = cursor::encode(key, position);
  }
  return {{"items", std::move(items)}, {"nextCursor", std::move(next)}};
}

// Collects the chain from the folder up to the top level, then walks it backwards. For C inside B
// inside A the chain is C, B, A, nothing, and the pages come out as top level, A, B, C. Without a
// folder the chain holds only the top level. The request is taken by value because it is changed
// for each page.
json::array expanded(Store& store, std::string_view key, ChildrenRequest request) {
  std::vector<std::optional<std::string>> chain{request.folder_id};
  if (request.folder_id) {
    auto at = store.live_folder(*request.folder_id).parent_id;
    // The depth bound ends the walk even if parent ids were to form a loop.
    for (int depth = 0; at && depth < 10000; ++depth) {
      chain.push_back(at);
      at = store.live_folder(*at).parent_id;
    }
    chain.push_back(std::nullopt);
  }
  json::array out;
  // A cursor belongs to one folder's list and would be refused for the others; each page here
  // starts at the beginning.
  request.after.reset();
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    request.folder_id = *it;
    out.emplace_back(
        json::object{{"folderId", nullable(*it)}, {"page", children(store, key, request)}});
  }
  return out;
}

// Lists only notes marked trash_root, newest deletion first. The left join keeps notes that have
// no folder, with a null folderName, and it does not ask whether the folder is live, so the name
// of a trashed folder is shown too.
json::object note_trash(Store& store, std::string_view key, std::size_t limit,
                        const std::optional<json::object>& after) {
  const auto d = store.dialect();
  std::string sql =
      "SELECT n.id, n.title, n.deleted_at, f.name FROM notes n LEFT JOIN note_folders f"
      " ON f.id = n.folder_id AND f.account_id = n.account_id"
      " WHERE n.account_id = ? AND n.deleted_at IS NOT NULL AND n.trash_root = 1";
  std::vector<db::Value> params{store.account()};
  // The two trash lists use the same position keys, "d" and "i"; the "l" entry is what keeps a
  // cursor of one from being accepted by the other.
  const json::object list{{"a", store.account()}, {"l", "note-trash"}};
  if (after) {
    check_cursor(*after, list);
    const auto* at = text_at(*after, "d");
    const auto* id = text_at(*after, "i");
    if (!at || !id) throw bad_cursor();
    // Items can share a deletion time, so the id decides between them. Both comparisons are "<" to
    // match the descending sort.
    sql += " AND (" + collated(d, "n.deleted_at") + " < ? OR (" + collated(d, "n.deleted_at") +
           " = ? AND " + collated(d, "n.id") + " < ?))";
    params.insert(params.end(), {std::string(*at), std::string(*at), std::string(*id)});
  }
  sql += " ORDER BY " + collated(d, "n.deleted_at") + " DESC, " + collated(d, "n.id") +
         " DESC LIMIT ?";
  params.emplace_back(static_cast<std::int64_t>(limit + 1));
  const auto rows = store.connection().run(sql, params).rows;
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
    items.emplace_back(json::object{{"id", rows[i].text(0)},
                                    {"title", rows[i].text(1)},
                                    {"deletedAt", rows[i].text(2)},
                                    {"folderName", nullable(rows[i].optional_text(3))}});
  }
  json::value next = nullptr;
  if (rows.size() > limit) {
    auto position = list;
    position["d"] = rows[limit - 1].text(2);
    position["i"] = rows[limit - 1].text(0);
    next = cursor::encode(key, position);
  }
  return {{"items", std::move(items)}, {"nextCursor", std::move(next)}};
}

// Works like note_trash, with two counts taken over the rows that share the folder's trash_batch.
// The folder itself carries that batch as well and is excluded by id: a folder trashed together
// with two subfolders has a folderCount of 2.
json::object folder_trash(Store& store, std::string_view key, std::size_t limit,
                          const std::optional<json::object>& after) {
  const auto d = store.dialect();
  std::string sql =
      "SELECT f.id, f.name, f.parent_id, f.deleted_at,"
      " (SELECT COUNT(*) FROM notes n WHERE n.account_id = f.account_id"
      "  AND n.trash_batch = f.trash_batch),"
      " (SELECT COUNT(*) FROM note_folders g WHERE g.account_id = f.account_id"
      "  AND g.trash_batch = f.trash_batch AND g.id <> f.id)"
      " FROM note_folders f WHERE f.account_id = ? AND f.deleted_at IS NOT NULL AND f.trash_root = "
      "1";
  std::vector<db::Value> params{store.account()};
  const json::object list{{"a", store.account()}, {"l", "folder-trash"}};
  if (after) {
    check_cursor(*after, list);
    const auto* at = text_at(*after, "d");
    const auto* id = text_at(*after, "i");
    if (!at || !id) throw bad_cursor();
    sql += " AND (" + collated(d, "f.deleted_at") + " < ? OR (" + collated(d, "f.deleted_at") +
           " = ? AND " + collated(d, "f.id") + " < ?))";
    params.insert(params.end(), {std::string(*at), std::string(*at), std::string(*id)});
  }
  sql += " ORDER BY " + collated(d, "f.deleted_at") + " DESC, " + collated(d, "f.id") +
         " DESC LIMIT ?";
  params.emplace_back(static_cast<std::int64_t>(limit + 1));
  const auto rows = store.connection().run(sql, params).rows;
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
    items.emplace_back(json::object{{"id", rows[i].text(0)},
                                    {"name", rows[i].text(1)},
                                    {"parentId", nullable(rows[i].optional_text(2))},
                                    {"deletedAt", rows[i].text(3)},
                                    {"noteCount", rows[i].integer(4)},
                                    {"folderCount", rows[i].integer(5)}});
  }
  json::value next = nullptr;
  if (rows.size() > limit) {
    auto position = list;
    position["d"] = rows[limit - 1].text(3);
    position["i"] = rows[limit - 1].text(0);
    next = cursor::encode(key, position);
  }
  return {{"items", std::move(items)}, {"nextCursor", std::move(next)}};
}

// Lists tags by name, with an optional text that the name must contain. The count covers live
// notes only, so a tag used solely by trashed notes is still listed, with 0.
json::object tags(Store& store, std::string_view key, const std::string& q, std::size_t limit,
                  const std::optional<json::object>& after) {
  const auto d = store.dialect();
  std::string sql =
      "SELECT t.id, t.name, t.color, (SELECT COUNT(*) FROM note_tag_assignments a JOIN notes n"
      " ON n.id = a.note_id WHERE a.tag_id = t.id AND n.deleted_at IS NULL)"
      " FROM note_tags t WHERE t.account_id = ?";
  std::vector<db::Value> params{store.account()};
  if (!q.empty()) {
    std::string pattern = "%";
    for (char ch : q) {
      // The wildcards and the escape character itself are escaped so that they match literally: a
      // search for 5%_a becomes the pattern %5\%\_a%.
      if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
      pattern += ch;
    }
    pattern += '%';
    sql += " AND t.name LIKE ? ESCAPE '\\'";
    params.emplace_back(pattern);
  }
  // The search text is part of the list's identity, so a cursor cannot be carried over to another
  // search.
  const json::object list{{"a", store.account()}, {"l", "tags"}, {"q", q}};
  if (after) {
    check_cursor(*after, list);
    const auto* name = text_at(*after, "n");
    if (!name) throw bad_cursor();
    // The name alone is the position, which relies on tag names being distinct within an account.
    sql += " AND " + collated(d, "t.name") + " > ?";
    params.emplace_back(std::string(*name));
  }
  sql += " ORDER BY " + collated(d, "t.name") + " LIMIT ?";
  params.emplace_back(static_cast<std::int64_t>(limit + 1));
  const auto rows = store.connection().run(sql, params).rows;
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
    items.emplace_back(to_json(
        Tag{rows[i].text(0), rows[i].text(1), rows[i].optional_text(2), rows[i].integer(3)}));
  }
  json::value next = nullptr;
  if (rows.size() > limit) {
    auto position = list;
    position["n"] = rows[limit - 1].text(1);
    next = cursor::encode(key, position);
  }
  return {{"items", std::move(items)}, {"nextCursor", std::move(next)}};
}

}  // namespace qv::notes
