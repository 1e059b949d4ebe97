/*
 * Checks how a request address finds an entry in the embedded asset table and what is served for
 * it. The lookup and serving tests share the table built into the test binary, while the
 * corrupt-entry test builds its own. Content types are checked apart from the table, from a path
 * and its leading bytes.
 */
#include "main/asset_table.h"

#include <gtest/gtest.h>

namespace qv::assets {
namespace {

// The test build's table holds the pages of tests/pages.
TEST(AssetTable, LookupWithFallbacks) {
  // Query and fragment play no part in the lookup, so "/app.js?v=3#x" finds app.js. "/about" gets
  // about.html and "/docs" its directory's index.html. What matches nothing gets the root
  // index.html, even a missing script.
  const AssetTable& table = embedded_assets();
  struct Case {
    const char* request;
    const char* served;
  } cases[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/app.js", "app.js"},
      {"/app.js?v=3#x", "app.js"},
      {"/about", "about.html"},
      {"/docs", "docs/index.html"},
      {"/docs/", "docs/index.html"},
      {"/notes/123", "index.html"},
      {"/login?next=%2Fnotes", "index.html"},
      {"/assets/missing.js", "index.html"},
      {"/assets/tiny.wasm", "assets/tiny.wasm"},
  };
  for (const auto& c : cases) {
    const AssetEntry* entry = table.resolve(c.request);
    ASSERT_NE(entry, nullptr) << c.request;
    EXPECT_EQ(entry->path, c.served) << c.request;
  }
}

TEST(AssetTable, ServesDecompressedBytesWithTypes) {
  auto wasm = embedded_assets().serve("/assets/tiny.wasm");
  ASSERT_TRUE(wasm);
  EXPECT_EQ(wasm->content_type, "application/wasm");
  // The length is given because the literal starts with a zero byte, which would otherwise end the
  // string at once.
  EXPECT_EQ(wasm->bytes.substr(0, 4), std::string("\0asm", 4));
  EXPECT_FALSE(wasm->is_html);

  auto page = embedded_assets().serve("/notes/123");
  ASSERT_TRUE(page);
  EXPECT_TRUE(page->is_html);
  EXPECT_NE(page->bytes.find("<!doctype html>"), std::string::npos);
}

// The entry is found under "index.html", so it is the decompression of its bytes that fails, and
// serve() answers nothing instead of throwing.
TEST(AssetTable, CorruptEntryIsNotServed) {
  static const unsigned char garbage[] = {0xff, 0xff, 0xff, 0xff, 0x00};
  const AssetEntry entries[] = {{"index.html", garbage, sizeof(garbage)}};
  AssetTable table(entries);
  EXPECT_FALSE(table.serve("/"));
}

// Leading bytes win over the extension: graph.bin with the WebAssembly header is application/wasm.
// Extensions ignore case, and a dot in a directory name, as in "assets/v1.2/data", doesn't start
// one.
TEST(ContentType, ByLeadingBytesThenExtension) {
  struct Case {
    const char* path;
    std::string leading;
    std::string_view type;
  } cases[] = {
      {"index.html", "<!doctype html>", "text/html"},
      {"assets/app.js", "import", "text/javascript"},
      {"assets/app.mjs", "export", "text/javascript"},
      {"assets/app.css", ":root{", "text/css"},
      {"manifest.json", "{", "application/json"},
      {"manifest.webmanifest", "{", "application/manifest+json"},
      {"icon.svg", "<svg", "image/svg+xml"},
      {"assets/graph.wasm", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
      {"assets/graph.bin", std::string("\0asm\1\0\0\0", 8), "application/wasm"},
      {"icon.png", "\x89PNG\r\n\x1a\n", "image/png"},
      {"picture", "\x89PNG\r\n\x1a\n", "image/png"},
      {"font.woff2", "wOF2", "font/woff2"},
      {"INDEX.HTML", "<html>", "text/html"},
      {"assets/v1.2/data", "xyz", "application/octet-stream"},
      {"blob", "xyz", "application/octet-stream"},
  };
  for (const auto& c : cases) EXPECT_EQ(content_type_for(c.path, c.leading), c.type) << c.path;
}

}  // namespace
}  // namespace qv::assets
