#pragma once
// Reading a note's fields from a JSON body, with the forms' field errors.
// Shared by the notes routes and the operations the assistant calls.

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/body.h"

namespace qv::notes {

// An optional id field that may be null: nothing when absent.
std::optional<std::optional<std::string>> id_field(BodyReader& in, const boost::json::object& body,
                                                   std::string_view field);
std::optional<std::string> title_field(BodyReader& in);
std::optional<std::string> body_field(BodyReader& in);
const boost::json::array* array_field(BodyReader& in, const boost::json::object& body,
                                      std::string_view field);
std::optional<std::vector<std::string>> tags_field(BodyReader& in, const boost::json::object& body);
std::optional<std::vector<std::string>> aliases_field(BodyReader& in,
                                                      const boost::json::object& body,
                                                      const std::optional<std::string>& title);

}  // namespace qv::notes
