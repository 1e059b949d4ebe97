#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qv::assets {

// One file of the built web client: its path relative to the client's root
// ("index.html", "assets/app-1234.js") and its Brotli-compressed bytes.
struct AssetEntry {
  std::string_view path;
  const unsigned char* compressed;
  std::size_t compressed_size;
};

// An answer to a request of the app origin.
struct ServedAsset {
  std::string path;   // the entry that answered
  std::string bytes;  // decompressed
  std::string_view content_type;
  bool is_html;
};

// The table packed into the executable at build time (sorted by path).
class AssetTable {
 public:
  explicit AssetTable(std::span<const AssetEntry> entries) : entries_(entries) {}

  const AssetEntry* find(std::string_view path) const;

  // The entry that answers `request_path` (leading "/", query and fragment
  // are dropped). A missing path is tried with ".html", then "/index.html"
  // appended, and finally falls back to "index.html", so every in-app route
  // serves the single-page application.
  const AssetEntry* resolve(std::string_view request_path) const;

  // Resolves and decompresses; nothing when even "index.html" is missing or
  // an entry does not decompress.
  std::optional<ServedAsset> serve(std::string_view request_path) const;

 private:
  std::span<const AssetEntry> entries_;
};

// The content type of a file from its leading bytes and its extension.
std::string_view content_type_for(std::string_view path, std::string_view leading_bytes);

// Brotli decompression of one entry; nothing when the bytes are corrupt.
std::optional<std::string> decompress(const AssetEntry& entry);

// The table compiled into this program.
const AssetTable& embedded_assets();

}  // namespace qv::assets
