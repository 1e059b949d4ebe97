#pragma once
// The chat records of one account: chats, their message trees, the Saved
// tree's folders and the trash. Every lookup is scoped to the account, so
// another account's id reads as missing. Runs inside the caller's
// transaction.

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::chats {

struct Settings {
  std::string cost = "fair";
  std::string speed = "normal";
  std::string style = "general";
};
boost::json::object to_json(const Settings& s);
Settings settings_from_text(const std::string& stored);

struct ChatSummary {
  std::string id;
  std::string title;
  bool filed = false;
  std::optional<std::string> folder_id;
  std::int64_t position = 0;
  std::string updated_at;
  std::optional<std::string> deleted_at;
  Settings settings;
  std::optional<std::string> active_leaf_id;
  std::int64_t message_count = 0;
};
boost::json::object to_json(const ChatSummary& c);

struct MessageFile {
  std::string id, name, content_type;
  std::int64_t size = 0;
};

struct Message {
  std::string id;
  std::optional<std::string> parent_id;
  std::string role;    // "user" or "assistant"
  std::string status;  // "streaming", "complete", "error", "cancelled"
  std::optional<std::string> error;
  boost::json::array parts;
  std::vector<MessageFile> files;
  bool preferred = false;
  std::int64_t seq = 0;
};
boost::json::object to_json(const Message& m);

struct Folder {
  std::string id;
  std::string name;
  std::optional<std::string> parent_id;
  std::int64_t position = 0;
};
boost::json::object to_json(const Folder& f);

// Where a list continues: after this (sort key, id).
using After = std::optional<std::pair<std::string, std::string>>;

struct NewMessage {
  std::optional<std::string> parent_id;
  std::string role;
  std::string status;
  std::optional<std::string> error;
  boost::json::array parts;
  std::vector<std::string> file_ids;
};

constexpr std::int64_t kMessagesPerChat = 5000;

class Store {
 public:
  Store(db::Connection& c, db::Dialect dialect, std::string account)
      : c_(c), dialect_(dialect), account_(std::move(account)) {}
  db::Connection& connection() { return c_; }
  const std::string& account() const { return account_; }

  // Chats (live ones unless said otherwise).
  std::optional<ChatSummary> find_chat(const std::string& id, bool trashed = false);
  ChatSummary require_chat(const std::string& id);  // not_found otherwise
  std::vector<ChatSummary> recents(std::size_t limit, const After& after);
  std::vector<ChatSummary> tree_chats();  // every filed chat, in tree order
  std::vector<ChatSummary> trash(std::size_t limit, const After& after);
  ChatSummary create_chat(const Settings& settings, const std::string& title);
  void rename_chat(const std::string& id, const std::string& title);
  void set_title_if_empty(const std::string& id, const std::string& title);
  void set_settings(const std::string& id, const Settings& settings);
  void trash_chat(const std::string& id);
  void restore_chat(const std::string& id);
  void purge_chat(const std::string& id);
  void empty_trash();
  void touch(const std::string& id);

  // Messages.
  std::vector<Message> messages(const std::string& chat_id);
  std::optional<Message> find_message(const std::string& chat_id, const std::string& id);
  Message add_message(const std::string& chat_id, const NewMessage& m);
  void set_active_leaf(const std::string& chat_id, const std::optional<std::string>& leaf);
  // Moves the active leaf to the end of the branch through `message_id`.
  void activate(const std::string& chat_id, const std::string& message_id);
  void prefer(const std::string& chat_id, const std::string& message_id);
  // A new chat with copies of the root-to-message path (the active path when none).
  ChatSummary fork(const std::string& chat_id, const std::optional<std::string>& message_id);
  // The caller's completed, untrashed files; not_found for any other.
  std::vector<MessageFile> check_files(const std::vector<std::string>& ids);

  // Folders.
  std::vector<Folder> folders();
  std::optional<Folder> find_folder(const std::string& id);
  Folder create_folder(const std::string& name, const std::optional<std::string>& parent_id);
  void rename_folder(const std::string& id, const std::string& name);
  void delete_folder(const std::string& id);
  // Files or unfiles a chat, or moves a folder, to `index` among the new
  // siblings. A folder never moves inside itself.
  void move(const std::string& kind, const std::string& id, const std::string& destination,
            const std::optional<std::string>& parent_id, std::int64_t index);

 private:
  ChatSummary chat_from(const db::Row& r);
  std::vector<ChatSummary> chats_where(const std::string& where, std::vector<db::Value> params,
                                       const std::string& order, std::size_t limit);
  // The Saved tree's children of a folder (null: the top): (kind, id) in order.
  std::vector<std::pair<std::string, std::string>> children(
      const std::optional<std::string>& parent);
  void renumber(const std::vector<std::pair<std::string, std::string>>& items);
  std::int64_t next_position(const std::optional<std::string>& parent);

  db::Connection& c_;
  db::Dialect dialect_;
  std::string account_;
};

// The leaf the branch through `from` ends at: the preferred child, else the
// newest, at every step.
std::string descend(const std::vector<Message>& messages, const std::string& from);
// The messages from the root to `leaf`, in order.
std::vector<const Message*> path_to(const std::vector<Message>& messages, const std::string& leaf);

}  // namespace qv::chats
