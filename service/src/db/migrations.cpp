#include "db/migrations.h"

#include <algorithm>

#include "core/clock.h"

namespace qv::db {

void apply_migrations(Database& db) {
  const auto& all = migrations_for(db.dialect());
  db.write([&](Connection& c) {
    if (db.dialect() == Dialect::postgres) {
      // Two services starting at once migrate one after the other.
      c.run("SELECT pg_advisory_xact_lock(727274)");
    }
    c.run_script(
        "CREATE TABLE IF NOT EXISTS schema_migrations ("
        " number INTEGER PRIMARY KEY, name TEXT NOT NULL, applied_at TEXT NOT NULL)");
    std::vector<std::int64_t> applied;
    for (const auto& row : c.run("SELECT number FROM schema_migrations").rows) {
      applied.push_back(row.integer(0));
    }
    for (const auto& m : all) {
      if (std::find(applied.begin(), applied.end(), m.number) != applied.end()) continue;
      c.run_script(m.sql);
      c.run("INSERT INTO schema_migrations (number, name, applied_at) VALUES (?, ?, ?)",
            {std::int64_t{m.number}, std::string(m.name), clock::format_instant(clock::now())});
    }
  });
}

}  // namespace qv::db
