#pragma once
// Storage of projects and their cards for one account. Every statement
// filters by the account. Card positions are 0..n-1 among the unarchived
// cards of one column; archived cards keep their last position until restored.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "areas/projects/statuses.h"
#include "db/database.h"

namespace qv::projects {

struct Project {
  std::string id;
  std::int64_t position = 0;
  std::string name;
  Statuses statuses;
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;
};

struct Card {
  std::string id;
  std::string project_id;
  std::string title;
  std::string details;
  std::string status;
  std::int64_t position = 0;
  std::optional<std::string> start_at;
  std::optional<std::string> due_at;
  std::optional<std::string> archived_at;
  std::string created_at;
  std::string updated_at;
};

struct ProjectFilter {
  std::string q;  // lower-case, matched against the name
  bool include_archived = false;
  bool archived_only = false;
  std::size_t offset = 0;
  std::size_t limit = 50;
};

// Unarchived card ids of a board per column, each in position order.
using Layout = std::map<std::string, std::vector<std::string>>;

class Store {
 public:
  Store(db::Connection& c, std::string account) : c_(c), account_(std::move(account)) {}

  std::optional<Project> project(const std::string& id);
  std::vector<Project> projects(const ProjectFilter& f);
  void insert_project(Project& p, const std::string& now);  // goes last
  void update_project(const Project& p, const std::string& now);
  bool delete_project(const std::string& id);

  std::optional<Card> card(const std::string& id);
  std::vector<Card> board_cards(const std::string& project_id);
  std::vector<Card> archived_cards(const std::string& project_id, std::size_t offset,
                                   std::size_t limit);
  std::int64_t card_count(const std::string& project_id);
  // The number of unarchived cards in the column (the next free position).
  std::int64_t column_size(const std::string& project_id, const std::string& status);
  void insert_card(const Card& c);
  void update_card(const Card& c);
  bool delete_card(const std::string& id);

  Layout layout(const std::string& project_id);
  // Writes status and position of every card of the touched columns.
  void save_layout(const std::string& project_id, const Layout& layout,
                   const std::vector<std::string>& touched, const std::string& now);

 private:
  db::Connection& c_;
  std::string account_;
};

}  // namespace qv::projects
