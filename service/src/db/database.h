#pragma once
// One database interface over SQLite (the embedded default) and PostgreSQL.
//
// Areas write plain SQL with "?" placeholders; the PostgreSQL driver numbers
// them. Every call runs inside a transaction: `read` on a reader connection,
// `write` on the writer, committed when the function returns and rolled back
// when it throws. A write that returns has committed.
//
// Both dialects store ids and instants as text (UUIDs; UTC ISO-8601 with
// milliseconds, which sort as text) and flags as integers 0/1, so the same SQL
// serves both wherever the dialects agree.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qv::db {

enum class Dialect { sqlite, postgres };

using Value = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

class Row {
 public:
  explicit Row(std::vector<std::optional<std::string>> cells) : cells_(std::move(cells)) {}
  bool is_null(std::size_t i) const { return !cells_.at(i).has_value(); }
  const std::string& text(std::size_t i) const;  // throws on NULL
  std::optional<std::string> optional_text(std::size_t i) const { return cells_.at(i); }
  std::int64_t integer(std::size_t i) const;
  std::optional<std::int64_t> optional_integer(std::size_t i) const;
  bool flag(std::size_t i) const { return integer(i) != 0; }
  std::size_t size() const { return cells_.size(); }

 private:
  std::vector<std::optional<std::string>> cells_;
};

struct Result {
  std::vector<Row> rows;
  std::int64_t affected = 0;  // rows changed by INSERT, UPDATE or DELETE
};

class Connection {
 public:
  virtual ~Connection() = default;
  virtual Result run(std::string_view sql, const std::vector<Value>& params = {}) = 0;
  // Runs several statements without parameters (migrations).
  virtual void run_script(std::string_view sql) = 0;
};

// The storage is busy or unreachable: the request may be retried later (503).
class Unavailable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A unique or foreign-key constraint refused a write.
class ConstraintViolation : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Database {
 public:
  virtual ~Database() = default;
  virtual Dialect dialect() const = 0;
  virtual void read(const std::function<void(Connection&)>& work) = 0;
  virtual void write(const std::function<void(Connection&)>& work) = 0;

  template <class F>
  auto read_value(F&& f) {
    std::optional<decltype(f(std::declval<Connection&>()))> out;
    read([&](Connection& c) { out.emplace(f(c)); });
    return std::move(*out);
  }
  template <class F>
  auto write_value(F&& f) {
    std::optional<decltype(f(std::declval<Connection&>()))> out;
    write([&](Connection& c) { out.emplace(f(c)); });
    return std::move(*out);
  }
};

struct Options {
  std::string url;              // "sqlite:/path/file.db" or "postgres://…"
  std::size_t readers = 4;      // SQLite reader connections
  std::size_t connections = 8;  // PostgreSQL pool size
};

// Opens the database named by the URL and applies pending migrations.
std::unique_ptr<Database> open(const Options& options);

}  // namespace qv::db
