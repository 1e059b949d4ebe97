/*
 * Stores and queries one search row per record, found by words without regard to case or Latin
 * accents. Writes strip the marker bytes, fold title and subtitle into one search_text and upsert
 * the row. Lookups turn words into a full-text expression in the dialect's syntax; those words
 * must have gone through the same folding as the stored text, or they miss it.
 */
#include "search/entries.h"

#include "areas/notes/text.h"
#include "search/note_search.h"

namespace qv::search {

namespace text = notes::text;

namespace {

// Base letters of U+00E0..U+00FF and U+0100..U+017F; '_' keeps the letter.
constexpr std::string_view kLatin1 = "aaaaaa_ceeeeiiii_nooooo_ouuuuy_y";
// One character per code point, 128 over both literals; a letter more or less would shift the
// mappings after it. U+0142 is index 66, the last 'l' of the first literal.
constexpr std::string_view kLatinA =
    "aaaaaaccccccccddddeeeeeeeeeegggggggghhhhiiiiiiiiii__jjkkkllllllllll"
    "nnnnnnnnnoooooo__rrrrrrssssssssttttttuuuuuuuuuuuuwwyyyzzzzzzs";

// The first table covers lower-case letters only, so fold lower-cases before calling this. U+00E9
// is index 9, an 'e'; U+00E6 is index 6, a '_', and stays as it is.
char32_t unaccented(char32_t c) {
  if (c >= 0xE0 && c <= 0xFF && kLatin1[c - 0xE0] != '_') return kLatin1[c - 0xE0];
  if (c >= 0x100 && c <= 0x17F && kLatinA[c - 0x100] != '_') return kLatinA[c - 0x100];
  return c;
}

// Works on single bytes: in UTF-8 the values 1 and 2 do not occur inside a multi-byte character.
std::string strip_markers(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s) {
    if (ch != kMatchOpen && ch != kMatchClose) out += ch;
  }
  return out;
}

std::string joined(const std::vector<std::string>& words) {
  std::string out;
  for (const auto& w : words) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  return out;
}

// The words red and car give "red" "car"* for SQLite, where adjacent strings mean AND, and red &
// car:* for PostgreSQL. Words must hold only letters and digits, or parts of them could be read as
// query syntax.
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

}  // namespace

std::string fold(std::string_view s) {
  std::string out;
  for (const auto& cp : text::decode(s)) text::append(out, unaccented(text::lower(cp.value)));
  return out;
}

std::vector<std::string> folded_words(std::string_view s) { return words_of(fold(s)); }

void upsert_entry(db::Connection& c, db::Dialect, const std::string& account_id, const Entry& e) {
  upsert_entry(c, account_id, e);
}

void remove_entry(db::Connection& c, db::Dialect, const std::string& account_id,
                  std::string_view kind, std::string_view record_id) {
  remove_entry(c, account_id, kind, record_id);
}

// Relies on a unique key over account, kind and record id: a second write for the same record
// replaces the row's values instead of adding a row.
void upsert_entry(db::Connection& c, const std::string& account_id, const Entry& e) {
  const auto title = strip_markers(e.title);
  std::optional<std::string> subtitle;
  if (e.subtitle) subtitle = strip_markers(*e.subtitle);
  auto words = folded_words(title);
  // Title and subtitle words share one text, so a query may find some of its words in each. A
  // missing subtitle adds no words and is stored as NULL.
  for (auto& w : folded_words(subtitle.value_or(""))) words.push_back(std::move(w));
  auto nullable = [](const std::optional<std::string>& v) -> db::Value {
    return v ? db::Value(*v) : db::Value(nullptr);
  };
  // Both dialects take the same upsert; the index follows search_text.
  c.run(
      "INSERT INTO search_entries (account_id, kind, record_id, title, subtitle, parent_id,"
      " search_text, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"
      " ON CONFLICT (account_id, kind, record_id) DO UPDATE SET title = excluded.title,"
      " subtitle = excluded.subtitle, parent_id = excluded.parent_id,"
      " search_text = excluded.search_text, updated_at = excluded.updated_at",
      {account_id, e.kind, e.record_id, title, nullable(subtitle), nullable(e.parent_id),
       joined(words), e.updated_at});
}

void remove_entry(db::Connection& c, const std::string& account_id, std::string_view kind,
                  std::string_view record_id) {
  c.run("DELETE FROM search_entries WHERE account_id = ? AND kind = ? AND record_id = ?",
        {account_id, std::string(kind), std::string(record_id)});
}

std::vector<Entry> find_entries(db::Connection& c, db::Dialect dialect,
                                const std::string& account_id,
                                const std::vector<std::string>& words, std::size_t limit) {
  if (words.empty()) return {};
  // Both statements take their parameters in the same order, so one list serves them. Newest first
  // relies on updated_at texts sorting in time order; record_id settles ties.
  const std::string sql =
      dialect == db::Dialect::sqlite
          ? "SELECT e.kind, e.record_id, e.title, e.subtitle, e.parent_id, e.updated_at"
            " FROM search_entries_fts JOIN search_entries e ON e.seq = search_entries_fts.rowid"
            " WHERE search_entries_fts MATCH ? AND e.account_id = ?"
            " ORDER BY e.updated_at DESC, e.record_id LIMIT ?"
          : "SELECT e.kind, e.record_id, e.title, e.subtitle, e.parent_id, e.updated_at"
            " FROM search_entries e WHERE e.search @@ to_tsquery('simple', ?)"
            " AND e.account_id = ? ORDER BY e.updated_at DESC, e.record_id LIMIT ?";
  std::vector<Entry> out;
  for (const auto& row :
       c.run(sql, {match_expression(dialect, words), account_id, static_cast<std::int64_t>(limit)})
           .rows) {
    out.push_back(Entry{row.text(0), row.text(1), row.text(2), row.optional_text(3),
                        row.optional_text(4), row.text(5)});
  }
  return out;
}

}  // namespace qv::search
