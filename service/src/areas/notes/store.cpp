/*
 * Keeps one account's notes, folders and tags in the database, on a connection whose transaction
 * the caller has opened. A change first checks that its target is live or in the trash, then that
 * its name is free among its siblings, and only then writes; failures are thrown as API errors.
 * Tag assignments, links and the search entry are derived from a note and rewritten here when
 * their source changes. Trashing marks rows with a batch id, so that restoring or purging a folder
 * touches just what went into the trash with it. Statements that read or change notes filter on
 * the account, which keeps accounts apart.
 */
#include "areas/notes/store.h"

#include <boost/json.hpp>
#include <map>

#include "areas/notes/dialect.h"
#include "areas/notes/note_fields.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/problem.h"
#include "search/note_search.h"

namespace qv::notes {

namespace {

// note_from reads these columns by position, 0 to 8, so the order here and the indexes there have
// to change together. folder_from depends on kFolderColumns in the same way.
constexpr const char* kNoteColumns =
    "id, folder_id, title, version, aliases, body, created_at, updated_at, deleted_at";
constexpr const char* kFolderColumns = "id, parent_id, name, created_at, updated_at";
// Ids per IN list. Databases limit the bound values of one statement; with at most three leading
// values, for_chunks stays at 403 or fewer.
constexpr std::size_t kChunk = 400;

std::string now() { return clock::format_instant(clock::now()); }

db::Value nullable(const std::optional<std::string>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}

// Lenient on purpose of reading: text that does not parse, or is not a list, gives no aliases, and
// entries that are not strings are skipped, so one odd row cannot make a note unreadable.
std::vector<std::string> parse_aliases(const std::string& json) {
  std::vector<std::string> out;
  boost::system::error_code ec;
  const auto value = boost::json::parse(json, ec);
  if (ec || !value.is_array()) return out;
  for (const auto& a : value.as_array()) {
    if (a.is_string()) out.emplace_back(a.as_string());
  }
  return out;
}

std::string aliases_json(const std::vector<std::string>& aliases) {
  boost::json::array a;
  for (const auto& s : aliases) a.emplace_back(s);
  return boost::json::serialize(a);
}

// Leaves tags and tag_colors empty, as they live in other tables; load_tags fills them in.
Note note_from(const db::Row& r) {
  Note n;
  n.id = r.text(0);
  n.folder_id = r.optional_text(1);
  n.title = r.text(2);
  n.version = r.integer(3);
  n.aliases = parse_aliases(r.text(4));
  n.body = r.text(5);
  n.created_at = r.text(6);
  n.updated_at = r.text(7);
  n.deleted_at = r.optional_text(8);
  return n;
}

Folder folder_from(const db::Row& r) {
  return Folder{r.text(0), r.optional_text(1), r.text(2), r.text(3), r.text(4)};
}

// Sends the current version along, so the client learns which version it has to catch up with.
ApiError version_conflict(std::int64_t current) {
  ApiError e(409, "version_conflict", "Version conflict",
             "This note was changed somewhere else. Load the latest version and try again.");
  e.with_extension("currentVersion", current);
  return e;
}

ApiError title_clash(const std::string& title) {
  return conflict("A note titled \xE2\x80\x9C" + title +
                  "\xE2\x80\x9D already exists in this folder.");
}

ApiError folder_clash(const std::string& name) {
  return conflict("A folder named \xE2\x80\x9C" + name + "\xE2\x80\x9D already exists here.");
}

// "?, ?, ?" for n values.
std::string placeholders(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += i ? ", ?" : "?";
  return out;
}

}  // namespace

// --- reading --------------------------------------------------------------

std::optional<Note> Store::find_note(const std::string& id) {
  // Finds trashed notes too; callers that need a live one go through live_note.
  const auto r =
      c_.run(std::string("SELECT ") + kNoteColumns + " FROM notes WHERE account_id = ? AND id = ?",
             {account_, id});
  if (r.rows.empty()) return std::nullopt;
  // load_tags works on a list, so the single note is wrapped in one and moved out again.
  std::vector<Note> one{note_from(r.rows.front())};
  load_tags(one);
  return std::move(one.front());
}

Note Store::live_note(const std::string& id) {
  auto n = find_note(id);
  if (!n || n->deleted_at) throw not_found("This note no longer exists, or it is in the trash.");
  return std::move(*n);
}

std::optional<Folder> Store::find_folder(const std::string& id) {
  const auto r = c_.run(std::string("SELECT ") + kFolderColumns +
                            " FROM note_folders WHERE account_id = ? AND id = ?",
                        {account_, id});
  if (r.rows.empty()) return std::nullopt;
  return folder_from(r.rows.front());
}

// The deletion test sits in the query because a Folder carries no deletion time to look at
// afterwards. Several callers use this only for its throw.
Folder Store::live_folder(const std::string& id) {
  const auto r =
      c_.run(std::string("SELECT ") + kFolderColumns +
                 " FROM note_folders WHERE account_id = ? AND id = ? AND deleted_at IS NULL",
             {account_, id});
  if (r.rows.empty()) throw not_found("This folder no longer exists, or it is in the trash.");
  return folder_from(r.rows.front());
}

void Store::load_tags(std::vector<Note>& notes) {
  if (notes.empty()) return;
  db::Result r;
  // One note asks for its own rows. For more, all assignments of the account are read in a single
  // query and matched in memory, so the number of queries does not grow with the number of notes.
  if (notes.size() == 1) {
    r = c_.run(
        "SELECT a.note_id, t.name, t.color FROM note_tag_assignments a JOIN note_tags t"
        " ON t.id = a.tag_id WHERE a.account_id = ? AND a.note_id = ? ORDER BY a.position",
        {account_, notes.front().id});
  } else {
    r = c_.run(
        "SELECT a.note_id, t.name, t.color FROM note_tag_assignments a JOIN note_tags t"
        " ON t.id = a.tag_id WHERE a.account_id = ? ORDER BY a.note_id, a.position",
        {account_});
  }
  // Holds pointers into `notes`, which is not resized while they are in use.
  std::map<std::string, Note*> by_id;
  for (auto& n : notes) {
    n.tags.clear();
    n.tag_colors.clear();
    by_id[n.id] = &n;
  }
  for (const auto& row : r.rows) {
    const auto it = by_id.find(row.text(0));
    // The account-wide query also returns rows of notes that are not in the list.
    if (it == by_id.end()) continue;
    // tags and tag_colors run in parallel: entry i of one belongs to entry i of the other, so both
    // are pushed for each row, with an empty colour where the tag has none.
    it->second->tags.push_back(row.text(1));
    it->second->tag_colors.push_back(row.optional_text(2));
  }
}

// --- sibling names --------------------------------------------------------

// Both checks compare the same expressions the sibling indexes hold, so that
// they are answered from the index.
bool Store::title_taken(const std::optional<std::string>& folder_id, const std::string& key,
                        const std::string& except) {
  // Notes with an empty key do not clash, so a folder can hold many untitled ones. In the query,
  // COALESCE turns the top level into '', because NULL = NULL is not true in SQL and top-level
  // siblings would otherwise be missed.
  if (key.empty()) return false;
  const auto r = c_.run(
      "SELECT 1 FROM notes WHERE account_id = ? AND COALESCE(folder_id, '') = ? AND"
      " title_key = ? AND deleted_at IS NULL AND title_key <> '' AND id <> ?",
      {account_, folder_id.value_or(""), key, except});
  return !r.rows.empty();
}

bool Store::folder_name_taken(const std::optional<std::string>& parent_id, const std::string& key,
                              const std::string& except) {
  const auto r = c_.run(
      "SELECT 1 FROM note_folders WHERE account_id = ? AND COALESCE(parent_id, '') = ? AND"
      " name_key = ? AND deleted_at IS NULL AND id <> ?",
      {account_, parent_id.value_or(""), key, except});
  return !r.rows.empty();
}

std::string Store::free_title(const std::optional<std::string>& folder_id, const std::string& title,
                              const std::string& except) {
  // `except` keeps the note's own row from counting as a clash. If the title and its number 2 are
  // both taken, the loop returns numbered_name(title, 3); numbering starts at 2 because the plain
  // title stands for the first.
  if (!title_taken(folder_id, name_key(title), except)) return title;
  for (int n = 2;; ++n) {
    auto candidate = numbered_name(title, n);
    if (!title_taken(folder_id, name_key(candidate), except)) return candidate;
  }
}

std::string Store::free_folder_name(const std::optional<std::string>& parent_id,
                                    const std::string& name, const std::string& except) {
  if (!folder_name_taken(parent_id, name_key(name), except)) return name;
  for (int n = 2;; ++n) {
    auto candidate = numbered_name(name, n);
    if (!folder_name_taken(parent_id, name_key(candidate), except)) return candidate;
  }
}

// Walks from folder_id up through the parents and also answers true for the folder itself. With A
// holding B and B holding C, inside(C, A) looks at C, B and A and is true. The depth cap ends the
// walk should the stored parents ever form a loop.
bool Store::inside(const std::string& folder_id, const std::string& ancestor_id) {
  std::optional<std::string> at = folder_id;
  for (int depth = 0; at && depth < 100000; ++depth) {
    if (*at == ancestor_id) return true;
    const auto r = c_.run("SELECT parent_id FROM note_folders WHERE account_id = ? AND id = ?",
                          {account_, *at});
    if (r.rows.empty()) return false;
    at = r.rows.front().optional_text(0);
  }
  return false;
}

// --- derived rows -----------------------------------------------------------

void Store::write_tags(const std::string& note_id, const std::vector<std::string>& names) {
  // The assignments are replaced as a whole. The note_tags rows stay, so a tag that loses its last
  // note still exists.
  c_.run("DELETE FROM note_tag_assignments WHERE account_id = ? AND note_id = ?",
         {account_, note_id});
  const auto t = now();
  std::int64_t position = 0;
  for (const auto& name : names) {
    // An existing tag keeps its id and colour, and only an unknown name gets a new row. As the
    // insert may do nothing, the new uuid cannot be relied on and the id is read back by name.
    c_.run(
        "INSERT INTO note_tags (id, account_id, name, color, created_at, updated_at)"
        " VALUES (?, ?, ?, NULL, ?, ?) ON CONFLICT (account_id, name) DO NOTHING",
        {crypto::uuid_v4(), account_, name, t, t});
    const auto tag =
        c_.run("SELECT id FROM note_tags WHERE account_id = ? AND name = ?", {account_, name});
    c_.run(
        "INSERT INTO note_tag_assignments (account_id, note_id, tag_id, position)"
        " VALUES (?, ?, ?, ?)",
        {account_, note_id, tag.rows.front().text(0), position++});
  }
}

void Store::write_links(const std::string& note_id, const std::string& body) {
  // Only links that start in this note are replaced; links from other notes to it are left alone.
  // Positions count from 0 in the order mentions() returns them.
  c_.run("DELETE FROM note_links WHERE account_id = ? AND source_id = ?", {account_, note_id});
  std::int64_t position = 0;
  for (const auto& m : dialect::mentions(body)) {
    c_.run(
        "INSERT INTO note_links (account_id, source_id, position, target_id, heading, block_id,"
        " alias, start_offset) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
        {account_, note_id, position++, m.target, nullable(m.heading), nullable(m.block_id),
         nullable(m.alias), static_cast<std::int64_t>(m.begin)});
  }
}

void Store::write_search(const Note& note) {
  search::index_note(c_, dialect_, note.id, note.title, note.aliases, note.body);
}

// --- notes ------------------------------------------------------------------

Note Store::create_note(const NewNote& in) {
  Note n;
  // Throws for a missing or trashed folder before any row is written.
  if (in.folder_id) n.folder_id = live_folder(*in.folder_id).id;
  std::vector<std::string> tags;
  bool from_template = false;
  // A template supplies title, body and tags, but not its aliases. Each field that was sent then
  // replaces the copied one, even when it is empty.
  if (in.template_id) {
    const auto source = live_note(*in.template_id);
    n.title = source.title;
    n.body = source.body;
    tags = source.tags;
    from_template = true;
  }
  if (in.title) n.title = *in.title;
  if (in.body) n.body = *in.body;
  if (in.tags) tags = *in.tags;
  if (in.aliases) n.aliases = *in.aliases;
  // Made ahead of the insert because the checks below need an id to leave out; a new one matches
  // no existing row.
  n.id = crypto::uuid_v4();
  if (!n.title.empty() && title_taken(n.folder_id, name_key(n.title), n.id)) {
    // A copy made from a template takes the next free title; a title typed
    // for a new note clashes.
    if (!from_template || in.title) throw title_clash(n.title);
    n.title = free_title(n.folder_id, n.title, n.id);
  }
  n.created_at = n.updated_at = now();
  c_.run(
      "INSERT INTO notes (id, account_id, folder_id, title, title_key, aliases, body, version,"
      " created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 1, ?, ?)",
      {n.id, account_, nullable(n.folder_id), n.title, name_key(n.title), aliases_json(n.aliases),
       n.body, n.created_at, n.updated_at});
  write_tags(n.id, tags);
  write_links(n.id, n.body);
  write_search(n);
  // Read back so that the answer holds the version and the tag colours as stored, which `n` does
  // not have.
  return *find_note(n.id);
}

Note Store::update_note(const std::string& id, const NoteChange& change) {
  auto n = live_note(id);
  // The change has to be based on the version now stored. With version 5 stored, a change made
  // from 4 is refused and told about 5, before any field is compared.
  if (change.version != n.version) throw version_conflict(n.version);
  const auto before = n;
  if (change.title) n.title = *change.title;
  if (change.body) n.body = *change.body;
  if (change.aliases) n.aliases = *change.aliases;
  // `move` separates "not sent" from "to the top level": with move set and no folder_id, the note
  // leaves its folder.
  if (change.move)
    n.folder_id = change.folder_id ? live_folder(*change.folder_id).id : change.folder_id;
  const bool title_changed = n.title != before.title;
  const bool place_changed = n.folder_id != before.folder_id;
  const bool body_changed = n.body != before.body;
  const bool aliases_changed = n.aliases != before.aliases;
  // Order counts: the same tags in another order are a change, as the position is stored.
  const bool tags_changed = change.tags && *change.tags != before.tags;
  // Saving the same content again writes nothing and leaves the version as it is, so other open
  // copies of the note stay valid.
  if (!title_changed && !place_changed && !body_changed && !aliases_changed && !tags_changed) {
    return n;
  }
  // Skipped when neither title nor folder changed, so a plain body edit costs no lookup of sibling
  // names.
  if ((title_changed || place_changed) && title_taken(n.folder_id, name_key(n.title), n.id)) {
    throw title_clash(n.title);
  }
  n.updated_at = now();
  const auto r = c_.run(
      "UPDATE notes SET folder_id = ?, title = ?, title_key = ?, aliases = ?, body = ?,"
      " version = version + 1, updated_at = ? WHERE account_id = ? AND id = ? AND version = ?",
      {nullable(n.folder_id), n.title, name_key(n.title), aliases_json(n.aliases), n.body,
       n.updated_at, account_, id, n.version});
  // The UPDATE names the version that was read above. No affected row means that the note changed
  // or went away in between; live_note then throws not_found if it is gone or trashed, and
  // otherwise supplies the newer version for the error.
  if (r.affected == 0) throw version_conflict(live_note(id).version);
  // Each derived part is rebuilt only when its source changed. A move alone touches none of them.
  if (tags_changed) write_tags(id, *change.tags);
  if (body_changed) write_links(id, n.body);
  if (title_changed || body_changed || aliases_changed) write_search(n);
  return *find_note(id);
}

void Store::trash_note(const std::string& id) {
  // Called for its throw: a note already in the trash must not get a new deletion time and batch.
  live_note(id);
  const auto t = now();
  // The note gets a batch of its own and is its own trash root, which tells it from notes that
  // went in with a folder. Links, tags and the search entry are not touched, so restoring need not
  // rebuild them.
  c_.run(
      "UPDATE notes SET deleted_at = ?, trash_batch = ?, trash_root = 1, version = version + 1"
      " WHERE account_id = ? AND id = ?",
      {t, crypto::uuid_v4(), account_, id});
}

Note Store::restore_note(const std::string& id) {
  auto n = find_note(id);
  if (!n || !n->deleted_at) throw not_found("This note is not in the trash.");
  // Back where it was, or at the top level when that folder is gone.
  std::optional<std::string> folder;
  if (n->folder_id) {
    const auto f =
        c_.run("SELECT 1 FROM note_folders WHERE account_id = ? AND id = ? AND deleted_at IS NULL",
               {account_, *n->folder_id});
    if (!f.rows.empty()) folder = n->folder_id;
  }
  // Another note may have taken the title in the meantime, or the note may land at the top level
  // among new siblings. It then gets the next numbered title, so restoring does not fail on a
  // clash.
  const auto title = free_title(folder, n->title, n->id);
  c_.run(
      "UPDATE notes SET deleted_at = NULL, trash_batch = NULL, trash_root = 0, folder_id = ?,"
      " title = ?, title_key = ?, version = version + 1, updated_at = ?"
      " WHERE account_id = ? AND id = ?",
      {nullable(folder), title, name_key(title), now(), account_, id});
  // The search entry was left in place by trash_note and is out of date only if the title was
  // numbered.
  if (title != n->title) {
    n->title = title;
    write_search(*n);
  }
  return *find_note(id);
}

void Store::purge_note(const std::string& id) {
  // The deletion test in the statement means a live note cannot be purged; it has to be trashed
  // first.
  const auto r =
      c_.run("DELETE FROM notes WHERE account_id = ? AND id = ? AND deleted_at IS NOT NULL",
             {account_, id});
  if (r.affected == 0) throw not_found("This note is not in the trash.");
}

// --- folders ----------------------------------------------------------------

Folder Store::create_folder(const std::string& name, const std::optional<std::string>& parent_id) {
  if (parent_id) live_folder(*parent_id);
  // The name stays empty here, because free_folder_name needs the new id before it can choose one.
  Folder f{crypto::uuid_v4(), parent_id, {}, now(), {}};
  f.updated_at = f.created_at;
  // A second "New folder" becomes "New folder 2": creating never clashes.
  f.name = free_folder_name(parent_id, name, f.id);
  c_.run(
      "INSERT INTO note_folders (id, account_id, parent_id, name, name_key, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?)",
      {f.id, account_, nullable(f.parent_id), f.name, name_key(f.name), f.created_at,
       f.updated_at});
  return f;
}

Folder Store::rename_folder(const std::string& id, const std::string& name) {
  auto f = live_folder(id);
  if (f.name == name) return f;
  // The folder's own id is left out, so a new spelling with the same key does not clash with its
  // old name.
  if (folder_name_taken(f.parent_id, name_key(name), id)) throw folder_clash(name);
  f.name = name;
  f.updated_at = now();
  c_.run(
      "UPDATE note_folders SET name = ?, name_key = ?, updated_at = ? WHERE account_id = ? AND id "
      "= ?",
      {f.name, name_key(f.name), f.updated_at, account_, id});
  return f;
}

Folder Store::move_folder(const std::string& id, const std::optional<std::string>& parent_id) {
  auto f = live_folder(id);
  if (parent_id) {
    live_folder(*parent_id);
    // inside() starts at the new parent, so this refuses the folder itself as well as anything
    // below it. Without it the folder would become its own ancestor and be cut off from the top
    // level.
    if (inside(*parent_id, id)) {
      throw invalid({{"parentId", "invalid",
                      "A folder cannot be moved into itself or one of its subfolders."}});
    }
  }
  if (f.parent_id == parent_id) return f;
  // The name has to be free in the target folder. A clash is thrown and not numbered, unlike in
  // create_folder.
  if (folder_name_taken(parent_id, name_key(f.name), id)) throw folder_clash(f.name);
  f.parent_id = parent_id;
  f.updated_at = now();
  c_.run("UPDATE note_folders SET parent_id = ?, updated_at = ? WHERE account_id = ? AND id = ?",
         {nullable(f.parent_id), f.updated_at, account_, id});
  return f;
}

namespace {

// The folder and its subfolders: live ones, or those of one trash batch.
std::vector<std::string> subtree(db::Connection& c, const std::string& account,
                                 const std::string& id, const std::optional<std::string>& batch) {
  // The test applies to the subfolders, not to the starting folder. A live walk stops at a
  // subfolder trashed earlier and leaves out all below it. UNION, unlike UNION ALL, drops ids
  // already found, so the recursion ends even if parents form a loop.
  const std::string member = batch ? "f.trash_batch = ?" : "f.deleted_at IS NULL";
  // The values follow the order of the question marks: account and id for the start, account for
  // the recursive step, then the batch if there is one.
  std::vector<db::Value> params{account, id, account};
  if (batch) params.emplace_back(*batch);
  const auto r = c.run(
      "WITH RECURSIVE sub(id) AS (SELECT id FROM note_folders WHERE account_id = ? AND id = ?"
      " UNION SELECT f.id FROM note_folders f JOIN sub ON f.parent_id = sub.id"
      " WHERE f.account_id = ? AND " +
          member + ") SELECT id FROM sub",
      params);
  std::vector<std::string> ids;
  for (const auto& row : r.rows) ids.push_back(row.text(0));
  return ids;
}

// Runs `sql` (which ends in "IN (") once per chunk of ids, after the leading values.
void for_chunks(db::Connection& c, const std::string& sql, const std::vector<db::Value>& leading,
                const std::vector<std::string>& ids) {
  // 1000 ids run as 400, 400 and 200. An empty list runs no statement, so an empty "IN ()" cannot
  // arise.
  for (std::size_t at = 0; at < ids.size(); at += kChunk) {
    const auto n = std::min(kChunk, ids.size() - at);
    auto params = leading;
    for (std::size_t i = 0; i < n; ++i) params.emplace_back(ids[at + i]);
    c.run(sql + placeholders(n) + ")", params);
  }
}

}  // namespace

void Store::trash_folder(const std::string& id) {
  live_folder(id);
  // Collected before any row is marked: the walk follows live folders only and would find no
  // subfolders afterwards.
  const auto ids = subtree(c_, account_, id, std::nullopt);
  const auto batch = crypto::uuid_v4();
  const auto t = now();
  // Only live notes are marked. One that was trashed on its own earlier keeps its batch, and so
  // stays in the trash when this folder is restored.
  for_chunks(
      c_,
      "UPDATE notes SET deleted_at = ?, trash_batch = ?, trash_root = 0,"
      " version = version + 1 WHERE account_id = ? AND deleted_at IS NULL AND folder_id IN (",
      {t, batch, account_}, ids);
  for_chunks(c_,
             "UPDATE note_folders SET deleted_at = ?, trash_batch = ?, trash_root = 0"
             " WHERE account_id = ? AND id IN (",
             {t, batch, account_}, ids);
  // The whole batch was written with trash_root 0; only the folder the user picked becomes the
  // root.
  c_.run("UPDATE note_folders SET trash_root = 1 WHERE account_id = ? AND id = ?", {account_, id});
}

Folder Store::restore_folder(const std::string& id) {
  const auto r = c_.run(
      "SELECT parent_id, name, trash_batch FROM note_folders"
      " WHERE account_id = ? AND id = ? AND deleted_at IS NOT NULL",
      {account_, id});
  if (r.rows.empty()) throw not_found("This folder is not in the trash.");
  auto parent = r.rows.front().optional_text(0);
  const auto name = r.rows.front().text(1);
  const auto batch = r.rows.front().text(2);
  // A parent that is gone or still in the trash cannot take the folder back, so it goes to the top
  // level. This also covers a subfolder restored out of a larger batch.
  if (parent) {
    const auto p =
        c_.run("SELECT 1 FROM note_folders WHERE account_id = ? AND id = ? AND deleted_at IS NULL",
               {account_, *parent});
    if (p.rows.empty()) parent.reset();
  }
  // Has to come before the updates, which clear the trash_batch that this walk follows.
  const auto ids = subtree(c_, account_, id, batch);
  // Only the folder itself may need a new name. Nothing can be added below a trashed folder, since
  // live_folder refuses it, so the subfolders meet no new siblings.
  const auto free = free_folder_name(parent, name, id);
  const auto t = now();
  // Matches on the batch as well as the folder, so notes trashed separately stay where they are.
  // The version goes up because a client may still hold the note as trashed.
  for_chunks(c_,
             "UPDATE notes SET deleted_at = NULL, trash_batch = NULL, trash_root = 0,"
             " version = version + 1, updated_at = ? WHERE account_id = ? AND trash_batch = ?"
             " AND folder_id IN (",
             {t, account_, batch}, ids);
  for_chunks(c_,
             "UPDATE note_folders SET deleted_at = NULL, trash_batch = NULL, trash_root = 0"
             " WHERE account_id = ? AND id IN (",
             {account_}, ids);
  c_.run(
      "UPDATE note_folders SET parent_id = ?, name = ?, name_key = ?, updated_at = ?"
      " WHERE account_id = ? AND id = ?",
      {nullable(parent), free, name_key(free), t, account_, id});
  return *find_folder(id);
}

void Store::purge_folder(const std::string& id) {
  const auto r = c_.run(
      "SELECT trash_batch FROM note_folders WHERE account_id = ? AND id = ? AND deleted_at IS NOT "
      "NULL",
      {account_, id});
  if (r.rows.empty()) throw not_found("This folder is not in the trash.");
  const auto batch = r.rows.front().text(0);
  const auto ids = subtree(c_, account_, id, batch);
  // Notes go first, while their folders still exist. The batch limits this to what was trashed
  // together with the folder.
  for_chunks(c_, "DELETE FROM notes WHERE account_id = ? AND trash_batch = ? AND folder_id IN (",
             {account_, batch}, ids);
  for_chunks(c_, "DELETE FROM note_folders WHERE account_id = ? AND id IN (", {account_}, ids);
}

void Store::empty_trash() {
  // Takes every trashed row of the account whatever its batch, notes before folders as in
  // purge_folder.
  c_.run("DELETE FROM notes WHERE account_id = ? AND deleted_at IS NOT NULL", {account_});
  c_.run("DELETE FROM note_folders WHERE account_id = ? AND deleted_at IS NOT NULL", {account_});
}

// --- tags -------------------------------------------------------------------

namespace {

// The count covers live notes only, so trashing a note lowers it although the assignment remains.
// The throw for an unknown id also serves callers as their check that the tag exists.
Tag read_tag(db::Connection& c, const std::string& account, const std::string& id) {
  const auto r = c.run(
      "SELECT t.id, t.name, t.color, (SELECT COUNT(*) FROM note_tag_assignments a JOIN notes n"
      " ON n.id = a.note_id WHERE a.tag_id = t.id AND n.deleted_at IS NULL)"
      " FROM note_tags t WHERE t.account_id = ? AND t.id = ?",
      {account, id});
  if (r.rows.empty()) throw not_found("This tag no longer exists.");
  const auto& row = r.rows.front();
  return Tag{row.text(0), row.text(1), row.optional_text(2), row.integer(3)};
}

ApiError tag_clash(const std::string& name) {
  return conflict("A tag named \xE2\x80\x9C" + name + "\xE2\x80\x9D already exists.");
}

}  // namespace

Tag Store::create_tag(const std::string& name, const std::optional<std::string>& color) {
  // Creating a tag by hand reports a name already in use, whereas write_tags quietly reuses the
  // tag.
  const auto existing =
      c_.run("SELECT 1 FROM note_tags WHERE account_id = ? AND name = ?", {account_, name});
  if (!existing.rows.empty()) throw tag_clash(name);
  const auto id = crypto::uuid_v4();
  const auto t = now();
  c_.run(
      "INSERT INTO note_tags (id, account_id, name, color, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?)",
      {id, account_, name, nullable(color), t, t});
  return read_tag(c_, account_, id);
}

Tag Store::update_tag(const std::string& id, const std::optional<std::string>& name, bool set_color,
                      const std::optional<std::string>& color) {
  auto tag = read_tag(c_, account_, id);
  const auto t = now();
  // The same name again is not a rename and gives no note a new version. A name held by another
  // tag is a clash; the two tags are not merged.
  if (name && *name != tag.name) {
    const auto other =
        c_.run("SELECT 1 FROM note_tags WHERE account_id = ? AND name = ? AND id <> ?",
               {account_, *name, id});
    if (!other.rows.empty()) throw tag_clash(*name);
    c_.run("UPDATE note_tags SET name = ?, updated_at = ? WHERE account_id = ? AND id = ?",
           {*name, t, account_, id});
    // The tag's notes changed: each gets a new version.
    c_.run(
        "UPDATE notes SET version = version + 1 WHERE account_id = ? AND id IN"
        " (SELECT note_id FROM note_tag_assignments WHERE account_id = ? AND tag_id = ?)",
        {account_, account_, id});
  }
  // A colour change leaves the note versions alone, unlike a rename, as a note's version check
  // covers tag names but not colours.
  if (set_color) {
    c_.run("UPDATE note_tags SET color = ?, updated_at = ? WHERE account_id = ? AND id = ?",
           {nullable(color), t, account_, id});
  }
  return read_tag(c_, account_, id);
}

void Store::delete_tag(const std::string& id) {
  read_tag(c_, account_, id);
  // Runs before the delete, while the assignments that lead to the notes are sure to exist.
  // Trashed notes get a new version as well, since the statement does not test for deletion.
  c_.run(
      "UPDATE notes SET version = version + 1 WHERE account_id = ? AND id IN"
      " (SELECT note_id FROM note_tag_assignments WHERE account_id = ? AND tag_id = ?)",
      {account_, account_, id});
  c_.run("DELETE FROM note_tags WHERE account_id = ? AND id = ?", {account_, id});
}

}  // namespace qv::notes
