#pragma once
// The search index of every kind of record but notes: one `search_entries`
// row per live record, written by the record's own store in the same
// transaction as the record. Notes keep their own index (note_search.h) for
// their aliases and bodies.
//
// Contract for an area's store:
// - `upsert_entry` when a record is created, renamed or restored;
// - `remove_entry` when it goes to the trash or is deleted (an account's
//   entries also go with the account).
// So the index never holds a trashed record, and every query is filtered by
// the account. Marker bytes (U+0001, U+0002) never reach the index.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace qv::search {

struct Entry {
  std::string kind;       // "card", "metric", "goal", "workout_plan", ...
  std::string record_id;  // the record's id
  std::string title;
  std::optional<std::string> subtitle;
  std::optional<std::string> parent_id;  // e.g. the project of a project item
  std::string updated_at;                // the record's, as an instant text
};

void upsert_entry(db::Connection& c, db::Dialect dialect, const std::string& account_id,
                  const Entry& entry);
void remove_entry(db::Connection& c, db::Dialect dialect, const std::string& account_id,
                  std::string_view kind, std::string_view record_id);
// The same writes for stores that hold no dialect: both dialects take one statement.
void upsert_entry(db::Connection& c, const std::string& account_id, const Entry& entry);
void remove_entry(db::Connection& c, const std::string& account_id, std::string_view kind,
                  std::string_view record_id);

// Lower case, Latin accents removed: "Élan" and "elan" are one word.
std::string fold(std::string_view text);
// The folded letter-and-digit words of a text, in order.
std::vector<std::string> folded_words(std::string_view text);

// Entries whose title or subtitle hold every word (the last also as a
// prefix), at most `limit`, newest first.
std::vector<Entry> find_entries(db::Connection& c, db::Dialect dialect,
                                const std::string& account_id,
                                const std::vector<std::string>& folded_query_words,
                                std::size_t limit);

}  // namespace qv::search
