#pragma once
// The notes operations as functions of (services, account, JSON) → JSON,
// shared by the notes routes and the assistant's tools, so both check the
// same fields and answer the same errors.

#include <boost/json.hpp>
#include <string>

#include "services.h"

namespace qv::notes::operations {

boost::json::value get_note(Services& s, const std::string& account, const std::string& id);
boost::json::value create_note(Services& s, const std::string& account,
                               const boost::json::object& body);
// `version` is required: a change made from an older version is refused.
boost::json::value update_note(Services& s, const std::string& account, const std::string& id,
                               const boost::json::object& body);
void trash_note(Services& s, const std::string& account, const std::string& id);
// Hits (`id`, `title`, `snippet`) for the notes search syntax.
boost::json::value search_notes(Services& s, const std::string& account, const std::string& q,
                                std::size_t limit);

}  // namespace qv::notes::operations
