/*
 * Turns single members of a JSON note body into checked, normalized values. A problem is recorded
 * on the BodyReader under the field's own path and reading goes on, so one answer can list several
 * bad fields. A failed field often looks the same as an absent one to the caller, so in.finish()
 * has to run after the last field and before the values are used.
 */
#include "areas/notes/note_input.h"

#include <algorithm>
#include <set>

#include "areas/notes/note_fields.h"
#include "areas/notes/text.h"
#include "core/fields.h"

namespace qv::notes {

namespace json = boost::json;

// The outer optional tells whether the field was sent, the inner one whether it holds an id. An
// explicit null gives a filled outer and an empty inner value, which lets an update tell "move to
// the top level" from "leave the folder alone".
std::optional<std::optional<std::string>> id_field(BodyReader& in, const json::object& body,
                                                   std::string_view field) {
  if (!body.contains(field)) return std::nullopt;
  if (body.at(field).is_null()) return std::optional<std::string>{};
  auto value = in.string(field);
  if (!value) return std::nullopt;
  if (fields::check_record_id(*value)) {
    in.fail(std::string(field), "Must be a note or folder id");
    return std::nullopt;
  }
  return std::optional<std::string>{text::lower(*value)};
}

std::optional<std::string> title_field(BodyReader& in) {
  auto title = in.string("title");
  if (!title) return std::nullopt;
  if (auto message = fields::check_record_name(*title, kTitleMax)) {
    in.fail("title", *message);
    return std::nullopt;
  }
  return fields::trim(*title);
}

std::optional<std::string> body_field(BodyReader& in) {
  auto body = in.string("body");
  if (body && fields::code_points(*body) > fields::kNoteBodyMax) {
    in.fail("body", fields::too_long_message(fields::kNoteBodyMax));
    return std::nullopt;
  }
  return body;
}

// Absent and null both give nullptr without an error. The result points into `body`, which has to
// outlive it.
const json::array* array_field(BodyReader& in, const json::object& body, std::string_view field) {
  const auto* v = body.if_contains(field);
  if (!v || v->is_null()) return nullptr;
  if (!v->is_array()) {
    in.fail(std::string(field), "Must be a list");
    return nullptr;
  }
  return &v->as_array();
}

std::optional<std::vector<std::string>> tags_field(BodyReader& in, const json::object& body) {
  const auto* list = array_field(in, body, "tags");
  if (!list) return std::nullopt;
  std::vector<std::string> tags;
  for (std::size_t i = 0; i < list->size(); ++i) {
    // The index is the one in the sent list, so the error lands on the right entry even after
    // earlier ones were dropped.
    const auto field = "tags/" + std::to_string(i);
    if (!(*list)[i].is_string()) {
      in.fail(field, "Type a tag name.");
      continue;
    }
    auto tag = normalize_tag((*list)[i].as_string());
    if (auto message = check_tag(tag)) {
      in.fail(field, *message);
    } else if (std::find(tags.begin(), tags.end(), tag) == tags.end()) {
      tags.push_back(std::move(tag));
    }
  }
  // Counted after duplicates are dropped: 25 entries that normalize to 10 different tags pass.
  if (tags.size() > kTagsPerNote) in.fail("tags", "At most 20 tags per note");
  return tags;
}

std::optional<std::vector<std::string>> aliases_field(BodyReader& in, const json::object& body,
                                                      const std::optional<std::string>& title) {
  const auto* list = array_field(in, body, "aliases");
  if (!list) return std::nullopt;
  std::vector<std::string> aliases;
  // Aliases are compared by name_key but stored as typed: of two with the same key, the first
  // spelling stays and the second is dropped without an error.
  std::set<std::string> keys;
  for (std::size_t i = 0; i < list->size(); ++i) {
    const auto field = "aliases/" + std::to_string(i);
    if (!(*list)[i].is_string()) {
      in.fail(field, "Type an alias.");
      continue;
    }
    auto alias = clean_alias((*list)[i].as_string());
    if (alias.empty()) {
      in.fail(field, "Type an alias.");
    } else if (title && name_key(alias) == name_key(*title)) {
      in.fail(field, "That is already the note's title.");
    } else if (keys.insert(name_key(alias)).second) {
      aliases.push_back(std::move(alias));
    }
  }
  if (aliases.size() > kAliasesPerNote) in.fail("aliases", "At most 20 aliases per note");
  return aliases;
}

}  // namespace qv::notes
