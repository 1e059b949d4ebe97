/*
 * Answers the HTTP requests for notes, their folders and their tags. A handler first checks path
 * ids, query parameters and the JSON body, then runs one callback on a Store inside a transaction,
 * through read() for lookups or write() for changes, and answers with JSON or with an empty 204.
 * Getting, creating, changing and trashing a single note go through the shared operations instead,
 * whose own write() takes the same account lock. Body errors collect on a BodyReader, so finish()
 * comes after the last field and before the transaction. add_routes ties the handlers to their
 * methods and paths.
 */
#include "areas/notes/routes.h"

#include <boost/json.hpp>
#include <set>

#include "areas/notes/links.h"
#include "areas/notes/listing.h"
#include "areas/notes/note_fields.h"
#include "areas/notes/note_input.h"
#include "areas/notes/operations.h"
#include "areas/notes/store.h"
#include "areas/notes/text.h"
#include "core/body.h"
#include "core/cursor.h"
#include "core/fields.h"
#include "search/note_search.h"

namespace qv::notes {

namespace json = boost::json;

namespace {

constexpr std::size_t kNoteBodyLimit =
    4 * 1024 * 1024;  // bytes of JSON: 500,000 characters and escapes
// The largest page a client may ask for; the children listings also use it as their default.
constexpr std::size_t kPageLimit = 100;

using Handler = ServiceHandler;

http::Response ok(json::value v) { return http::Response::json(200, v); }

// A path id: another account's id and a malformed one both answer not_found.
std::string path_id(http::ApiContext& ctx, std::string_view name) {
  const auto& raw = ctx.param(name);
  if (fields::check_record_id(raw)) throw not_found();
  // Lower-cased so that both casings of an id address the same row.
  return text::lower(raw);
}

// Absent and empty both mean "no folder", so `?folderId=` lists the same as leaving it out. Unlike
// a path id, a malformed value is answered as a field error, since here the client sent a
// parameter and not an address.
std::optional<std::string> query_id(http::ApiContext& ctx, std::string_view name) {
  auto v = ctx.request.query_param(name);
  if (!v || v->empty()) return std::nullopt;
  if (fields::check_record_id(*v)) {
    throw invalid({{std::string(name), "invalid", "Must be a folder id"}});
  }
  return text::lower(*v);
}

// A name that fails the check is still returned, trimmed, and a missing one comes back as an empty
// string. The error lives only on `in`, so callers have to call in.finish() before they use the
// result.
std::string folder_name_field(BodyReader& in) {
  auto name = in.string("name", true);
  if (!name) return {};
  if (auto message = fields::check_record_name(*name)) in.fail("name", *message);
  return fields::trim(*name);
}

// Runs a change in one transaction. One account's notes changes run one
// after the other (SQLite has one writer; PostgreSQL takes a lock per
// account), so that picking a free name and checking a version see every
// earlier change. Should two still meet at the unique index, the loser tries
// again and, seeing the winner's row, picks the next name or answers the clash.
template <class F>
auto write(Services& s, http::ApiContext& ctx, F&& f) {
  // Up to three runs. `f` may therefore run more than once and should change nothing outside its
  // transaction, or a repeat would see the leftovers of the failed run. Each run builds a fresh
  // Store and reads the rows again.
  for (int attempt = 1;; ++attempt) {
    try {
      return s.db.write_value([&](db::Connection& c) {
        // Taken before the Store reads anything and held by PostgreSQL until the transaction ends.
        // The "notes:" key has to stay the same as in the operations' write(), or changes made
        // through the two paths would no longer wait for each other. Two accounts whose hashes
        // collide merely wait for one another.
        if (s.db.dialect() == db::Dialect::postgres) {
          c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"notes:" + ctx.account_id()});
        }
        Store store(c, s.db.dialect(), ctx.account_id());
        return f(store);
      });
    } catch (const db::ConstraintViolation&) {
      if (attempt == 3) throw conflict("That name is already taken here.");
    }
  }
}

// Lookups take no account lock and are not repeated, so `f` must not change rows here.
template <class F>
auto read(Services& s, http::ApiContext& ctx, F&& f) {
  return s.db.read_value([&](db::Connection& c) {
    Store store(c, s.db.dialect(), ctx.account_id());
    return f(store);
  });
}

// Reads `limit` and `cursor` in the same way for every paged listing. The caller picks the page
// size used when no limit is sent; the upper bound is kPageLimit for all of them.
cursor::PageRequest page_of(http::ApiContext& ctx, Services& s, std::size_t default_limit) {
  const auto limit = ctx.request.query_param("limit");
  const auto after = ctx.request.query_param("cursor");
  return cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      after ? std::optional<std::string_view>(*after) : std::nullopt, default_limit, kPageLimit);
}

// Shared by the plain and the expanded listing, so both accept the same parameters. An absent or
// empty order or foldersFirst leaves the default that ChildrenRequest itself carries; a bad value
// throws at once, before a transaction is opened.
ChildrenRequest children_request(http::ApiContext& ctx, Services& s) {
  ChildrenRequest r;
  r.folder_id = query_id(ctx, "folderId");
  if (auto order = ctx.request.query_param("order"); order && !order->empty()) {
    auto parsed = parse_order(*order);
    if (!parsed) throw invalid({{"order", "invalid", "Choose one of the six orders"}});
    r.order = *parsed;
  }
  if (auto first = ctx.request.query_param("foldersFirst"); first && !first->empty()) {
    // Only the two exact words count: "1" or "True" is refused and not read as false.
    if (*first != "true" && *first != "false") {
      throw invalid({{"foldersFirst", "invalid", "Must be true or false"}});
    }
    r.folders_first = *first == "true";
  }
  const auto page = page_of(ctx, s, kPageLimit);
  r.limit = page.limit;
  r.after = page.after;
  return r;
}

// --- notes ------------------------------------------------------------------

http::Response get_tree(http::ApiContext& ctx, Services& s) {
  return ok(read(s, ctx, [](Store& st) { return tree(st); }));
}

http::Response get_children(http::ApiContext& ctx, Services& s) {
  const auto r = children_request(ctx, s);
  return ok(read(s, ctx, [&](Store& st) { return children(st, s.secret_key, r); }));
}

http::Response get_expanded(http::ApiContext& ctx, Services& s) {
  const auto r = children_request(ctx, s);
  return ok(read(s, ctx, [&](Store& st) { return expanded(st, s.secret_key, r); }));
}

http::Response get_note(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "noteId");
  // Also answers for a note in the trash, because the lookup behind it does not filter on the
  // deletion time.
  return ok(operations::get_note(s, ctx.account_id(), id));
}

http::Response create_note(http::ApiContext& ctx, Services& s) {
  return ok(operations::create_note(s, ctx.account_id(), ctx.body_object()));
}

http::Response patch_note(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "noteId");
  return ok(operations::update_note(s, ctx.account_id(), id, ctx.body_object()));
}

http::Response trash_note(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "noteId");
  operations::trash_note(s, ctx.account_id(), id);
  return http::Response::no_content();
}

http::Response restore_note(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "noteId");
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.restore_note(id); })));
}

http::Response purge_note(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "noteId");
  // write() passes on what the callback returns, so a change without a result returns a 0 that
  // nobody reads. The other handlers that answer 204 do the same.
  write(s, ctx, [&](Store& st) {
    st.purge_note(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response get_note_trash(http::ApiContext& ctx, Services& s) {
  const auto page = page_of(ctx, s, 50);
  return ok(read(s, ctx,
                 [&](Store& st) { return note_trash(st, s.secret_key, page.limit, page.after); }));
}

http::Response empty_trash(http::ApiContext& ctx, Services& s) {
  write(s, ctx, [&](Store& st) {
    st.empty_trash();
    return 0;
  });
  return http::Response::no_content();
}

http::Response get_backlinks(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "noteId");
  return ok(read(s, ctx, [&](Store& st) { return backlinks(st, id); }));
}

http::Response get_links(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "noteId");
  return ok(read(s, ctx, [&](Store& st) { return outgoing_links(st, id); }));
}

http::Response get_blocks(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "noteId");
  return ok(read(s, ctx, [&](Store& st) { return blocks(st, id); }));
}

http::Response post_resolve(http::ApiContext& ctx, Services& s) {
  // Kept in a local because `list` points into it until the loop below is done.
  const auto body = ctx.body_object();
  BodyReader in(body);
  std::vector<std::string> ids;
  const auto* list = array_field(in, body, "ids");
  // array_field gives nullptr for a missing list and for a value that is no list. in.ok() tells
  // them apart: the second has already been recorded as "Must be a list" and should not also be
  // called "Required".
  if (!list && in.ok()) in.fail("ids", "Required");
  if (list) {
    if (list->size() > kResolveMax) in.fail("ids", "At most 200 ids");
    // Stops at kResolveMax, so an oversized list yields the one error about its length and not
    // also an error for each entry beyond the limit.
    for (std::size_t i = 0; i < list->size() && i < kResolveMax; ++i) {
      const auto& v = (*list)[i];
      if (!v.is_string() || fields::check_record_id(v.as_string())) {
        in.fail("ids/" + std::to_string(i), "Must be a note id");
      } else {
        ids.push_back(text::lower(v.as_string()));
      }
    }
  }
  in.finish();
  // std::unique only drops equal neighbours, hence the sort. An id sent twice, or in two casings,
  // is looked up once; the order of the request is lost.
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ok(read(s, ctx, [&](Store& st) { return resolve(st, ids); }));
}

http::Response get_search(http::ApiContext& ctx, Services& s) {
  const auto q = ctx.request.query_param("q").value_or("");
  std::size_t limit = 30;
  if (auto l = ctx.request.query_param("limit")) {
    // Search has no further pages, so only the limit is taken from the shared reader. It is called
    // with no cursor, just to apply the same checks and upper bound as the listings.
    limit =
        cursor::read_page_request(s.secret_key, std::string_view(*l), std::nullopt, 30, kPageLimit)
            .limit;
  }
  // Parsed before read(), so that the transaction covers the lookup alone.
  const auto query = search::parse_note_query(q);
  const auto hits = read(s, ctx, [&](Store& st) {
    return search::search_notes(st.connection(), st.dialect(), st.account(), query, limit);
  });
  json::array out;
  for (const auto& h : hits) {
    out.emplace_back(json::object{{"id", h.id}, {"title", h.title}, {"snippet", h.snippet}});
  }
  return ok(out);
}

http::Response get_graph(http::ApiContext& ctx, Services& s) {
  return ok(read(s, ctx, [](Store& st) { return graph(st); }));
}

// --- folders ----------------------------------------------------------------

http::Response create_folder(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = folder_name_field(in);
  std::optional<std::string> parent;
  // For a new folder, absent and null mean the same: the top level.
  if (auto p = id_field(in, body, "parentId")) parent = *p;
  in.finish();
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.create_folder(name, parent); })));
}

http::Response rename_folder(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "folderId");
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = folder_name_field(in);
  in.finish();
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.rename_folder(id, name); })));
}

http::Response move_folder(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "folderId");
  const auto body = ctx.body_object();
  BodyReader in(body);
  std::optional<std::string> parent;
  // Here null and absent differ. Null moves the folder to the top level, while leaving the field
  // out says nothing about a target, so it is an error and not a silent move.
  if (!body.contains("parentId")) in.fail("parentId", "Required");
  if (auto p = id_field(in, body, "parentId")) parent = *p;
  in.finish();
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.move_folder(id, parent); })));
}

http::Response trash_folder(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "folderId");
  write(s, ctx, [&](Store& st) {
    st.trash_folder(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response restore_folder(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "folderId");
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.restore_folder(id); })));
}

http::Response purge_folder(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "folderId");
  write(s, ctx, [&](Store& st) {
    st.purge_folder(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response get_folder_trash(http::ApiContext& ctx, Services& s) {
  const auto page = page_of(ctx, s, 50);
  return ok(read(
      s, ctx, [&](Store& st) { return folder_trash(st, s.secret_key, page.limit, page.after); }));
}

// --- tags -------------------------------------------------------------------

std::optional<std::string> tag_name_field(BodyReader& in, bool required) {
  auto name = in.string("name", required);
  if (!name) return std::nullopt;
  // Normalized first, so that the check judges the form that would be stored.
  auto tag = normalize_tag(*name);
  if (auto message = check_tag(tag)) {
    in.fail("name", *message);
    return std::nullopt;
  }
  return tag;
}

// No value comes back both for an absent colour and for a bad one; only the second leaves an error
// on `in`. What is returned is the normalized form, not the text as sent.
std::optional<std::string> color_field(BodyReader& in) {
  auto color = in.string("color");
  if (!color) return std::nullopt;
  auto normalized = fields::normalize_color(*color);
  if (!normalized) in.fail("color", "Choose a colour such as #3b82f6");
  return normalized;
}

http::Response get_tags(http::ApiContext& ctx, Services& s) {
  // The filter gets the same normalization as stored tag names, so that it can match them whatever
  // way it was typed.
  const auto q = normalize_tag(ctx.request.query_param("q").value_or(""));
  const auto page = page_of(ctx, s, 50);
  return ok(
      read(s, ctx, [&](Store& st) { return tags(st, s.secret_key, q, page.limit, page.after); }));
}

http::Response create_tag(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = tag_name_field(in, true);
  const auto color = color_field(in);
  // Has to stay ahead of the write: a missing or bad name leaves `name` empty, and *name is read
  // below.
  in.finish();
  return ok(to_json(write(s, ctx, [&](Store& st) { return st.create_tag(*name, color); })));
}

http::Response patch_tag(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "tagId");
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = tag_name_field(in, false);
  // color_field cannot tell "not sent" from "no colour", so the presence of the key is passed on
  // separately. With set_color true and no colour, the Store writes NULL and the tag loses its
  // colour.
  const bool set_color = body.contains("color");
  const auto color = color_field(in);
  in.finish();
  return ok(
      to_json(write(s, ctx, [&](Store& st) { return st.update_tag(id, name, set_color, color); })));
}

http::Response delete_tag(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "tagId");
  write(s, ctx, [&](Store& st) {
    st.delete_tag(id);
    return 0;
  });
  return http::Response::no_content();
}

}  // namespace

void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto bind = [&s](Handler fn) { return bind_services(s, fn); };
  // Registers with Access::session in one place, so no route here can be added with another access
  // level by oversight. max_body is in bytes and is passed on as 0 when a route names none.
  auto add = [&](const char* method, const char* path, Handler fn, std::size_t max_body = 0) {
    api.add(method, path, Access::session, bind(fn), max_body);
  };
  add("GET", "/api/notes/tree", get_tree);
  add("GET", "/api/notes/children", get_children);
  add("GET", "/api/notes/children/expanded", get_expanded);
  add("GET", "/api/notes/graph", get_graph);
  add("GET", "/api/notes/search", get_search);
  add("POST", "/api/notes/resolve", post_resolve, 64 * 1024);
  add("GET", "/api/notes/trash", get_note_trash);
  // Has the same shape as DELETE /api/notes/{noteId} below, so the literal path must win over the
  // parameter. The same holds for the other fixed words under /api/notes.
  add("DELETE", "/api/notes/trash", empty_trash);
  add("POST", "/api/notes", create_note, kNoteBodyLimit);
  add("GET", "/api/notes/{noteId}", get_note);
  // Create and patch carry whole note bodies and so get the large limit; the other JSON routes
  // take only names, ids or colours and stay at 64 KB or less.
  add("PATCH", "/api/notes/{noteId}", patch_note, kNoteBodyLimit);
  add("DELETE", "/api/notes/{noteId}", trash_note);
  add("POST", "/api/notes/{noteId}/restore", restore_note);
  add("DELETE", "/api/notes/{noteId}/purge", purge_note);
  add("GET", "/api/notes/{noteId}/backlinks", get_backlinks);
  add("GET", "/api/notes/{noteId}/links", get_links);
  add("GET", "/api/notes/{noteId}/blocks", get_blocks);

  add("POST", "/api/note-folders", create_folder, 16 * 1024);
  add("GET", "/api/note-folders/trash", get_folder_trash);
  add("PATCH", "/api/note-folders/{folderId}", rename_folder, 16 * 1024);
  add("DELETE", "/api/note-folders/{folderId}", trash_folder);
  // Moving is a route of its own because PATCH on a folder reads only the name.
  add("POST", "/api/note-folders/{folderId}/move", move_folder, 16 * 1024);
  add("POST", "/api/note-folders/{folderId}/restore", restore_folder);
  add("DELETE", "/api/note-folders/{folderId}/purge", purge_folder);

  add("GET", "/api/note-tags", get_tags);
  add("POST", "/api/note-tags", create_tag, 16 * 1024);
  add("PATCH", "/api/note-tags/{tagId}", patch_tag, 16 * 1024);
  add("DELETE", "/api/note-tags/{tagId}", delete_tag);
}

}  // namespace qv::notes
