#pragma once
// Numbered schema migrations, one folder of .sql files per dialect, compiled
// into the binary. A migration is applied once, inside a transaction, in the
// order of its number; the table schema_migrations records what was applied.

#include <string_view>
#include <vector>

#include "db/database.h"

namespace qv::db {

struct Migration {
  int number;
  std::string_view name;
  std::string_view sql;
};

// Generated at build time from db/migrations/<dialect>/NNNN_name.sql.
const std::vector<Migration>& migrations_for(Dialect dialect);

void apply_migrations(Database& db);

}  // namespace qv::db
