/*
 * Runs the SQL behind one account's diagrams. A null deleted_at marks a diagram as live, and
 * changes to a single diagram test that state in their WHERE clause, so zero affected rows means a
 * wrong id, account or state, or for save_scene perhaps a stale version. Changes that return an
 * existing diagram re-read it through live(). Both lists page by sort instant and id, newest
 * first.
 */
#include "areas/diagrams/store.h"

#include "areas/notes/text.h"
#include "core/clock.h"
#include "core/crypto.h"
#include "core/problem.h"

namespace qv::diagrams {

const char* const kEmptyScene =
    R"({"type":"excalidraw","version":2,"source":"quorvantis","elements":[],"appState":{},"files":{}})";

namespace {

// The order is fixed by the indexes in from_row; change both together. The text ends with the
// table, so a WHERE can follow directly.
constexpr const char* kColumns =
    "id, name, version, scene, created_at, updated_at, deleted_at FROM diagrams";

Diagram from_row(const db::Row& r) {
  return Diagram{r.text(0), r.text(1), r.integer(2),      r.text(3),
                 r.text(4), r.text(5), r.optional_text(6)};
}

std::string now() { return clock::format_instant(clock::now()); }

ApiError diagram_not_found() { return not_found("There is no such diagram."); }

ApiError version_conflict(std::int64_t current) {
  ApiError e(409, "version_conflict", "Version conflict",
             "This diagram was saved somewhere else. Load the latest version and try again.");
  e.with_extension("currentVersion", current);
  return e;
}

// A LIKE pattern matching `text` anywhere, with the pattern characters
// escaped by backslash.
std::string contains_pattern(std::string_view text) {
  // The backslash needs escaping too, being the escape character itself: `50%_a` becomes
  // `%50\%\_a%`.
  std::string pattern = "%";
  for (char ch : text) {
    if (ch == '%' || ch == '_' || ch == '\\') pattern += '\\';
    pattern += ch;
  }
  pattern += '%';
  return pattern;
}

}  // namespace

// Applied both to stored names and to search text; a change here would leave existing rows with
// keys folded the old way.
std::string name_key(std::string_view name) { return notes::text::lower(name); }

// On PostgreSQL this forces byte order whatever the database's locale. The cursor comparison and
// ORDER BY must use the same expression, or pages could skip or repeat rows.
std::string Store::c_order(std::string_view column) const {
  return std::string(column) + (dialect_ == db::Dialect::postgres ? " COLLATE \"C\"" : "");
}

// Finds trashed diagrams as well, so callers must look at deleted_at.
std::optional<Diagram> Store::find(const std::string& id) {
  const auto r = c_.run(std::string("SELECT ") + kColumns + " WHERE account_id = ? AND id = ?",
                        {account_, id});
  if (r.rows.empty()) return std::nullopt;
  return from_row(r.rows.front());
}

Diagram Store::live(const std::string& id) {
  auto d = find(id);
  if (!d || d->deleted_at) throw diagram_not_found();
  return *d;
}

Diagram Store::create(const std::string& name) {
  const auto t = now();
  // Returned without a re-read, so these values, version 1 included, must agree with the INSERT
  // below.
  Diagram d{crypto::uuid_v4(), name, 1, kEmptyScene, t, t, std::nullopt};
  c_.run(
      "INSERT INTO diagrams (id, account_id, name, name_key, version, scene, created_at, "
      "updated_at) VALUES (?, ?, ?, ?, 1, ?, ?, ?)",
      {d.id, account_, d.name, name_key(d.name), d.scene, t, t});
  return d;
}

// Leaves `version` alone, so a scene being edited can still be saved, but moves the diagram to the
// front of the list through updated_at.
Diagram Store::rename(const std::string& id, const std::string& name) {
  const auto r = c_.run(
      "UPDATE diagrams SET name = ?, name_key = ?, updated_at = ? WHERE account_id = ? AND id = ? "
      "AND deleted_at IS NULL",
      {name, name_key(name), now(), account_, id});
  if (r.affected == 0) throw diagram_not_found();
  return live(id);
}

Diagram Store::save_scene(const std::string& id, const std::string& scene, std::int64_t based_on) {
  // The version test and the increment are one statement. Of two saves based on 4, the first makes
  // it 5; the second matches no row and gets a conflict with currentVersion 5.
  const auto r = c_.run(
      "UPDATE diagrams SET scene = ?, version = version + 1, updated_at = ? WHERE account_id = ? "
      "AND id = ? AND deleted_at IS NULL AND version = ?",
      {scene, now(), account_, id, based_on});
  // live() throws not found for a missing or trashed diagram, so a conflict is reported only for a
  // live one.
  if (r.affected == 0) throw version_conflict(live(id).version);
  return live(id);
}

// Keeps updated_at, so a restored diagram returns to its old place in the list. Trashing twice is
// not found.
void Store::trash(const std::string& id) {
  const auto r = c_.run(
      "UPDATE diagrams SET deleted_at = ? WHERE account_id = ? AND id = ? AND deleted_at IS NULL",
      {now(), account_, id});
  if (r.affected == 0) throw diagram_not_found();
}

Diagram Store::restore(const std::string& id) {
  const auto r = c_.run(
      "UPDATE diagrams SET deleted_at = NULL WHERE account_id = ? AND id = ? AND deleted_at IS NOT "
      "NULL",
      {account_, id});
  if (r.affected == 0) throw diagram_not_found();
  return live(id);
}

void Store::purge(const std::string& id) {
  const auto r =
      c_.run("DELETE FROM diagrams WHERE account_id = ? AND id = ? AND deleted_at IS NOT NULL",
             {account_, id});
  if (r.affected == 0) throw diagram_not_found();
}

// An empty trash is no error, so the row count is ignored.
void Store::empty_trash() {
  c_.run("DELETE FROM diagrams WHERE account_id = ? AND deleted_at IS NOT NULL", {account_});
}

Page Store::list(const ListRequest& req) {
  std::string sql =
      std::string("SELECT ") + kColumns + " WHERE account_id = ? AND deleted_at IS NULL";
  std::vector<db::Value> params{account_};
  if (!req.search.empty()) {
    sql += " AND name_key LIKE ? ESCAPE '\\'";
    params.emplace_back(contains_pattern(name_key(req.search)));
  }
  const auto at = c_order("updated_at");
  const auto key = c_order("id");
  if (req.after) {
    // Rows with the same instant are told apart by id, so a page may end between them. The instant
    // is bound twice, once for each comparison.
    sql += " AND (" + at + " < ? OR (" + at + " = ? AND " + key + " < ?))";
    params.emplace_back(req.after->at);
    params.emplace_back(req.after->at);
    params.emplace_back(req.after->id);
  }
  sql += " ORDER BY " + at + " DESC, " + key + " DESC LIMIT ?";
  // Asks for one row beyond the page: with a limit of 12, a 13th row sets `more` and is dropped,
  // while 12 or fewer mean the last page.
  params.emplace_back(static_cast<std::int64_t>(req.limit + 1));
  Page page;
  for (const auto& row : c_.run(sql, params).rows) page.items.push_back(from_row(row));
  if (page.items.size() > req.limit) {
    page.items.resize(req.limit);
    page.more = true;
  }
  return page;
}

// Pages like list(), but by deleted_at, so the most recently trashed come first.
Page Store::trashed(std::size_t limit, const std::optional<After>& after) {
  std::string sql =
      std::string("SELECT ") + kColumns + " WHERE account_id = ? AND deleted_at IS NOT NULL";
  std::vector<db::Value> params{account_};
  const auto at = c_order("deleted_at");
  const auto key = c_order("id");
  if (after) {
    sql += " AND (" + at + " < ? OR (" + at + " = ? AND " + key + " < ?))";
    params.emplace_back(after->at);
    params.emplace_back(after->at);
    params.emplace_back(after->id);
  }
  sql += " ORDER BY " + at + " DESC, " + key + " DESC LIMIT ?";
  params.emplace_back(static_cast<std::int64_t>(limit + 1));
  Page page;
  for (const auto& row : c_.run(sql, params).rows) page.items.push_back(from_row(row));
  if (page.items.size() > limit) {
    page.items.resize(limit);
    page.more = true;
  }
  return page;
}

}  // namespace qv::diagrams
