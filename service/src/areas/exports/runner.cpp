/*
 * Runs worker threads that turn pending export rows into ZIP archives in the object store. Each
 * thread clears expired exports, claims one pending row by setting `claimed_until`, and lets a Job
 * write the parts, the manifest and the upload. The value in `claimed_until` doubles as proof of
 * ownership: a Job's updates match the value it last wrote, and no row changed means the claim is
 * gone. A Job ends early by throwing ClaimLost, Stopping or an ordinary exception, and `run_one`
 * decides from the type what happens to the row.
 */
#include "areas/exports/runner.h"

#include <spdlog/spdlog.h>

#include <boost/json.hpp>

#include "areas/exports/part.h"
#include "core/clock.h"
#include "core/crypto.h"

namespace qv::exports {

namespace fs = std::filesystem;

namespace {

constexpr auto kKeptFor = std::chrono::hours(24 * 7);
// Bounds the sleep, so jobs queued by other processes and lapsed leases are noticed without a
// `wake`.
constexpr auto kPoll = std::chrono::seconds(2);

std::string at(std::chrono::milliseconds from_now) {
  return clock::format_instant(clock::now() + from_now);
}

// The claim was lost (the lease lapsed and another worker took the job, or
// the export or its account was deleted): stop without touching the row.
struct ClaimLost {};

// Thrown out of a part's writing when the runner shuts down. Like ClaimLost it does not derive
// from std::exception, so handlers for ordinary failures let it through and the export is not
// marked failed.
struct Stopping {};

class Job {
 public:
  Job(Services& s, std::string id, std::string account, std::string lease_until,
      std::chrono::seconds lease, const std::atomic<bool>& stopping)
      : s_(s),
        id_(std::move(id)),
        account_(std::move(account)),
        lease_until_(std::move(lease_until)),
        lease_(lease),
        stopping_(stopping) {}

  // Marks progress (never falling) and renews the lease, at most every 250 ms.
  void advance(std::uint64_t units) {
    // Units are added even when the call returns early, so the next heartbeat reports them.
    done_ += units;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    heartbeat();
  }

  void heartbeat() {
    if (stopping_) throw Stopping{};
    // 300 of 400 units give 0.75. Rows added after the count can push the sum past the total,
    // hence the cap at 0.99; 1 is written only together with the ready status.
    const double progress =
        total_ == 0 ? 0.0
                    : std::min(0.99, static_cast<double>(done_) / static_cast<double>(total_));
    const auto next = at(lease_);
    // One statement tests the claim and renews it, so no other worker can step in between.
    const auto changed = s_.db.write_value([&](db::Connection& c) {
      return c
          .run(
              "UPDATE exports SET progress = CASE WHEN progress < ? THEN ? ELSE progress END, "
              "claimed_until = ? WHERE id = ? AND claimed_until = ? AND status = 'pending'",
              {progress, progress, next, id_, lease_until_})
          .affected;
    });
    if (changed == 0) throw ClaimLost{};
    // Must follow a successful update: the next one matches on this value, and a stale value would
    // look like a lost claim.
    lease_until_ = next;
  }

  // Clears the lease only if it is still this job's, so a worker that has since taken over keeps
  // its claim.
  void release() {
    try {
      s_.db.write([&](db::Connection& c) {
        c.run("UPDATE exports SET claimed_until = NULL WHERE id = ? AND claimed_until = ?",
              {id_, lease_until_});
      });
    } catch (const std::exception&) {
      // The lease lapses on its own.
    }
  }

  void run(const fs::path& temp) {
    total_ = s_.db.read_value([&](db::Connection& c) {
      std::uint64_t n = 1;  // the manifest
      for (const auto& part : area_parts()) n += part.units(c, account_);
      return n;
    });
    // The top-level names are taken before any part runs, so a name added later at the root cannot
    // collide with them.
    archive::EntryNames names;
    names.add("", "manifest.json", true);
    names.add("", "account.json", true);
    names.add("", "data", false);
    names.add("", "notes", false);
    names.add("", "notes-trash", false);
    names.add("", "files", false);
    std::int64_t file_count = 0;
    {
      // The writer lives in its own block, so it is closed and destroyed before the file is
      // measured and uploaded.
      archive::ZipWriter zip(temp);
      ExportContext ctx{s_, account_, zip, names, [this](std::uint64_t u) { advance(u); }, {}, 0};
      for (const auto& part : area_parts()) {
        part.write(ctx);
        // Not throttled like `advance`, so the lease is renewed after each part, however little it
        // reported.
        heartbeat();
      }
      boost::json::array entries;
      // The entries are collected before the manifest is added, so the manifest does not list
      // itself; it could not hold its own hash.
      for (const auto& e : zip.entries()) {
        entries.push_back(
            {{"path", e.path}, {"size", static_cast<std::int64_t>(e.size)}, {"sha256", e.sha256}});
      }
      boost::json::object counts;
      for (const auto& [area, n] : ctx.counts) counts[area] = n;
      counts["driveFiles"] = ctx.file_count;
      boost::json::object manifest{{"format", 1},
                                   {"createdAt", clock::format_instant(clock::now())},
                                   {"accountId", account_},
                                   {"counts", counts},
                                   {"entries", entries}};
      zip.add("manifest.json", boost::json::serialize(manifest));
      zip.close();
      file_count = ctx.file_count;
    }
    // Starts the upload with a fresh lease, since `put` does not renew it. If the lease lapses and
    // another worker claims the row, the update below changes nothing.
    heartbeat();
    const auto size = static_cast<std::int64_t>(fs::file_size(temp));
    const auto key = objects::new_object_key();
    if (s_.objects == nullptr) throw std::runtime_error("no object store is configured");
    s_.objects->put(key, temp, "application/zip");
    // Marking this export ready and deleting the older ones is a single write, so an account does
    // not lose its old archive without having the new one.
    const bool kept = s_.db.write_value([&](db::Connection& c) {
      const auto changed =
          c.run(
               "UPDATE exports SET status = 'ready', progress = 1, object_key = ?, size = ?, "
               "file_count = ?, expires_at = ?, finished_at = ?, claimed_until = NULL WHERE id "
               "= ? AND claimed_until = ? AND status = 'pending'",
               {key, size, file_count,
                at(std::chrono::duration_cast<std::chrono::milliseconds>(kKeptFor)),
                clock::format_instant(clock::now()), id_, lease_until_})
              .affected;
      if (changed == 0) return false;
      // Only the newest ready archive stays; the trigger queues the others' bytes.
      c.run("DELETE FROM exports WHERE account_id = ? AND status = 'ready' AND id <> ?",
            {account_, id_});
      return true;
    });
    // No row refers to the uploaded object, so it is removed here before giving up.
    if (!kept) {
      s_.objects->remove(key);
      throw ClaimLost{};
    }
    if (s_.objects_released) s_.objects_released();
  }

 private:
  Services& s_;
  std::string id_;
  std::string account_;
  std::string lease_until_;
  std::chrono::seconds lease_;
  const std::atomic<bool>& stopping_;
  std::uint64_t total_ = 1;
  std::uint64_t done_ = 0;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace

// The threads start last, once the folder they write to has been emptied and created. A failed
// clean-up is ignored, but failing to create the folder throws.
Runner::Runner(Services& s, std::size_t workers, std::chrono::seconds lease)
    : s_(s), lease_(lease), temp_dir_(s.settings.data_dir / "exports-in-progress") {
  // This data folder is this process's alone: what is here was left by a stop.
  std::error_code ec;
  fs::remove_all(temp_dir_, ec);
  fs::create_directories(temp_dir_);
  for (std::size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { loop(); });
}

// Jobs under way notice `stopping_` at their next heartbeat. Setting `woken_` under the mutex
// keeps a thread that is just about to wait from missing the signal.
Runner::~Runner() {
  stopping_ = true;
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
  for (auto& t : threads_) t.join();
}

// The flag stays set until a worker reaches its wait, so a call made while all of them are busy is
// not lost.
void Runner::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_all();
}

void Runner::loop() {
  while (!stopping_) {
    bool worked = false;
    try {
      s_.db.write([&](db::Connection& c) {
        c.run("DELETE FROM exports WHERE status = 'ready' AND expires_at < ?",
              {clock::format_instant(clock::now())});
      });
      worked = run_one();
    } catch (const std::exception& e) {
      spdlog::warn(R"("msg":"export runner failed, will retry","error":{})",
                   boost::json::serialize(boost::json::value(e.what())));
    }
    // Looks for the next job at once after a finished one. With nothing to do, or after an error,
    // the thread waits, which also spaces out retries.
    if (worked) continue;
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, kPoll, [this] { return woken_ || stopping_.load(); });
    woken_ = false;
  }
}

bool Runner::run_one() {
  const auto now = clock::format_instant(clock::now());
  const auto lease_until = at(lease_);
  // Takes the oldest pending row that is unclaimed or whose lease has lapsed. The conditions are
  // repeated outside the subquery so that a row claimed in the meantime is not taken twice.
  const auto claimed = s_.db.write_value([&](db::Connection& c) {
    return c
        .run(
            "UPDATE exports SET claimed_until = ? WHERE id = (SELECT id FROM exports WHERE "
            "status = 'pending' AND (claimed_until IS NULL OR claimed_until < ?) ORDER BY "
            "created_at, id LIMIT 1) AND status = 'pending' AND (claimed_until IS NULL OR "
            "claimed_until < ?) RETURNING id, account_id",
            {lease_until, now, now})
        .rows;
  });
  if (claimed.empty()) return false;
  const auto id = claimed[0].text(0);
  const auto account = claimed[0].text(1);
  // Appears in the log lines and in the error shown to the user, which ties a reported failure to
  // its details.
  const auto trace_id = crypto::hex(crypto::random_bytes(16));
  const auto temp = temp_dir_ / (id + ".zip");
  spdlog::info(R"("msg":"export started","exportId":"{}","traceId":"{}")", id, trace_id);
  Job job(s_, id, account, lease_until, lease_, stopping_);
  try {
    job.run(temp);
    spdlog::info(R"("msg":"export ready","exportId":"{}","traceId":"{}")", id, trace_id);
  } catch (const ClaimLost&) {
    spdlog::info(
        R"("msg":"export given up: claimed elsewhere or deleted","exportId":"{}","traceId":"{}")",
        id, trace_id);
  } catch (const Stopping&) {
    // Released, so the next start (or another process) takes it up at once.
    job.release();
  } catch (const std::exception& e) {
    spdlog::error(R"("msg":"export failed","exportId":"{}","traceId":"{}","error":{})", id,
                  trace_id, boost::json::serialize(boost::json::value(e.what())));
    // The status condition leaves alone a row that is no longer pending.
    s_.db.write([&](db::Connection& c) {
      c.run(
          "UPDATE exports SET status = 'failed', error = ?, claimed_until = NULL, finished_at "
          "= ? WHERE id = ? AND status = 'pending'",
          {std::string("Your export could not be prepared (reference ") + trace_id +
               "). Please request a new one.",
           clock::format_instant(clock::now()), id});
    });
  }
  std::error_code ec;
  fs::remove(temp, ec);
  // True whatever the outcome, as a row was claimed; the caller then looks for more work without
  // waiting.
  return true;
}

}  // namespace qv::exports
