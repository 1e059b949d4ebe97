/*
 * Serves a SQLite file through one writing connection and a pool of read-only ones. A read borrows
 * a reader for one transaction. Writes queue up, and one of the waiting callers becomes the leader
 * that runs a batch on the writer while the rest sleep. Each caller's outcome travels back through
 * its own queue entry, so an error reaches the caller whose work it concerns. The two sides have
 * separate locks, and neither lock is held while work runs.
 */
#include "db/sqlite/sqlite_database.h"

#include <sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

namespace qv::db {

namespace {

[[noreturn]] void fail(sqlite3* handle, int rc, std::string_view what) {
  const std::string message = std::string(what) + ": " + sqlite3_errmsg(handle);
  // Extended codes keep the primary code in the low byte: SQLITE_CONSTRAINT_UNIQUE is 2067, and
  // 2067 & 0xFF is 19, SQLITE_CONSTRAINT.
  const int primary = rc & 0xFF;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_FULL ||
      primary == SQLITE_IOERR) {
    throw Unavailable(message);
  }
  if (primary == SQLITE_CONSTRAINT) throw ConstraintViolation(message);
  throw std::runtime_error(message);
}

// Opened without SQLite's own mutex, so only one thread may use a connection at a time. The reader
// pool and the committing_ flag see to that.
class SqliteConnection final : public Connection {
 public:
  SqliteConnection(const std::string& path, bool read_only) {
    const int flags =
        (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(path.c_str(), &handle_, flags, nullptr);
    if (rc != SQLITE_OK) {
      const std::string message = handle_ ? sqlite3_errmsg(handle_) : "out of memory";
      // SQLite usually hands out a handle even when opening fails, and it must still be closed.
      sqlite3_close(handle_);
      throw Unavailable("cannot open " + path + ": " + message);
    }
    // Waits up to 5 seconds for another connection's lock before giving up with SQLITE_BUSY.
    sqlite3_busy_timeout(handle_, 5000);
    sqlite3_extended_result_codes(handle_, 1);
    // SQLite keeps this setting per connection, and it has no effect inside a transaction, so it
    // is set here on each one.
    run_script("PRAGMA foreign_keys = ON");
    // Each connection keeps more pages than the default 2 MB: a search that
    // ranks many notes reads many of them.
    run_script("PRAGMA cache_size = -16384");
    if (read_only) {
      // Readers see the file through a shared memory map instead of copying
      // each page they read. The writer keeps plain writes: a map it would
      // have to move as the file grows costs every thread a TLB flush.
      run_script("PRAGMA mmap_size = 1073741824");
    } else {
      // In WAL mode readers go on reading the last committed state while the writer works.
      run_script("PRAGMA journal_mode = WAL");
      run_script("PRAGMA synchronous = FULL");
    }
  }
  ~SqliteConnection() override {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close(handle_);
  }

  Result run(std::string_view sql, const std::vector<Value>& params) override {
    sqlite3_stmt* stmt = prepare(sql);
    // A cached statement must be reset before it can be bound again. Clearing matters too: a
    // parameter not supplied this time would otherwise keep its value from the last run.
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    for (std::size_t i = 0; i < params.size(); ++i) {
      const int index = static_cast<int>(i + 1);
      int rc = SQLITE_OK;
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
              rc = sqlite3_bind_null(stmt, index);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
              rc = sqlite3_bind_int64(stmt, index, v);
            } else if constexpr (std::is_same_v<T, double>) {
              rc = sqlite3_bind_double(stmt, index, v);
            } else {
              // SQLITE_TRANSIENT makes SQLite copy the text, so the statement, which outlives this
              // call in the cache, holds no pointer into params.
              rc = sqlite3_bind_text(stmt, index, v.data(), static_cast<int>(v.size()),
                                     SQLITE_TRANSIENT);
            }
          },
          params[i]);
      if (rc != SQLITE_OK) fail(handle_, rc, "bind");
    }
    Result result;
    const int columns = sqlite3_column_count(stmt);
    for (;;) {
      const int rc = sqlite3_step(stmt);
      if (rc == SQLITE_DONE) break;
      if (rc != SQLITE_ROW) {
        // The statement stays in the cache, so it must not be left half run.
        sqlite3_reset(stmt);
        fail(handle_, rc, "step");
      }
      std::vector<std::optional<std::string>> cells;
      cells.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        if (sqlite3_column_type(stmt, c) == SQLITE_NULL) {
          cells.emplace_back(std::nullopt);
        } else {
          // The order matters: column_text converts the value to text, a stored 42 to "42", and
          // column_bytes then gives the length of that text.
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, c));
          cells.emplace_back(std::string(text, sqlite3_column_bytes(stmt, c)));
        }
      }
      result.rows.emplace_back(std::move(cells));
    }
    // Has meaning after an INSERT, UPDATE or DELETE; other statements leave SQLite's earlier count
    // in place.
    result.affected = sqlite3_changes64(handle_);
    sqlite3_reset(stmt);
    return result;
  }

  void run_script(std::string_view sql) override {
    char* error = nullptr;
    const std::string text(sql);
    const int rc = sqlite3_exec(handle_, text.c_str(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
      const std::string message = error ? error : "error";
      sqlite3_free(error);
      fail(handle_, rc, message);
    }
  }

  // False once SQLite has rolled the open transaction back by itself (a full
  // disk, an I/O error), or when none is open.
  bool in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }

 private:
  // Finds a statement by its exact text or compiles it. At 64 entries the one compiled first is
  // dropped, however often it is used. The returned pointer stays owned by the cache and is good
  // until a later prepare evicts it.
  sqlite3_stmt* prepare(std::string_view sql) {
    for (auto& [text, stmt] : cache_) {
      if (text == sql) return stmt;
    }
    sqlite3_stmt* stmt = nullptr;
    const int rc =
        sqlite3_prepare_v2(handle_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) fail(handle_, rc, "prepare");
    if (cache_.size() >= 64) {
      sqlite3_finalize(cache_.front().second);
      cache_.erase(cache_.begin());
    }
    cache_.emplace_back(std::string(sql), stmt);
    return stmt;
  }

  sqlite3* handle_ = nullptr;
  std::vector<std::pair<std::string, sqlite3_stmt*>> cache_;
};

class SqliteDatabase final : public Database {
 public:
  // The writer is opened before the readers: it creates a missing file and sets WAL mode, which a
  // read-only connection cannot do.
  SqliteDatabase(const std::string& path, std::size_t readers)
      : path_(path), writer_(std::make_unique<SqliteConnection>(path, false)) {
    for (std::size_t i = 0; i < std::max<std::size_t>(1, readers); ++i) {
      idle_readers_.push_back(std::make_unique<SqliteConnection>(path, true));
    }
  }

  Dialect dialect() const override { return Dialect::sqlite; }

  void read(const std::function<void(Connection&)>& work) override {
    std::unique_ptr<SqliteConnection> conn;
    {
      std::unique_lock lock(readers_mutex_);
      readers_free_.wait(lock, [&] { return !idle_readers_.empty(); });
      conn = std::move(idle_readers_.back());
      idle_readers_.pop_back();
    }
    // Gives the reader back on return and on an exception alike. By then transaction() has ended,
    // so the next borrower can begin its own.
    struct Return {
      SqliteDatabase* self;
      std::unique_ptr<SqliteConnection>& conn;
      ~Return() {
        std::lock_guard lock(self->readers_mutex_);
        self->idle_readers_.push_back(std::move(conn));
        self->readers_free_.notify_one();
      }
    } give_back{this, conn};
    transaction(*conn, "BEGIN", work);
  }

  // Group commit: writes that arrive while another batch is committing wait
  // for it, then the first of them runs them all in one transaction, each in
  // a savepoint of its own, and one COMMIT (one WAL sync) serves them all. A
  // write that throws rolls back to its savepoint only, so the others behave
  // exactly as if each had its own transaction, run one after another. Every
  // caller returns only after the COMMIT that holds its work.
  void write(const std::function<void(Connection&)>& work) override {
    // Lives on this caller's stack. The queue may point to it because write does not return before
    // done is set. The work may run on another caller's thread, and it must not call write itself:
    // that call would wait for the very batch it is part of.
    PendingWrite mine{&work, nullptr, false};
    std::unique_lock lock(queue_mutex_);
    queue_.push_back(&mine);
    while (!mine.done) {
      if (committing_) {
        batch_done_.wait(lock);
        continue;
      }
      committing_ = true;
      std::vector<PendingWrite*> batch;
      // Taken from the front, so a leader may run a batch without its own entry. With 65 waiting
      // and its entry last, it runs the first 64, then loops.
      const std::size_t take = std::min(queue_.size(), kMaxBatch);
      batch.assign(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
      queue_.erase(queue_.begin(), queue_.begin() + static_cast<std::ptrdiff_t>(take));
      lock.unlock();
      run_batch(batch);
      lock.lock();
      // Set under the lock, after the batch has ended, so a caller that sees done also sees its
      // final error.
      for (auto* p : batch) p->done = true;
      committing_ = false;
      batch_done_.notify_all();
    }
    if (mine.error) std::rethrow_exception(mine.error);
  }

 private:
  static void transaction(SqliteConnection& conn, const char* begin,
                          const std::function<void(Connection&)>& work) {
    // Outside the try: if BEGIN fails there is nothing to roll back.
    conn.run_script(begin);
    try {
      work(conn);
    } catch (...) {
      try {
        conn.run_script("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
    try {
      conn.run_script("COMMIT");
    } catch (...) {
      try {
        conn.run_script("ROLLBACK");
      } catch (...) {
      }
      throw;
    }
  }

  struct PendingWrite {
    const std::function<void(Connection&)>* work;
    std::exception_ptr error;
    bool done;
  };
  static constexpr std::size_t kMaxBatch = 64;

  void run_batch(const std::vector<PendingWrite*>& batch) {
    if (batch.size() == 1) {
      try {
        // BEGIN IMMEDIATE takes the write lock at once, instead of at the first write statement,
        // when part of the work has already run.
        transaction(*writer_, "BEGIN IMMEDIATE", *batch.front()->work);
      } catch (...) {
        batch.front()->error = std::current_exception();
      }
      return;
    }
    // Used when the whole batch is lost. Writes that had succeeded get the error as well, since
    // their changes are gone; a write that failed by itself keeps its own error.
    auto fail_all = [&](std::exception_ptr error) {
      for (auto* p : batch) {
        if (!p->error) p->error = error;
      }
    };
    try {
      writer_->run_script("BEGIN IMMEDIATE");
    } catch (...) {
      fail_all(std::current_exception());
      return;
    }
    for (auto* p : batch) {
      try {
        writer_->run_script("SAVEPOINT qv_write");
        (*p->work)(*writer_);
        writer_->run_script("RELEASE qv_write");
      } catch (...) {
        p->error = std::current_exception();
        if (!writer_->in_transaction()) {
          // SQLite gave the whole transaction up: nothing of the batch is kept.
          fail_all(p->error);
          return;
        }
        try {
          // ROLLBACK TO undoes the changes but leaves the savepoint open, so it is released as
          // well before the next write opens one.
          writer_->run_script("ROLLBACK TO qv_write");
          writer_->run_script("RELEASE qv_write");
        } catch (...) {
          fail_all(std::current_exception());
          try {
            writer_->run_script("ROLLBACK");
          } catch (...) {
          }
          return;
        }
      }
    }
    try {
      writer_->run_script("COMMIT");
    } catch (...) {
      fail_all(std::current_exception());
      // Without this the writer could keep the transaction open, and the next BEGIN would fail.
      // SQLite may already have ended it, so an error here is ignored.
      try {
        writer_->run_script("ROLLBACK");
      } catch (...) {
      }
    }
  }

  std::string path_;
  // Guards queue_, committing_ and the done flags.
  std::mutex queue_mutex_;
  std::condition_variable batch_done_;
  std::vector<PendingWrite*> queue_;
  bool committing_ = false;
  // Used after construction only by the thread that set committing_.
  std::unique_ptr<SqliteConnection> writer_;
  std::mutex readers_mutex_;
  std::condition_variable readers_free_;
  std::vector<std::unique_ptr<SqliteConnection>> idle_readers_;
};

}  // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path, std::size_t readers) {
  return std::make_unique<SqliteDatabase>(path, readers);
}

}  // namespace qv::db
