#pragma once
// Folder paths inside the archive for a tree of folders (notes' or files'),
// each segment made safe and unique within its parent.
#include <map>
#include <optional>
#include <string>

#include "archive/entry_names.h"

namespace qv::exports {

class FolderPaths {
 public:
  struct Folder {
    std::optional<std::string> parent_id;
    std::string name;
  };
  FolderPaths(archive::EntryNames& names, std::map<std::string, Folder> folders)
      : names_(names), folders_(std::move(folders)) {}

  // The path of a folder under `root` ("notes"); a missing folder is the root.
  std::string path(const std::string& root, const std::optional<std::string>& folder_id,
                   int depth = 0) {
    if (!folder_id || depth > 64) return root;
    const auto key = root + "\n" + *folder_id;
    if (auto it = made_.find(key); it != made_.end()) return it->second;
    const auto f = folders_.find(*folder_id);
    if (f == folders_.end()) return root;
    const auto parent = path(root, f->second.parent_id, depth + 1);
    return made_[key] = names_.add(parent, f->second.name, false);
  }

 private:
  archive::EntryNames& names_;
  std::map<std::string, Folder> folders_;
  std::map<std::string, std::string> made_;
};

}  // namespace qv::exports
