#pragma once
// The lists of the notes area: the whole tree, one folder's children in the
// explorer's six orders, the expanded listing, the trash and the tags. Paged
// lists continue from signed cursors that carry the account, the list's
// arguments and the last row's sort key; a cursor from another list is refused.

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "areas/notes/store.h"

namespace qv::notes {

enum class Order { name_asc, name_desc, modified_desc, modified_asc, created_desc, created_asc };

std::optional<Order> parse_order(std::string_view name);
std::string_view order_name(Order order);

struct ChildrenRequest {
  std::optional<std::string> folder_id;  // nothing: the top level
  Order order = Order::name_asc;
  bool folders_first = true;
  std::size_t limit = 100;
  std::optional<boost::json::object> after;  // decoded cursor
};

boost::json::object tree(Store& store);
// {items, nextCursor}; the folder must be live.
boost::json::object children(Store& store, std::string_view key, const ChildrenRequest& request);
// First pages of the folder asked for and of every folder leading to it,
// from the top level down: [{folderId, page}].
boost::json::array expanded(Store& store, std::string_view key, ChildrenRequest request);

boost::json::object note_trash(Store& store, std::string_view key, std::size_t limit,
                               const std::optional<boost::json::object>& after);
boost::json::object folder_trash(Store& store, std::string_view key, std::size_t limit,
                                 const std::optional<boost::json::object>& after);
boost::json::object tags(Store& store, std::string_view key, const std::string& q,
                         std::size_t limit, const std::optional<boost::json::object>& after);

boost::json::object to_json(const Note& note);
boost::json::object summary_json(const Note& note);
boost::json::object to_json(const Folder& folder);
boost::json::object to_json(const Tag& tag);

}  // namespace qv::notes
