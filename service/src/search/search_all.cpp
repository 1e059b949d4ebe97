/*
 * Runs one query against the notes and the index of other records and merges both into one ranked
 * list. Each index gives at most kCandidates hits, which are ranked mainly by how their titles
 * match and then sorted. Bodies are read only after that, for the notes within the limit. Notes
 * enter hits first, so an index below notes_found is a note and also its place in note_aliases;
 * the sort therefore moves indices, not hits.
 */
#include "search/search_all.h"

#include <algorithm>
#include <boost/json.hpp>

#include "search/entries.h"
#include "search/note_search.h"

namespace qv::search {

namespace {

// Candidates read from each index before ranking; the ranking of the final
// list only looks at these.
constexpr std::size_t kCandidates = 100;

// Lower is better: search_all sorts by these numbers first, so their order decides the order of
// the results.
enum Rank { kEqualTitle = 0, kTitlePrefix = 1, kTitleWords = 2, kAlias = 3, kElsewhere = 4 };

// For the query "red ca", the word car matches ca because ca is last, but redder does not match
// red.
bool word_matches(const std::string& word, const std::string& query_word, bool last) {
  return word == query_word || (last && word.rfind(query_word, 0) == 0);
}

// Every query word is among `words` (the last query word also as a prefix).
bool holds_all(const std::vector<std::string>& words, const std::vector<std::string>& query) {
  for (std::size_t i = 0; i < query.size(); ++i) {
    const bool last = i + 1 == query.size();
    if (std::none_of(words.begin(), words.end(),
                     [&](const auto& w) { return word_matches(w, query[i], last); })) {
      return false;
    }
  }
  return true;
}

// How well a title matches, or nothing when it does not hold every word.
std::optional<Rank> title_rank(std::string_view title, const std::vector<std::string>& query) {
  // For the query "red ca", the title "Red Ca" is equal, "Red car wash" is a prefix match, "My
  // car, red" holds the words in another order, and "Red" gives nothing. "Red car" is a prefix
  // match too, since equality needs whole words.
  const auto words = folded_words(title);
  if (words == query) return kEqualTitle;
  // The size test keeps words[i] in range below; a title with fewer words than the query cannot
  // start with it.
  if (words.size() >= query.size()) {
    bool prefix = true;
    for (std::size_t i = 0; i < query.size() && prefix; ++i) {
      prefix = word_matches(words[i], query[i], i + 1 == query.size());
    }
    if (prefix) return kTitlePrefix;
  }
  if (holds_all(words, query)) return kTitleWords;
  return std::nullopt;
}

// The single word plan gives "plan"* for SQLite and plan:* for PostgreSQL; further words are
// joined by a space or by & and are matched whole.
std::string match_expression(db::Dialect dialect, const std::vector<std::string>& words) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    const bool last = i + 1 == words.size();
    if (dialect == db::Dialect::sqlite) {
      out += (i ? " \"" : "\"") + words[i] + (last ? "\"*" : "\"");
    } else {
      out += (i ? " & " : "") + words[i] + (last ? ":*" : "");
    }
  }
  return out;
}

// Malformed JSON or a value that is not an array counts as no aliases, so one bad row does not
// stop the search.
std::vector<std::string> aliases_of(const std::string& json) {
  std::vector<std::string> out;
  boost::system::error_code ec;
  const auto value = boost::json::parse(json, ec);
  if (ec || !value.is_array()) return out;
  for (const auto& a : value.as_array()) {
    if (a.is_string()) out.emplace_back(a.as_string());
  }
  return out;
}

// Removes marker bytes from a stored title, where a reader of the hit could take them for
// highlights.
std::string without_markers(std::string_view s) {
  std::string out;
  for (char ch : s) {
    if (ch != kMatchOpen && ch != kMatchClose) out += ch;
  }
  return out;
}

// The aliases travel with the hit because they are needed twice: now for its rank and later for
// its snippet.
struct NoteCandidate {
  Hit hit;
  std::vector<std::string> aliases;
};

std::vector<NoteCandidate> note_candidates(db::Connection& c, db::Dialect dialect,
                                           const std::string& account_id,
                                           const std::vector<std::string>& words) {
  if (words.empty()) return {};
  const std::string sql =
      dialect == db::Dialect::sqlite
          ? "SELECT n.id, n.title, n.aliases, n.updated_at FROM notes_fts JOIN notes n"
            " ON n.seq = notes_fts.rowid WHERE notes_fts MATCH ? AND n.account_id = ?"
            " AND n.deleted_at IS NULL"
            " ORDER BY bm25(notes_fts, 10.0, 4.0, 1.0), n.updated_at DESC, n.id LIMIT ?"
          : "SELECT n.id, n.title, n.aliases, n.updated_at FROM notes n"
            " WHERE n.search @@ to_tsquery('simple', ?) AND n.account_id = ?"
            " AND n.deleted_at IS NULL"
            " ORDER BY ts_rank(n.search, to_tsquery('simple', ?)) DESC, n.updated_at DESC, n.id"
            " LIMIT ?";
  std::vector<NoteCandidate> out;
  const auto expression = match_expression(dialect, words);
  std::vector<db::Value> params{expression, account_id};
  // The PostgreSQL statement uses the expression a second time, in ts_rank, so it needs one more
  // value before the limit.
  if (dialect == db::Dialect::postgres) params.emplace_back(expression);
  params.emplace_back(static_cast<std::int64_t>(kCandidates));
  const auto rows = c.run(sql, params).rows;
  for (const auto& row : rows) {
    NoteCandidate n;
    n.hit.kind = "note";
    n.hit.id = row.text(0);
    n.hit.title = without_markers(row.text(1));
    n.aliases = aliases_of(row.text(2));
    n.hit.updated_at = row.text(3);
    out.push_back(std::move(n));
  }
  return out;
}

}  // namespace

std::vector<Hit> search_all(db::Connection& c, db::Dialect dialect, const std::string& account_id,
                            std::string_view q, std::size_t limit) {
  // Titles and aliases are ranked in this accent-free form. Snippets use note_words instead,
  // because marked_snippet only lower-cases the text it compares: "Élan" is "elan" here and "élan"
  // there.
  const auto folded = folded_words(q);
  if (folded.empty() || limit == 0) return {};
  std::vector<Hit> hits;
  std::vector<std::vector<std::string>> note_aliases;  // by index into `hits` for notes

  // Notes: their own index holds lower-case words; SQLite's tokenizer folds
  // accents itself.
  const auto note_words = words_of(q);
  for (auto& n : note_candidates(c, dialect, account_id, note_words)) {
    if (auto rank = title_rank(n.hit.title, folded)) {
      n.hit.rank = *rank;
      n.hit.matched_in = "title";
    } else if (std::any_of(n.aliases.begin(), n.aliases.end(),
                           [&](const auto& a) { return holds_all(folded_words(a), folded); })) {
      n.hit.rank = kAlias;
      n.hit.matched_in = "alias";
    } else {
      // The fallback also takes notes whose query words are spread over title, aliases and body,
      // so the label does not prove that the body holds them all.
      n.hit.rank = kElsewhere;
      n.hit.matched_in = "body";
    }
    hits.push_back(std::move(n.hit));
    note_aliases.push_back(std::move(n.aliases));
  }
  // Taken before the other records are added: from this index on, hits have no entry in
  // note_aliases.
  const auto notes_found = hits.size();

  for (auto& e : find_entries(c, dialect, account_id, folded, kCandidates)) {
    Hit h;
    h.kind = std::move(e.kind);
    h.id = std::move(e.record_id);
    h.title = std::move(e.title);
    h.subtitle = std::move(e.subtitle);
    h.parent_id = std::move(e.parent_id);
    h.updated_at = std::move(e.updated_at);
    // The index also covers subtitles, so an entry can be found although its title lacks some of
    // the words; it then ranks as kElsewhere.
    h.rank = title_rank(h.title, folded).value_or(kElsewhere);
    hits.push_back(std::move(h));
  }

  // Sorting positions leaves hits in place, so notes_found and note_aliases can still be used by
  // index afterwards.
  std::vector<std::size_t> order(hits.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const auto& x = hits[a];
    const auto& y = hits[b];
    // Best rank first, then newest, then id. Kind comes last because records of different kinds
    // could share an id, and std::sort gives equal items no set order.
    if (x.rank != y.rank) return x.rank < y.rank;
    if (x.updated_at != y.updated_at) return x.updated_at > y.updated_at;
    if (x.id != y.id) return x.id < y.id;
    return x.kind < y.kind;
  });
  if (order.size() > limit) order.resize(limit);

  // Snippets for the notes that made the cut: their bodies are read now.
  std::vector<std::size_t> kept_notes;
  for (auto i : order) {
    if (i < notes_found) kept_notes.push_back(i);
  }
  if (!kept_notes.empty()) {
    // By id alone, so the planner takes the id index rather than walking the account's
    // notes; the account is checked on each row.
    std::string sql = "SELECT id, body, account_id FROM notes WHERE id IN (";
    std::vector<db::Value> params;
    for (std::size_t k = 0; k < kept_notes.size(); ++k) {
      sql += k ? ", ?" : "?";
      params.emplace_back(hits[kept_notes[k]].id);
    }
    for (const auto& row : c.run(sql + ")", params).rows) {
      if (row.text(2) != account_id) continue;
      // Rows arrive in no set order, so each is paired with its hit by id.
      for (auto i : kept_notes) {
        auto& h = hits[i];
        if (h.id != row.text(0)) continue;
        std::optional<std::string> snippet;
        // An alias match shows the alias. Otherwise, or if no alias can be marked, the body is
        // tried, and then its unmarked start is used.
        if (*h.matched_in == "alias") {
          for (const auto& a : note_aliases[i]) {
            if ((snippet = marked_snippet(a, note_words))) break;
          }
        }
        if (!snippet) snippet = marked_snippet(row.text(1), note_words);
        h.snippet = snippet ? std::move(*snippet) : plain_snippet(row.text(1));
      }
    }
  }
  std::vector<Hit> out;
  out.reserve(order.size());
  // Moves the hits out in ranked order; hits must not be read after this.
  for (auto i : order) out.push_back(std::move(hits[i]));
  return out;
}

}  // namespace qv::search
