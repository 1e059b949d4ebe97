/*
 * Answers link questions from rows in note_links joined to notes, with each query bound to the
 * store's account. Calls that take a single note id first load that note through owned(), so an
 * unknown id ends in a not-found error and not an empty list. backlinks() does the most work: it
 * folds link rows into one entry per source note, then looks for plain-text matches in two stages,
 * a word search for candidates and the dialect's rules on their bodies. Block ids are not read
 * from a table but parsed from the body on request.
 */
#include "areas/notes/links.h"

#include <algorithm>
#include <boost/json.hpp>
#include <set>

#include "areas/notes/dialect.h"
#include "core/problem.h"
#include "search/note_search.h"

namespace qv::notes {

namespace json = boost::json;

namespace {

// Handed to the word search for each term separately, so it does not bound the union over a title
// and its aliases.
constexpr std::size_t kUnlinkedCandidates = 500;
constexpr std::size_t kUnlinkedMax = 100;

json::value nullable(const std::optional<std::string>& v) {
  return v ? json::value(*v) : json::value(nullptr);
}

// Also serves as the existence check for callers that ignore the returned note.
Note owned(Store& store, const std::string& id) {
  auto n = store.find_note(id);
  if (!n) throw not_found("This note no longer exists.");
  return std::move(*n);
}

}  // namespace

json::object backlinks(Store& store, const std::string& note_id) {
  const auto target = owned(store, note_id);
  auto& c = store.connection();
  json::array linked;
  {
    // The sort keeps all links of one source note next to each other, which the grouping below
    // depends on, and puts its earliest mention first. A note's links to itself and links from
    // trashed notes are left out.
    const auto rows = c.run(
        "SELECT n.id, n.title, n.body, l.start_offset FROM note_links l JOIN notes n"
        " ON n.id = l.source_id AND n.account_id = l.account_id WHERE l.account_id = ?"
        " AND l.target_id = ? AND n.id <> ? AND n.deleted_at IS NULL"
        " ORDER BY n.updated_at DESC, n.id, l.position",
        {store.account(), note_id, note_id});
    std::string current;
    for (const auto& row : rows.rows) {
      // A repeated id only raises the count of the entry added last: rows A, A, B give A with
      // count 2 and B with count 1.
      if (row.text(0) == current) {
        auto& entry = linked.back().as_object();
        entry["count"] = entry["count"].as_int64() + 1;
        continue;
      }
      current = row.text(0);
      // The snippet comes from the first row of the group, so it shows the first mention in the
      // source text.
      linked.emplace_back(json::object{
          {"noteId", current},
          {"title", row.text(1)},
          {"count", 1},
          {"snippet",
           dialect::snippet_around(row.text(2), static_cast<std::size_t>(row.integer(3)))}});
    }
  }
  json::array unlinked;
  std::vector<std::string> terms;
  if (!target.title.empty()) terms.push_back(target.title);
  for (const auto& a : target.aliases) terms.push_back(a);
  // Candidates share every word of a term; the dialect's rules decide.
  std::set<std::string> candidates;
  for (const auto& term : terms) {
    // find_unlinked skips these terms as well, so searching for their words would bring candidates
    // that cannot match through them.
    if (term.find_first_of("[]\n") != std::string::npos) continue;
    for (auto& id :
         search::notes_with_words(c, store.dialect(), store.account(), search::words_of(term),
                                  note_id, kUnlinkedCandidates)) {
      // The set drops a note that several terms have found, so it is loaded and listed once.
      candidates.insert(std::move(id));
    }
  }
  struct Candidate {
    std::string updated_at, id, title, body;
  };
  std::vector<Candidate> found;
  const std::vector<std::string> ids(candidates.begin(), candidates.end());
  // The account is compared as an expression (see resolve below).
  for (std::size_t at = 0; at < ids.size(); at += 200) {
    // Ids go out in groups of at most 200 to bound the placeholders in one statement: 450 ids make
    // queries of 200, 200 and 50.
    std::string sql =
        "SELECT updated_at, id, title, body FROM notes WHERE account_id || '' = ? AND id IN (";
    std::vector<db::Value> params{store.account()};
    for (std::size_t i = at; i < ids.size() && i < at + 200; ++i) {
      sql += i == at ? "?" : ", ?";
      params.emplace_back(ids[i]);
    }
    for (const auto& row : c.run(sql + ")", params).rows) {
      found.push_back({row.text(0), row.text(1), row.text(2), row.text(3)});
    }
  }
  // Sorting happens here because the rows come from several queries. Newest comes first and the id
  // settles ties; the times are compared as text.
  std::sort(found.begin(), found.end(), [](const Candidate& a, const Candidate& b) {
    return a.updated_at != b.updated_at ? a.updated_at > b.updated_at : a.id < b.id;
  });
  for (const auto& n : found) {
    // The cap counts accepted matches, not candidates, so bodies are scanned in sorted order until
    // 100 have matched or none are left.
    if (unlinked.size() >= kUnlinkedMax) break;
    if (const auto match = dialect::find_unlinked(n.body, terms)) {
      unlinked.emplace_back(
          json::object{{"noteId", n.id},
                       {"title", n.title},
                       {"snippet", dialect::snippet_around(n.body, match->begin)}});
    }
  }
  return {{"linked", std::move(linked)}, {"unlinked", std::move(unlinked)}};
}

// Gives one entry per stored mention in text order, so a target mentioned twice appears twice.
// Trashed targets stay in the list with a flag, while a target without a row in notes drops out
// through the join.
json::array outgoing_links(Store& store, const std::string& note_id) {
  owned(store, note_id);
  json::array out;
  for (const auto& row : store.connection()
                             .run("SELECT l.target_id, t.title, l.heading, l.block_id, l.alias,"
                                  " t.deleted_at FROM note_links l JOIN notes t ON t.id ="
                                  " l.target_id AND t.account_id = l.account_id"
                                  " WHERE l.account_id = ? AND l.source_id = ? ORDER BY l.position",
                                  {store.account(), note_id})
                             .rows) {
    out.emplace_back(json::object{{"noteId", row.text(0)},
                                  {"title", row.text(1)},
                                  {"heading", nullable(row.optional_text(2))},
                                  {"blockId", nullable(row.optional_text(3))},
                                  {"alias", nullable(row.optional_text(4))},
                                  {"trashed", !row.is_null(5)}});
  }
  return out;
}

json::array blocks(Store& store, const std::string& note_id) {
  const auto note = owned(store, note_id);
  json::array out;
  for (const auto& b : dialect::blocks(note.body)) {
    out.emplace_back(json::object{{"id", b.id}, {"line", b.line}, {"text", b.text}});
  }
  return out;
}

// Answers in id order, not in the order asked, and an id given twice comes back once. Trashed
// notes are included and flagged.
json::array resolve(Store& store, const std::vector<std::string>& ids) {
  json::array out;
  // Without this the statement would contain "IN ()", which PostgreSQL rejects.
  if (ids.empty()) return out;
  // The account is compared as an expression, so the ids are looked up in
  // their unique index rather than by walking every note of the account.
  std::string sql =
      "SELECT id, title, deleted_at FROM notes WHERE account_id || '' = ? AND id IN (";
  std::vector<db::Value> params{store.account()};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sql += i ? ", ?" : "?";
    params.emplace_back(ids[i]);
  }
  sql += ") ORDER BY id";
  for (const auto& row : store.connection().run(sql + "", params).rows) {
    out.emplace_back(
        json::object{{"id", row.text(0)}, {"title", row.text(1)}, {"trashed", !row.is_null(2)}});
  }
  return out;
}

// Both ends of an edge must be live. Tag colors travel along, limited to tags that have one.
json::object graph(Store& store) {
  auto& c = store.connection();
  json::array edges;
  std::set<std::pair<std::string, std::string>> seen;
  for (const auto& row : c.run("SELECT l.source_id, l.target_id FROM note_links l"
                               " JOIN notes s ON s.id = l.source_id AND s.account_id = l.account_id"
                               " JOIN notes t ON t.id = l.target_id AND t.account_id = l.account_id"
                               " WHERE l.account_id = ? AND s.deleted_at IS NULL"
                               " AND t.deleted_at IS NULL ORDER BY s.created_at, s.id, l.position",
                               {store.account()})
                             .rows) {
    // Several mentions between the same two notes become one edge, placed where the first was
    // read. Direction counts: A to B and B to A are two edges.
    if (!seen.emplace(row.text(0), row.text(1)).second) continue;
    edges.emplace_back(json::object{{"source", row.text(0)}, {"target", row.text(1)}});
  }
  json::array colors;
  for (const auto& row : c.run("SELECT name, color FROM note_tags WHERE account_id = ? AND color IS"
                               " NOT NULL ORDER BY name",
                               {store.account()})
                             .rows) {
    colors.emplace_back(json::object{{"name", row.text(0)}, {"color", row.text(1)}});
  }
  return {{"edges", std::move(edges)}, {"tagColors", std::move(colors)}};
}

}  // namespace qv::notes
