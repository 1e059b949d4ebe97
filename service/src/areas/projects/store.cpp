/*
 * Maps projects and cards between structs and SQL rows over a borrowed connection, which must
 * outlive the store. An id that belongs to another account behaves like one that does not exist.
 * For reordering, layout hands out the card ids per column, the caller rearranges them, and
 * save_layout numbers the touched columns afresh. No transaction is opened here, so a caller that
 * needs several statements to succeed or fail together has to provide it.
 */
#include "areas/projects/store.h"

#include <algorithm>

namespace qv::projects {

namespace {

db::Value nullable(const std::optional<std::string>& v) {
  return v ? db::Value(*v) : db::Value(nullptr);
}

// project_of reads these by index, so a column added in the middle shifts the ones after it;
// change both together.
constexpr const char* kProjectColumns =
    "id, position, name, statuses, archived_at, created_at, updated_at";

Project project_of(const db::Row& r) {
  return {r.text(0),          r.integer(1), r.text(2), statuses_of(r.text(3)),
          r.optional_text(4), r.text(5),    r.text(6)};
}

// Same contract with card_of: status is index 4, position 5, archived_at 8. The order also follows
// the fields of Card, which is filled by position.
constexpr const char* kCardColumns =
    "id, project_id, title, details, status, position, start_at, due_at, archived_at, created_at,"
    " updated_at";

Card card_of(const db::Row& r) {
  return {r.text(0),          r.text(1),    r.text(2),          r.text(3),
          r.text(4),          r.integer(5), r.optional_text(6), r.optional_text(7),
          r.optional_text(8), r.text(9),    r.text(10)};
}

// Escapes the LIKE wildcards and the escape character itself so that they match literally: 50%_a
// becomes %50\%\_a%.
std::string like_pattern(const std::string& q) {
  std::string out = "%";
  for (char ch : q) {
    if (ch == '%' || ch == '_' || ch == '\\') out += '\\';
    out += ch;
  }
  return out + "%";
}

}  // namespace

std::optional<Project> Store::project(const std::string& id) {
  auto r = c_.run(
      std::string("SELECT ") + kProjectColumns + " FROM projects WHERE account_id = ? AND id = ?",
      {account_, id});
  if (r.rows.empty()) return std::nullopt;
  return project_of(r.rows.front());
}

std::vector<Project> Store::projects(const ProjectFilter& f) {
  std::string sql =
      std::string("SELECT ") + kProjectColumns + " FROM projects WHERE account_id = ?";
  std::vector<db::Value> params{account_};
  // archived_only wins when both flags are set.
  if (f.archived_only) {
    sql += " AND archived_at IS NOT NULL";
  } else if (!f.include_archived) {
    sql += " AND archived_at IS NULL";
  }
  if (!f.q.empty()) {
    // Only the column is lowered here, so an f.q with capitals would find nothing.
    sql += " AND LOWER(name) LIKE ? ESCAPE '\\'";
    params.emplace_back(like_pattern(f.q));
  }
  // The id breaks ties, which keeps the order fixed from one page to the next. The parameters must
  // be appended in the order of the question marks: account, pattern if there is one, limit,
  // offset.
  sql += " ORDER BY position, id LIMIT ? OFFSET ?";
  params.emplace_back(static_cast<std::int64_t>(f.limit));
  params.emplace_back(static_cast<std::int64_t>(f.offset));
  std::vector<Project> out;
  for (const auto& row : c_.run(sql, params).rows) out.push_back(project_of(row));
  return out;
}

// The maximum covers archived projects too. With none stored it is -1, so the first project gets
// 0; with 0, 1 and 4 the next gets 5. Position and both timestamps are written back into p for the
// caller.
void Store::insert_project(Project& p, const std::string& now) {
  auto last =
      c_.run("SELECT COALESCE(MAX(position), -1) FROM projects WHERE account_id = ?", {account_});
  p.position = last.rows.front().integer(0) + 1;
  p.created_at = p.updated_at = now;
  c_.run(
      "INSERT INTO projects (id, account_id, position, name, statuses, archived_at, created_at,"
      " updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {p.id, account_, p.position, p.name, statuses_text(p.statuses), nullable(p.archived_at), now,
       now});
}

// Position and creation time are not written, and p.updated_at keeps its old value because p is
// const.
void Store::update_project(const Project& p, const std::string& now) {
  c_.run(
      "UPDATE projects SET name = ?, statuses = ?, archived_at = ?, updated_at = ?"
      " WHERE account_id = ? AND id = ?",
      {p.name, statuses_text(p.statuses), nullable(p.archived_at), now, account_, p.id});
}

// False when no row matched.
bool Store::delete_project(const std::string& id) {
  return c_.run("DELETE FROM projects WHERE account_id = ? AND id = ?", {account_, id}).affected >
         0;
}

std::optional<Card> Store::card(const std::string& id) {
  auto r = c_.run(
      std::string("SELECT ") + kCardColumns + " FROM project_items WHERE account_id = ? AND id = ?",
      {account_, id});
  if (r.rows.empty()) return std::nullopt;
  return card_of(r.rows.front());
}

// Sorting by status keeps each column's cards together, but by the status text, not in the order
// of the project's column list.
std::vector<Card> Store::board_cards(const std::string& project_id) {
  std::vector<Card> out;
  for (const auto& row : c_.run(std::string("SELECT ") + kCardColumns +
                                    " FROM project_items WHERE account_id = ? AND project_id = ?"
                                    " AND archived_at IS NULL ORDER BY status, position, id",
                                {account_, project_id})
                             .rows) {
    out.push_back(card_of(row));
  }
  return out;
}

// Most recently archived first; the id settles the order of cards archived at the same instant.
std::vector<Card> Store::archived_cards(const std::string& project_id, std::size_t offset,
                                        std::size_t limit) {
  std::vector<Card> out;
  for (const auto& row :
       c_.run(std::string("SELECT ") + kCardColumns +
                  " FROM project_items WHERE account_id = ? AND project_id = ?"
                  " AND archived_at IS NOT NULL ORDER BY archived_at DESC, id DESC"
                  " LIMIT ? OFFSET ?",
              {account_, project_id, static_cast<std::int64_t>(limit),
               static_cast<std::int64_t>(offset)})
           .rows) {
    out.push_back(card_of(row));
  }
  return out;
}

// Counts archived cards as well, unlike column_size.
std::int64_t Store::card_count(const std::string& project_id) {
  return c_
      .run("SELECT COUNT(*) FROM project_items WHERE account_id = ? AND project_id = ?",
           {account_, project_id})
      .rows.front()
      .integer(0);
}

std::int64_t Store::column_size(const std::string& project_id, const std::string& status) {
  return c_
      .run(
          "SELECT COUNT(*) FROM project_items WHERE account_id = ? AND project_id = ?"
          " AND status = ? AND archived_at IS NULL",
          {account_, project_id, status})
      .rows.front()
      .integer(0);
}

// Position and timestamps are stored as given, unlike in insert_project, so the caller must set
// them first.
void Store::insert_card(const Card& c) {
  c_.run(
      "INSERT INTO project_items (id, account_id, project_id, title, details, status, position,"
      " start_at, due_at, archived_at, created_at, updated_at)"
      " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      {c.id, account_, c.project_id, c.title, c.details, c.status, c.position, nullable(c.start_at),
       nullable(c.due_at), nullable(c.archived_at), c.created_at, c.updated_at});
}

// The project and the creation time are not written, so this cannot move a card to another
// project.
void Store::update_card(const Card& c) {
  c_.run(
      "UPDATE project_items SET title = ?, details = ?, status = ?, position = ?, start_at = ?,"
      " due_at = ?, archived_at = ?, updated_at = ? WHERE account_id = ? AND id = ?",
      {c.title, c.details, c.status, c.position, nullable(c.start_at), nullable(c.due_at),
       nullable(c.archived_at), c.updated_at, account_, c.id});
}

bool Store::delete_card(const std::string& id) {
  return c_.run("DELETE FROM project_items WHERE account_id = ? AND id = ?", {account_, id})
             .affected > 0;
}

// A column without unarchived cards has no key in the result.
Layout Store::layout(const std::string& project_id) {
  Layout out;
  for (const auto& row : c_.run("SELECT id, status FROM project_items WHERE account_id = ?"
                                " AND project_id = ? AND archived_at IS NULL"
                                " ORDER BY status, position, id",
                                {account_, project_id})
                             .rows) {
    out[row.text(1)].push_back(row.text(0));
  }
  return out;
}

void Store::save_layout(const std::string& project_id, const Layout& layout,
                        const std::vector<std::string>& touched, const std::string& now) {
  for (const auto& status : touched) {
    auto it = layout.find(status);
    // A touched column missing from the layout has no cards to number.
    if (it == layout.end()) continue;
    for (std::size_t i = 0; i < it->second.size(); ++i) {
      // In standard SQL the CASE sees the row's old values, so a card that stays in place keeps
      // its updated_at. Turning a, b, c into b, a, c stamps a and b but not c.
      c_.run(
          "UPDATE project_items SET status = ?, position = ?,"
          " updated_at = CASE WHEN status = ? AND position = ? THEN updated_at ELSE ? END"
          " WHERE account_id = ? AND project_id = ? AND id = ?",
          {status, static_cast<std::int64_t>(i), status, static_cast<std::int64_t>(i), now,
           account_, project_id, it->second[i]});
    }
  }
}

}  // namespace qv::projects
