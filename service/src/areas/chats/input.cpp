/*
 * Turns the JSON bodies of chat requests into typed values. Field errors gather in a BodyReader
 * until its finish() raises them, while an id of the wrong shape throws not_found at once.
 * read_send_input ties the helpers together: it checks content, settings and files with one
 * reader, then reads the chat and parent ids with a second.
 */
#include "areas/chats/input.h"

#include <regex>

#include "areas/notes/text.h"
#include "core/fields.h"

namespace qv::chats {

namespace json = boost::json;

namespace {

const char* const kCosts[] = {"cheap", "fair", "expensive"};
const char* const kSpeeds[] = {"fast", "normal", "slow"};
const char* const kStyles[] = {"creative", "general", "technical"};

// Leaves `out` as it was when the field is absent or null, which is how defaults or base values
// survive. The match is exact, so "Fast" fails where "fast" passes.
template <std::size_t N>
void read_choice(BodyReader& r, const json::object& o, const std::string& prefix, const char* name,
                 const char* const (&choices)[N], std::string& out, const char* message) {
  const auto* v = o.if_contains(name);
  if (!v || v->is_null()) return;
  const std::string field = prefix.empty() ? name : prefix + "/" + name;
  if (v->is_string()) {
    for (const auto* c : choices) {
      if (v->as_string() == c) {
        out = c;
        return;
      }
    }
  }
  r.fail(field, message);
}

}  // namespace

Settings read_settings(BodyReader& r, const json::object* o, const std::string& prefix,
                       Settings base) {
  if (!o) return base;
  read_choice(r, *o, prefix, "cost", kCosts, base.cost, "Choose cheap, fair or expensive");
  read_choice(r, *o, prefix, "speed", kSpeeds, base.speed, "Choose fast, normal or slow");
  read_choice(r, *o, prefix, "style", kStyles, base.style, "Choose creative, general or technical");
  return base;
}

// An id must be 36 hex digits or hyphens, so a link with a 35-character id counts as nothing. A
// second id after a slash belongs to the same reference.
std::size_t count_references(const std::string& text) {
  static const std::regex ref(
      R"(\[@[^\]\n]*\]\(quorvantis:[a-z_]+/[0-9A-Fa-f-]{36}(/[0-9A-Fa-f-]{36})?\))");
  return static_cast<std::size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), ref), std::sregex_iterator()));
}

// For "\n  \nHello\nmore" the scan starts at 0, 1 and 4, skips two blank lines and returns
// "Hello". Text with nothing but blank lines gives an empty title.
std::string title_from_question(const std::string& content) {
  std::size_t start = 0;
  while (start < content.size()) {
    auto end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    auto line = fields::trim(std::string_view(content).substr(start, end - start));
    if (!line.empty()) return notes::text::cut(line, 80);
    start = end + 1;
  }
  return {};
}

std::optional<std::string> read_id(BodyReader& r, std::string_view field) {
  auto v = r.string(field);
  if (!v) return std::nullopt;
  if (fields::check_record_id(*v)) throw not_found("Not found.");
  return notes::text::lower(*v);
}

SendInput read_send_input(const json::object& body) {
  BodyReader r(body);
  SendInput in;
  auto content = r.string("content", true);
  if (content) {
    in.content = fields::trim(*content);
    // The else-if chain reports one content error at most, and the length test spares overlong
    // text the regex scan.
    if (in.content.empty()) {
      r.fail("content", "Required");
    } else if (fields::code_points(in.content) > kContentMax) {
      r.fail("content", fields::too_long_message(kContentMax));
    } else if (count_references(in.content) > kReferencesMax) {
      r.fail("content", "A message can reference at most 20 items.");
    }
  }
  // Absent or null leaves in.settings unset, but {} sets it to the defaults.
  if (const auto* v = body.if_contains("settings"); v && !v->is_null()) {
    if (!v->is_object()) {
      r.fail("settings", "Must be an object");
    } else {
      in.settings = read_settings(r, &v->as_object(), "settings");
    }
  }
  if (const auto* v = body.if_contains("fileIds"); v && !v->is_null()) {
    if (!v->is_array()) {
      r.fail("fileIds", "Must be a list");
    } else if (v->as_array().size() > kFilesMax) {
      r.fail("fileIds", "Attach at most 10 files per message.");
    } else {
      for (const auto& id : v->as_array()) {
        if (!id.is_string() || fields::check_record_id(id.as_string())) {
          throw not_found("This file no longer exists.");
        }
        in.file_ids.push_back(notes::text::lower(id.as_string()));
      }
    }
  }
  // Field errors are raised before chatId and parentId are looked at, so a bad id does not hide
  // them.
  r.finish();
  BodyReader ids(body);
  in.chat_id = read_id(ids, "chatId");
  in.parent_id = read_id(ids, "parentId");
  ids.finish();
  return in;
}

}  // namespace qv::chats
