#include "areas/files/file_links.h"

namespace qv::files {

std::string file_address(const std::string& file_id) { return "quorvantis:file/" + file_id; }

void attach_links(db::Connection& /*c*/, const std::string& /*account*/,
                  std::vector<Entry>& entries) {
  for (auto& e : entries) e.links.clear();
}

}  // namespace qv::files
