// The drive: every completed file outside the trash byte for byte in
// files/<folders>/<name>, and data/files.jsonl (without object keys) with
// each file's entry path; folders as their table. A file whose bytes are
// gone by the time it is read (purged meanwhile) is left out.
#include <boost/json.hpp>

#include "archive/zip_writer.h"
#include "areas/exports/part.h"
#include "areas/exports/parts/folders.h"

namespace qv::exports {

namespace {

// The loops below take a page shorter than this as the last one, so the LIMIT in the query and the
// end test must stay the same number.
constexpr std::int64_t kPage = 200;
constexpr std::uint64_t kUnitBytes = 64 * 1024;

// Pages by id instead of offset. With exactly 1000 folders the first page is full, so a second
// query runs, returns nothing and ends the loop; `rows.back()` is therefore only reached on a full
// page.
std::map<std::string, FolderPaths::Folder> load_folders(ExportContext& ctx) {
  std::map<std::string, FolderPaths::Folder> out;
  std::string after;
  for (;;) {
    const auto rows = ctx.s.db.read_value([&](db::Connection& c) {
      return c
          .run(
              "SELECT id, parent_id, name FROM file_folders WHERE account_id = ? AND id > ? "
              "ORDER BY id LIMIT ?",
              {ctx.account_id, after, std::int64_t{1000}})
          .rows;
    });
    for (const auto& r : rows) out[r.text(0)] = {r.optional_text(1), r.text(2)};
    if (rows.size() < 1000) return out;
    after = rows.back().text(0);
  }
}

}  // namespace

AreaPart files_part() {
  AreaPart part;
  part.area = "files";
  part.units = [](db::Connection& c, const std::string& account) {
    const auto rows = c.run(
        "SELECT count(*), coalesce(sum(size), 0) FROM files WHERE account_id = ? AND "
        "completed_at IS NOT NULL",
        {account});
    const auto n = static_cast<std::uint64_t>(rows.rows[0].integer(0));
    const auto bytes = static_cast<std::uint64_t>(rows.rows[0].integer(1));
    // Each file counts twice because `write` goes over the rows twice, once for the bytes and once
    // for the JSON lines. Content adds one unit per 64 KiB of the summed size: three files of 100
    // KiB give 6 + 4 units.
    return 2 * n + bytes / kUnitBytes + count_rows(c, account, {"file_folders"});
  };
  part.write = [](ExportContext& ctx) {
    FolderPaths folders(ctx.names, load_folders(ctx));
    std::map<std::string, std::string> paths;  // file id -> entry path
    const std::string cols =
        "id, folder_id, name, content_type, size, object_key, created_at, updated_at, "
        "deleted_at";
    // Both passes read through this, so the column numbers used below follow `cols`: 4 is the
    // size, 5 the object key, 8 the deletion time. Trashed files are returned too, and each pass
    // has to deal with them.
    const auto page = [&](const std::string& after) {
      return ctx.s.db.read_value([&](db::Connection& c) {
        return c
            .run("SELECT " + cols +
                     " FROM files WHERE account_id = ? AND completed_at IS NOT NULL AND id > ? "
                     "ORDER BY id LIMIT ?",
                 {ctx.account_id, after, kPage})
            .rows;
      });
    };
    for (std::string after;;) {
      const auto rows = page(after);
      for (const auto& r : rows) {
        ctx.advance(1);
        const auto size = static_cast<std::uint64_t>(r.integer(4));
        // A trashed file gets no entry, but `units` counted its row and its bytes, so both are
        // still reported.
        if (!r.is_null(8)) {
          ctx.advance(size / kUnitBytes);
          continue;
        }
        const auto folder = folders.path("files", r.optional_text(1));
        bool begun = false;
        std::string path;
        std::uint64_t seen = 0, reported = 0;
        const bool stored = archive::already_compressed(r.text(3), r.text(2));
        // The entry is begun at the first bytes, not before the read. An object that is gone thus
        // takes no name and leaves no empty entry behind.
        const auto open = [&] {
          if (begun) return;
          path = ctx.names.add(folder, r.text(2), true);
          ctx.zip.begin(path, stored);
          begun = true;
        };
        const bool found =
            ctx.s.objects != nullptr && ctx.s.objects->read(r.text(5), [&](std::string_view bytes) {
              open();
              ctx.zip.write(bytes);
              seen += bytes.size();
              // Capped at the recorded size, so a file reports no more than was counted for it.
              // For 150 KiB, reaching 100 KiB reports 1 unit and the end reports the second.
              const auto units = std::min(seen, size) / kUnitBytes;
              ctx.advance(units - reported);
              reported = units;
            });
        // An empty object can be found without a chunk being delivered; this gives it its empty
        // entry.
        if (found) open();
        if (begun) {
          ctx.zip.end();
          paths[r.text(0)] = path;
          ++ctx.file_count;
        }
        // Spends what the read did not report, such as the whole size of a file whose object is
        // gone.
        if (size / kUnitBytes > reported) ctx.advance(size / kUnitBytes - reported);
      }
      if (rows.size() < static_cast<std::size_t>(kPage)) break;
      after = rows.back().text(0);
    }
    // Written only now because each line needs the entry path, which the first pass settles.
    ctx.zip.begin("data/files.jsonl");
    std::int64_t count = 0;
    for (std::string after;;) {
      const auto rows = page(after);
      for (const auto& r : rows) {
        const auto opt = [&](std::size_t i) {
          return r.is_null(i) ? boost::json::value(nullptr) : boost::json::value(r.text(i));
        };
        // Trashed files and those without an entry are still listed, with a null path.
        const auto p = paths.find(r.text(0));
        boost::json::object line{{"id", r.text(0)},
                                 {"folderId", opt(1)},
                                 {"name", r.text(2)},
                                 {"contentType", r.text(3)},
                                 {"size", r.integer(4)},
                                 {"createdAt", r.text(6)},
                                 {"updatedAt", r.text(7)},
                                 {"deletedAt", opt(8)},
                                 {"path", p == paths.end() ? boost::json::value(nullptr)
                                                           : boost::json::value(p->second)}};
        ctx.zip.write(boost::json::serialize(line));
        ctx.zip.write("\n");
      }
      count += static_cast<std::int64_t>(rows.size());
      ctx.advance(rows.size());
      if (rows.size() < static_cast<std::size_t>(kPage)) break;
      after = rows.back().text(0);
    }
    ctx.zip.end();
    write_table(ctx, {"file_folders", {"id"}, {"sort_name"}});
    // Counts the listed rows, trashed ones included, so it can be higher than `file_count`, which
    // counts entries written.
    ctx.counts["files"] = count;
  };
  return part;
}

}  // namespace qv::exports
