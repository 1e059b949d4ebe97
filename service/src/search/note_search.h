#pragma once
// Full-text search over notes: titles, aliases and bodies. SQLite keeps an
// FTS5 index beside the notes table (kept current by triggers); PostgreSQL
// keeps a tsvector column that the service writes from normalised text.
// Query text is only ever passed as a bound parameter; the match expression
// is built from letter-and-digit words, so it carries no operator syntax.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/database.h"

namespace qv::search {

// Matched runs inside a snippet are written between these two bytes.
constexpr char kMatchOpen = '\x01';
constexpr char kMatchClose = '\x02';

struct NoteQuery {
  std::vector<std::string> words;  // lower case, letters and digits only
  std::vector<std::string> tags;   // from "tag:name", normalised like tag names
  bool empty() const { return words.empty() && tags.empty(); }
};

// Splits the user's text into words and tag filters; the marker bytes and
// every other character that is not a letter or digit separate words.
NoteQuery parse_note_query(std::string_view q);

// The letter-and-digit words of a text, lower case, in order.
std::vector<std::string> words_of(std::string_view text);

// A window of `max` characters of `text` around its first word that matches
// (the last query word also matches as a prefix), with every matching word in
// the window marked; nothing when no word matches. White-space runs become
// single spaces and marker bytes already in the text are dropped.
std::optional<std::string> marked_snippet(std::string_view text,
                                          const std::vector<std::string>& words,
                                          std::size_t max = 160);

// The start of a text as a snippet without marks.
std::string plain_snippet(std::string_view text, std::size_t max = 160);

struct NoteHit {
  std::string id;
  std::string title;
  std::string snippet;
};

// Ranked hits among the account's notes that are not in the trash.
std::vector<NoteHit> search_notes(db::Connection& c, db::Dialect dialect,
                                  const std::string& account_id, const NoteQuery& query,
                                  std::size_t limit);

// Ids of the account's live notes containing every word (whole words), other
// than `except`, at most `limit`: the candidates for a plain-text match.
std::vector<std::string> notes_with_words(db::Connection& c, db::Dialect dialect,
                                          const std::string& account_id,
                                          const std::vector<std::string>& words,
                                          const std::string& except, std::size_t limit);

// Writes the search document of a note whose title, aliases or body changed
// (PostgreSQL; SQLite's triggers do it themselves).
void index_note(db::Connection& c, db::Dialect dialect, const std::string& note_id,
                std::string_view title, const std::vector<std::string>& aliases,
                std::string_view body);

}  // namespace qv::search
