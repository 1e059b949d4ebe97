/*
 * Runs database work on a bounded pool of libpq connections. A read or write borrows a connection,
 * opens a transaction on it, hands it to the caller's work, then commits or rolls back and gives
 * it back. Statements come with "?" placeholders, which are renumbered before sending, and results
 * are copied into plain strings so that no libpq memory leaves the connection class. Failures are
 * sorted by SQLSTATE into the exception types that callers tell apart.
 */
#include "db/postgres/postgres_database.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>

namespace qv::db {

// Walks the text once, remembering which quote character is open. "a = ? AND b = 'x?' AND c = ?"
// becomes "a = $1 AND b = 'x?' AND c = $2". A doubled quote inside a literal closes and reopens it
// at once, so the state stays right.
std::string number_placeholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  char quote = 0;
  for (char c : sql) {
    if (quote) {
      if (c == quote) quote = 0;
      out += c;
    } else if (c == '\'' || c == '"') {
      quote = c;
      out += c;
    } else if (c == '?') {
      out += '$';
      out += std::to_string(++n);
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

class PgConnection final : public Connection {
 public:
  explicit PgConnection(const std::string& url) : conn_(PQconnectdb(url.c_str())) {
    if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
      // The message belongs to the connection, so it is copied before PQfinish frees it.
      const std::string message = conn_ ? PQerrorMessage(conn_) : "out of memory";
      PQfinish(conn_);
      conn_ = nullptr;
      throw Unavailable("cannot connect to PostgreSQL: " + message);
    }
    // Replaces libpq's default processor, which prints server notices to stderr.
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  }
  ~PgConnection() override { PQfinish(conn_); }

  bool broken() const { return PQstatus(conn_) != CONNECTION_OK; }

  Result run(std::string_view sql, const std::vector<Value>& params) override {
    const std::string text = number_placeholders(sql);
    std::vector<std::string> storage;
    // Required, not just faster: values keeps pointers into these strings, and growing the vector
    // would move them and leave the pointers dangling.
    storage.reserve(params.size());
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const auto& p : params) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
              values.push_back(nullptr);
              lengths.push_back(0);
            } else if constexpr (std::is_same_v<T, std::string>) {
              // Text parameters end at their first NUL in libpq's text
              // format: such a value is refused rather than stored cut short.
              if (v.find('\0') != std::string::npos) {
                throw std::invalid_argument("a text parameter holds a NUL character");
              }
              values.push_back(v.c_str());
              lengths.push_back(static_cast<int>(v.size()));
            } else {
              storage.push_back(std::to_string(v));
              values.push_back(storage.back().c_str());
              lengths.push_back(static_cast<int>(storage.back().size()));
            }
          },
          p);
    }
    // No parameter types are given, so the server infers them. The final 0 asks for results as
    // text, which is what Row parses.
    PGresult* res = PQexecParams(conn_, text.c_str(), static_cast<int>(values.size()), nullptr,
                                 values.data(), lengths.data(), nullptr, 0);
    return collect(res);
  }

  void run_script(std::string_view sql) override {
    const std::string text(sql);
    collect(PQexec(conn_, text.c_str()));
  }

 private:
  // Takes ownership of res and clears it on success and on failure alike. The error text and code
  // are copied first because they live inside res.
  Result collect(PGresult* res) {
    const auto status = PQresultStatus(res);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
      const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
      const std::string message = PQresultErrorMessage(res);
      const std::string code = state ? state : "";
      PQclear(res);
      // These are the failures that may pass: a lost connection (class 08), a server shutting down
      // or starting (57P), a serialization failure, a deadlock, or too many connections. Class 23
      // is an integrity violation, such as a duplicate key, which trying again would not cure.
      if (broken() || code.rfind("08", 0) == 0 || code.rfind("57P", 0) == 0 || code == "40001" ||
          code == "40P01" || code == "53300") {
        throw Unavailable("PostgreSQL: " + message);
      }
      if (code.rfind("23", 0) == 0) throw ConstraintViolation("PostgreSQL: " + message);
      throw std::runtime_error("PostgreSQL: " + message);
    }
    Result result;
    const int rows = PQntuples(res);
    const int cols = PQnfields(res);
    result.rows.reserve(rows);
    for (int r = 0; r < rows; ++r) {
      std::vector<std::optional<std::string>> cells;
      cells.reserve(cols);
      for (int c = 0; c < cols; ++c) {
        if (PQgetisnull(res, r, c)) {
          cells.emplace_back(std::nullopt);
        } else {
          cells.emplace_back(std::string(PQgetvalue(res, r, c), PQgetlength(res, r, c)));
        }
      }
      result.rows.emplace_back(std::move(cells));
    }
    const char* affected = PQcmdTuples(res);
    // PQcmdTuples gives an empty string for commands that have no row count, which becomes 0.
    result.affected = (affected && *affected) ? std::atoll(affected) : 0;
    PQclear(res);
    return result;
  }

  PGconn* conn_;
};

class PostgresDatabase final : public Database {
 public:
  PostgresDatabase(std::string url, std::size_t size) : url_(std::move(url)), size_(size) {
    idle_.push_back(std::make_unique<PgConnection>(url_));  // fail early on a bad URL
    opened_ = 1;
  }

  Dialect dialect() const override { return Dialect::postgres; }
  void read(const std::function<void(Connection&)>& work) override {
    transaction("BEGIN ISOLATION LEVEL READ COMMITTED READ ONLY", work);
  }
  void write(const std::function<void(Connection&)>& work) override { transaction("BEGIN", work); }

 private:
  std::unique_ptr<PgConnection> acquire() {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (!idle_.empty()) {
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        return conn;
      }
      // The slot is counted before the lock is let go, so that threads connecting at the same time
      // cannot go past size_. Connecting happens unlocked because it can be slow, and a failure
      // gives the slot back.
      if (opened_ < size_) {
        ++opened_;
        lock.unlock();
        try {
          return std::make_unique<PgConnection>(url_);
        } catch (...) {
          std::lock_guard again(mutex_);
          --opened_;
          throw;
        }
      }
      free_.wait(lock);
    }
  }

  void drop_idle() {
    std::lock_guard lock(mutex_);
    opened_ -= idle_.size();
    idle_.clear();
  }

  void release(std::unique_ptr<PgConnection> conn) {
    std::lock_guard lock(mutex_);
    // A waiter is woken in both cases: it finds either an idle connection or a free slot to open
    // one in.
    if (conn->broken()) {
      --opened_;  // dropped; a fresh one is opened when needed
    } else {
      idle_.push_back(std::move(conn));
    }
    free_.notify_one();
  }

  void transaction(const char* begin, const std::function<void(Connection&)>& work) {
    auto conn = acquire();
    // A pooled connection may have been closed by the server while idle:
    // when BEGIN fails on a broken connection nothing has run yet, so one
    // fresh connection is tried before the request is given up.
    try {
      conn->run_script(begin);
    } catch (const Unavailable&) {
      const bool broken = conn->broken();
      release(std::move(conn));
      // BEGIN failed on a live connection, so a fresh one would not help.
      if (!broken) throw;
      drop_idle();  // those were closed by the same restart, most likely
      conn = acquire();
      try {
        conn->run_script(begin);
      } catch (...) {
        release(std::move(conn));
        throw;
      }
    }
    // From here on nothing is tried again: work may have had effects, and a COMMIT lost with its
    // connection may still have taken place on the server.
    try {
      work(*conn);
      conn->run_script("COMMIT");
    } catch (...) {
      try {
        if (!conn->broken()) conn->run_script("ROLLBACK");
      } catch (...) {
      }
      release(std::move(conn));
      throw;
    }
    release(std::move(conn));
  }

  std::string url_;
  std::size_t size_;
  std::mutex mutex_;
  std::condition_variable free_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
  // Counts idle, lent and currently connecting connections together; guarded by mutex_.
  std::size_t opened_ = 0;
};

}  // namespace

std::unique_ptr<Database> open_postgres(const std::string& url, std::size_t connections) {
  // With a size of 0, acquire could not replace the first connection once it was lost.
  return std::make_unique<PostgresDatabase>(url, std::max<std::size_t>(1, connections));
}

}  // namespace qv::db
