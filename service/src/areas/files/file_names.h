#pragma once
// The text rules of files and folders: names as users type them, the key
// they sort and search by, and content types as browsers report them.

#include <optional>
#include <string>
#include <string_view>

namespace qv::files {

constexpr std::size_t kFileNameMax = 255;

// A file name, trimmed: 1 to 255 characters; any character is allowed (keys
// never come from names, and headers quote them). Returns the message to
// show, or nothing when it passes.
std::optional<std::string> check_file_name(std::string_view trimmed);

// What names sort and search by: the name with ASCII letters in lower case,
// compared byte by byte (code point order) on every database.
std::string sort_name(std::string_view name);

// A content type as a browser reports it, made plain: parameters dropped,
// trimmed, lower case. Nothing when the result is not a valid type; empty
// stays empty.
std::optional<std::string> plain_content_type(std::string_view reported);

// A LIKE pattern (escape character "\") matching sort names that contain the
// search text.
std::string contains_pattern(std::string_view search);

}  // namespace qv::files
