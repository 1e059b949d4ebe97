#pragma once
// Storage of diagrams for one account at a time: every function takes the
// account id and never reads or changes another account's rows; an id that is
// not the account's, or names a diagram in the wrong state, is not found.
//
// Invariants kept here:
// - The scene is stored exactly as given; the routes check its shape.
// - `version` rises by one with every accepted save of the scene, and a save
//   lands only on the version it was based on (one compare-and-set UPDATE), so
//   of several saves based on one version exactly one wins.
// - A trashed diagram is only seen by the trash, restore and purge.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace qv::diagrams {

struct Diagram {
  std::string id;
  std::string name;
  std::int64_t version = 1;
  std::string scene;
  std::string created_at;
  std::string updated_at;
  std::optional<std::string> deleted_at;
};

// Where a page continues: after the row with this sort instant and id.
struct After {
  std::string at;
  std::string id;
};

struct ListRequest {
  std::string search;  // part of the name, any case; empty lists all
  std::size_t limit = 12;
  std::optional<After> after;
};

struct Page {
  std::vector<Diagram> items;
  bool more = false;
};

// The scene of a new diagram.
extern const char* const kEmptyScene;

class Store {
 public:
  Store(db::Connection& c, db::Dialect dialect, std::string account_id)
      : c_(c), dialect_(dialect), account_(std::move(account_id)) {}

  Diagram create(const std::string& name);
  // Live diagrams only.
  Diagram live(const std::string& id);
  Diagram rename(const std::string& id, const std::string& name);
  // Throws version_conflict (with currentVersion) when `based_on` is stale.
  Diagram save_scene(const std::string& id, const std::string& scene, std::int64_t based_on);
  void trash(const std::string& id);
  Diagram restore(const std::string& id);
  void purge(const std::string& id);
  void empty_trash();

  Page list(const ListRequest& r);
  Page trashed(std::size_t limit, const std::optional<After>& after);

 private:
  std::optional<Diagram> find(const std::string& id);
  std::string c_order(std::string_view column) const;

  db::Connection& c_;
  db::Dialect dialect_;
  std::string account_;
};

// The folded form of a name that searches compare.
std::string name_key(std::string_view name);

}  // namespace qv::diagrams
