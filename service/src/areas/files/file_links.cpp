/*
 * Finds file addresses in note text and lists, on each file entry, the notes that mention it.
 * attach_links indexes the file entries by id, then runs mentioned_files over the bodies of the
 * account's notes.
 */
#include "areas/files/file_links.h"

#include <algorithm>
#include <map>

#include "core/fields.h"

namespace qv::files {

namespace {

constexpr std::string_view kAddress = "quorvantis:file/";
constexpr std::size_t kIdLength = 36;

}  // namespace

std::vector<std::string> mentioned_files(std::string_view text) {
  std::vector<std::string> out;
  for (auto at = text.find(kAddress); at != std::string_view::npos;
       at = text.find(kAddress, at + 1)) {
    auto id = std::string(text.substr(at + kAddress.size(), kIdLength));
    // Near the end of the text substr returns fewer than 36 characters; such a tail is no id.
    if (id.size() < kIdLength || fields::check_record_id(id)) continue;
    for (auto& ch : id) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    out.push_back(std::move(id));
  }
  return out;
}

void attach_links(db::Connection& c, const std::string& account, std::vector<Entry>& entries) {
  // The map points into entries, so the vector must not grow or shrink while it is in use.
  std::map<std::string, Entry*> files;
  for (auto& e : entries) {
    e.links.clear();
    if (e.kind == "file") files.emplace(e.id, &e);
  }
  if (files.empty()) return;
  // Only notes that mention some file are read, in title order.
  const auto notes = c.run(
      "SELECT id, title, body FROM notes WHERE account_id = ? AND deleted_at IS NULL AND "
      "body LIKE '%quorvantis:file/%' ORDER BY title, id",
      {account});
  for (const auto& row : notes.rows) {
    std::vector<std::string> seen;
    for (const auto& id : mentioned_files(row.text(2))) {
      const auto it = files.find(id);
      // seen is kept per note: a note naming the same file twice is linked once.
      if (it == files.end() || std::find(seen.begin(), seen.end(), id) != seen.end()) continue;
      seen.push_back(id);
      it->second->links.push_back({"note", row.text(0), row.text(1)});
    }
  }
}

}  // namespace qv::files
