/*
 * Maps a request path to one packed file, unpacks it and names its content type. serve() drives
 * the chain: resolve() cleans the path and tries candidates through find(), decompress() inflates
 * the chosen entry, and content_type_for() looks at the unpacked bytes, then at the entry's own
 * path. The table is only read and nothing is cached, so each request decompresses its file again.
 */
#include "main/asset_table.h"

#include <brotli/decode.h>

#include <algorithm>
#include <array>

namespace qv::assets {

using namespace std::string_view_literals;

namespace {

// "/assets/a.js?v=2" becomes "assets/a.js", and "/" becomes empty. The result is a view into the
// caller's string.
std::string_view strip_request_path(std::string_view path) {
  if (auto cut = path.find_first_of("?#"); cut != std::string_view::npos)
    path = path.substr(0, cut);
  while (!path.empty() && path.front() == '/') path.remove_prefix(1);
  return path;
}

std::string lower_extension(std::string_view path) {
  auto slash = path.rfind('/');
  auto dot = path.rfind('.');
  // A dot before the last slash belongs to a directory: "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  std::string ext(path.substr(dot + 1));
  for (char& c : ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return ext;
}

struct Signature {
  // Bytes that contain a zero need the sv suffix. A plain literal would end at the first zero, and
  // the empty prefix left by "\0asm" would match every file.
  std::string_view leading;
  std::string_view type;
};

// Formats recognised by their leading bytes alone.
constexpr std::array<Signature, 10> kSignatures{{
    {"\0asm"sv, "application/wasm"},
    {"\x89PNG\r\n\x1a\n"sv, "image/png"},
    {"\xff\xd8\xff"sv, "image/jpeg"},
    {"GIF87a"sv, "image/gif"},
    {"GIF89a"sv, "image/gif"},
    {"wOFF"sv, "font/woff"},
    {"wOF2"sv, "font/woff2"},
    {"%PDF-"sv, "application/pdf"},
    {"\0\0\1\0"sv, "image/x-icon"},
    {"OggS"sv, "audio/ogg"},
}};

struct Extension {
  std::string_view ext;
  std::string_view type;
};

constexpr std::array<Extension, 24> kExtensions{{
    {"html", "text/html"},       {"htm", "text/html"},
    {"js", "text/javascript"},   {"mjs", "text/javascript"},
    {"css", "text/css"},         {"json", "application/json"},
    {"map", "application/json"}, {"webmanifest", "application/manifest+json"},
    {"svg", "image/svg+xml"},    {"wasm", "application/wasm"},
    {"png", "image/png"},        {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},      {"gif", "image/gif"},
    {"webp", "image/webp"},      {"avif", "image/avif"},
    {"ico", "image/x-icon"},     {"woff", "font/woff"},
    {"woff2", "font/woff2"},     {"ttf", "font/ttf"},
    {"otf", "font/otf"},         {"txt", "text/plain"},
    {"mp3", "audio/mpeg"},       {"wav", "audio/wav"},
}};

}  // namespace

std::string_view content_type_for(std::string_view path, std::string_view leading_bytes) {
  for (const auto& signature : kSignatures) {
    if (leading_bytes.starts_with(signature.leading)) return signature.type;
  }
  // WebP can't sit in the table because bytes 4 to 7 hold a length that varies. WAV files start
  // with RIFF too, so they go on to the extension lookup.
  if (leading_bytes.starts_with("RIFF") && leading_bytes.size() >= 12 &&
      leading_bytes.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  std::string ext = lower_extension(path);
  for (const auto& known : kExtensions) {
    if (ext == known.ext) return known.type;
  }
  return "application/octet-stream";
}

const AssetEntry* AssetTable::find(std::string_view path) const {
  // Binary search, so an unsorted table could miss entries that exist. lower_bound may stop at the
  // next larger path, hence the equality check.
  auto it = std::lower_bound(entries_.begin(), entries_.end(), path,
                             [](const AssetEntry& e, std::string_view p) { return e.path < p; });
  if (it == entries_.end() || it->path != path) return nullptr;
  return &*it;
}

const AssetEntry* AssetTable::resolve(std::string_view request_path) const {
  std::string path(strip_request_path(request_path));
  if (!path.empty()) {
    if (auto* e = find(path)) return e;
    if (auto* e = find(path + ".html")) return e;
  }
  // "docs" and "docs/" both give "docs/index.html" here; an empty path goes straight to
  // "index.html".
  std::string with_index = path.empty() ? "index.html" : path;
  if (!path.empty()) {
    if (with_index.back() != '/') with_index += '/';
    with_index += "index.html";
  }
  if (auto* e = find(with_index)) return e;
  return find("index.html");
}

std::optional<std::string> decompress(const AssetEntry& entry) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (!state) return std::nullopt;
  std::string out;
  const uint8_t* next_in = entry.compressed;
  size_t available_in = entry.compressed_size;
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  std::array<uint8_t, 64 * 1024> buffer{};
  // All input is supplied at once, so a request for more input means truncated data; it ends the
  // loop and counts as a failure below. The buffer is reused and only the bytes written are
  // appended: 100 KiB of output takes at least two passes.
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    uint8_t* next_out = buffer.data();
    size_t available_out = buffer.size();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    out.append(reinterpret_cast<const char*>(buffer.data()), buffer.size() - available_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return out;
}

std::optional<ServedAsset> AssetTable::serve(std::string_view request_path) const {
  const AssetEntry* entry = resolve(request_path);
  if (!entry) return std::nullopt;
  auto bytes = decompress(*entry);
  if (!bytes) return std::nullopt;
  std::string_view leading(*bytes);
  leading = leading.substr(0, std::min<size_t>(16, leading.size()));
  // The type points to a string literal, not into the bytes, so it stays valid after they are
  // moved. Sixteen leading bytes cover the longest check, which needs 12.
  std::string_view type = content_type_for(entry->path, leading);
  return ServedAsset{std::string(entry->path), std::move(*bytes), type, type == "text/html"};
}

}  // namespace qv::assets
