#pragma once
// Unicode helpers the areas share: walking UTF-8 by code point, simple
// case folding, and the "word character" test (letter, digit or underscore)
// that decides whether a mention or a title match is glued to its neighbours.
// Names that must be "unique ignoring case" compare by lower(); callers trim first.
// Every input is valid UTF-8 (JSON bodies are checked on the way in).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qv::text {

// One code point and the byte range it occupies.
struct CodePoint {
  char32_t value;
  std::size_t begin;
  std::size_t end;
};

std::vector<CodePoint> decode(std::string_view utf8);
// The code point that starts at `at` (which must be a boundary), and its length.
char32_t decode_at(std::string_view utf8, std::size_t at, std::size_t* length = nullptr);
// The code point that ends just before `at`; 0 at the start of the text.
char32_t decode_before(std::string_view utf8, std::size_t at);
void append(std::string& out, char32_t c);

char32_t lower(char32_t c);
std::string lower(std::string_view utf8);
bool is_letter_or_digit(char32_t c);
bool is_word(char32_t c);  // letter, digit or underscore
bool is_space(char32_t c);

// Cuts to at most `max` code points.
std::string cut(std::string_view utf8, std::size_t max);

}  // namespace qv::text
