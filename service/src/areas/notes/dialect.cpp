/*
 * Scans the Markdown text of a note for mentions, block ids and plain-text occurrences of given
 * terms. code_mask walks the lines and flags each byte that belongs to code or math; mentions,
 * blocks and find_unlinked build that mask first so that they ignore such text. find_unlinked also
 * blocks out the mentions, links and web addresses before it searches. Positions passed between
 * the functions are byte offsets into the same body, so they hold only while that text is
 * unchanged. snippet_around stands apart and cuts a short extract around such an offset.
 */
#include "areas/notes/dialect.h"

#include <algorithm>

#include "areas/notes/text.h"
#include "core/fields.h"

namespace qv::notes::dialect {

namespace {

struct Line {
  std::size_t begin;
  std::size_t end;  // before the line break
};

// Gives at least one line, even for an empty body, and a final empty line when the body ends in a
// line break. A "\r" stays at the end of its line, which is why the blank and marker tests accept
// it.
std::vector<Line> split_lines(std::string_view body) {
  std::vector<Line> lines;
  std::size_t start = 0;
  for (;;) {
    const auto nl = body.find('\n', start);
    if (nl == std::string_view::npos) {
      lines.push_back({start, body.size()});
      return lines;
    }
    lines.push_back({start, nl});
    start = nl + 1;
  }
}

bool is_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c == ' ' || c == '\t' || c == '\r'; });
}

// Leading indentation in columns (a tab advances to the next multiple of 4),
// and how many bytes it takes.
std::size_t indent_of(std::string_view s, std::size_t* bytes = nullptr) {
  std::size_t columns = 0;
  std::size_t i = 0;
  for (; i < s.size() && (s[i] == ' ' || s[i] == '\t'); ++i) {
    // A tab at column 2 moves to column 4, and one at column 4 moves to 8.
    columns = s[i] == '\t' ? (columns / 4 + 1) * 4 : columns + 1;
  }
  if (bytes) *bytes = i;
  return columns;
}

// The line without its block-quote markers ("> ").
std::string_view strip_quotes(std::string_view s) {
  for (;;) {
    std::size_t lead = 0;
    indent_of(s, &lead);
    // Nested quotes are peeled one level per pass. More than three leading blanks means the ">" is
    // no longer a quote marker.
    if (lead < s.size() && lead <= 3 && s[lead] == '>') {
      s.remove_prefix(lead + 1);
      if (!s.empty() && s[0] == ' ') s.remove_prefix(1);
    } else {
      return s;
    }
  }
}

bool is_list_item(std::string_view s) {
  std::size_t lead = 0;
  indent_of(s, &lead);
  s.remove_prefix(lead);
  if (s.empty()) return false;
  auto marker_end = [&](std::size_t at) {
    // A marker must be followed by a blank or the end of the line, so "-5" and "1.5" are not list
    // items.
    return at == s.size() || s[at] == ' ' || s[at] == '\t' || s[at] == '\r';
  };
  if (s[0] == '-' || s[0] == '*' || s[0] == '+') return marker_end(1);
  std::size_t digits = 0;
  while (digits < s.size() && digits < 10 && s[digits] >= '0' && s[digits] <= '9') ++digits;
  // The count above may reach ten, which lets a ten-digit number be told apart from a valid one of
  // nine digits and refused.
  return digits >= 1 && digits <= 9 && digits < s.size() &&
         (s[digits] == '.' || s[digits] == ')') && marker_end(digits + 1);
}

struct Fence {
  char marker;
  std::size_t length;
};

std::optional<Fence> fence_open(std::string_view s, bool in_list) {
  std::size_t lead = 0;
  const auto columns = indent_of(s, &lead);
  // Four or more columns would be indented code, but inside a list that depth can simply be the
  // item's content.
  if (columns > 3 && !in_list) return std::nullopt;
  s.remove_prefix(lead);
  if (s.empty() || (s[0] != '`' && s[0] != '~')) return std::nullopt;
  std::size_t n = 0;
  while (n < s.size() && s[n] == s[0]) ++n;
  if (n < 3) return std::nullopt;
  // With another backtick later on the line, as in "```a```", this is an inline code span and must
  // not swallow the lines below.
  if (s[0] == '`' && s.substr(n).find('`') != std::string_view::npos) return std::nullopt;
  return Fence{s[0], n};
}

bool fence_closes(std::string_view s, const Fence& f) {
  std::size_t lead = 0;
  indent_of(s, &lead);
  s.remove_prefix(lead);
  std::size_t n = 0;
  while (n < s.size() && s[n] == f.marker) ++n;
  // The closing run may be longer than the opening one but not shorter, and only blanks may follow
  // it. "````" closes "```", while "``` x" does not.
  return n >= f.length && is_blank(s.substr(n));
}

void mark(std::vector<bool>& mask, std::size_t begin, std::size_t end) {
  // Only end is clamped to the mask; begin must already lie within it and not after end.
  std::fill(mask.begin() + static_cast<std::ptrdiff_t>(begin),
            mask.begin() + static_cast<std::ptrdiff_t>(std::min(end, mask.size())), true);
}

// Inline code spans and inline math inside one paragraph [begin, end).
void mark_inline(std::string_view body, std::size_t begin, std::size_t end,
                 std::vector<bool>& mask) {
  std::size_t i = begin;
  while (i < end) {
    const char c = body[i];
    if (c == '`') {
      std::size_t n = 0;
      while (i + n < end && body[i + n] == '`') ++n;
      // The backslash takes away just the first backtick. The rest of the run is read again as a
      // shorter run that can still open a span.
      if (escaped(body, i)) {
        i += 1;
        continue;
      }
      std::size_t j = i + n;
      std::optional<std::size_t> close;
      while (j < end) {
        if (body[j] != '`') {
          ++j;
          continue;
        }
        std::size_t m = 0;
        while (j + m < end && body[j + m] == '`') ++m;
        // Only a run of the same length closes the span, so "``a`b``" is one span with a backtick
        // inside.
        if (m == n) {
          close = j;
          break;
        }
        j += m;
      }
      if (close) {
        mark(mask, i, *close + n);
        i = *close + n;
      } else {
        // Without a partner the whole run is plain text. Skipping it all keeps its tail from being
        // tried as a shorter opener.
        i += n;
      }
      continue;
    }
    if (c == '$' && !escaped(body, i) && !(i > begin && body[i - 1] == '$') && i + 1 < end &&
        body[i + 1] != '$' && body[i + 1] != ' ' && body[i + 1] != '\t' && body[i + 1] != '\n') {
      // The closing "$" is the next unescaped one on the line; a backslash
      // before the line break ends the attempt.
      std::optional<std::size_t> close;
      for (std::size_t j = i + 1; j < end && body[j] != '\n'; ++j) {
        if (body[j] == '\\' && j + 1 < end && body[j + 1] == '\n') break;
        if (body[j] == '$' && !escaped(body, j)) {
          const char before = body[j - 1];
          const char after = j + 1 < end ? body[j + 1] : '\0';
          // These limits keep prices out of math: in "$5 and $6" the second "$" has a blank before
          // it and a digit after it, so nothing is marked.
          if (before != ' ' && before != '\t' && after != '$' && !(after >= '0' && after <= '9')) {
            close = j;
          }
          // Only the first unescaped "$" is considered; if it cannot close, the opener stays plain
          // text.
          break;
        }
      }
      if (close) {
        mark(mask, i, *close + 1);
        i = *close + 1;
        continue;
      }
    }
    ++i;
  }
}

// A block of math opened by "$$" on line `first`: the index of its closing
// line, when it closes without a blank line and within 12000 characters.
std::optional<std::size_t> math_block_end(std::string_view body, const std::vector<Line>& lines,
                                          std::size_t first) {
  constexpr std::size_t kScanMax = 12000;
  std::string_view line = body.substr(lines[first].begin, lines[first].end - lines[first].begin);
  std::size_t lead = 0;
  if (indent_of(line, &lead) > 3 || line.substr(lead, 2) != "$$") return std::nullopt;
  const std::size_t open_end = lines[first].begin + lead + 2;
  bool content = false;
  for (std::size_t k = first; k < lines.size(); ++k) {
    const std::size_t from = k == first ? open_end : lines[k].begin;
    // The limit is checked at the start of each line, measured in bytes from just after the
    // opening "$$".
    if (from - open_end > kScanMax) return std::nullopt;
    std::string_view rest = body.substr(from, lines[k].end - from);
    if (k != first && is_blank(rest)) return std::nullopt;
    const auto close = rest.find("$$");
    if (close == std::string_view::npos) {
      content = content || !is_blank(rest);
      continue;
    }
    content = content || !is_blank(rest.substr(0, close));
    // Text after the closing "$$" or nothing between the two pairs rejects the block. "$$x$$" on
    // one line is accepted and returns that same line, whereas "$$$$" is not.
    if (!is_blank(rest.substr(close + 2)) || !content) return std::nullopt;
    return k;
  }
  return std::nullopt;
}

bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_uuid(std::string_view s) {
  if (s.size() != 36) return false;
  for (std::size_t i = 0; i < 36; ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? s[i] != '-' : !is_hex(s[i])) return false;
  }
  return true;
}

// Peels the markers off in a fixed order: quotes, heading, list marker, task box. "> ## - [x] Buy
// milk" becomes "Buy milk". Each step expects the blanks before it to be gone, hence the repeated
// ltrim.
std::string preview_of(std::string_view line) {
  std::string_view s = line;
  auto ltrim = [&] {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t')) s.remove_prefix(1);
  };
  ltrim();
  while (!s.empty() && s[0] == '>') {
    s.remove_prefix(1);
    ltrim();
  }
  std::size_t hashes = 0;
  while (hashes < s.size() && s[hashes] == '#') ++hashes;
  if (hashes >= 1 && hashes <= 6 && hashes < s.size() && (s[hashes] == ' ' || s[hashes] == '\t')) {
    s.remove_prefix(hashes);
    ltrim();
  }
  if (s.size() >= 2 && (s[0] == '-' || s[0] == '*' || s[0] == '+') &&
      (s[1] == ' ' || s[1] == '\t')) {
    s.remove_prefix(2);
    ltrim();
  } else {
    std::size_t digits = 0;
    while (digits < s.size() && s[digits] >= '0' && s[digits] <= '9') ++digits;
    if (digits > 0 && s.substr(digits, 2) == ". ") {
      s.remove_prefix(digits + 2);
      ltrim();
    }
  }
  if (s.size() >= 3 && s[0] == '[' && (s[1] == ' ' || s[1] == 'x' || s[1] == 'X') && s[2] == ']') {
    s.remove_prefix(3);
    ltrim();
  }
  return fields::trim(text::cut(s, 80));
}

// "text ^id" at the end of a line: the id and where the " ^id" starts.
std::optional<std::pair<std::string, std::size_t>> inline_id(std::string_view line) {
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) {
    line.remove_suffix(1);
  }
  const auto caret = line.rfind('^');
  if (caret == std::string_view::npos || caret == 0) return std::nullopt;
  const auto id = line.substr(caret + 1);
  if (!is_block_id(id) || (line[caret - 1] != ' ' && line[caret - 1] != '\t')) return std::nullopt;
  // A line holding nothing but the id has no text of its own to name.
  if (is_blank(line.substr(0, caret))) return std::nullopt;
  // The offset is that of the blank just before the caret: "Buy milk ^a1" gives "a1" and 8.
  return std::make_pair(std::string(id), caret - 1);
}

}  // namespace

// Counts the backslashes directly before the position. An odd number escapes the character; with
// an even number they escape one another, so it keeps its meaning.
bool escaped(std::string_view body, std::size_t at) {
  std::size_t n = 0;
  while (n < at && body[at - 1 - n] == '\\') ++n;
  return n % 2 == 1;
}

// Accepts 1 to 40 ASCII letters, digits and dashes, without the leading "^".
bool is_block_id(std::string_view id) {
  if (id.empty() || id.size() > 40) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
  });
}

// Returns one flag per byte of the body. Block structure is settled line by line, while ordinary
// lines are gathered into a paragraph whose inline spans are marked once it ends.
std::vector<bool> code_mask(std::string_view body) {
  std::vector<bool> mask(body.size(), false);
  const auto lines = split_lines(body);
  std::optional<Fence> fence;
  // Starting as if after a blank line lets the very first line be indented code.
  bool prev_blank = true;
  bool prev_indented = false;
  bool in_list = false;
  constexpr std::size_t kNone = std::string_view::npos;
  std::size_t paragraph_begin = kNone;
  std::size_t paragraph_end = 0;
  // Must run before a block is marked and once after the loop, or the spans of the pending
  // paragraph would be lost. Scanning a paragraph as a whole lets a code span cross a line break.
  auto flush = [&] {
    if (paragraph_begin != kNone) mark_inline(body, paragraph_begin, paragraph_end, mask);
    paragraph_begin = kNone;
  };
  auto mark_lines = [&](std::size_t from, std::size_t to) {
    // The line break is included, and the clamp covers the last line, which has none.
    mark(mask, lines[from].begin, std::min(body.size(), lines[to].end + 1));
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string_view line = body.substr(lines[i].begin, lines[i].end - lines[i].begin);
    // An open fence is tested before everything else, so blank and indented lines inside it stay
    // code. The closing line is marked too, and a fence that is never closed runs to the end of
    // the body.
    if (fence) {
      mark_lines(i, i);
      if (fence_closes(strip_quotes(line), *fence)) fence.reset();
      prev_blank = false;
      continue;
    }
    if (is_blank(line)) {
      flush();
      prev_blank = true;
      continue;
    }
    // Directly under paragraph text an indented line merely continues the paragraph, and within a
    // list it belongs to the item, so neither is code.
    if (indent_of(line) >= 4 && (prev_blank || prev_indented) && !in_list) {
      flush();
      mark_lines(i, i);
      prev_indented = true;
      prev_blank = false;
      continue;
    }
    prev_indented = false;
    const auto quoted = strip_quotes(line);
    if (auto open = fence_open(quoted, in_list)) {
      flush();
      mark_lines(i, i);
      fence = open;
      prev_blank = false;
      continue;
    }
    if (is_list_item(quoted)) {
      in_list = true;
    } else if (prev_blank && indent_of(line) == 0) {
      in_list = false;
    }
    if (auto last = math_block_end(body, lines, i)) {
      flush();
      mark_lines(i, *last);
      // The loop's own increment then moves on to the line after the closing "$$".
      i = *last;
      prev_blank = false;
      continue;
    }
    if (paragraph_begin == kNone) paragraph_begin = lines[i].begin;
    paragraph_end = lines[i].end;
    prev_blank = false;
  }
  flush();
  return mask;
}

// Reads "@[", a 36-character id, then optionally "#heading" or "#^block" and "|alias", then "]". A
// malformed part drops the whole mention instead of keeping the valid pieces.
std::vector<Mention> mentions(std::string_view body) {
  std::vector<Mention> found;
  const auto mask = code_mask(body);
  std::size_t at = 0;
  while ((at = body.find("@[", at)) != std::string_view::npos) {
    const std::size_t start = at;
    // Moving on before the checks means a rejected "@[" is not found again, while a valid one
    // inside its brackets still is.
    at += 2;
    // A word character right before the "@" makes it part of that word, as in "me@[".
    if (mask[start] || escaped(body, start) || text::is_word(text::decode_before(body, start))) {
      continue;
    }
    // Stopping at "[" or a line break as well keeps an unclosed mention from borrowing a later
    // "]".
    const auto close = body.find_first_of("[]\n", start + 2);
    if (close == std::string_view::npos || body[close] != ']') continue;
    std::string_view inside = body.substr(start + 2, close - start - 2);
    if (inside.size() < 36 || !is_uuid(inside.substr(0, 36))) continue;
    Mention m;
    m.begin = start;
    m.end = close + 1;
    // The id is accepted in either case, so lowering it gives equal ids the same text.
    m.target = text::lower(inside.substr(0, 36));
    std::string_view rest = inside.substr(36);
    bool ok = true;
    if (!rest.empty() && rest[0] == '#') {
      const auto bar = rest.find('|');
      // The length leaves out both the "#" and the bar: in "#Plan|Home" the bar is at 5, giving
      // the four characters "Plan".
      std::string_view part = rest.substr(1, bar == std::string_view::npos ? rest.npos : bar - 1);
      if (!part.empty() && part[0] == '^') {
        ok = is_block_id(part.substr(1));
        if (ok) m.block_id = std::string(part.substr(1));
      } else {
        auto heading = fields::trim(part);
        ok = !heading.empty();
        if (ok) m.heading = std::move(heading);
      }
      rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar);
    }
    if (ok && !rest.empty()) {
      if (rest[0] == '|') {
        auto alias = fields::trim(rest.substr(1));
        ok = !alias.empty();
        if (ok) m.alias = std::move(alias);
      } else {
        ok = false;
      }
    }
    if (!ok) continue;
    at = m.end;
    found.push_back(std::move(m));
  }
  return found;
}

// Collects ids in two forms: alone on a line between blank lines, naming the paragraph above, or
// at the end of a line, naming that line. Repeated ids are all returned, so a caller that needs
// unique ones must choose.
std::vector<Block> blocks(std::string_view body) {
  std::vector<Block> found;
  const auto mask = code_mask(body);
  const auto lines = split_lines(body);
  auto text_of = [&](std::size_t i) {
    return body.substr(lines[i].begin, lines[i].end - lines[i].begin);
  };
  auto blank = [&](std::size_t i) { return is_blank(text_of(i)); };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = text_of(i);
    if (is_blank(line)) continue;
    std::size_t lead = 0;
    indent_of(line, &lead);
    if (mask[lines[i].begin + lead]) continue;  // code and math lines carry no ids
    const auto trimmed = fields::trim(line);
    if (trimmed.size() >= 2 && trimmed[0] == '^' &&
        is_block_id(std::string_view(trimmed).substr(1))) {
      const bool before_blank = i > 0 && blank(i - 1);
      // The end of the body counts as blank, but its start does not, so an id on the first line is
      // not recorded.
      const bool after_blank = i + 1 == lines.size() || blank(i + 1);
      if (before_blank && after_blank) {
        // The id's own line is the fallback when no text stands right above the blank line.
        Block b{trimmed.substr(1), i, ""};
        if (i >= 2 && !blank(i - 2)) {
          std::size_t first = i - 2;
          while (first > 0 && !blank(first - 1)) --first;
          b.line = first;
          b.text = preview_of(text_of(first));
        }
        found.push_back(std::move(b));
      }
      continue;
    }
    if (auto id = inline_id(line)) {
      // The line may begin as plain text and still end in a code span, so the caret itself is
      // checked too.
      if (mask[lines[i].begin + id->second + 1]) continue;
      found.push_back({id->first, i, preview_of(line.substr(0, id->second))});
    }
  }
  return found;
}

// Finds the earliest free-standing occurrence of any term, ignoring case. When two terms match at
// the same place the one listed first wins, so "Plan B" has to come before "Plan" to be preferred.
std::optional<TextMatch> find_unlinked(std::string_view body,
                                       const std::vector<std::string>& terms) {
  auto blocked = code_mask(body);
  for (const auto& m : mentions(body)) mark(blocked, m.begin, m.end);
  // One-line markdown links and images, and bare web addresses.
  for (const auto& line : split_lines(body)) {
    std::size_t i = line.begin;
    while (i < line.end) {
      if (body[i] == '[' && !blocked[i]) {
        const auto close = body.find(']', i + 1);
        if (close < line.end && close + 1 < line.end && body[close + 1] == '(') {
          const auto paren = body.find(')', close + 2);
          if (paren < line.end) {
            // An image's "!" is blocked together with its link.
            const std::size_t from = (i > line.begin && body[i - 1] == '!') ? i - 1 : i;
            mark(blocked, from, paren + 1);
            i = paren + 1;
            continue;
          }
        }
      }
      ++i;
    }
  }
  for (std::size_t at = body.find("://"); at != std::string_view::npos;
       at = body.find("://", at + 3)) {
    std::size_t from = at;
    auto scheme_char = [](char c) {
      return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
             c == '+' || c == '.' || c == '-';
    };
    while (from > 0 && scheme_char(body[from - 1])) --from;
    while (from < at && !((body[from] | 32) >= 'a' && (body[from] | 32) <= 'z')) ++from;
    if (from == at) continue;
    std::size_t to = at + 3;
    while (to < body.size() && !text::is_space(text::decode_at(body, to))) ++to;
    mark(blocked, from, to);
  }

  const auto cps = text::decode(body);
  // Lowering one code point at a time keeps the indexes of folded and cps equal, so a match can be
  // turned back into byte offsets of the original text.
  std::vector<char32_t> folded(cps.size());
  for (std::size_t i = 0; i < cps.size(); ++i) folded[i] = text::lower(cps[i].value);

  std::optional<TextMatch> best;
  for (const auto& term : terms) {
    // Such terms cannot stand inside a one-line mention's brackets.
    if (term.empty() || term.find_first_of("[]\n\r") != std::string::npos) continue;
    std::vector<char32_t> needle;
    for (const auto& cp : text::decode(term)) needle.push_back(text::lower(cp.value));
    if (needle.empty() || needle.size() > folded.size()) continue;
    for (std::size_t k = 0; k + needle.size() <= folded.size(); ++k) {
      if (folded[k] != needle[0] || !std::equal(needle.begin(), needle.end(),
                                                folded.begin() + static_cast<std::ptrdiff_t>(k))) {
        continue;
      }
      const std::size_t begin = cps[k].begin;
      const std::size_t end = cps[k + needle.size() - 1].end;
      if (best && begin >= best->begin) break;  // cannot beat the earliest so far
      // Only whole words count: "plan" does not match in "planner".
      const bool glued_before = k > 0 && text::is_word(cps[k - 1].value);
      const bool glued_after =
          k + needle.size() < cps.size() && text::is_word(cps[k + needle.size()].value);
      const bool after_backslash = k > 0 && cps[k - 1].value == '\\';
      const bool inside =
          std::any_of(blocked.begin() + static_cast<std::ptrdiff_t>(begin),
                      blocked.begin() + static_cast<std::ptrdiff_t>(end), [](bool b) { return b; });
      // A rejected place does not rule out the term; the search goes on to its next occurrence.
      if (glued_before || glued_after || after_backslash || inside) continue;
      best = TextMatch{begin, end};
      break;
    }
  }
  return best;
}

std::string snippet_around(std::string_view body, std::size_t at, std::size_t max) {
  // An offset past the end is treated as the end. If it falls on a line break, the line before
  // that break is used.
  at = std::min(at, body.size());
  const auto nl = at == 0 ? std::string_view::npos : body.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t begin = nl == std::string_view::npos ? 0 : nl + 1;
  const auto stop = body.find('\n', at);
  const std::size_t end = stop == std::string_view::npos ? body.size() : stop;
  const auto line = body.substr(begin, end - begin);
  const auto cps = text::decode(line);
  if (cps.size() <= max) return fields::trim(line);
  std::size_t focus = 0;
  while (focus < cps.size() && cps[focus].begin < at - begin) ++focus;
  // About a third of the window goes before the focus. With 200 code points, max 90 and focus 100,
  // it covers 70 up to 160.
  std::size_t first = focus > max / 3 ? focus - max / 3 : 0;
  // Near the end of the line the window slides back to stay full: focus 190 would start at 160 but
  // starts at 110. The early return above guarantees that the subtraction does not wrap.
  first = std::min(first, cps.size() - max);
  const std::size_t last = first + max;
  // The ellipses mark the sides where text was cut and come on top of max.
  std::string out = first > 0 ? "\xE2\x80\xA6" : "";
  out += fields::trim(line.substr(
      cps[first].begin, (last < cps.size() ? cps[last].begin : line.size()) - cps[first].begin));
  if (last < cps.size()) out += "\xE2\x80\xA6";
  return out;
}

}  // namespace qv::notes::dialect
