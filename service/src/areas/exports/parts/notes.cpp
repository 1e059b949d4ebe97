// Notes: each body as it is in notes/<folders>/<title>.md (trashed ones in
// notes-trash/), and data/notes.jsonl with ids, aliases, tags, times and the
// entry path; folders, tags and links as their tables. Mentions stay ids.
#include <boost/json.hpp>

#include "areas/exports/part.h"
#include "areas/exports/parts/folders.h"

namespace qv::exports {

namespace {

constexpr std::int64_t kPage = 200;

// Used both for counting the units and for writing, so a table added here enters the total and the
// archive together.
const std::vector<TableSpec> kTables{{"note_folders", {"id"}, {"name_key"}},
                                     {"note_tags"},
                                     {"note_tag_assignments", {"note_id", "tag_id"}},
                                     {"note_links", {"source_id", "position"}}};

// Loads the whole tree up front, since a path is built by walking from a folder up through its
// parents. A page of fewer than 1000 rows is the last one.
std::map<std::string, FolderPaths::Folder> load_folders(ExportContext& ctx) {
  std::map<std::string, FolderPaths::Folder> out;
  std::string after;
  for (;;) {
    const auto rows = ctx.s.db.read_value([&](db::Connection& c) {
      return c
          .run(
              "SELECT id, parent_id, name FROM note_folders WHERE account_id = ? AND id > ? "
              "ORDER BY id LIMIT ?",
              {ctx.account_id, after, std::int64_t{1000}})
          .rows;
    });
    for (const auto& r : rows) out[r.text(0)] = {r.optional_text(1), r.text(2)};
    if (rows.size() < 1000) return out;
    after = rows.back().text(0);
  }
}

// Column 0 is the id (the page's position), the rest `cols`.
std::vector<db::Row> notes_page(ExportContext& ctx, const std::string& after,
                                const std::string& cols) {
  // The callers' `cols` begin with the id again, so their columns start at 1: the id is 1, the
  // folder 2, the title 3. Column 0 stays the paging key whatever a caller selects.
  return ctx.s.db.read_value([&](db::Connection& c) {
    return c
        .run("SELECT id, " + cols +
                 " FROM notes WHERE account_id = ? AND id > ? ORDER BY id LIMIT ?",
             {ctx.account_id, after, kPage})
        .rows;
  });
}

}  // namespace

AreaPart notes_part() {
  AreaPart part;
  part.area = "notes";
  part.units = [](db::Connection& c, const std::string& account) {
    std::uint64_t n = 0;
    for (const auto& t : kTables) n += count_rows(c, account, t);
    // Notes count twice because `write` pages through them twice, first for the bodies and then
    // for the JSON lines.
    return n + 2 * count_rows(c, account, {"notes"});
  };
  part.write = [](ExportContext& ctx) {
    FolderPaths folders(ctx.names, load_folders(ctx));
    std::map<std::string, std::string> paths;  // note id -> entry path
    for (std::string after;;) {
      const auto rows = notes_page(
          ctx, after, "id, folder_id, title, body, CASE WHEN deleted_at IS NULL THEN 0 ELSE 1 END");
      for (const auto& r : rows) {
        // The root is part of the key under which FolderPaths remembers a path, so one folder
        // holding both live and trashed notes gets a separate path under each root.
        const auto folder = folders.path(r.flag(5) ? "notes-trash" : "notes", r.optional_text(2));
        const auto path = ctx.names.add(folder, r.text(3), false, ".md");
        ctx.zip.add(path, r.text(4));
        // Kept for the second pass: the name can differ from the title once it is made safe and
        // unique, so it can't be worked out again from the row.
        paths[r.text(1)] = path;
      }
      ctx.advance(rows.size());
      if (rows.size() < static_cast<std::size_t>(kPage)) break;
      after = rows.back().text(0);
    }
    ctx.zip.begin("data/notes.jsonl");
    std::int64_t count = 0;
    for (std::string after;;) {
      const auto rows = notes_page(
          ctx, after, "id, folder_id, title, aliases, version, created_at, updated_at, deleted_at");
      std::map<std::string, boost::json::array> tags;
      // An empty page would give `IN ()`, so the tag query is skipped. That happens when the
      // number of notes is an exact multiple of the page size.
      if (!rows.empty()) {
        std::string marks;
        std::vector<db::Value> params{ctx.account_id};
        for (const auto& r : rows) {
          // Builds one placeholder per note, "?, ?, ?" for three. `params` starts with the account
          // and then follows the same order, so a full page binds 201 values.
          marks += marks.empty() ? "?" : ", ?";
          params.emplace_back(r.text(1));
        }
        ctx.s.db.read([&](db::Connection& c) {
          for (const auto& t :
               c.run("SELECT note_id, tag_id FROM note_tag_assignments WHERE account_id = ? AND "
                     "note_id IN (" +
                         marks + ") ORDER BY note_id, position",
                     params)
                   .rows)
            tags[t.text(0)].emplace_back(t.text(1));
        });
      }
      for (const auto& r : rows) {
        boost::json::value aliases;
        // Aliases are stored as JSON text. Text that does not parse becomes an empty list, so one
        // bad row does not fail the whole export.
        try {
          aliases = boost::json::parse(r.text(4));
        } catch (const std::exception&) {
          aliases = boost::json::array{};
        }
        const auto opt = [&](std::size_t i) {
          return r.is_null(i) ? boost::json::value(nullptr) : boost::json::value(r.text(i));
        };
        // `tags[...]` creates an empty array for a note without tags, so the field is present on
        // each line.
        boost::json::object line{{"id", r.text(1)},         {"folderId", opt(2)},
                                 {"title", r.text(3)},      {"aliases", aliases},
                                 {"tags", tags[r.text(1)]}, {"version", r.integer(5)},
                                 {"createdAt", r.text(6)},  {"updatedAt", r.text(7)},
                                 {"deletedAt", opt(8)},     {"path", paths[r.text(1)]}};
        ctx.zip.write(boost::json::serialize(line));
        ctx.zip.write("\n");
      }
      count += static_cast<std::int64_t>(rows.size());
      ctx.advance(rows.size());
      if (rows.size() < static_cast<std::size_t>(kPage)) break;
      after = rows.back().text(0);
    }
    ctx.zip.end();
    // The tables come after `end()` has closed the notes entry, as the writer is given one entry
    // at a time.
    for (const auto& t : kTables) write_table(ctx, t);
    ctx.counts["notes"] = count;
  };
  return part;
}

}  // namespace qv::exports
