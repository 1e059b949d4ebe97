#pragma once
#include "db/database.h"

namespace qv::db {

// WAL mode, one writer connection, a pool of readers, foreign keys on.
std::unique_ptr<Database> open_sqlite(const std::string& path, std::size_t readers);

}  // namespace qv::db
