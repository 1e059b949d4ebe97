#pragma once
// Folder listings and searches, paged by keyset: folders come first, then
// files; inside each, the chosen sort in the chosen direction, then the sort
// name and the id in the same direction, so the order is total and a page
// boundary never skips or repeats an entry.

#include <optional>
#include <string>
#include <vector>

#include "areas/files/files_store.h"
#include "db/database.h"

namespace qv::files {

enum class Sort { name, updated_at, size };

// Where the last page ended.
struct Position {
  std::int64_t rank = 0;  // 0 folders, 1 files
  std::string updated_at;
  std::int64_t size = 0;
  std::string sort_name;
  std::string id;
};

struct ListRequest {
  std::optional<std::string> folder_id;  // ignored when searching
  std::optional<std::string> search;     // trimmed, not empty: every folder
  Sort sort = Sort::name;
  bool descending = false;
  std::size_t limit = 100;
  std::optional<Position> after;
};

struct ListPage {
  std::vector<Entry> items;
  std::optional<Position> next;  // nothing on the last page
};

ListPage list_entries(db::Connection& c, const std::string& account, const ListRequest& request);

}  // namespace qv::files
