/*
 * Turns HTTP requests under /api/diagrams into Store calls and the results into JSON. A handler
 * that names a diagram checks the path id first; one with a body reads its fields through a
 * BodyReader and calls finish() before it touches the database. The work then runs inside read or
 * write, on a Store bound to the session's account. Both lists share one cursor scheme: after_of
 * accepts a cursor only for the list that issued it, and page_json encodes the next one.
 */
#include "areas/diagrams/routes.h"

#include <boost/json.hpp>

#include "areas/diagrams/store.h"
#include "core/body.h"
#include "core/cursor.h"
#include "core/fields.h"

namespace qv::diagrams {

namespace {

namespace json = boost::json;

constexpr std::size_t kPageDefault = 12;
constexpr std::size_t kPageMax = 100;
// A scene is at most 16 MiB of UTF-8; inside a JSON request its quotes and
// backslashes are escaped, so the request may be larger than the scene.
constexpr std::size_t kSceneMax = 16 * 1024 * 1024;
// Two and a half times kSceneMax. A 16 MiB scene made wholly of quotes and backslashes would
// double to 32 MiB and still fit beside the name and version.
constexpr std::size_t kSaveBodyLimit = 40 * 1024 * 1024;
constexpr std::size_t kSmallBodyLimit = 16 * 1024;

json::object to_json(const Diagram& d) {
  json::object o{{"id", d.id},
                 {"name", d.name},
                 {"version", d.version},
                 {"scene", d.scene},
                 {"createdAt", d.created_at},
                 {"updatedAt", d.updated_at}};
  // A live diagram has no deletedAt key at all, rather than a null one.
  if (d.deleted_at) o["deletedAt"] = *d.deleted_at;
  return o;
}

// Ids in paths that are not UUIDs name nothing.
std::string path_id(http::ApiContext& ctx) {
  const auto& id = ctx.param("diagramId");
  if (fields::check_record_id(id)) throw not_found("There is no such diagram.");
  return id;
}

// The Store and its connection last only as long as the callback, so f must return a value that
// refers to neither. Callbacks with nothing to report return 0.
template <class F>
auto write(Services& s, http::ApiContext& ctx, F&& f) {
  return s.db.write_value([&](db::Connection& c) {
    Store store(c, s.db.dialect(), ctx.account_id());
    return f(store);
  });
}

template <class F>
auto read(Services& s, http::ApiContext& ctx, F&& f) {
  return s.db.read_value([&](db::Connection& c) {
    Store store(c, s.db.dialect(), ctx.account_id());
    return f(store);
  });
}

// An empty result means either that the field is absent or that it was refused. Only `in` knows
// which, so callers must run finish() before they act on it. An accepted name comes back trimmed.
std::optional<std::string> name_field(BodyReader& in, bool required) {
  auto v = in.string("name", required);
  if (!v) return std::nullopt;
  if (auto message = fields::check_record_name(*v)) {
    in.fail("name", *message);
    return std::nullopt;
  }
  return fields::trim(*v);
}

// The scene must be the text of a JSON object with an `elements` list.
std::optional<std::string> scene_field(BodyReader& in) {
  auto v = in.string("scene");
  if (!v) return std::nullopt;
  // Counts bytes, not characters, and comes before the parse so that an oversized text is not
  // parsed.
  if (v->size() > kSceneMax) {
    in.fail("scene", "A diagram can be at most 16 MiB");
    return std::nullopt;
  }
  boost::system::error_code ec;
  const auto parsed = json::parse(*v, ec);
  // A parse error, a value that is not an object and a missing key all end as a null pointer and
  // share one message. `{"elements":[]}` passes; `[]` and `{"elements":{}}` do not.
  const auto* o = ec ? nullptr : parsed.if_object();
  const auto* elements = o ? o->if_contains("elements") : nullptr;
  if (!elements || !elements->is_array()) {
    in.fail("scene", "Must be a diagram scene: a JSON object with a list of elements");
    return std::nullopt;
  }
  // The parsed value served only the check. The text goes on as received, so its spacing and key
  // order survive storage.
  return v;
}

// A cursor carries the scope fields of its list beside the position. Each field must equal the
// current request's: a cursor issued for the search "map" fails on "q" when sent with "plan", and
// a trash cursor fails on "l" in the live list.
std::optional<After> after_of(const cursor::PageRequest& page, const json::object& list) {
  if (!page.after) return std::nullopt;
  const auto& p = *page.after;
  for (const auto& [k, v] : list) {
    const auto* got = p.if_contains(k);
    if (!got || *got != v) throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
  }
  const auto* at = p.if_contains("t");
  const auto* id = p.if_contains("i");
  if (!at || !at->is_string() || !id || !id->is_string()) {
    throw invalid({{"cursor", "invalid", "This cursor is not valid here"}});
  }
  return After{std::string(at->as_string()), std::string(id->as_string())};
}

cursor::PageRequest page_of(http::ApiContext& ctx, Services& s) {
  const auto limit = ctx.request.query_param("limit");
  const auto after = ctx.request.query_param("cursor");
  return cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      after ? std::optional<std::string_view>(*after) : std::nullopt, kPageDefault, kPageMax);
}

// `list` is taken by value because the position is added to it; the caller's scope stays as it
// was.
json::object page_json(const Page& page, Services& s, json::object list, bool trash) {
  json::array items;
  for (const auto& d : page.items) items.push_back(to_json(d));
  json::value next = nullptr;
  if (page.more && !page.items.empty()) {
    const auto& last = page.items.back();
    // Must be the column the Store sorted by, or the next page would start in the wrong place.
    // Rows from trashed() have deleted_at set, so the dereference holds for them.
    list["t"] = trash ? *last.deleted_at : last.updated_at;
    list["i"] = last.id;
    next = cursor::encode(s.secret_key, list);
  }
  return {{"items", std::move(items)}, {"nextCursor", std::move(next)}};
}

http::Response list(http::ApiContext& ctx, Services& s) {
  ListRequest req;
  if (auto q = ctx.request.query_param("q")) req.search = fields::trim(*q);
  const auto page = page_of(ctx, s);
  // The search enters the scope after trimming, so " map " and "map" can continue each other's
  // pages.
  const json::object scope{{"a", ctx.account_id()}, {"l", "list"}, {"q", req.search}};
  req.limit = page.limit;
  req.after = after_of(page, scope);
  const auto result = read(s, ctx, [&](Store& st) { return st.list(req); });
  return http::Response::json(200, page_json(result, s, scope, false));
}

http::Response trash_list(http::ApiContext& ctx, Services& s) {
  const auto page = page_of(ctx, s);
  const json::object scope{{"a", ctx.account_id()}, {"l", "trash"}};
  const auto after = after_of(page, scope);
  const auto result = read(s, ctx, [&](Store& st) { return st.trashed(page.limit, after); });
  return http::Response::json(200, page_json(result, s, scope, true));
}

http::Response create(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = name_field(in, true);
  // The name is dereferenced next, so a missing or refused one has to end the request here.
  in.finish();
  return http::Response::json(200,
                              to_json(write(s, ctx, [&](Store& st) { return st.create(*name); })));
}

http::Response get(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  return http::Response::json(200, to_json(read(s, ctx, [&](Store& st) { return st.live(id); })));
}

http::Response patch(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  const auto body = ctx.body_object();
  BodyReader in(body);
  const auto name = name_field(in, false);
  const auto scene = scene_field(in);
  std::optional<std::int64_t> version;
  // Tests for the key, not for an accepted scene, so a missing version is reported together with a
  // bad scene. Past finish(), a scene implies a version.
  if (in.has("scene")) {
    version = in.integer("version", true);
  }
  in.finish();
  const auto saved = write(s, ctx, [&](Store& st) {
    // Renaming first lets the diagram returned by save_scene carry the new name. It does not raise
    // the version, so the caller's version still matches. With neither field the diagram is
    // returned unchanged.
    if (name) st.rename(id, *name);
    if (scene) return st.save_scene(id, *scene, *version);
    return st.live(id);
  });
  return http::Response::json(200, to_json(saved));
}

http::Response trash(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  write(s, ctx, [&](Store& st) {
    st.trash(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response restore(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  return http::Response::json(200,
                              to_json(write(s, ctx, [&](Store& st) { return st.restore(id); })));
}

// Works on trashed diagrams only; a live one is answered as not found.
http::Response purge(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx);
  write(s, ctx, [&](Store& st) {
    st.purge(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response empty_trash(http::ApiContext& ctx, Services& s) {
  write(s, ctx, [&](Store& st) {
    st.empty_trash();
    return 0;
  });
  return http::Response::no_content();
}

}  // namespace

void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto add = [&](const char* method, const char* path, ServiceHandler fn,
                 std::size_t max_body = 0) {
    api.add(method, path, Access::session, bind_services(s, fn), max_body);
  };
  add("GET", "/api/diagrams", list);
  add("POST", "/api/diagrams", create, kSmallBodyLimit);
  // This path also fits {diagramId} with "trash" as the id, which path_id would refuse, so the
  // literal route has to win.
  add("GET", "/api/diagrams/trash", trash_list);
  add("DELETE", "/api/diagrams/trash", empty_trash);
  add("GET", "/api/diagrams/{diagramId}", get);
  // The one route that carries a scene, hence the large body limit.
  add("PATCH", "/api/diagrams/{diagramId}", patch, kSaveBodyLimit);
  add("DELETE", "/api/diagrams/{diagramId}", trash);
  add("POST", "/api/diagrams/{diagramId}/restore", restore);
  add("DELETE", "/api/diagrams/{diagramId}/purge", purge);
}

}  // namespace qv::diagrams
