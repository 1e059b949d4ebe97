#pragma once
// The rules for the fields a note carries besides its body: tag names,
// aliases and titles, with the messages the web client shows for the same
// mistakes. Each check returns the message, or nothing when the value passes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv::notes {

constexpr std::size_t kTagMax = 50;
constexpr std::size_t kTagsPerNote = 20;
constexpr std::size_t kAliasMax = 100;
constexpr std::size_t kAliasesPerNote = 20;
constexpr std::size_t kTitleMax = 100;

// Trims white space, drops a leading run of "#" and "@", lower-cases.
std::string normalize_tag(std::string_view raw);
// Checks a normalised tag name.
std::optional<std::string> check_tag(std::string_view normalized);

// Removes "[" and "]", turns white-space runs into one space, trims and cuts
// to 100 characters.
std::string clean_alias(std::string_view raw);

// The text by which sibling titles and names clash and sort: lower case.
std::string name_key(std::string_view name);

// The next free name after `taken` clashes: "New folder" gives "New folder 2",
// "New folder 3", ... (cut so that it stays within the title limit).
std::string numbered_name(std::string_view base, int n);

}  // namespace qv::notes
