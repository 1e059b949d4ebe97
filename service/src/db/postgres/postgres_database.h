#pragma once
#include "db/database.h"

namespace qv::db {

// A pool of libpq connections; reads and writes both run in transactions.
std::unique_ptr<Database> open_postgres(const std::string& url, std::size_t connections);

// Rewrites "?" placeholders outside quoted text as $1, $2, ...
std::string number_placeholders(std::string_view sql);

}  // namespace qv::db
