/*
 * Turns user text into words and tags, finds notes by them through SQLite FTS5 or a PostgreSQL
 * tsvector, and cuts marked snippets from the results. Queries, snippets and the PostgreSQL index
 * split and lower-case words with the same routine, so that a word means the same in all three. A
 * search runs in two steps: a ranked query returns ids, then a second one reads the texts of those
 * ids. On PostgreSQL index_note must run after a note's title, aliases or body changes, or
 * searches go on seeing the old words.
 */
#include "search/note_search.h"

#include <algorithm>
#include <boost/json.hpp>

#include "areas/notes/note_fields.h"
#include "areas/notes/text.h"
#include "core/fields.h"

namespace qv::search {

namespace text = notes::text;

namespace {

// The range [begin, end) is half-open and counts code points, not bytes, so a snippet's length can
// be measured in characters.
struct Word {
  std::size_t begin;  // code point index
  std::size_t end;
  std::string folded;
};

// The text "ab, C1" gives "ab" at [0, 2) and "c1" at [4, 6). Only the folded copy is lower-cased;
// the range still points at the original spelling.
std::vector<Word> word_runs(const std::vector<text::CodePoint>& cps) {
  std::vector<Word> out;
  std::size_t i = 0;
  while (i < cps.size()) {
    if (!text::is_letter_or_digit(cps[i].value)) {
      ++i;
      continue;
    }
    Word w{i, i, {}};
    while (i < cps.size() && text::is_letter_or_digit(cps[i].value)) {
      text::append(w.folded, text::lower(cps[i].value));
      ++i;
    }
    w.end = i;
    out.push_back(std::move(w));
  }
  return out;
}

// Marker bytes dropped, white-space runs as one space, trimmed.
std::string clean(std::string_view s) {
  std::string out;
  bool space = false;
  for (const auto& cp : text::decode(s)) {
    if (cp.value == static_cast<char32_t>(kMatchOpen) ||
        cp.value == static_cast<char32_t>(kMatchClose)) {
      continue;
    }
    if (text::is_space(cp.value)) {
      space = true;
      continue;
    }
    // A run of white space is only remembered until the next kept character, so one at the start
    // or the end is never written.
    if (space && !out.empty()) out += ' ';
    space = false;
    text::append(out, cp.value);
  }
  return out;
}

// With the query words red and ca, "cars" matches through the prefix rule for the last word, but
// "redder" does not match red.
bool matches(const std::string& folded, const std::vector<std::string>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (folded == words[i]) return true;
    if (i + 1 == words.size() && folded.rfind(words[i], 0) == 0) return true;
  }
  return false;
}

std::string joined(const std::vector<std::string>& words, std::string_view separator) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += separator;
    out += w;
  }
  return out;
}

// The words red and car give "red" "car", which FTS5 reads as both required; prefix_last adds a *
// after the last.
std::string fts5_expression(const std::vector<std::string>& words, bool prefix_last) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += ' ';
    out += '"' + words[i] + '"';
    if (prefix_last && i + 1 == words.size()) out += '*';
  }
  return out;
}

// The words red and car give red & car, or red & car:* with prefix_last. They go in unquoted, so
// callers must pass letter-and-digit words only.
std::string tsquery_expression(const std::vector<std::string>& words, bool prefix_last) {
  std::string out;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) out += " & ";
    out += words[i];
    if (prefix_last && i + 1 == words.size()) out += ":*";
  }
  return out;
}

// Text that is not a JSON array gives no aliases, and items that are not strings are passed over,
// so a malformed value costs the aliases and not the whole search.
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

}  // namespace

std::vector<std::string> words_of(std::string_view s) {
  std::vector<std::string> out;
  for (auto& w : word_runs(text::decode(s))) out.push_back(std::move(w.folded));
  return out;
}

NoteQuery parse_note_query(std::string_view q) {
  NoteQuery query;
  const auto cleaned = clean(q);
  std::string_view rest = cleaned;
  // clean leaves only single spaces and none at the ends, so each pass splits off one non-empty
  // piece.
  while (!rest.empty()) {
    const auto space = rest.find(' ');
    const auto piece = rest.substr(0, space);
    rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    // A bare "tag:" is just four bytes long, fails this test and is searched as the word tag.
    if (piece.size() > 4 && text::lower(piece.substr(0, 4)) == "tag:") {
      auto tag = notes::normalize_tag(piece.substr(4));
      // A result from check_tag means the name was refused; the piece then falls through and is
      // searched as ordinary words.
      if (!notes::check_tag(tag)) {
        query.tags.push_back(std::move(tag));
        continue;
      }
    }
    for (auto& w : words_of(piece)) query.words.push_back(std::move(w));
  }
  // Bounds the match expression. The first 32 words stay, and the 32nd then counts as the last one
  // for prefix matching.
  if (query.words.size() > 32) query.words.resize(32);
  return query;
}

std::optional<std::string> marked_snippet(std::string_view raw,
                                          const std::vector<std::string>& words, std::size_t max) {
  if (words.empty()) return std::nullopt;
  const auto cleaned = clean(raw);
  const auto cps = text::decode(cleaned);
  const auto runs = word_runs(cps);
  std::size_t first = runs.size();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (matches(runs[i].folded, words)) {
      first = i;
      break;
    }
  }
  if (first == runs.size()) return std::nullopt;
  // Keeps a quarter of the window as context before the match, then pulls the window back if it
  // would pass the end of the text. With max 160 and 500 code points, a match at 100 starts the
  // window at 60; a match at 450 would start it at 410, which becomes 340.
  std::size_t start = runs[first].begin > max / 4 ? runs[first].begin - max / 4 : 0;
  if (cps.size() > max)
    start = std::min(start, cps.size() - max);
  else
    start = 0;
  const std::size_t stop = std::min(cps.size(), start + max);
  // Turns a code point index into a byte offset in cleaned; the index one past the last code point
  // maps to the full size.
  auto bytes = [&](std::size_t cp) { return cp < cps.size() ? cps[cp].begin : cleaned.size(); };
  std::string out = start > 0 ? "\xE2\x80\xA6" : "";
  // The first code point not copied yet. Text between two marked words is copied when the second
  // is reached, and the remainder after the loop.
  std::size_t at = start;
  for (const auto& run : runs) {
    if (run.end <= start || run.begin < start) continue;
    // A word that crosses the window's end is not marked; its visible part is copied as plain text
    // after the loop.
    if (run.end > stop) break;
    if (!matches(run.folded, words)) continue;
    out.append(cleaned, bytes(at), bytes(run.begin) - bytes(at));
    out += kMatchOpen;
    out.append(cleaned, bytes(run.begin), bytes(run.end) - bytes(run.begin));
    out += kMatchClose;
    at = run.end;
  }
  out.append(cleaned, bytes(at), bytes(stop) - bytes(at));
  // The ellipses come on top of max, so a result can be longer than the window.
  if (stop < cps.size()) out += "\xE2\x80\xA6";
  return out;
}

std::string plain_snippet(std::string_view raw, std::size_t max) {
  const auto cleaned = clean(raw);
  auto out = text::cut(cleaned, max);
  if (out.size() < cleaned.size()) out += "\xE2\x80\xA6";
  return out;
}

std::vector<NoteHit> search_notes(db::Connection& c, db::Dialect dialect,
                                  const std::string& account_id, const NoteQuery& query,
                                  std::size_t limit) {
  if (query.empty()) return {};
  std::vector<db::Value> params;
  std::string sql;
  std::string tag_filter;
  // One EXISTS per tag, joined by AND, so a note must carry every tag. add_tags binds the account
  // and the name for each, in the same order.
  for (std::size_t i = 0; i < query.tags.size(); ++i) {
    tag_filter +=
        " AND EXISTS (SELECT 1 FROM note_tag_assignments a JOIN note_tags t ON t.id = a.tag_id"
        " WHERE a.note_id = n.id AND t.account_id = ? AND t.name = ?)";
  }
  auto add_tags = [&] {
    for (const auto& tag : query.tags) {
      params.emplace_back(account_id);
      params.emplace_back(tag);
    }
  };
  if (query.words.empty()) {
    sql =
        "SELECT n.id FROM notes n"
        " WHERE n.account_id = ? AND n.deleted_at IS NULL" +
        tag_filter + " ORDER BY n.updated_at DESC, n.id LIMIT ?";
    params.emplace_back(account_id);
    add_tags();
  } else if (dialect == db::Dialect::sqlite) {
    // bm25 gives better matches lower values, hence the ascending sort; its weights apply to the
    // index columns in their declared order.
    sql =
        "SELECT n.id FROM notes_fts JOIN notes n"
        " ON n.seq = notes_fts.rowid WHERE notes_fts MATCH ? AND n.account_id = ?"
        " AND n.deleted_at IS NULL" +
        tag_filter + " ORDER BY bm25(notes_fts, 10.0, 4.0, 1.0), n.updated_at DESC, n.id LIMIT ?";
    params.emplace_back(fts5_expression(query.words, true));
    params.emplace_back(account_id);
    add_tags();
  } else {
    sql =
        "SELECT n.id FROM notes n"
        " WHERE n.search @@ to_tsquery('simple', ?) AND n.account_id = ?"
        " AND n.deleted_at IS NULL" +
        tag_filter +
        " ORDER BY ts_rank(n.search, to_tsquery('simple', ?)) DESC, n.updated_at DESC, n.id"
        " LIMIT ?";
    const auto expression = tsquery_expression(query.words, true);
    params.emplace_back(expression);
    params.emplace_back(account_id);
    add_tags();
    // The second use of the expression stands in ORDER BY, behind the tag filter, so its value
    // must follow the tags.
    params.emplace_back(expression);
  }
  params.emplace_back(static_cast<std::int64_t>(limit));
  // Ranking carries ids only; the texts of the few hits are read afterwards.
  std::vector<std::string> ids;
  for (const auto& row : c.run(sql, params).rows) ids.push_back(row.text(0));
  if (ids.empty()) return {};
  // The account is compared as an expression so that the planner finds the
  // few ids in their unique index instead of walking all the account's notes.
  std::string fetch =
      "SELECT id, title, aliases, body FROM notes WHERE account_id || '' = ? AND id IN (";
  std::vector<db::Value> fetch_params{account_id};
  for (std::size_t i = 0; i < ids.size(); ++i) {
    fetch += i ? ", ?" : "?";
    fetch_params.emplace_back(ids[i]);
  }
  // Filled by position, because IN returns rows in no set order while ids holds the ranking.
  std::vector<NoteHit> hits(ids.size());
  for (const auto& row : c.run(fetch + ")", fetch_params).rows) {
    const auto at = std::find(ids.begin(), ids.end(), row.text(0)) - ids.begin();
    NoteHit hit{row.text(0), clean(row.text(1)), {}};
    auto snippet = marked_snippet(row.text(3), query.words);
    // The body is tried first, then the aliases. A note found by its title or tags alone gets the
    // unmarked start of its body.
    if (!snippet) {
      for (const auto& alias : aliases_of(row.text(2))) {
        if ((snippet = marked_snippet(alias, query.words))) break;
      }
    }
    hit.snippet = snippet ? std::move(*snippet) : plain_snippet(row.text(3));
    hits[static_cast<std::size_t>(at)] = std::move(hit);
  }
  return hits;
}

std::vector<std::string> notes_with_words(db::Connection& c, db::Dialect dialect,
                                          const std::string& account_id,
                                          const std::vector<std::string>& words,
                                          const std::string& except, std::size_t limit) {
  if (words.empty()) return {};
  std::vector<std::string> ids;
  db::Result result;
  if (dialect == db::Dialect::sqlite) {
    // The column filter limits SQLite to the body. The PostgreSQL branch matches the whole search
    // column, so a word in the title or an alias counts there as well.
    result = c.run(
        "SELECT n.id FROM notes_fts JOIN notes n ON n.seq = notes_fts.rowid"
        " WHERE notes_fts MATCH ? AND n.account_id = ? AND n.deleted_at IS NULL AND n.id <> ?"
        " ORDER BY n.updated_at DESC, n.id LIMIT ?",
        {"body : (" + fts5_expression(words, false) + ")", account_id, except,
         static_cast<std::int64_t>(limit)});
  } else {
    result = c.run(
        "SELECT n.id FROM notes n WHERE n.search @@ to_tsquery('simple', ?) AND n.account_id = ?"
        " AND n.deleted_at IS NULL AND n.id <> ? ORDER BY n.updated_at DESC, n.id LIMIT ?",
        {tsquery_expression(words, false), account_id, except, static_cast<std::int64_t>(limit)});
  }
  for (const auto& row : result.rows) ids.push_back(row.text(0));
  return ids;
}

void index_note(db::Connection& c, db::Dialect dialect, const std::string& note_id,
                std::string_view title, const std::vector<std::string>& aliases,
                std::string_view body) {
  if (dialect != db::Dialect::postgres) return;
  // A tsvector holds at most 1 MB: long bodies are indexed without word
  // positions, and only their first 300 KB of words.
  constexpr std::size_t kPositionsUpTo = 100 * 1024;
  constexpr std::size_t kIndexedMax = 300 * 1024;
  auto body_words = joined(words_of(body), " ");
  if (body_words.size() > kIndexedMax) {
    // Cuts at a space so that no half word is indexed. If the first word alone is longer than the
    // limit there is no space to cut at, and no body words are indexed.
    auto cut = body_words.rfind(' ', kIndexedMax);
    body_words.resize(cut == std::string::npos ? 0 : cut);
  }
  // strip removes weights along with positions. Below the threshold body words carry label D,
  // which ts_rank by default values less than the A of titles and the B of aliases.
  const std::string body_part = body_words.size() > kPositionsUpTo
                                    ? "strip(to_tsvector('simple', ?))"
                                    : "setweight(to_tsvector('simple', ?), 'D')";
  std::vector<std::string> alias_words;
  for (const auto& a : aliases) {
    for (auto& w : words_of(a)) alias_words.push_back(std::move(w));
  }
  c.run(
      "UPDATE notes SET search = setweight(to_tsvector('simple', ?), 'A') ||"
      " setweight(to_tsvector('simple', ?), 'B') || " +
          body_part + " WHERE id = ?",
      {joined(words_of(title), " "), joined(alias_words, " "), body_words, note_id});
}

}  // namespace qv::search
