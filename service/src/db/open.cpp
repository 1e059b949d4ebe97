#include "db/database.h"
#include "db/migrations.h"
#include "db/postgres/postgres_database.h"
#include "db/sqlite/sqlite_database.h"

namespace qv::db {

std::unique_ptr<Database> open(const Options& options) {
  std::unique_ptr<Database> db;
  const auto& url = options.url;
  if (url.rfind("sqlite:", 0) == 0) {
    db = open_sqlite(url.substr(7), options.readers);
  } else if (url.rfind("postgres://", 0) == 0 || url.rfind("postgresql://", 0) == 0) {
    db = open_postgres(url, options.connections);
  } else {
    throw std::invalid_argument("unsupported database URL (use sqlite:PATH or postgres://…)");
  }
  apply_migrations(*db);
  return db;
}

}  // namespace qv::db
