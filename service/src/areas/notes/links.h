#pragma once
// What the stored mentions answer: a note's backlinks (linked, and unlinked
// plain-text matches of its title or aliases), its outgoing links, its block
// ids, the titles of linked notes, and the edges of the notes graph.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <string>
#include <vector>

#include "areas/notes/store.h"

namespace qv::notes {

constexpr std::size_t kResolveMax = 200;

boost::json::object backlinks(Store& store, const std::string& note_id);
boost::json::array outgoing_links(Store& store, const std::string& note_id);
boost::json::array blocks(Store& store, const std::string& note_id);
// The account's notes among the ids; other ids are left out.
boost::json::array resolve(Store& store, const std::vector<std::string>& ids);
boost::json::object graph(Store& store);

}  // namespace qv::notes
