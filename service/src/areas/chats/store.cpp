/*
 * Keeps an account's chats, message trees, trash and folder tree in SQL, and turns the rows into
 * structs and JSON. Messages link to a parent, so a chat can branch: path_to reads one branch
 * upwards and descend picks the way down, while the chat row holds the active leaf and the message
 * count that add_message keeps up to date. A live chat is either in the Recents (filed = 0) or in
 * the Saved tree (filed = 1, with a folder or at the top). Folders and chats under one parent
 * share a run of positions, which children reads and renumber rewrites.
 */
#include "areas/chats/store.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/clock.h"
#include "core/crypto.h"
#include "core/problem.h"

namespace qv::chats {

namespace json = boost::json;

namespace {

std::string now() { return clock::format_instant(clock::now()); }

// An absent value goes out as an explicit JSON null, so the key stays in the object.
json::value opt(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

// Binds an absent value as SQL NULL, which the IS NULL tests in children and prefer count on for
// top-level rows.
db::Value opt_value(const std::optional<std::string>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}

// chat_from reads these by number, so a column added, removed or moved here has to be matched
// there.
constexpr const char* kChatColumns =
    "id, title, filed, folder_id, position, updated_at, deleted_at, settings, active_leaf_id, "
    "message_count";

}  // namespace

// Also the stored form: create_chat and set_settings write this text and settings_from_text reads
// the same three keys back.
json::object to_json(const Settings& s) {
  return {{"cost", s.cost}, {"speed", s.speed}, {"style", s.style}};
}

// Tolerant on purpose of what is stored: text that doesn't parse, isn't an object, or has a key
// missing or not a string leaves the matching defaults of Settings in place instead of throwing.
Settings settings_from_text(const std::string& stored) {
  Settings s;
  boost::system::error_code ec;
  auto v = json::parse(stored, ec);
  if (ec || !v.is_object()) return s;
  auto& o = v.as_object();
  if (auto* x = o.if_contains("cost"); x && x->is_string()) s.cost = x->as_string();
  if (auto* x = o.if_contains("speed"); x && x->is_string()) s.speed = x->as_string();
  if (auto* x = o.if_contains("style"); x && x->is_string()) s.style = x->as_string();
  return s;
}

json::object to_json(const ChatSummary& c) {
  json::object o{{"id", c.id},
                 {"title", c.title},
                 {"filed", c.filed},
                 {"folderId", opt(c.folder_id)},
                 {"position", c.position},
                 {"updatedAt", c.updated_at}};
  // The key is present for trashed chats and left out, not null, for live ones.
  if (c.deleted_at) o["deletedAt"] = *c.deleted_at;
  return o;
}

// The parent id goes out with each message, so the receiver can rebuild the branches; seq stays
// internal.
json::object to_json(const Message& m) {
  json::array files;
  for (const auto& f : m.files) {
    files.push_back(json::object{
        {"id", f.id}, {"name", f.name}, {"contentType", f.content_type}, {"size", f.size}});
  }
  return {{"id", m.id},         {"parentId", opt(m.parent_id)}, {"role", m.role},
          {"status", m.status}, {"error", opt(m.error)},        {"parts", m.parts},
          {"files", files},     {"preferred", m.preferred}};
}

json::object to_json(const Folder& f) {
  return {{"id", f.id}, {"name", f.name}, {"parentId", opt(f.parent_id)}, {"position", f.position}};
}

// --- chats -------------------------------------------------------------------

ChatSummary Store::chat_from(const db::Row& r) {
  // The numbers are places in kChatColumns, from 0 for id to 9 for message_count.
  ChatSummary c;
  c.id = r.text(0);
  c.title = r.text(1);
  c.filed = r.flag(2);
  c.folder_id = r.optional_text(3);
  c.position = r.integer(4);
  c.updated_at = r.text(5);
  c.deleted_at = r.optional_text(6);
  c.settings = settings_from_text(r.text(7));
  c.active_leaf_id = r.optional_text(8);
  c.message_count = r.integer(9);
  return c;
}

// Shared SELECT for chats. The where and order texts are joined into the SQL as they are, so
// values belong in params, in the order of their marks. A limit of 0 means no limit.
std::vector<ChatSummary> Store::chats_where(const std::string& where, std::vector<db::Value> params,
                                            const std::string& order, std::size_t limit) {
  std::string sql = std::string("SELECT ") + kChatColumns +
                    " FROM chats WHERE account_id = ? AND " + where + " ORDER BY " + order;
  // The account's mark comes before those of the where text, so its value has to go to the front;
  // the limit's mark is last and is appended.
  params.insert(params.begin(), account_);
  if (limit) {
    sql += " LIMIT ?";
    params.emplace_back(static_cast<std::int64_t>(limit));
  }
  std::vector<ChatSummary> out;
  for (const auto& r : c_.run(sql, params).rows) out.push_back(chat_from(r));
  return out;
}

// Looks among live chats or among trashed ones, not both: a trashed chat is not found unless
// trashed is set.
std::optional<ChatSummary> Store::find_chat(const std::string& id, bool trashed) {
  auto found =
      chats_where(trashed ? "id = ? AND deleted_at IS NOT NULL" : "id = ? AND deleted_at IS NULL",
                  {id}, "id", 1);
  if (found.empty()) return std::nullopt;
  return found.front();
}

// The gate for work on live chats: a chat in the trash counts as gone here and throws not_found.
ChatSummary Store::require_chat(const std::string& id) {
  auto c = find_chat(id);
  if (!c) throw not_found("This chat no longer exists.");
  return *c;
}

// Newest first, paged by the last row seen, not by an offset. After (T5, "m") come the rows older
// than T5, then at T5 itself those with an id below "m"; the id breaks ties so that chats with
// equal times are neither skipped nor repeated between pages.
std::vector<ChatSummary> Store::recents(std::size_t limit, const After& after) {
  if (after) {
    return chats_where(
        "deleted_at IS NULL AND filed = 0 AND (updated_at < ? OR (updated_at = ? AND id < ?))",
        {after->first, after->first, after->second}, "updated_at DESC, id DESC", limit);
  }
  return chats_where("deleted_at IS NULL AND filed = 0", {}, "updated_at DESC, id DESC", limit);
}

// Same paging as recents, but keyed on the time of deletion.
std::vector<ChatSummary> Store::trash(std::size_t limit, const After& after) {
  if (after) {
    return chats_where("deleted_at IS NOT NULL AND (deleted_at < ? OR (deleted_at = ? AND id < ?))",
                       {after->first, after->first, after->second}, "deleted_at DESC, id DESC",
                       limit);
  }
  return chats_where("deleted_at IS NOT NULL", {}, "deleted_at DESC, id DESC", limit);
}

// Loads the filed chats in one query, then walks the folders to put them in the order the tree
// shows. A chat whose folder the walk doesn't reach is left out.
std::vector<ChatSummary> Store::tree_chats() {
  const auto chats = chats_where("deleted_at IS NULL AND filed = 1", {}, "position, id", 0);
  std::map<std::string, const ChatSummary*> by_id;
  // The pointers refer into chats, which is const and outlives the walk.
  for (const auto& c : chats) by_id[c.id] = &c;
  std::vector<ChatSummary> out;
  // Depth first through the folders; each level in position order.
  std::vector<std::optional<std::string>> stack{std::nullopt};
  std::function<void(const std::optional<std::string>&)> walk =
      [&](const std::optional<std::string>& parent) {
        // Folders and chats come mixed in position order, so a folder's whole content lands
        // between the chats before and after it.
        for (const auto& [kind, id] : children(parent)) {
          if (kind == "folder") {
            walk(id);
          } else if (auto it = by_id.find(id); it != by_id.end()) {
            out.push_back(*it->second);
          }
        }
      };
  walk(std::nullopt);
  return out;
}

// Reads the new row back, so that columns the INSERT leaves out come with the values the database
// gave them.
ChatSummary Store::create_chat(const Settings& settings, const std::string& title) {
  const auto t = now();
  const auto id = crypto::uuid_v4();
  c_.run(
      "INSERT INTO chats (id, account_id, title, settings, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {id, account_, title, json::serialize(to_json(settings)), t, t});
  return *find_chat(id);
}

// Sets updated_at too, so renaming moves the chat up in the Recents; set_title_if_empty and
// set_settings leave the order alone.
void Store::rename_chat(const std::string& id, const std::string& title) {
  require_chat(id);
  c_.run("UPDATE chats SET title = ?, updated_at = ? WHERE id = ? AND account_id = ?",
         {title, now(), id, account_});
}

// The test on the title is part of the UPDATE, so check and write are one statement and a title
// set meanwhile is kept.
void Store::set_title_if_empty(const std::string& id, const std::string& title) {
  c_.run("UPDATE chats SET title = ? WHERE id = ? AND account_id = ? AND title = ''",
         {title, id, account_});
}

void Store::set_settings(const std::string& id, const Settings& settings) {
  require_chat(id);
  c_.run("UPDATE chats SET settings = ? WHERE id = ? AND account_id = ?",
         {json::serialize(to_json(settings)), id, account_});
}

void Store::touch(const std::string& id) {
  c_.run("UPDATE chats SET updated_at = ? WHERE id = ? AND account_id = ?", {now(), id, account_});
}

// Leaves filed, folder_id and position as they are: restore_chat needs them to put the chat back.
void Store::trash_chat(const std::string& id) {
  require_chat(id);
  c_.run("UPDATE chats SET deleted_at = ? WHERE id = ? AND account_id = ?", {now(), id, account_});
}

void Store::restore_chat(const std::string& id) {
  auto c = find_chat(id, true);
  if (!c) throw not_found("This chat is not in the trash.");
  // Back into its folder while it exists (folder_id is cleared with the
  // folder), at the end of its siblings; else to the Recents.
  bool filed = c->filed;
  std::int64_t position = c->position;
  // The chat is still marked deleted here, so children doesn't count it among its own siblings.
  if (filed) position = next_position(c->folder_id);
  c_.run(
      "UPDATE chats SET deleted_at = NULL, filed = ?, position = ? WHERE id = ? AND account_id = ?",
      {std::int64_t(filed ? 1 : 0), position, id, account_});
}

void Store::purge_chat(const std::string& id) {
  if (!find_chat(id, true)) throw not_found("This chat is not in the trash.");
  c_.run("DELETE FROM chats WHERE id = ? AND account_id = ? AND deleted_at IS NOT NULL",
         {id, account_});
}

void Store::empty_trash() {
  c_.run("DELETE FROM chats WHERE account_id = ? AND deleted_at IS NOT NULL", {account_});
}

// --- messages ----------------------------------------------------------------

std::vector<Message> Store::messages(const std::string& chat_id) {
  std::vector<Message> out;
  std::map<std::string, std::size_t> index;
  for (const auto& r :
       c_.run("SELECT id, parent_id, role, status, error, parts, preferred, seq FROM chat_messages "
              "WHERE chat_id = ? AND account_id = ? ORDER BY seq",
              {chat_id, account_})
           .rows) {
    Message m;
    m.id = r.text(0);
    m.parent_id = r.optional_text(1);
    m.role = r.text(2);
    m.status = r.text(3);
    m.error = r.optional_text(4);
    boost::system::error_code ec;
    auto parts = json::parse(r.text(5), ec);
    // Parts that don't parse or aren't an array are left at the default; the message itself is
    // still returned.
    if (!ec && parts.is_array()) m.parts = parts.as_array();
    m.preferred = r.flag(6);
    m.seq = r.integer(7);
    // Taken before the push, so this is the slot the message is about to get.
    index[m.id] = out.size();
    out.push_back(std::move(m));
  }
  for (const auto& r :
       c_.run("SELECT mf.message_id, f.id, f.name, f.content_type, f.size FROM chat_message_files "
              "mf "
              "JOIN chat_messages m ON m.id = mf.message_id JOIN files f ON f.id = mf.file_id "
              "WHERE m.chat_id = ? AND mf.account_id = ? ORDER BY mf.message_id, mf.position",
              {chat_id, account_})
           .rows) {
    auto it = index.find(r.text(0));
    if (it == index.end()) continue;
    out[it->second].files.push_back({r.text(1), r.text(2), r.text(3), r.integer(4)});
  }
  return out;
}

// Loads the whole chat to find one message, which brings its files along.
std::optional<Message> Store::find_message(const std::string& chat_id, const std::string& id) {
  for (auto& m : messages(chat_id)) {
    if (m.id == id) return std::move(m);
  }
  return std::nullopt;
}

// Makes all its checks before the first write, then inserts the message, links its files and makes
// it the chat's active leaf. In a chat with 4 messages the new one gets seq 5 and the count
// becomes 5.
Message Store::add_message(const std::string& chat_id, const NewMessage& in) {
  auto chat = require_chat(chat_id);
  if (chat.message_count >= kMessagesPerChat) {
    throw conflict("This chat is full: fork it to continue.");
  }
  // The parent must be in this same chat, or path_to would break off at the link. Without a parent
  // the message starts a new root.
  if (in.parent_id) {
    const auto parent =
        c_.run("SELECT 1 FROM chat_messages WHERE id = ? AND chat_id = ? AND account_id = ?",
               {*in.parent_id, chat_id, account_});
    if (parent.rows.empty()) throw not_found("This message no longer exists.");
  }
  const auto files = check_files(in.file_ids);
  const auto t = now();
  Message m;
  m.id = crypto::uuid_v4();
  m.parent_id = in.parent_id;
  m.role = in.role;
  m.status = in.status;
  m.error = in.error;
  m.parts = in.parts;
  m.files = files;
  // Follows from the count read above, so the count must rise with each insert, as the last UPDATE
  // here does.
  m.seq = chat.message_count + 1;
  c_.run(
      "INSERT INTO chat_messages (id, account_id, chat_id, parent_id, seq, role, status, error, "
      "parts, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {m.id, account_, chat_id, opt_value(m.parent_id), m.seq, m.role, m.status, opt_value(m.error),
       json::serialize(m.parts), t, t});
  std::int64_t pos = 0;
  for (const auto& f : files) {
    c_.run(
        "INSERT INTO chat_message_files (account_id, message_id, file_id, position) "
        "VALUES (?, ?, ?, ?)",
        {account_, m.id, f.id, pos++});
  }
  c_.run(
      "UPDATE chats SET message_count = message_count + 1, active_leaf_id = ?, updated_at = ? "
      "WHERE id = ? AND account_id = ?",
      {m.id, t, chat_id, account_});
  return m;
}

// Resolves ids to the account's files that are completed and not deleted; one that fails throws
// for the whole list. Repeats are dropped and the first place kept: a, b, a gives a, b.
std::vector<MessageFile> Store::check_files(const std::vector<std::string>& ids) {
  std::vector<MessageFile> out;
  std::set<std::string> seen;
  for (const auto& id : ids) {
    if (!seen.insert(id).second) continue;
    auto r = c_.run(
        "SELECT id, name, content_type, size FROM files WHERE id = ? AND account_id = ? AND "
        "completed_at IS NOT NULL AND deleted_at IS NULL",
        {id, account_});
    if (r.rows.empty()) throw not_found("This file no longer exists.");
    const auto& row = r.rows.front();
    out.push_back({row.text(0), row.text(1), row.text(2), row.integer(3)});
  }
  return out;
}

// An empty leaf is stored as NULL, and fork then has no default branch to copy.
void Store::set_active_leaf(const std::string& chat_id, const std::optional<std::string>& leaf) {
  c_.run("UPDATE chats SET active_leaf_id = ? WHERE id = ? AND account_id = ?",
         {opt_value(leaf), chat_id, account_});
}

// Follows a branch down from a message to its end. At each step a preferred child wins, else the
// one with the highest seq: with children of seq 2 and 3 it takes 3, unless 2 is preferred. A
// message without children is returned itself.
std::string descend(const std::vector<Message>& messages, const std::string& from) {
  std::string at = from;
  // The bound ends the walk even if the parent links form a loop; a chain of n messages needs
  // fewer than n moves.
  for (std::size_t steps = 0; steps <= messages.size(); ++steps) {
    const Message* pick = nullptr;
    for (const auto& m : messages) {
      if (m.parent_id != at) continue;
      if (m.preferred) {
        pick = &m;
        break;
      }
      if (!pick || m.seq > pick->seq) pick = &m;
    }
    if (!pick) break;
    at = pick->id;
  }
  return at;
}

// Climbs from the leaf by parent ids and reverses, so the root comes first. An unknown leaf gives
// an empty path. The pointers refer into messages, which must outlive the result.
std::vector<const Message*> path_to(const std::vector<Message>& messages, const std::string& leaf) {
  std::map<std::string, const Message*> by_id;
  for (const auto& m : messages) by_id[m.id] = &m;
  std::vector<const Message*> out;
  std::optional<std::string> at = leaf;
  // The size test stops the climb should the parent links form a loop.
  while (at && out.size() <= messages.size()) {
    auto it = by_id.find(*at);
    if (it == by_id.end()) break;
    out.push_back(it->second);
    at = it->second->parent_id;
  }
  std::reverse(out.begin(), out.end());
  return out;
}

// The message may be in the middle of a branch; the leaf stored is the end of the branch below it,
// as descend picks it.
void Store::activate(const std::string& chat_id, const std::string& message_id) {
  require_chat(chat_id);
  const auto all = messages(chat_id);
  if (std::none_of(all.begin(), all.end(), [&](const Message& m) { return m.id == message_id; })) {
    throw not_found("This message no longer exists.");
  }
  set_active_leaf(chat_id, descend(all, message_id));
}

// Marks one message among its siblings, which steers later calls of descend. The chat's active
// leaf stays as it is until activate or another call sets it.
void Store::prefer(const std::string& chat_id, const std::string& message_id) {
  require_chat(chat_id);
  auto m =
      c_.run("SELECT parent_id FROM chat_messages WHERE id = ? AND chat_id = ? AND account_id = ?",
             {message_id, chat_id, account_});
  if (m.rows.empty()) throw not_found("This message no longer exists.");
  const auto parent = m.rows.front().optional_text(0);
  if (parent) {
    c_.run("UPDATE chat_messages SET preferred = 0 WHERE chat_id = ? AND parent_id = ?",
           {chat_id, *parent});
  } else {
    // Roots are each other's siblings, and SQL's = doesn't match NULL, hence a statement of their
    // own.
    c_.run("UPDATE chat_messages SET preferred = 0 WHERE chat_id = ? AND parent_id IS NULL",
           {chat_id});
  }
  // Must come after the clearing, which covers the chosen message too.
  c_.run("UPDATE chat_messages SET preferred = 1 WHERE id = ?", {message_id});
}

// Copies one path, not the whole tree, into a new chat with the same settings and title: from A,
// B, C a fork at B holds copies of A and B. Without a message id it copies the path to the active
// leaf.
ChatSummary Store::fork(const std::string& chat_id, const std::optional<std::string>& message_id) {
  const auto chat = require_chat(chat_id);
  const auto all = messages(chat_id);
  std::string leaf;
  if (message_id) {
    if (std::none_of(all.begin(), all.end(),
                     [&](const Message& m) { return m.id == *message_id; })) {
      throw not_found("This message no longer exists.");
    }
    leaf = *message_id;
  } else if (chat.active_leaf_id) {
    leaf = *chat.active_leaf_id;
  }
  auto copy = create_chat(chat.settings, chat.title);
  std::optional<std::string> parent;
  for (const auto* m : path_to(all, leaf)) {
    NewMessage n;
    // The copies have new ids, so each one hangs on the copy made just before it, not on the
    // original parent.
    n.parent_id = parent;
    n.role = m->role;
    // A reply still being written is copied as far as it got.
    n.status = m->status == "streaming" ? "cancelled" : m->status;
    n.error = m->error;
    n.parts = m->parts;
    // Passes on ids, so the copy refers to the same files as the original.
    for (const auto& f : m->files) n.file_ids.push_back(f.id);
    parent = add_message(copy.id, n).id;
  }
  // Read again because add_message has since changed the count, the active leaf and the time.
  return *find_chat(copy.id);
}

// --- folders and the Saved tree ------------------------------------------------

std::vector<Folder> Store::folders() {
  std::vector<Folder> out;
  for (const auto& r :
       c_.run("SELECT id, name, parent_id, position FROM chat_folders WHERE account_id = ? "
              "ORDER BY position, id",
              {account_})
           .rows) {
    out.push_back({r.text(0), r.text(1), r.optional_text(2), r.integer(3)});
  }
  return out;
}

std::optional<Folder> Store::find_folder(const std::string& id) {
  auto r = c_.run(
      "SELECT id, name, parent_id, position FROM chat_folders WHERE id = ? AND account_id = ?",
      {id, account_});
  if (r.rows.empty()) return std::nullopt;
  const auto& row = r.rows.front();
  return Folder{row.text(0), row.text(1), row.optional_text(2), row.integer(3)};
}

// Lists what lies directly under a folder, or at the top of the Saved tree when parent is empty,
// as pairs of "folder" or "chat" and id. Trashed chats and those in the Recents are left out.
std::vector<std::pair<std::string, std::string>> Store::children(
    const std::optional<std::string>& parent) {
  struct Item {
    std::int64_t position;
    int kind_order;
    std::string kind, id;
  };
  std::vector<Item> items;
  const std::string folder_where = parent ? "parent_id = ?" : "parent_id IS NULL";
  const std::string chat_where = parent ? "folder_id = ?" : "folder_id IS NULL";
  // Both queries take the account and then, if given, the parent, so one list serves them.
  std::vector<db::Value> params{account_};
  if (parent) params.emplace_back(*parent);
  for (const auto& r :
       c_.run("SELECT id, position FROM chat_folders WHERE account_id = ? AND " + folder_where,
              params)
           .rows) {
    items.push_back({r.integer(1), 0, "folder", r.text(0)});
  }
  for (const auto& r : c_.run("SELECT id, position FROM chats WHERE account_id = ? AND filed = 1 "
                              "AND deleted_at IS NULL AND " +
                                  chat_where,
                              params)
                           .rows) {
    items.push_back({r.integer(1), 1, "chat", r.text(0)});
  }
  // At equal positions folders come before chats, then the id decides, so the order is the same on
  // each read.
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    return std::tie(a.position, a.kind_order, a.id) < std::tie(b.position, b.kind_order, b.id);
  });
  std::vector<std::pair<std::string, std::string>> out;
  for (auto& i : items) out.emplace_back(i.kind, i.id);
  return out;
}

// Writes positions 0, 1, 2 and so on in list order, across both tables. The list has to hold all
// children of one parent, or those left out keep old numbers that mix with the new.
void Store::renumber(const std::vector<std::pair<std::string, std::string>>& items) {
  std::int64_t pos = 0;
  for (const auto& [kind, id] : items) {
    c_.run(kind == "folder" ? "UPDATE chat_folders SET position = ? WHERE id = ? AND account_id = ?"
                            : "UPDATE chats SET position = ? WHERE id = ? AND account_id = ?",
           {pos++, id, account_});
  }
}

// Counts the children and adds one: after a renumber to 0, 1, 2 a newcomer gets 4. The gap does no
// harm, since positions serve for ordering alone.
std::int64_t Store::next_position(const std::optional<std::string>& parent) {
  return static_cast<std::int64_t>(children(parent).size()) + 1;
}

Folder Store::create_folder(const std::string& name, const std::optional<std::string>& parent_id) {
  if (parent_id && !find_folder(*parent_id)) throw not_found("This folder no longer exists.");
  const auto t = now();
  Folder f{crypto::uuid_v4(), name, parent_id, next_position(parent_id)};
  c_.run(
      "INSERT INTO chat_folders (id, account_id, parent_id, name, position, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      {f.id, account_, opt_value(parent_id), name, f.position, t, t});
  return f;
}

void Store::rename_folder(const std::string& id, const std::string& name) {
  if (!find_folder(id)) throw not_found("This folder no longer exists.");
  c_.run("UPDATE chat_folders SET name = ?, updated_at = ? WHERE id = ? AND account_id = ?",
         {name, now(), id, account_});
}

void Store::delete_folder(const std::string& id) {
  if (!find_folder(id)) throw not_found("This folder no longer exists.");
  // The folder and every folder below it; their chats (trashed ones too)
  // go back to the Recents.
  const auto all = folders();
  std::set<std::string> doomed{id};
  // Passes repeat until one adds nothing, because a folder can be listed before its parent. With A
  // holding B holding C, listed C, B, A: the first pass adds B, the second C, the third ends it.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& f : all) {
      if (f.parent_id && doomed.count(*f.parent_id) && doomed.insert(f.id).second) grew = true;
    }
  }
  for (const auto& f : doomed) {
    // Clears filed together with folder_id: a chat still filed but without a folder would show at
    // the top of the Saved tree.
    c_.run(
        "UPDATE chats SET filed = 0, folder_id = NULL, position = 0 WHERE account_id = ? AND "
        "folder_id = ?",
        {account_, f});
  }
  c_.run("DELETE FROM chat_folders WHERE id = ? AND account_id = ?", {id, account_});
}

// Puts a chat or folder at a place among its new siblings, or a chat back into the Recents. Any
// destination other than "recents" means the Saved tree, where an empty parent_id is the top
// level. The index counts siblings without the moved item.
void Store::move(const std::string& kind, const std::string& id, const std::string& destination,
                 const std::optional<std::string>& parent_id, std::int64_t index) {
  std::optional<std::string> old_parent;
  // Stays true for folders, which live in the tree alone; a chat may come from the Recents.
  bool was_filed = true;
  if (kind == "chat") {
    auto chat = require_chat(id);
    old_parent = chat.folder_id;
    was_filed = chat.filed;
  } else {
    auto folder = find_folder(id);
    if (!folder) throw not_found("This folder no longer exists.");
    old_parent = folder->parent_id;
  }
  if (destination == "recents") {
    if (kind != "chat") {
      throw invalid({{"destination", "invalid", "Folders stay in the Saved tree."}});
    }
    c_.run(
        "UPDATE chats SET filed = 0, folder_id = NULL, position = 0, updated_at = ? WHERE id = ? "
        "AND account_id = ?",
        {now(), id, account_});
    // The chat has left by now, so children returns just those that stay and the gap closes.
    if (was_filed) renumber(children(old_parent));
    return;
  }
  if (parent_id) {
    if (!find_folder(*parent_id)) throw not_found("This folder no longer exists.");
    if (kind == "folder") {
      // Refuse a folder inside itself or any folder below it: the subtree
      // would lose its way to the top.
      const auto all = folders();
      std::optional<std::string> at = parent_id;
      // Climbs from the new parent to the top. Moving A into its subfolder B looks at B, then at
      // A, and refuses; moving A into A is caught on the first step. The bound ends the climb if
      // the links already loop.
      for (std::size_t steps = 0; at && steps <= all.size(); ++steps) {
        if (*at == id) {
          throw invalid({{"parentId", "invalid", "A folder can't go inside itself."}});
        }
        auto it =
            std::find_if(all.begin(), all.end(), [&](const Folder& f) { return f.id == *at; });
        at = it == all.end() ? std::nullopt : it->parent_id;
      }
    }
  }
  auto siblings = children(parent_id);
  // Within the same parent the item is already listed and would otherwise appear twice. From a, b,
  // c, moving a to index 2 leaves b, c and then gives b, c, a.
  std::erase_if(siblings, [&](const auto& s) { return s.first == kind && s.second == id; });
  // A negative index means the front and one too large means the end; the insert below needs a
  // place within the list.
  index = std::clamp<std::int64_t>(index, 0, static_cast<std::int64_t>(siblings.size()));
  siblings.insert(siblings.begin() + index, {kind, id});
  if (kind == "chat") {
    c_.run("UPDATE chats SET filed = 1, folder_id = ? WHERE id = ? AND account_id = ?",
           {opt_value(parent_id), id, account_});
  } else {
    c_.run("UPDATE chat_folders SET parent_id = ? WHERE id = ? AND account_id = ?",
           {opt_value(parent_id), id, account_});
  }
  // Gives the moved item its position along with its siblings; the UPDATE above set just the
  // parent.
  renumber(siblings);
  // Closes the gap left behind. Under the same parent the list was just numbered, and a chat from
  // the Recents left no gap in the tree.
  if (was_filed && old_parent != parent_id) renumber(children(old_parent));
}

}  // namespace qv::chats
