/*
 * Streams entries into a ZIP file through minizip while hashing the same bytes with OpenSSL. Each
 * entry goes through begin, any number of write calls and end, which records it in entries_; close
 * comes after the last one. open_ guards this order, and a call out of turn throws
 * std::logic_error. The separate already_compressed judges content by its type and then its name,
 * without reading the bytes.
 */
#include "archive/zip_writer.h"

#include <minizip/zip.h>
#include <openssl/evp.h>

#include <array>
#include <chrono>
#include <ctime>
#include <stdexcept>

#include "core/crypto.h"

namespace qv::archive {

namespace {

constexpr unsigned kUtf8NameFlag = 1u << 11;

zip_fileinfo now_info() {
  zip_fileinfo info{};
  const auto t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  info.tmz_date.tm_sec = static_cast<uInt>(tm.tm_sec);
  info.tmz_date.tm_min = static_cast<uInt>(tm.tm_min);
  info.tmz_date.tm_hour = static_cast<uInt>(tm.tm_hour);
  info.tmz_date.tm_mday = static_cast<uInt>(tm.tm_mday);
  info.tmz_date.tm_mon = static_cast<uInt>(tm.tm_mon);
  // tm_year counts from 1900, so the full year is restored here; the month stays zero-based, as
  // minizip expects.
  info.tmz_date.tm_year = static_cast<uInt>(tm.tm_year + 1900);
  // The upper 16 bits hold the Unix mode, which unpackers read that way because begin marks the
  // entry as made on Unix.
  info.external_fa = 0644u << 16;
  return info;
}

EVP_MD_CTX* md(void* p) { return static_cast<EVP_MD_CTX*>(p); }

}  // namespace

ZipWriter::ZipWriter(const std::filesystem::path& file) {
  zip_ = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
  if (!zip_) throw std::runtime_error("cannot create the archive " + file.string());
  hash_ = EVP_MD_CTX_new();
}

// Only an archive that close() did not reach still has a handle here. An open entry is closed
// first, and result codes are ignored because a destructor should not throw.
ZipWriter::~ZipWriter() {
  if (zip_) {
    if (open_) zipCloseFileInZip(zip_);
    zipClose(zip_, nullptr);
  }
  EVP_MD_CTX_free(md(hash_));
}

void ZipWriter::begin(const std::string& path, bool stored) {
  if (open_) throw std::logic_error("an entry is already open");
  const auto info = now_info();
  // Negative window bits select raw deflate, the form ZIP entries hold, without a zlib header.
  // Method 0 stores the bytes unchanged.
  const int rc = zipOpenNewFileInZip4_64(
      zip_, path.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, stored ? 0 : Z_DEFLATED,
      stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr,
      0, /*versionMadeBy: Unix*/ 3 << 8, kUtf8NameFlag, /*zip64*/ 1);
  if (rc != ZIP_OK) throw std::runtime_error("cannot add " + path + " to the archive");
  EVP_DigestInit_ex(md(hash_), EVP_sha256(), nullptr);
  current_ = WrittenEntry{path, 0, {}};
  // Set last, so a begin that throws leaves no entry marked as open.
  open_ = true;
}

void ZipWriter::write(std::string_view bytes) {
  if (!open_) throw std::logic_error("no entry is open");
  while (!bytes.empty()) {
    // minizip takes an unsigned length, so large input goes in pieces of at most 1 GiB: 2.5 GiB
    // becomes three writes.
    const auto n = std::min<std::size_t>(bytes.size(), 1u << 30);
    if (zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(n)) != ZIP_OK)
      throw std::runtime_error("cannot write to the archive (is the disk full?)");
    EVP_DigestUpdate(md(hash_), bytes.data(), n);
    current_.size += n;
    bytes.remove_prefix(n);
  }
}

void ZipWriter::end() {
  if (!open_) throw std::logic_error("no entry is open");
  // Cleared before the close is tried, so that after a failure the destructor does not close the
  // same entry again.
  open_ = false;
  if (zipCloseFileInZip(zip_) != ZIP_OK) throw std::runtime_error("cannot finish an entry");
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned length = 0;
  EVP_DigestFinal_ex(md(hash_), digest.data(), &length);
  current_.sha256 = crypto::hex(std::string_view(reinterpret_cast<char*>(digest.data()), length));
  entries_.push_back(std::move(current_));
}

void ZipWriter::add(const std::string& path, std::string_view bytes, bool stored) {
  begin(path, stored);
  write(bytes);
  end();
}

void ZipWriter::close() {
  if (open_) throw std::logic_error("an entry is still open");
  const int rc = zipClose(zip_, nullptr);
  // zipClose releases the handle even when it reports an error, so the pointer is dropped before
  // the throw and the destructor cannot use it again.
  zip_ = nullptr;
  if (rc != ZIP_OK) throw std::runtime_error("cannot finish the archive (is the disk full?)");
}

bool already_compressed(std::string_view type, std::string_view name) {
  const auto starts = [&](std::string_view p) { return type.substr(0, p.size()) == p; };
  // SVG and BMP are left out because they still shrink well. They go on to the name check, as do
  // types with parameters that miss the exact comparisons below.
  if ((starts("image/") && type != "image/svg+xml" && type != "image/bmp") || starts("video/") ||
      starts("audio/"))
    return true;
  for (auto t :
       {"application/zip", "application/gzip", "application/x-gzip", "application/x-7z-compressed",
        "application/x-rar-compressed", "application/vnd.rar", "application/x-bzip2",
        "application/x-xz", "application/zstd", "font/woff", "font/woff2", "application/epub+zip"})
    if (type == t) return true;
  const auto dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  std::string ext(name.substr(dot + 1));
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (auto e : {"zip",  "gz",  "tgz",  "7z",   "rar",  "bz2",  "xz",   "zst", "jpg",  "jpeg",
                 "png",  "gif", "webp", "avif", "heic", "mp3",  "mp4",  "m4a", "mov",  "mkv",
                 "webm", "ogg", "opus", "flac", "docx", "xlsx", "pptx", "odt", "epub", "woff2"})
    if (ext == e) return true;
  return false;
}

}  // namespace qv::archive
