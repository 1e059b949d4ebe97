#pragma once
// Writes a ZIP archive to a file, one entry after another, never holding an
// entry in memory: bytes are handed over in pieces and compressed as they
// come. Every entry carries ZIP64 fields (no size limit) and the UTF-8 name
// flag (bit 11). Text is deflated; `stored` entries (bytes that are already
// compressed) are copied as they are. Each finished entry's path, size and
// SHA-256 are kept for the manifest.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qv::archive {

struct WrittenEntry {
  std::string path;
  std::uint64_t size = 0;
  std::string sha256;  // hex
};

class ZipWriter {
 public:
  explicit ZipWriter(const std::filesystem::path& file);  // throws std::runtime_error
  ~ZipWriter();  // closes without finishing when close() was not reached
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  void begin(const std::string& path, bool stored = false);
  void write(std::string_view bytes);
  void end();
  // A whole small entry at once.
  void add(const std::string& path, std::string_view bytes, bool stored = false);
  // Writes the central directory; the file is complete afterwards.
  void close();

  const std::vector<WrittenEntry>& entries() const { return entries_; }

 private:
  void* zip_ = nullptr;
  void* hash_ = nullptr;  // the open entry's SHA-256 state
  bool open_ = false;
  WrittenEntry current_;
  std::vector<WrittenEntry> entries_;
};

// Whether bytes of this content type or name are already compressed.
bool already_compressed(std::string_view content_type, std::string_view name);

}  // namespace qv::archive
