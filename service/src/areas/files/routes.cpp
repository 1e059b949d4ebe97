/*
 * Answers the HTTP requests of the files area: listings, folder and file changes, the trash,
 * usage, download addresses and uploads. Handlers check the path, query and body first, then work
 * on the records inside a read or write callback of s.db and turn the outcome into JSON. A failed
 * check leaves as a thrown error, so the code after it can rely on what was checked. Paged
 * listings hand out cursors that name the account and the list they belong to, and refuse a cursor
 * that does not fit the request. add_routes ties the handlers to their paths.
 */
#include "areas/files/routes.h"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>

#include "areas/files/file_links.h"
#include "areas/files/file_names.h"
#include "areas/files/files_store.h"
#include "areas/files/listing.h"
#include "areas/files/trash.h"
#include "areas/files/uploads.h"
#include "core/body.h"
#include "core/clock.h"
#include "core/cursor.h"
#include "core/fields.h"

namespace qv::files {

namespace {

namespace json = boost::json;

constexpr std::size_t kPageDefault = 100;
constexpr std::size_t kPageMax = 200;
// The error text in read_items spells this number out, so the two must change together.
constexpr std::size_t kItemsMax = 1000;
// The client keeps view addresses for 10 minutes; they must outlive that.
constexpr std::chrono::seconds kReadAddressLife{15 * 60};

// Keeps the key in the answer with an explicit null, so a client sees parentId even for an item at
// the top.
json::value nullable(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

// Gives folders and files a shared head and then the fields of their kind: itemCount for a folder;
// contentType, size and links for a file. The links come from the entry as it is, so attach_links
// has to run first or the array goes out empty.
json::object entry_json(const Entry& e) {
  json::object o{{"id", e.id},
                 {"kind", e.kind},
                 {"name", e.name},
                 {"parentId", nullable(e.parent_id)},
                 {"updatedAt", e.updated_at}};
  if (e.kind == "folder") {
    o["itemCount"] = e.item_count;
  } else {
    o["contentType"] = e.content_type;
    o["size"] = e.size;
    json::array links;
    for (const auto& l : e.links) {
      json::object link{{"kind", l.kind}, {"id", l.id}};
      // An absent title drops the key instead of sending null, unlike parentId.
      if (l.title) link["title"] = *l.title;
      links.push_back(std::move(link));
    }
    o["links"] = std::move(links);
  }
  return o;
}

// attach_links works on a list of entries, so a single file is wrapped in a vector of one. This
// gives the same JSON shape as a file in a listing, links included.
json::object file_json(db::Connection& c, const std::string& account, const FileRecord& f) {
  std::vector<Entry> one{file_entry(f)};
  attach_links(c, account, one);
  return entry_json(one.front());
}

// Ids in paths that are not UUIDs name nothing.
const std::string& path_id(http::ApiContext& ctx, std::string_view name) {
  const auto& id = ctx.param(name);
  if (fields::check_record_id(id)) throw not_found();
  return id;
}

// An absent or empty folderId means the top level and gives nothing. A malformed id is answered as
// not found, just like an id that matches no folder.
std::optional<std::string> folder_param(http::ApiContext& ctx) {
  auto v = ctx.request.query_param("folderId");
  if (!v || v->empty()) return std::nullopt;
  if (fields::check_record_id(*v)) throw not_found("There is no such folder.");
  return v;
}

// The folder must be a live folder of this account.
void require_live_folder(db::Connection& c, const std::string& account,
                         const std::optional<std::string>& folder_id) {
  // No id stands for the top level, which has no row to look up.
  if (!folder_id) return;
  const auto f = find_folder(c, account, *folder_id);
  if (!f || !f->live()) throw not_found("There is no such folder.");
}

// Reads an optional folder id from a body. A malformed id is recorded on the reader as a field
// error, where folder_param would answer not found. The empty result then looks the same as an
// omitted field, so callers must call in.finish() before they use it.
std::optional<std::string> folder_field(BodyReader& in, std::string_view field) {
  auto v = in.string(field);
  if (v && fields::check_record_id(*v)) {
    in.fail(std::string(field), "Must be a folder id");
    return std::nullopt;
  }
  return v;
}

// Turns the items array of a body into references. The array itself must hold 1 to 1000 elements,
// which is checked before any element is read; after that, faulty elements are gathered so that
// one answer names them all. Only the form is checked here: duplicates pass through, and whether
// an item exists is left to the store calls.
std::vector<ItemRef> read_items(const json::object& body) {
  std::vector<FieldError> errors;
  std::vector<ItemRef> items;
  const auto* list = body.if_contains("items");
  if (list == nullptr || !list->is_array() || list->as_array().empty()) {
    throw invalid({{"items", "invalid", "Choose at least one item"}});
  }
  if (list->as_array().size() > kItemsMax) {
    throw invalid({{"items", "invalid", "At most 1000 items at once"}});
  }
  std::size_t i = 0;
  for (const auto& v : list->as_array()) {
    // The counter starts at 0 and advances for faulty elements too, so a bad id in the third item
    // is reported as items/2/id.
    const auto at = "items/" + std::to_string(i++);
    const auto* o = v.if_object();
    const auto* kind = o ? o->if_contains("kind") : nullptr;
    const auto* id = o ? o->if_contains("id") : nullptr;
    if (!kind || !kind->is_string() ||
        (kind->as_string() != "file" && kind->as_string() != "folder")) {
      errors.push_back({at + "/kind", "invalid", "Must be file or folder"});
      continue;
    }
    if (!id || !id->is_string() || fields::check_record_id(id->as_string())) {
      errors.push_back({at + "/id", "invalid", "Must be an id"});
      continue;
    }
    items.push_back({std::string(kind->as_string()), std::string(id->as_string())});
  }
  // Nothing is returned when even one element is faulty, so callers never act on part of a list.
  if (!errors.empty()) throw invalid(std::move(errors));
  return items;
}

// ---- listings --------------------------------------------------------------

struct ListArgs {
  ListRequest request;
  std::string scope;  // what the cursor is bound to
};

// Builds the listing request and the scope its cursor must match. Sort and direction are settled
// first, because the cursor check further down compares their text with what the cursor holds.
// With allow_search off, a q parameter is ignored and the scope is a folder.
ListArgs read_list_args(http::ApiContext& ctx, Services& s, bool allow_search) {
  ListArgs a;
  auto& r = a.request;
  std::vector<FieldError> errors;
  const auto sort = ctx.request.query_param("sort").value_or("name");
  if (sort == "name") {
    r.sort = Sort::name;
  } else if (sort == "updated_at") {
    r.sort = Sort::updated_at;
  } else if (sort == "size") {
    r.sort = Sort::size;
  } else {
    errors.push_back({"sort", "invalid", "Must be name, updated_at or size"});
  }
  const auto direction = ctx.request.query_param("direction").value_or("asc");
  if (direction != "asc" && direction != "desc") {
    errors.push_back({"direction", "invalid", "Must be asc or desc"});
  }
  r.descending = direction == "desc";
  // A wrong sort and a wrong direction are reported together. It also means that past this point
  // both texts are among the accepted ones, so callers may read them again without checking.
  if (!errors.empty()) throw invalid(std::move(errors));
  r.folder_id = folder_param(ctx);
  if (allow_search) {
    if (auto q = ctx.request.query_param("q")) {
      auto trimmed = fields::trim(*q);
      // A search of blanks only counts as no search and lists the folder.
      if (!trimmed.empty()) r.search = std::move(trimmed);
    }
  }
  // The prefix keeps the two kinds of listing apart: searching for a text that equals a folder id
  // gives q: and the id, listing that folder gives f: and the id. The top level is a bare f:.
  a.scope = r.search ? "q:" + *r.search : "f:" + r.folder_id.value_or("");
  const auto limit = ctx.request.query_param("limit");
  const auto cursor_text = ctx.request.query_param("cursor");
  // The views point into limit and cursor_text, so both strings have to stay alive through this
  // call.
  const auto page = cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      cursor_text ? std::optional<std::string_view>(*cursor_text) : std::nullopt, kPageDefault,
      kPageMax);
  r.limit = page.limit;
  if (page.after) {
    const auto& p = *page.after;
    // A missing key or one of another type becomes an empty text, which cannot equal the fixed
    // type, sort, direction or scope compared below.
    auto text = [&](const char* k) -> std::string {
      const auto* v = p.if_contains(k);
      return v && v->is_string() ? std::string(v->as_string()) : std::string();
    };
    auto number = [&](const char* k) -> std::int64_t {
      const auto* v = p.if_contains(k);
      return v && v->is_int64() ? v->as_int64() : -1;
    };
    // A position only makes sense in the order and scope it was taken from. A cursor made for size
    // descending, for instance, would skip or repeat entries if it were applied to a list by name,
    // so any mismatch is refused.
    if (text("a") != ctx.account_id() || text("t") != "list" || text("s") != sort ||
        text("d") != direction || text("sc") != a.scope) {
      throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
    }
    // The short keys are the ones page_json writes. Renaming one there without changing it here
    // would turn that value into an empty text or -1.
    r.after = Position{number("r"), text("u"), number("z"), text("n"), text("i")};
  }
  return a;
}

// Turns a page into JSON with its next cursor. The page is taken by value because attach_links
// fills in its entries. Sort and direction must be the query texts that read_list_args compares,
// with the same defaults, or the cursor made here would be refused on the next request.
json::object page_json(db::Connection& c, const std::string& account, const ListArgs& a,
                       ListPage page, Services& s, const std::string& sort,
                       const std::string& direction) {
  attach_links(c, account, page.items);
  json::array items;
  for (const auto& e : page.items) items.push_back(entry_json(e));
  // Stays null on the last page, which tells the client to stop.
  json::value next = nullptr;
  if (page.next) {
    const auto& p = *page.next;
    next = cursor::encode(s.secret_key, {{"a", account},
                                         {"t", "list"},
                                         {"s", sort},
                                         {"d", direction},
                                         {"sc", a.scope},
                                         {"r", p.rank},
                                         {"u", p.updated_at},
                                         {"z", p.size},
                                         {"n", p.sort_name},
                                         {"i", p.id}});
  }
  return {{"items", std::move(items)}, {"nextCursor", std::move(next)}};
}

http::Response list(http::ApiContext& ctx, Services& s) {
  const auto args = read_list_args(ctx, s, true);
  const auto& account = ctx.account_id();
  const auto sort = ctx.request.query_param("sort").value_or("name");
  const auto direction = ctx.request.query_param("direction").value_or("asc");
  auto body = s.db.read_value([&](db::Connection& c) {
    // A search covers all folders, so a folderId sent along with it is not looked up. Without a
    // search, this check makes a missing or trashed folder an error; otherwise it would come out
    // as an empty page.
    if (!args.request.search) require_live_folder(c, account, args.request.folder_id);
    return page_json(c, account, args, list_entries(c, account, args.request), s, sort, direction);
  });
  return http::Response::json(200, body);
}

// The first page of the asked folder and of every folder above it, up to
// the top, so that opening a deep folder takes one request.
http::Response expanded(http::ApiContext& ctx, Services& s) {
  auto args = read_list_args(ctx, s, false);
  // One answer holds several pages, so a single cursor could not say which of them to continue.
  if (args.request.after) throw invalid({{"cursor", "invalid", "This listing has no cursor"}});
  const auto& account = ctx.account_id();
  const auto sort = ctx.request.query_param("sort").value_or("name");
  const auto direction = ctx.request.query_param("direction").value_or("asc");
  auto body = s.db.read_value([&](db::Connection& c) {
    require_live_folder(c, account, args.request.folder_id);
    std::vector<std::optional<std::string>> folders;
    // ancestors_of starts with the asked folder itself. For C inside B inside A the list becomes
    // C, B, A and then the top, which gives four pages, each with up to the requested limit of
    // entries. Without a folder only the top remains.
    if (args.request.folder_id) {
      for (const auto& id : ancestors_of(c, account, *args.request.folder_id))
        folders.emplace_back(id);
    }
    folders.emplace_back(std::nullopt);
    json::array out;
    for (const auto& folder : folders) {
      // Each page gets its own folder and a scope spelled exactly as read_list_args spells it. Its
      // nextCursor therefore works in the plain listing of that folder, given the same sort and
      // direction.
      ListArgs one = args;
      one.request.folder_id = folder;
      one.scope = "f:" + folder.value_or("");
      out.push_back({{"folderId", nullable(folder)},
                     {"page", page_json(c, account, one, list_entries(c, account, one.request), s,
                                        sort, direction)}});
    }
    return out;
  });
  return http::Response::json(200, body);
}

// ---- folders ----------------------------------------------------------------

json::object folder_record_json(const FolderRecord& f) {
  return {{"id", f.id}, {"name", f.name}, {"parentId", nullable(f.parent_id)}};
}

// Pages through the account's live folders as one flat list, in id order and without item counts.
// The id of the last folder sent is the whole position, so the cursor needs no sort or scope.
http::Response folders(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const auto limit = ctx.request.query_param("limit");
  const auto cursor_text = ctx.request.query_param("cursor");
  const auto page = cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      cursor_text ? std::optional<std::string_view>(*cursor_text) : std::nullopt, kPageDefault,
      kPageMax);
  std::optional<std::string> after;
  if (page.after) {
    const auto* a = page.after->if_contains("a");
    const auto* t = page.after->if_contains("t");
    const auto* i = page.after->if_contains("i");
    // Comparing whole JSON values also refuses an account or type that is not a string. The type
    // keeps out cursors of the other listings, since those are made with the same key.
    if (!a || !t || !i || !i->is_string() || *a != json::value(account) ||
        *t != json::value("folders")) {
      throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
    }
    after = std::string(i->as_string());
  }
  // One row more than the limit is asked for. With a limit of 100, a 101st row proves that another
  // page follows; it is not sent, and the cursor names row 100, index 99.
  const auto rows = s.db.read_value(
      [&](db::Connection& c) { return list_folders(c, account, after, page.limit + 1); });
  json::array items;
  json::value next = nullptr;
  for (std::size_t i = 0; i < rows.size() && i < page.limit; ++i) {
    items.push_back(folder_record_json(rows[i]));
  }
  if (rows.size() > page.limit) {
    next = cursor::encode(s.secret_key,
                          {{"a", account}, {"t", "folders"}, {"i", rows[page.limit - 1].id}});
  }
  return http::Response::json(200, json::object{{"items", std::move(items)}, {"nextCursor", next}});
}

// Returns the trimmed folder name, or an empty text after a failure. That empty text is only a
// placeholder: the error sits on the reader, and callers go through in.finish() before using the
// name.
std::string read_folder_name(BodyReader& in) {
  const auto name = in.string("name", true);
  if (!name) return {};
  if (auto message = fields::check_record_name(*name)) {
    in.fail("name", *message);
    return {};
  }
  return fields::trim(*name);
}

http::Response create_folder_route(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = read_folder_name(in);
  const auto parent = folder_field(in, "parentId");
  in.finish();
  const auto& account = ctx.account_id();
  // The parent is checked in the same write that creates the folder, so the check and the insert
  // work on one connection. A missing parentId creates the folder at the top.
  auto entry = s.db.write_value([&](db::Connection& c) {
    require_live_folder(c, account, parent);
    return entry_json(folder_entry(c, account, create_folder(c, account, name, parent)));
  });
  return http::Response::json(201, entry);
}

http::Response rename_folder_route(http::ApiContext& ctx, Services& s) {
  const auto& id = path_id(ctx, "folderId");
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = read_folder_name(in);
  in.finish();
  const auto& account = ctx.account_id();
  auto entry = s.db.write_value([&](db::Connection& c) {
    // Nothing comes back for an unknown or trashed folder, so an item in the trash cannot be
    // renamed.
    const auto f = rename_folder(c, account, id, name);
    if (!f) throw not_found("There is no such folder.");
    return entry_json(folder_entry(c, account, *f));
  });
  return http::Response::json(200, entry);
}

// ---- files -------------------------------------------------------------------

std::string read_file_name(BodyReader& in) {
  // Works like read_folder_name, but trims before checking, so check_file_name judges the very
  // text that is returned.
  const auto name = in.string("name", true);
  if (!name) return {};
  auto trimmed = fields::trim(*name);
  if (auto message = check_file_name(trimmed)) {
    in.fail("name", *message);
    return {};
  }
  return trimmed;
}

http::Response rename_file_route(http::ApiContext& ctx, Services& s) {
  const auto& id = path_id(ctx, "fileId");
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = read_file_name(in);
  in.finish();
  const auto& account = ctx.account_id();
  // The answer is built from the record rename_file returns, with the links read on the same
  // connection.
  auto entry = s.db.write_value([&](db::Connection& c) {
    const auto f = rename_file(c, account, id, name);
    if (!f) throw not_found("There is no such file.");
    return file_json(c, account, *f);
  });
  return http::Response::json(200, entry);
}

http::Response move_route(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  // Faulty items throw here, before the destination is read, so an answer about items says nothing
  // of a bad folderId.
  const auto items = read_items(body);
  BodyReader in(body);
  // An omitted folderId moves the items to the top.
  const auto folder = folder_field(in, "folderId");
  in.finish();
  const auto& account = ctx.account_id();
  s.db.write([&](db::Connection& c) {
    // move_items changes nothing unless it reports moved, so one bad item stops the whole move.
    // The two refusals get different errors: not found when something is gone, conflict when a
    // folder would end up below itself.
    switch (move_items(c, account, items, folder)) {
      case MoveOutcome::moved:
        return;
      case MoveOutcome::not_found:
        throw not_found("An item or the destination no longer exists.");
      case MoveOutcome::into_itself:
        throw conflict("A folder cannot move into itself or one of its subfolders.");
    }
  });
  return http::Response::no_content();
}

// Shared by the deletion of many items and of a single file. It only moves things to the trash;
// their bytes stay until a purge.
http::Response trash_route(http::ApiContext& ctx, Services& s, std::vector<ItemRef> items) {
  const auto& account = ctx.account_id();
  s.db.write([&](db::Connection& c) {
    if (!trash_items(c, account, items)) throw not_found("An item no longer exists.");
  });
  return http::Response::no_content();
}

http::Response delete_items(http::ApiContext& ctx, Services& s) {
  return trash_route(ctx, s, read_items(ctx.body_object()));
}

http::Response delete_file(http::ApiContext& ctx, Services& s) {
  // A single file becomes a list of one, with its id checked by path_id.
  return trash_route(ctx, s, {{"file", path_id(ctx, "fileId")}});
}

http::Response restore_items(http::ApiContext& ctx, Services& s) {
  const auto items = read_items(ctx.body_object());
  const auto& account = ctx.account_id();
  s.db.write([&](db::Connection& c) {
    // Items are restored one by one inside one write. The first that is not in the trash throws
    // out of the callback and ends the request with an error.
    for (const auto& item : items) {
      if (!restore_item(c, account, item)) throw not_found("An item is not in the trash.");
    }
  });
  return http::Response::no_content();
}

// Restores one item and answers with it as it now stands, where restore_items sends no body. The
// kind must be file or folder, as any other text would be treated as a file.
http::Response restore_one(http::ApiContext& ctx, Services& s, const std::string& kind,
                           const std::string& id) {
  const auto& account = ctx.account_id();
  auto body = s.db.write_value([&](db::Connection& c) {
    if (!restore_item(c, account, {kind, id})) throw not_found("This is not in the trash.");
    if (kind == "folder") {
      // The lookup is dereferenced without a test. That relies on restore_item having just
      // succeeded for this id in the same write.
      const auto f = *find_folder(c, account, id);
      auto o = entry_json(folder_entry(c, account, f));
      return o;
    }
    const auto f = *find_file(c, account, id);
    auto o = file_json(c, account, f);
    // Added on top of the parentId that entry_json writes, so this answer names the folder under
    // both keys.
    o["folderId"] = nullable(f.folder_id);
    return o;
  });
  return http::Response::json(200, body);
}

// Deletes the bytes of what was just removed; a failure here is retried by
// later sweeps and does not undo the removal.
void delete_bytes_now(Services& s) {
  try {
    sweep(s, 1000);
  } catch (const std::exception& e) {
    // Serializing the message as a JSON string adds the quotes and escapes any inside it, so an
    // odd error text cannot break the log line.
    spdlog::warn(R"("msg":"object clean-up failed","error":{})",
                 json::serialize(json::value(e.what())));
  }
}

// Removes an item from the trash for good, first its records and then the stored bytes. The item
// has to be in the trash already; otherwise the throw ends the request before the sweep.
http::Response purge_one(http::ApiContext& ctx, Services& s, const std::string& kind,
                         const std::string& id) {
  const auto& account = ctx.account_id();
  s.db.write([&](db::Connection& c) {
    if (!purge_item(c, account, {kind, id})) throw not_found("This is not in the trash.");
  });
  // Runs after the write has returned. If it ran first and the write then failed, records would
  // remain whose bytes were gone.
  delete_bytes_now(s);
  return http::Response::no_content();
}

http::Response empty_trash_route(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  // An empty trash is no error and is answered with the counts the store returns.
  const auto n = s.db.write_value([&](db::Connection& c) { return empty_trash(c, account); });
  delete_bytes_now(s);
  return http::Response::json(200, json::object{{"files", n.files}, {"folders", n.folders}});
}

// Reads the position of a trash listing, or nothing for the first page. The list argument is the
// type written into the cursor, so a cursor from the trashed files is refused by the trashed
// folders and the other way round.
std::optional<TrashAfter> trash_cursor(const cursor::PageRequest& page, const std::string& account,
                                       const char* list) {
  if (!page.after) return std::nullopt;
  const auto* a = page.after->if_contains("a");
  const auto* t = page.after->if_contains("t");
  const auto* d = page.after->if_contains("d");
  const auto* i = page.after->if_contains("i");
  if (!a || !t || !d || !i || !d->is_string() || !i->is_string() || *a != json::value(account) ||
      *t != json::value(list)) {
    throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
  }
  // Deletion time and id together form the position, which keeps items trashed at the same instant
  // apart.
  return TrashAfter{std::string(d->as_string()), std::string(i->as_string())};
}

cursor::PageRequest page_request(http::ApiContext& ctx, Services& s) {
  const auto limit = ctx.request.query_param("limit");
  const auto cursor_text = ctx.request.query_param("cursor");
  return cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      cursor_text ? std::optional<std::string_view>(*cursor_text) : std::nullopt, kPageDefault,
      kPageMax);
}

http::Response trash_files_route(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const auto page = page_request(ctx, s);
  const auto after = trash_cursor(page, account, "trash-files");
  // Asks for one row beyond the limit, and the cursor is taken from the last row sent, not from
  // the extra one.
  const auto rows = s.db.read_value(
      [&](db::Connection& c) { return trashed_files(c, account, after, page.limit + 1); });
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < page.limit; ++i) {
    const auto& f = rows[i];
    json::object o{{"id", f.id}, {"name", f.name}, {"deletedAt", f.deleted_at}, {"size", f.size}};
    // Left out when the row has no folder name, so clients must not count on the key.
    if (f.folder_name) o["folderName"] = *f.folder_name;
    items.push_back(std::move(o));
  }
  json::value next = nullptr;
  if (rows.size() > page.limit) {
    const auto& last = rows[page.limit - 1];
    next = cursor::encode(
        s.secret_key,
        {{"a", account}, {"t", "trash-files"}, {"d", last.deleted_at}, {"i", last.id}});
  }
  return http::Response::json(200, json::object{{"items", std::move(items)}, {"nextCursor", next}});
}

// Pages in the same way as trash_files_route, with its own cursor type. The type given to
// trash_cursor and the one encoded below must stay equal, or the second page would be refused.
http::Response trash_folders_route(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  const auto page = page_request(ctx, s);
  const auto after = trash_cursor(page, account, "trash-folders");
  const auto rows = s.db.read_value(
      [&](db::Connection& c) { return trashed_folders(c, account, after, page.limit + 1); });
  json::array items;
  for (std::size_t i = 0; i < rows.size() && i < page.limit; ++i) {
    const auto& f = rows[i];
    items.push_back(json::object{{"id", f.id},
                                 {"name", f.name},
                                 {"deletedAt", f.deleted_at},
                                 {"fileCount", f.file_count},
                                 {"folderCount", f.folder_count},
                                 {"size", f.size}});
  }
  json::value next = nullptr;
  if (rows.size() > page.limit) {
    const auto& last = rows[page.limit - 1];
    next = cursor::encode(
        s.secret_key,
        {{"a", account}, {"t", "trash-folders"}, {"d", last.deleted_at}, {"i", last.id}});
  }
  return http::Response::json(200, json::object{{"items", std::move(items)}, {"nextCursor", next}});
}

// ---- usage, addresses and uploads ------------------------------------------------

http::Response usage_route(http::ApiContext& ctx, Services& s) {
  const auto& account = ctx.account_id();
  // Uploads started before this instant count as abandoned and drop out of the pending bytes. The
  // answer below does not report the pending bytes at all.
  const auto cutoff = clock::format_instant(clock::now() - abandoned_after(s));
  const auto u = s.db.read_value([&](db::Connection& c) { return usage(c, account, cutoff); });
  // A quota of 0 or less means no limit and is sent as null, so a client does not read it as no
  // space left.
  const auto quota = s.settings.storage_quota_bytes;
  return http::Response::json(
      200, json::object{{"usedBytes", u.used_bytes},
                        {"trashedBytes", u.trashed_bytes},
                        {"files", u.files},
                        {"enabled", !s.settings.uploads_disabled && s.objects != nullptr},
                        {"maxFileBytes", s.settings.max_file_bytes},
                        {"quotaBytes", quota > 0 ? json::value(quota) : json::value(nullptr)}});
}

http::Response url_route(http::ApiContext& ctx, Services& s) {
  const auto& id = path_id(ctx, "fileId");
  const auto download_text = ctx.request.query_param("download").value_or("false");
  // Only these four spellings pass; something like yes is an error and does not quietly count as
  // false.
  if (download_text != "true" && download_text != "false" && download_text != "1" &&
      download_text != "0") {
    throw invalid({{"download", "invalid", "Must be true or false"}});
  }
  const bool download = download_text == "true" || download_text == "1";
  const auto& account = ctx.account_id();
  const auto file = s.db.read_value([&](db::Connection& c) { return find_file(c, account, id); });
  // find_file also returns pending and trashed records, so both are ruled out here. They get the
  // same answer as an unknown id, and so does a service without an object store.
  if (!file || !file->completed || !file->live() || s.objects == nullptr) {
    throw not_found("There is no such file.");
  }
  const auto url = s.objects->read_address(
      file->object_key, {file->content_type, file->name, download}, kReadAddressLife);
  return http::Response::json(
      200, json::object{{"url", url},
                        {"expiresAt", clock::format_instant(clock::now() + kReadAddressLife)}});
}

// Starts an upload: the body announces name, size, type and folder, and the answer carries the
// pending file record plus the address and headers for a PUT of the bytes. The file appears in
// listings only after complete_route has been called for it.
http::Response start_upload_route(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  UploadRequest request;
  request.name = read_file_name(in);
  // This tests whether a size was read, not whether it is above zero, so an empty file with size 0
  // is accepted.
  if (const auto size = in.integer("size", true)) {
    if (*size < 0) {
      in.fail("size", "Must be 0 or more");
    } else {
      request.size = *size;
    }
  }
  // The content type is optional and request.content_type then keeps its default. A type that is
  // sent but cannot be parsed is an error.
  if (const auto type = in.string("contentType")) {
    if (const auto plain = plain_content_type(*type)) {
      request.content_type = *plain;
    } else {
      in.fail("contentType", "Must be a content type such as application/pdf");
    }
  }
  request.folder_id = folder_field(in, "folderId");
  // Has to come before start_upload, because until here the errors on name, size, type and folder
  // have only been collected.
  in.finish();
  const auto& account = ctx.account_id();
  const auto started = start_upload(s, account, request);
  json::array headers;
  for (const auto& h : started.address.headers) {
    headers.push_back(json::object{{"name", h.name}, {"value", h.value}});
  }
  auto file =
      s.db.read_value([&](db::Connection& c) { return file_json(c, account, started.file); });
  return http::Response::json(
      201, json::object{{"file", std::move(file)},
                        {"upload", json::object{{"method", "PUT"},
                                                {"url", started.address.url},
                                                {"headers", std::move(headers)},
                                                {"expiresAt", started.expires_at}}}});
}

// Called by the client once the bytes are sent. complete_upload does its work outside any callback
// of this route, and the read afterwards only builds the JSON for the file it returned.
http::Response complete_route(http::ApiContext& ctx, Services& s) {
  const auto& id = path_id(ctx, "fileId");
  const auto& account = ctx.account_id();
  const auto file = complete_upload(s, account, id);
  auto body = s.db.read_value([&](db::Connection& c) { return file_json(c, account, file); });
  return http::Response::json(200, body);
}

}  // namespace

// Registers the handlers. They keep a reference to s, so the Services object has to outlive the
// api.
void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto bind = [&s](ServiceHandler fn) { return bind_services(s, fn); };
  api.add("GET", "/api/files", Access::session, bind(list));
  api.add("GET", "/api/files/expanded", Access::session, bind(expanded));
  api.add("GET", "/api/files/folders", Access::session, bind(folders));
  api.add("POST", "/api/files/folders", Access::session, bind(create_folder_route), 16 * 1024);
  api.add("GET", "/api/files/folders/trash", Access::session, bind(trash_folders_route));
  api.add("PATCH", "/api/files/folders/{folderId}", Access::session, bind(rename_folder_route),
          16 * 1024);
  // Purge and restore share one handler for both kinds, so these routes use lambdas that supply
  // the kind and the name of the path parameter. That name must match the one in braces.
  api.add("DELETE", "/api/files/folders/{folderId}/purge", Access::session,
          [&s](http::ApiContext& ctx) {
            return purge_one(ctx, s, "folder", path_id(ctx, "folderId"));
          });
  api.add("POST", "/api/files/folders/{folderId}/restore", Access::session,
          [&s](http::ApiContext& ctx) {
            return restore_one(ctx, s, "folder", path_id(ctx, "folderId"));
          });
  api.add("POST", "/api/files/move", Access::session, bind(move_route), 256 * 1024);
  api.add("POST", "/api/files/delete", Access::session, bind(delete_items), 256 * 1024);
  api.add("POST", "/api/files/restore", Access::session, bind(restore_items), 256 * 1024);
  api.add("GET", "/api/files/trash", Access::session, bind(trash_files_route));
  // This path also fits the pattern of DELETE /api/files/{fileId} below. Here the whole trash is
  // emptied; there one file is put into it.
  api.add("DELETE", "/api/files/trash", Access::session, bind(empty_trash_route));
  api.add("POST", "/api/files/uploads", Access::session, bind(start_upload_route), 16 * 1024);
  api.add("GET", "/api/files/usage", Access::session, bind(usage_route));
  api.add("PATCH", "/api/files/{fileId}", Access::session, bind(rename_file_route), 16 * 1024);
  api.add("DELETE", "/api/files/{fileId}", Access::session, bind(delete_file));
  api.add("POST", "/api/files/{fileId}/complete", Access::session, bind(complete_route));
  api.add("DELETE", "/api/files/{fileId}/purge", Access::session, [&s](http::ApiContext& ctx) {
    return purge_one(ctx, s, "file", path_id(ctx, "fileId"));
  });
  api.add("POST", "/api/files/{fileId}/restore", Access::session, [&s](http::ApiContext& ctx) {
    return restore_one(ctx, s, "file", path_id(ctx, "fileId"));
  });
  api.add("GET", "/api/files/{fileId}/url", Access::session, bind(url_route));
}

}  // namespace qv::files
