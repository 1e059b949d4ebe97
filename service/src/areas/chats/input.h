#pragma once
// Checks of what clients send to the chats endpoints, with the field errors
// the forms show.

#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <vector>

#include "areas/chats/store.h"
#include "core/body.h"

namespace qv::chats {

constexpr std::size_t kContentMax = 100000;
constexpr std::size_t kReferencesMax = 20;
constexpr std::size_t kFilesMax = 10;

struct SendInput {
  std::string content;  // trimmed
  std::optional<std::string> chat_id;
  std::optional<std::string> parent_id;
  std::optional<Settings> settings;
  std::vector<std::string> file_ids;
};
SendInput read_send_input(const boost::json::object& body);

// Missing fields take the defaults (or `base`'s values).
Settings read_settings(BodyReader& r, const boost::json::object* o, const std::string& prefix,
                       Settings base = {});

// How many `[@Label](quorvantis:kind/id)` references the text holds.
std::size_t count_references(const std::string& text);

// A chat named after its first question: the first non-blank line, cut to 80.
std::string title_from_question(const std::string& content);

// A record id from a body field; another shape reads as missing.
std::optional<std::string> read_id(BodyReader& r, std::string_view field);

}  // namespace qv::chats
