#pragma once
// The exercise library: a curated set compiled in from library/exercises.json.
// Each exercise's id is a name-based UUID of its stable slug, the same on
// every install. At start the set is upserted in one transaction when its
// version is newer than the stored one; accounts' own exercises are never
// touched, and a library exercise dropped from the set stays (plans and
// workouts may name it) but leaves lists.

#include <string>

#include "db/database.h"

namespace qv::fitness {

// The id of the library exercise with this slug.
std::string library_id(const std::string& slug);

// Brings the stored library up to the compiled-in version; returns true when it wrote.
bool upsert_library(db::Database& db);

}  // namespace qv::fitness
