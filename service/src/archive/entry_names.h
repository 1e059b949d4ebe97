#pragma once
// Names of entries inside an archive, made from names users typed (note
// titles, folder and file names). Each path segment is made safe on every
// file system an archive may be unpacked on:
// - control characters and / \ : * ? " < > | become "_";
// - leading and trailing dots and spaces go;
// - an empty name, "." or ".." becomes "Untitled";
// - a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an
//   extension, any case) gets a "_" appended to its stem;
// - at most 200 bytes, cut at a character boundary.
// So no segment is empty, holds "/" or is "..", and no path starts with "/".

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace qv::archive {

constexpr std::size_t kMaxSegmentBytes = 200;

// One safe segment; `extension` (".md", or empty) is kept after any cut.
std::string safe_segment(std::string_view name, std::string_view extension = {});

// Hands out unique names within each folder of an archive: a repeat of a
// name already given in the same folder (ignoring ASCII case) gets " (2)",
// " (3)"… before its extension.
class EntryNames {
 public:
  // The unique path `folder` + "/" + segment (folder already made by this
  // object or empty for the top). `keep_extension` keeps the part from the
  // last dot out of cutting and numbering (file names).
  std::string add(const std::string& folder, std::string_view name, bool keep_extension,
                  std::string_view extension = {});

 private:
  std::map<std::string, std::set<std::string>> taken_;  // folder -> lower-cased names
};

}  // namespace qv::archive
