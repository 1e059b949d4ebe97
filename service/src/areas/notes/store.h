#pragma once
// Storage of notes, note folders and note tags for one account at a time:
// every function takes the account id and never reads or changes another
// account's rows; an id that is not the account's is reported as not found.
//
// Invariants kept here:
// - A note's version rises by one with every accepted change to the note.
// - Live siblings never share a name (folders) or a non-empty title (notes),
//   compared case-insensitively.
// - A folder is never inside itself.
// - Trashing gives every record that goes a shared batch id; restoring or
//   purging a folder acts on its batch, so a folder and its contents go and
//   come back together.
// - The links of a note are the mentions of its current body.

#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::notes {

struct Folder {
  std::string id;
  std::optional<std::string> parent_id;
  std::string name;
  std::string created_at;
  std::string updated_at;
};

struct Note {
  std::string id;
  std::optional<std::string> folder_id;
  std::string title;
  std::int64_t version = 1;
  std::vector<std::string> aliases;
  std::vector<std::string> tags;
  std::vector<std::optional<std::string>> tag_colors;
  std::string body;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> deleted_at;
};

struct Tag {
  std::string id;
  std::string name;
  std::optional<std::string> color;
  std::int64_t note_count = 0;
};

// A request's values, already checked and normalised by the routes.
struct NewNote {
  std::optional<std::string> folder_id;
  std::optional<std::string> title;
  std::optional<std::string> body;
  std::optional<std::string> template_id;
  std::optional<std::vector<std::string>> tags;
  std::optional<std::vector<std::string>> aliases;
};

struct NoteChange {
  std::int64_t version = 0;
  std::optional<std::string> title;
  std::optional<std::string> body;
  bool move = false;  // folder_id is meant (null: the top level)
  std::optional<std::string> folder_id;
  std::optional<std::vector<std::string>> tags;
  std::optional<std::vector<std::string>> aliases;
};

class Store {
 public:
  Store(db::Connection& c, db::Dialect dialect, std::string account_id)
      : c_(c), dialect_(dialect), account_(std::move(account_id)) {}

  // Notes. `find_note` includes notes in the trash.
  std::optional<Note> find_note(const std::string& id);
  Note create_note(const NewNote& n);
  Note update_note(const std::string& id, const NoteChange& change);
  void trash_note(const std::string& id);
  Note restore_note(const std::string& id);
  void purge_note(const std::string& id);

  // Folders.
  Folder create_folder(const std::string& name, const std::optional<std::string>& parent_id);
  Folder rename_folder(const std::string& id, const std::string& name);
  Folder move_folder(const std::string& id, const std::optional<std::string>& parent_id);
  void trash_folder(const std::string& id);
  Folder restore_folder(const std::string& id);
  void purge_folder(const std::string& id);
  void empty_trash();

  // Tags.
  Tag create_tag(const std::string& name, const std::optional<std::string>& color);
  Tag update_tag(const std::string& id, const std::optional<std::string>& name, bool set_color,
                 const std::optional<std::string>& color);
  void delete_tag(const std::string& id);

  // The live folder (throws not_found otherwise).
  Folder live_folder(const std::string& id);
  std::optional<Folder> find_folder(const std::string& id);

  db::Connection& connection() { return c_; }
  db::Dialect dialect() const { return dialect_; }
  const std::string& account() const { return account_; }

  // Tags and colours of notes, in each note's order.
  void load_tags(std::vector<Note>& notes);

 private:
  Note live_note(const std::string& id);
  bool title_taken(const std::optional<std::string>& folder_id, const std::string& key,
                   const std::string& except);
  bool folder_name_taken(const std::optional<std::string>& parent_id, const std::string& key,
                         const std::string& except);
  std::string free_title(const std::optional<std::string>& folder_id, const std::string& title,
                         const std::string& except);
  std::string free_folder_name(const std::optional<std::string>& parent_id, const std::string& name,
                               const std::string& except);
  void write_tags(const std::string& note_id, const std::vector<std::string>& names);
  void write_links(const std::string& note_id, const std::string& body);
  void write_search(const Note& note);
  bool inside(const std::string& folder_id, const std::string& ancestor_id);

  db::Connection& c_;
  db::Dialect dialect_;
  std::string account_;
};

}  // namespace qv::notes
