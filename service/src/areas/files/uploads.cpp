/*
 * Runs an upload from its start to its completion and cleans up after those that never finish.
 * Starting one checks the limits, writes a pending record and hands out an address in the object
 * store; completing it compares what the store holds with what the record declared and then marks
 * the record completed. The object key in the record ties the two steps together. Each start also
 * runs the clean-up, which drops old pending records and works through the queue of objects to
 * delete.
 */
#include "areas/files/uploads.h"

#include <spdlog/spdlog.h>

#include "core/clock.h"
#include "core/problem.h"
#include "objects/content_headers.h"

namespace qv::files {

namespace {

std::string instant_ago(std::chrono::seconds ago) {
  return clock::format_instant(clock::now() - ago);
}

// Steps of 1024, with one decimal below 10: 500 gives "500 bytes", 1536 gives "1.5 KB" and
// 10485760 gives "10 MB". TB is the last unit, so larger sizes stay in TB.
std::string size_text(std::uint64_t bytes) {
  const char* units[] = {"bytes", "KB", "MB", "GB", "TB"};
  double v = static_cast<double>(bytes);
  int u = 0;
  while (v >= 1024 && u < 4) {
    v /= 1024;
    ++u;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, u == 0 ? "%.0f %s" : (v < 10 ? "%.1f %s" : "%.0f %s"), v,
                units[u]);
  return buf;
}

ApiError size_refused(std::string detail) {
  return ApiError(422, "invalid", "Invalid request", detail)
      .with_errors({{"size", "invalid", detail}});
}

}  // namespace

std::chrono::seconds upload_window(const Services& s) {
  return std::chrono::seconds(s.settings.upload_window_seconds);
}

// Twice the address's life, so a record outlasts its address: with a window of 900 seconds the
// record is kept for 1800, which leaves time to complete an upload that arrived late.
std::chrono::seconds abandoned_after(const Services& s) { return 2 * upload_window(s); }

StartedUpload start_upload(Services& s, const std::string& account, const UploadRequest& request) {
  if (s.settings.uploads_disabled || s.objects == nullptr) {
    throw unavailable("Uploads are unavailable right now. Try again later.");
  }
  if (static_cast<std::uint64_t>(request.size) > s.settings.max_file_bytes) {
    throw size_refused("Files can be at most " + size_text(s.settings.max_file_bytes) + ".");
  }
  // Runs before the quota is counted and outside the transaction below, since it opens its own and
  // also talks to the store.
  sweep(s);
  const auto key = objects::new_object_key();
  const auto file = s.db.write_value([&](db::Connection& c) {
    if (s.db.dialect() == db::Dialect::postgres) {
      // One upload start at a time per account, so two cannot both fit
      // into the last free bytes of the quota.
      c.run("SELECT id FROM accounts WHERE id = ? FOR UPDATE", {account});
    }
    // Checked in the same transaction that creates the record.
    if (request.folder_id) {
      const auto folder = find_folder(c, account, *request.folder_id);
      if (!folder || !folder->live()) throw not_found("There is no such folder.");
    }
    // A quota of 0 means no limit.
    const auto quota = s.settings.storage_quota_bytes;
    if (quota > 0) {
      const auto u = usage(c, account, instant_ago(abandoned_after(s)));
      const auto taken = static_cast<std::uint64_t>(u.used_bytes + u.pending_bytes);
      // Pending uploads count as taken. With a quota of 100 and 90 taken, a size of 10 still fits
      // and 11 is refused.
      if (taken + static_cast<std::uint64_t>(request.size) > quota) {
        throw size_refused("There is not enough storage left for this file (" +
                           size_text(quota > taken ? quota - taken : 0) + " free of " +
                           size_text(quota) + ").");
      }
    }
    return create_pending_file(c, account, request.name, request.content_type, request.size,
                               request.folder_id, key);
  });
  StartedUpload started{file, {}, {}};
  // The address is made after the record is written. If this throws, the record stays pending
  // until sweep removes it.
  started.address = s.objects->upload_address(key, static_cast<std::uint64_t>(request.size),
                                              request.content_type, upload_window(s));
  started.expires_at = clock::format_instant(clock::now() + upload_window(s));
  return started;
}

FileRecord complete_upload(Services& s, const std::string& account, const std::string& file_id) {
  // Read on its own first, so that no write transaction is open while the store is asked.
  const auto file =
      s.db.read_value([&](db::Connection& c) { return find_file(c, account, file_id); });
  if (!file) throw not_found("There is no such file.");
  // Completing twice is harmless: the second call returns the record without asking the store.
  if (file->completed) return *file;
  std::optional<objects::StoredObject> stored;
  try {
    stored = s.objects->stat(file->object_key);
  } catch (const objects::StoreUnavailable& e) {
    spdlog::warn(R"("msg":"object store unavailable","error":{})",
                 boost::json::serialize(boost::json::value(e.what())));
    throw unavailable("The file store is not answering. Try again in a moment.");
  }
  if (!stored) throw conflict("The file's contents have not arrived yet.");
  if (stored->size != static_cast<std::uint64_t>(file->size)) {
    throw conflict("The stored contents are not the size this upload declared.");
  }
  // A store that reports no type skips this check. Otherwise the comparison is with the type the
  // declared one is served as, not with the declared text itself.
  if (!stored->content_type.empty() &&
      stored->content_type != objects::served_type(file->content_type)) {
    throw conflict("The stored contents are not of the type this upload declared.");
  }
  return s.db.write_value([&](db::Connection& c) {
    // Read again because the record may have been removed or completed while the store was
    // answering. The last read returns the record with its completion in it.
    const auto current = find_file(c, account, file_id);
    if (!current) throw not_found("There is no such file.");
    if (!current->completed) mark_completed(c, account, file_id);
    return *find_file(c, account, file_id);
  });
}

// Works across all accounts and in short transactions, with none held open during the store calls.
// Without a store it does nothing, so abandoned records stay as well.
void sweep(Services& s, std::size_t batch) {
  if (s.objects == nullptr) return;
  const auto cutoff = instant_ago(abandoned_after(s));
  const auto n = static_cast<std::int64_t>(batch);
  s.db.write([&](db::Connection& c) {
    // The trigger on files queues each removed record's object.
    c.run(
        "DELETE FROM files WHERE id IN (SELECT id FROM files WHERE completed_at IS NULL AND "
        "created_at < ? LIMIT ?)",
        {cutoff, n});
  });
  // Oldest first, and read after the delete above, so objects queued by it can already be part of
  // this batch.
  const auto queued = s.db.read_value([&](db::Connection& c) {
    return c.run("SELECT object_key FROM object_deletions ORDER BY queued_at LIMIT ?", {n}).rows;
  });
  for (const auto& row : queued) {
    const auto& key = row.text(0);
    try {
      // The object goes first and its queue entry after it. If the process stops in between, the
      // entry remains and the removal is asked for again; the other order could leave an object
      // that nothing points to.
      s.objects->remove(key);
    } catch (const std::exception& e) {
      spdlog::warn(R"("msg":"object deletion failed, will retry","error":{})",
                   boost::json::serialize(boost::json::value(e.what())));
      // The first failure ends the run; this key and the ones after it stay queued.
      return;
    }
    s.db.write([&](db::Connection& c) {
      c.run("DELETE FROM object_deletions WHERE object_key = ?", {key});
    });
  }
}

}  // namespace qv::files
