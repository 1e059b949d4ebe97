#include "db/migrations.h"

#include <algorithm>
#include <stdexcept>
#include <string>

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
    // A database a newer version has migrated may hold what this one does
    // not know how to keep: refuse it rather than answer wrongly later.
    int newest_known = 0;
    for (const auto& m : all) newest_known = std::max(newest_known, m.number);
    for (const auto number : applied) {
      if (number > newest_known) {
        throw std::runtime_error(
            "the database was set up by a newer version of Quorvantis (schema step " +
            std::to_string(number) + "; this version knows steps up to " +
            std::to_string(newest_known) + "); run that version or newer");
      }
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
