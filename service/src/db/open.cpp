/*
 * Turns a database URL into an open, migrated Database. A SQLite file is checked twice around its
 * opening: first from outside, by existence, kind and size, then from inside, by its integrity and
 * the tables it holds. A PostgreSQL URL goes straight to the connection pool. The migrations run
 * last in both cases, so a file that is damaged or belongs to something else is refused before any
 * schema step touches it.
 */
#include <filesystem>
#include <stdexcept>

#include "db/database.h"
#include "db/migrations.h"
#include "db/postgres/postgres_database.h"
#include "db/sqlite/sqlite_database.h"

namespace qv::db {

namespace {

// A database file that exists must be whole: an empty or damaged file is
// never taken for a new database (that would hide the loss of the data).
void check_sqlite_file(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return;  // made new
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw std::runtime_error("the database " + path + " is not a file");
  }
  // If the size cannot be read, ec is set and the file is not called empty here.
  if (std::filesystem::file_size(path, ec) == 0 && !ec) {
    throw std::runtime_error("the database file " + path +
                             " is empty (0 bytes); restore it from a backup, or remove it to "
                             "start with a new database");
  }
}

void check_sqlite_contents(Database& db, const std::string& path) {
  std::string verdict;
  bool has_schema = false;
  bool has_tables = false;
  try {
    db.read([&](Connection& c) {
      const auto rows = c.run("PRAGMA quick_check").rows;
      // A whole file gives the single row "ok"; a damaged one gives a row per problem, and the
      // joined text then differs from "ok".
      for (const auto& row : rows) {
        if (!verdict.empty()) verdict += "; ";
        verdict += row.text(0);
      }
      has_tables = !c.run("SELECT 1 FROM sqlite_master WHERE type = 'table' LIMIT 1").rows.empty();
      has_schema =
          !c.run("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_migrations'")
               .rows.empty();
    });
  } catch (const std::exception& e) {
    throw std::runtime_error("the database file " + path + " cannot be read as a database (" +
                             e.what() + "); restore it from a backup");
  }
  if (verdict != "ok") {
    if (verdict.size() > 300) verdict = verdict.substr(0, 300) + "…";
    throw std::runtime_error("the database file " + path + " is damaged (" + verdict +
                             "); restore it from a backup");
  }
  // A valid database without tables passes and is filled by the migrations.
  if (has_tables && !has_schema) {
    throw std::runtime_error("the database file " + path +
                             " holds tables of something else; point --database at this "
                             "service's own database");
  }
}

}  // namespace

std::unique_ptr<Database> open(const Options& options) {
  std::unique_ptr<Database> db;
  const auto& url = options.url;
  if (url.rfind("sqlite:", 0) == 0) {
    // The prefix is 7 characters long: "sqlite:data.db" gives "data.db".
    const auto path = url.substr(7);
    check_sqlite_file(path);
    try {
      db = open_sqlite(path, options.readers);
    } catch (const Unavailable&) {
      // Passed on unchanged, so that a file that could not be opened is not reported as one to
      // restore from a backup.
      throw;
    } catch (const std::exception& e) {
      throw std::runtime_error("the database file " + path + " cannot be read as a database (" +
                               e.what() + "); restore it from a backup");
    }
    check_sqlite_contents(*db, path);
  } else if (url.rfind("postgres://", 0) == 0 || url.rfind("postgresql://", 0) == 0) {
    db = open_postgres(url, options.connections);
  } else {
    throw std::invalid_argument("unsupported database URL (use sqlite:PATH or postgres://…)");
  }
  apply_migrations(*db);
  return db;
}

}  // namespace qv::db
