#pragma once
// The parts of the note markdown dialect the service reads out of a body:
// where code and math are (nothing inside them is a mention or a block id),
// the mentions `@[noteId#heading|alias]` / `@[noteId#^block|alias]`, the
// block ids, and plain-text occurrences of a title that are not mentions.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::notes::dialect {

// Byte flags over a body: true where the byte lies in a fenced or indented
// code block, an inline code span, or inline or block math.
std::vector<bool> code_mask(std::string_view body);

// True when the byte at `at` is preceded by an odd number of backslashes.
bool escaped(std::string_view body, std::size_t at);

struct Mention {
  std::size_t begin = 0;  // byte offset of "@["
  std::size_t end = 0;    // just after "]"
  std::string target;     // the note id, lower case
  std::optional<std::string> heading;
  std::optional<std::string> block_id;
  std::optional<std::string> alias;
};

// Every mention, in text order: not escaped, not in code or math, not glued
// to a preceding letter, digit or underscore.
std::vector<Mention> mentions(std::string_view body);

struct Block {
  std::string id;
  std::size_t line = 0;  // 0-based index of the line where the named block starts
  std::string text;      // preview: the block's first line without markers, at most 80 characters
};

// Block ids in text order: "text ^id" at the end of a line names that line;
// "^id" alone, after a blank line and before a blank line or the end, names
// the run of non-blank lines above the blank line. Code never carries ids.
std::vector<Block> blocks(std::string_view body);

// True for 1 to 40 of A-Z a-z 0-9 and "-".
bool is_block_id(std::string_view id);

struct TextMatch {
  std::size_t begin = 0;
  std::size_t end = 0;
};

// The earliest plain-text occurrence of any term that could become a mention:
// terms containing "[", "]" or a line break are skipped; matching ignores
// case; a match is refused when any of its bytes is in code, an existing
// mention, a one-line markdown link or image, or a bare web address, when it
// is glued to a letter, digit or underscore, or when it follows a backslash.
// For each term only its first acceptable match counts.
std::optional<TextMatch> find_unlinked(std::string_view body,
                                       const std::vector<std::string>& terms);

// The line around a byte offset, trimmed, at most `max` characters, with
// "…" where it was cut.
std::string snippet_around(std::string_view body, std::size_t at, std::size_t max = 160);

}  // namespace qv::notes::dialect
