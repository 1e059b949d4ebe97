#include "areas/chats/routes.h"

#include <boost/json.hpp>

#include "areas/chats/input.h"
#include "areas/chats/store.h"
#include "areas/notes/text.h"
#include "assistant/delete_requests.h"
#include "assistant/reply.h"
#include "assistant/runs.h"
#include "core/body.h"
#include "core/cursor.h"
#include "core/fields.h"
#include "http/event_stream.h"

namespace qv::chats {

namespace json = boost::json;

namespace {

constexpr std::size_t kSmallBody = 16 * 1024;
constexpr std::size_t kSendBody = 1024 * 1024;  // 100,000 code points of up to 4 bytes, and more

http::Response ok(json::value v) { return http::Response::json(200, v); }

// An id of the wrong shape gets the same not-found answer as an unknown record. Lower-casing lets
// either case of the hex digits name the same record.
std::string path_id(http::ApiContext& ctx, std::string_view name) {
  const auto& raw = ctx.param(name);
  if (fields::check_record_id(raw)) throw not_found();
  return notes::text::lower(raw);
}

// Changes run one after the other per account (SQLite has one writer;
// PostgreSQL takes a lock per account), so positions and message counts are
// read and written as one step.
template <class F>
auto write(Services& s, http::ApiContext& ctx, F&& f) {
  // The lock must come before f's first read, or two requests could both work from the same old
  // positions. It is a transaction lock, so PostgreSQL drops it at commit or rollback. Two
  // accounts whose keys hash alike merely wait for each other.
  return s.db.write_value([&](db::Connection& c) {
    if (s.db.dialect() == db::Dialect::postgres) {
      c.run("SELECT pg_advisory_xact_lock(hashtext(?))", {"chats:" + ctx.account_id()});
    }
    Store store(c, s.db.dialect(), ctx.account_id());
    return f(store);
  });
}

template <class F>
auto read(Services& s, http::ApiContext& ctx, F&& f) {
  // Takes no account lock, so f should only read. The Store ends with the lambda, so f must return
  // values and not references into it.
  return s.db.read_value([&](db::Connection& c) {
    Store store(c, s.db.dialect(), ctx.account_id());
    return f(store);
  });
}

cursor::PageRequest page_of(http::ApiContext& ctx, Services& s, std::size_t def, std::size_t max) {
  const auto limit = ctx.request.query_param("limit");
  const auto after = ctx.request.query_param("cursor");
  // The string views point into `limit` and `after`, which therefore have to stay alive as locals
  // until the call returns.
  return cursor::read_page_request(
      s.secret_key, limit ? std::optional<std::string_view>(*limit) : std::nullopt,
      after ? std::optional<std::string_view>(*after) : std::nullopt, def, max);
}

// A cursor of this account and list: (list, sort key, id).
After position_of(const std::optional<json::object>& after, const std::string& account,
                  std::string_view list) {
  if (!after) return std::nullopt;
  const auto* a = after->if_contains("a");
  const auto* l = after->if_contains("l");
  const auto* k = after->if_contains("k");
  const auto* i = after->if_contains("i");
  // The four members must be strings, and account and list must match. A cursor from "recents"
  // sent to the trash list is refused, since its key would be compared with another column's
  // values.
  if (!a || !l || !k || !i || !a->is_string() || !l->is_string() || !k->is_string() ||
      !i->is_string() || a->as_string() != account || l->as_string() != list) {
    throw invalid({{"cursor", "invalid", "This list position is not valid"}});
  }
  return std::make_pair(std::string(k->as_string()), std::string(i->as_string()));
}

// Writes the four members that position_of reads back; the two must change together.
json::value next_cursor(Services& s, const std::string& account, std::string_view list,
                        const std::string& key, const std::string& id) {
  return json::value(cursor::encode(
      s.secret_key, json::object{{"a", account}, {"l", list}, {"k", key}, {"i", id}}));
}

json::object page(json::array items, json::value next) {
  return json::object{{"items", std::move(items)}, {"nextCursor", std::move(next)}};
}

// Takes the Store so that the chat and its messages are read within the caller's one database
// call. With no active leaf the field is still present, as null.
json::object detail(Store& st, const ChatSummary& chat) {
  json::array messages;
  for (const auto& m : st.messages(chat.id)) messages.push_back(to_json(m));
  auto o = to_json(chat);
  o["settings"] = to_json(chat.settings);
  o["activeLeafId"] = chat.active_leaf_id ? json::value(*chat.active_leaf_id) : json::value();
  o["messages"] = std::move(messages);
  return o;
}

// --- chats -------------------------------------------------------------------

http::Response list_chats(http::ApiContext& ctx, Services& s) {
  const auto filed = ctx.request.query_param("filed");
  // An empty value, as in `?filed=`, is let through and falls to the recents list below, the same
  // as "false" or no parameter.
  if (filed && *filed != "true" && *filed != "false" && !filed->empty()) {
    throw invalid({{"filed", "invalid", "Must be true or false"}});
  }
  const auto& account = ctx.account_id();
  if (filed && *filed == "true") {
    // The Saved tree in tree order, by offset: pages of 100.
    const auto req = page_of(ctx, s, 100, 100);
    const auto after = position_of(req.after, account, "tree");
    // A tree cursor carries an offset as decimal text in its key, with an empty id. With 250 chats
    // and a limit of 100 the pages start at 0, 100 and 200; the last holds 50, so end is 250 and
    // no cursor follows.
    const std::size_t from = after ? std::stoul(after->first) : 0;
    const auto chats = read(s, ctx, [&](Store& st) { return st.tree_chats(); });
    json::array items;
    for (std::size_t i = from; i < chats.size() && items.size() < req.limit; ++i) {
      items.push_back(to_json(chats[i]));
    }
    const auto end = from + items.size();
    json::value next = nullptr;
    if (end < chats.size()) next = next_cursor(s, account, "tree", std::to_string(end), "");
    return ok(page(std::move(items), std::move(next)));
  }
  const auto req = page_of(ctx, s, 50, 100);
  const auto after = position_of(req.after, account, "recents");
  // Asks for one row more than the page holds, to learn whether another page follows. With a limit
  // of 50, a 51st row is cut off again and the cursor names the 50th, so the next page begins with
  // the row that was dropped.
  auto chats = read(s, ctx, [&](Store& st) { return st.recents(req.limit + 1, after); });
  json::value next = nullptr;
  if (chats.size() > req.limit) {
    chats.resize(req.limit);
    next = next_cursor(s, account, "recents", chats.back().updated_at, chats.back().id);
  }
  json::array items;
  for (const auto& c : chats) items.push_back(to_json(c));
  return ok(page(std::move(items), std::move(next)));
}

http::Response list_trash(http::ApiContext& ctx, Services& s) {
  const auto req = page_of(ctx, s, 50, 100);
  const auto& account = ctx.account_id();
  const auto after = position_of(req.after, account, "trash");
  auto chats = read(s, ctx, [&](Store& st) { return st.trash(req.limit + 1, after); });
  json::value next = nullptr;
  if (chats.size() > req.limit) {
    chats.resize(req.limit);
    // The trash cursor uses the deletion time as its key, where recents uses updated_at. The
    // dereference relies on st.trash() returning just chats that have a deletion time.
    next = next_cursor(s, account, "trash", *chats.back().deleted_at, chats.back().id);
  }
  json::array items;
  for (const auto& c : chats) items.push_back(to_json(c));
  return ok(page(std::move(items), std::move(next)));
}

http::Response empty_trash(http::ApiContext& ctx, Services& s) {
  // The 0 is a filler: write() hands back what the lambda returns, and here there is nothing to
  // report.
  write(s, ctx, [&](Store& st) {
    st.empty_trash();
    return 0;
  });
  return http::Response::no_content();
}

http::Response get_chat(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  return ok(read(s, ctx, [&](Store& st) { return detail(st, st.require_chat(id)); }));
}

http::Response rename_chat(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  const auto body = ctx.body_object();
  BodyReader r(body);
  auto title = r.string("title", true);
  if (title) {
    if (auto e = fields::check_record_name(*title)) r.fail("title", *e);
  }
  // finish() does not return when an error was recorded, including a missing title, which is what
  // allows *title on the next line.
  r.finish();
  const auto trimmed = fields::trim(*title);
  // The chat is read again after the rename, in the same write, so the answer shows the stored row
  // and not the input.
  return ok(write(s, ctx, [&](Store& st) {
    st.rename_chat(id, trimmed);
    return to_json(st.require_chat(id));
  }));
}

http::Response trash_chat(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  write(s, ctx, [&](Store& st) {
    st.trash_chat(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response restore_chat(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  return ok(write(s, ctx, [&](Store& st) {
    st.restore_chat(id);
    return to_json(st.require_chat(id));
  }));
}

http::Response purge_chat(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  write(s, ctx, [&](Store& st) {
    st.purge_chat(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response put_settings(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  const auto body = ctx.body_object();
  BodyReader r(body);
  // No base is passed, so this replaces the settings as a whole: a body of {"cost":"cheap"} puts
  // speed and style back to their defaults, whatever the chat had. The empty prefix names errors
  // "cost", where a send names them "settings/cost".
  const auto settings = read_settings(r, &body, "");
  r.finish();
  return ok(write(s, ctx, [&](Store& st) {
    st.set_settings(id, settings);
    return detail(st, st.require_chat(id));
  }));
}

http::Response put_active(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  const auto body = ctx.body_object();
  BodyReader r(body);
  const auto raw = r.string("messageId", true);
  r.finish();
  // Tested after finish(), because raw is empty until the field is known to be present. An id of
  // the wrong shape is answered as a message that is gone, not as a field error.
  if (fields::check_record_id(*raw)) throw not_found("This message no longer exists.");
  const auto message = notes::text::lower(*raw);
  write(s, ctx, [&](Store& st) {
    st.activate(id, message);
    return 0;
  });
  return http::Response::no_content();
}

http::Response put_preferred(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  const auto message = path_id(ctx, "messageId");
  write(s, ctx, [&](Store& st) {
    st.prefer(id, message);
    return 0;
  });
  return http::Response::no_content();
}

http::Response fork_chat(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  // The body is optional here: an empty one stands for {}, which leaves `message` unset, and
  // st.fork receives it that way.
  const auto body = ctx.request.body.empty() ? json::object{} : ctx.body_object();
  BodyReader r(body);
  const auto message = read_id(r, "messageId");
  r.finish();
  return ok(write(s, ctx, [&](Store& st) { return detail(st, st.fork(id, message)); }));
}

// --- replies -------------------------------------------------------------------

http::Response streamed(std::shared_ptr<http::EventQueue> events) {
  // For replies still being produced: the response shares ownership of the queue that Runs::start
  // returned. The path without a provider uses http::sse_response instead, with events that are
  // complete by then.
  http::Response r;
  r.status = 200;
  http::sse_headers(r);
  r.events = std::move(events);
  return r;
}

http::Response send(http::ApiContext& ctx, Services& s, assistant::Runs& runs) {
  const auto in = read_send_input(ctx.body_object());
  // With runs configured, nothing is stored here; chat, parent, settings and files go to
  // Runs::start as the client sent them. The checks further down belong to the other path alone.
  if (runs.configured()) {
    assistant::RunRequest req;
    req.account = ctx.account_id();
    req.chat_id = in.chat_id;
    req.parent_id = in.parent_id;
    req.settings = in.settings;
    req.content = in.content;
    req.file_ids = in.file_ids;
    return streamed(runs.start(req));
  }
  // Chat, question and reply are stored in one write, so the account's other writes do not come
  // between them. The events go out after it has ended.
  const auto exchange = write(s, ctx, [&](Store& st) {
    std::string chat_id;
    if (in.chat_id) {
      chat_id = st.require_chat(*in.chat_id).id;
      // Settings sent with a message to an existing chat replace that chat's stored ones; without
      // them the stored ones stay.
      if (in.settings) st.set_settings(chat_id, *in.settings);
    } else {
      // A parent message needs a chat to belong to, so one sent without chatId cannot be found.
      // This is tested before create_chat, so no chat is made for such a request.
      if (in.parent_id) throw not_found("This message no longer exists.");
      chat_id = st.create_chat(in.settings.value_or(Settings{}), "").id;
    }
    NewMessage question;
    question.parent_id = in.parent_id;
    question.role = "user";
    question.status = "complete";
    question.parts.push_back(json::object{{"type", "text"}, {"text", in.content}});
    question.file_ids = in.file_ids;
    // The stored question's id is needed by the next call, which takes it as the message being
    // answered.
    const auto asked = st.add_message(chat_id, question);
    return assistant::reply_without_provider(st, chat_id, asked.id, in.content);
  });
  return http::sse_response(exchange.events);
}

http::Response retry(http::ApiContext& ctx, Services& s, assistant::Runs& runs) {
  const auto id = path_id(ctx, "chatId");
  const auto message = path_id(ctx, "messageId");
  if (runs.configured()) {
    assistant::RunRequest req;
    req.account = ctx.account_id();
    req.chat_id = id;
    req.retry_of = message;
    return streamed(runs.start(req));
  }
  const auto exchange = write(s, ctx, [&](Store& st) {
    st.require_chat(id);
    const auto reply = st.find_message(id, message);
    if (!reply) throw not_found("This message no longer exists.");
    // A retry answers the reply's parent again, so the message must be the assistant's and must
    // have a parent. A user message, or a reply at the root, is refused as a field error.
    if (reply->role != "assistant" || !reply->parent_id) {
      throw invalid({{"messageId", "invalid", "Only a reply to a question can be tried again."}});
    }
    const auto question = st.find_message(id, *reply->parent_id);
    // Rebuilds the question from its stored parts, joined without a separator: "Hi " and "there"
    // give "Hi there". Parts without a text string are skipped, and the text stays empty if the
    // parent is not found.
    std::string text;
    if (question) {
      for (const auto& p : question->parts) {
        if (const auto* t = p.as_object().if_contains("text"); t && t->is_string()) {
          text += t->as_string();
        }
      }
    }
    // Passes the old reply's parent as the question, so the new reply answers the same message and
    // the question is not stored twice.
    return assistant::reply_without_provider(st, id, *reply->parent_id, text);
  });
  return http::sse_response(exchange.events);
}

http::Response stop(http::ApiContext& ctx, Services& s, assistant::Runs& runs) {
  const auto id = path_id(ctx, "chatId");
  // Called for its check; the returned id is dropped. It comes first so that runs.stop is reached
  // only once require_chat has accepted the chat for this account.
  read(s, ctx, [&](Store& st) { return st.require_chat(id).id; });
  runs.stop(ctx.account_id(), id);
  return http::Response::no_content();
}

http::Response answer_delete_request(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "chatId");
  const auto request = path_id(ctx, "requestId");
  const auto body = ctx.body_object();
  BodyReader r(body);
  const auto confirm = r.boolean("confirm");
  // The r.ok() test keeps "Required" for a field that is really absent: if the reader has already
  // recorded an error for a wrong type, a second message is not added.
  if (!confirm && r.ok()) r.fail("confirm", "Required");
  r.finish();
  // Not wrapped in write(): answer_delete takes the services and the account and does its own
  // database work.
  return ok(assistant::answer_delete(s, ctx.account_id(), id, request, *confirm));
}

// --- folders and moves ------------------------------------------------------------

http::Response list_folders(http::ApiContext& ctx, Services& s) {
  const auto req = page_of(ctx, s, 100, 100);
  const auto& account = ctx.account_id();
  const auto after = position_of(req.after, account, "folders");
  // Same offset scheme as the Saved tree: the key is the index of the next folder. An offset past
  // the end gives an empty page without a cursor.
  const std::size_t from = after ? std::stoul(after->first) : 0;
  const auto all = read(s, ctx, [&](Store& st) { return st.folders(); });
  json::array items;
  for (std::size_t i = from; i < all.size() && items.size() < req.limit; ++i) {
    items.push_back(to_json(all[i]));
  }
  const auto end = from + items.size();
  json::value next = nullptr;
  if (end < all.size()) next = next_cursor(s, account, "folders", std::to_string(end), "");
  return ok(page(std::move(items), std::move(next)));
}

// Returns an empty string if the name is missing, so callers must call finish() before using the
// result. The name is checked as sent and trimmed afterwards.
std::string read_name(BodyReader& r) {
  auto name = r.string("name", true);
  if (name) {
    if (auto e = fields::check_record_name(*name)) r.fail("name", *e);
  }
  return name ? fields::trim(*name) : std::string();
}

http::Response create_folder(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader r(body);
  const auto name = read_name(r);
  r.finish();
  // A second reader, so that an error in the name is reported before a parentId of the wrong shape
  // throws not-found.
  BodyReader ids(body);
  const auto parent = read_id(ids, "parentId");
  ids.finish();
  return ok(write(s, ctx, [&](Store& st) { return to_json(st.create_folder(name, parent)); }));
}

http::Response rename_folder(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "folderId");
  const auto body = ctx.body_object();
  BodyReader r(body);
  const auto name = read_name(r);
  r.finish();
  return ok(write(s, ctx, [&](Store& st) {
    st.rename_folder(id, name);
    // Dereferenced without a test, so this depends on rename_folder throwing when the folder does
    // not exist.
    return to_json(*st.find_folder(id));
  }));
}

http::Response delete_folder(http::ApiContext& ctx, Services& s) {
  const auto id = path_id(ctx, "folderId");
  write(s, ctx, [&](Store& st) {
    st.delete_folder(id);
    return 0;
  });
  return http::Response::no_content();
}

http::Response move(http::ApiContext& ctx, Services& s) {
  const auto body = ctx.body_object();
  BodyReader r(body);
  const auto kind = r.string("kind", true);
  // Kind, destination, index and id are checked with one reader, so a single answer can list
  // several errors. finish() then guarantees the values dereferenced below.
  if (kind && *kind != "chat" && *kind != "folder") r.fail("kind", "Choose chat or folder");
  const auto destination = r.string("destination", true);
  if (destination && *destination != "recents" && *destination != "tree") {
    r.fail("destination", "Choose recents or tree");
  }
  const auto index = r.integer("index");
  if (index && *index < 0) r.fail("index", "At least 0");
  const auto raw_id = r.string("id", true);
  r.finish();
  if (fields::check_record_id(*raw_id)) throw not_found();
  BodyReader ids(body);
  const auto parent = read_id(ids, "parentId");
  ids.finish();
  write(s, ctx, [&](Store& st) {
    // An absent index counts as 0. `parent` may be unset, and it is passed on for either
    // destination, so judging the combination is left to Store::move.
    st.move(*kind, notes::text::lower(*raw_id), *destination, parent, index.value_or(0));
    return 0;
  });
  return http::Response::no_content();
}

}  // namespace

// `s` is captured by reference in the handlers, so the services must outlive the Api.
void add_routes(http::Api& api, Services& s) {
  using http::Access;
  auto add = [&](const char* method, const char* path, ServiceHandler fn,
                 std::size_t max_body = 0) {
    api.add(method, path, Access::session, bind_services(s, fn), max_body);
  };
  add("GET", "/api/chats", list_chats);
  add("GET", "/api/chats/trash", list_trash);
  add("DELETE", "/api/chats/trash", empty_trash);
  add("GET", "/api/chats/folders", list_folders);
  add("POST", "/api/chats/folders", create_folder, kSmallBody);
  add("PATCH", "/api/chats/folders/{folderId}", rename_folder, kSmallBody);
  add("DELETE", "/api/chats/folders/{folderId}", delete_folder);
  add("POST", "/api/chats/move", move, kSmallBody);
  // The runs live as long as the routes that start them.
  auto runs = std::make_shared<assistant::Runs>(s);
  using RunHandler = http::Response (*)(http::ApiContext&, Services&, assistant::Runs&);
  // Each handler holds a copy of the shared pointer to the same Runs object. Send, retry and stop
  // must share it, or stop could not reach a run that one of the others started.
  auto add_run = [&](const char* method, const char* path, RunHandler fn,
                     std::size_t max_body = 0) {
    api.add(
        method, path, Access::session,
        [fn, runs, &s](http::ApiContext& ctx) { return fn(ctx, s, *runs); }, max_body);
  };
  add_run("POST", "/api/chats/stream", send, kSendBody);
  add("GET", "/api/chats/{chatId}", get_chat);
  add("PATCH", "/api/chats/{chatId}", rename_chat, kSmallBody);
  add("DELETE", "/api/chats/{chatId}", trash_chat);
  add("POST", "/api/chats/{chatId}/restore", restore_chat);
  add("DELETE", "/api/chats/{chatId}/purge", purge_chat);
  add("PUT", "/api/chats/{chatId}/settings", put_settings, kSmallBody);
  add("PUT", "/api/chats/{chatId}/active", put_active, kSmallBody);
  add("PUT", "/api/chats/{chatId}/messages/{messageId}/preferred", put_preferred);
  add_run("POST", "/api/chats/{chatId}/messages/{messageId}/retry", retry);
  add("POST", "/api/chats/{chatId}/fork", fork_chat, kSmallBody);
  add_run("POST", "/api/chats/{chatId}/stop", stop);
  add("POST", "/api/chats/{chatId}/delete-requests/{requestId}", answer_delete_request, kSmallBody);
}

}  // namespace qv::chats
