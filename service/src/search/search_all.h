#pragma once
// One ranked list of hits over every kind: notes from their own index, the
// other kinds from `search_entries`.
//
// Ranking, deterministic: the title equals the query; the title starts with
// it; the title holds every word; (notes) an alias does; otherwise the body
// or subtitle. Ties go to the newest `updated_at`, then the smaller id.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace qv::search {

struct Hit {
  std::string kind;
  std::string id;
  std::string title;
  std::optional<std::string> subtitle;
  std::optional<std::string> parent_id;
  std::optional<std::string> snippet;     // notes: U+0001 and U+0002 around matched runs
  std::optional<std::string> matched_in;  // notes: "title", "alias" or "body"
  int rank = 0;                           // smaller is better
  std::string updated_at;
};

// The hits for the user's text (already trimmed), best first, at most `limit`.
std::vector<Hit> search_all(db::Connection& c, db::Dialect dialect, const std::string& account_id,
                            std::string_view q, std::size_t limit);

}  // namespace qv::search
