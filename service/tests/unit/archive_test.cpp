/*
 * Checks how archive entry names are made and that a written ZIP can be read by another
 * implementation, minizip. The name tests run from single segments to repeats within a folder; the
 * ZIP test writes to a temporary file, closes it and reads it back.
 */
#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <filesystem>
#include <string>

#include "archive/entry_names.h"
#include "archive/zip_writer.h"
#include "core/crypto.h"

using qv::archive::EntryNames;
using qv::archive::safe_segment;

// Reserved device names match only as the whole stem, whatever the case: "nul.txt" gets its
// underscore before the extension, while "console" and "COM0" stay as they are.
TEST(EntryNames, MakesEverySegmentSafe) {
  struct Case {
    std::string in, ext, out;
  } cases[] = {
      {"plain", ".md", "plain.md"},
      {"a/b\\c:d*e?f\"g<h>i|j", "", "a_b_c_d_e_f_g_h_i_j"},
      {"tab\there\nnl", "", "tab_here_nl"},
      {"  .hidden. ", "", "hidden"},
      {"", ".md", "Untitled.md"},
      {".", "", "Untitled"},
      {"..", "", "Untitled"},
      {"../../etc/passwd", "", "_.._etc_passwd"},
      {"CON", ".md", "CON_.md"},
      {"nul.txt", "", "nul_.txt"},
      {"com7", "", "com7_"},
      {"COM0", "", "COM0"},
      {"console", "", "console"},
  };
  for (const auto& c : cases) EXPECT_EQ(safe_segment(c.in, c.ext), c.out) << c.in;
}

TEST(EntryNames, CutsAtCharacterBoundariesWithinTheLimit) {
  std::string long_name;
  // Each é takes two bytes in UTF-8, so a cut by bytes alone could split one. Ending in a whole
  // "é.md" shows that it didn't, and that the extension survives the cut.
  for (int i = 0; i < 150; ++i) long_name += "é";  // 300 bytes
  const auto s = safe_segment(long_name, ".md");
  EXPECT_LE(s.size(), qv::archive::kMaxSegmentBytes);
  EXPECT_TRUE(s.ends_with("é.md"));
}

// Names compare without case but keep their own spelling, and each folder counts separately. With
// true, the number goes before the extension already in the name.
TEST(EntryNames, NumbersRepeatsIgnoringCase) {
  EntryNames names;
  EXPECT_EQ(names.add("notes", "Plan", false, ".md"), "notes/Plan.md");
  EXPECT_EQ(names.add("notes", "plan", false, ".md"), "notes/plan (2).md");
  EXPECT_EQ(names.add("notes", "PLAN", false, ".md"), "notes/PLAN (3).md");
  EXPECT_EQ(names.add("other", "Plan", false, ".md"), "other/Plan.md");
  EXPECT_EQ(names.add("files", "photo.JPG", true), "files/photo.JPG");
  EXPECT_EQ(names.add("files", "Photo.jpg", true), "files/Photo (2).jpg");
  // Both inputs become "Untitled", so repeats are counted on the cleaned name.
  EXPECT_EQ(names.add("", "..", false), "Untitled");
  EXPECT_EQ(names.add("", "", false), "Untitled (2)");
}

TEST(ZipWriter, ReadsBackWithUnzip) {
  const auto file = std::filesystem::temp_directory_path() / "qv-archive-test.zip";
  std::string big(3 * 1024 * 1024, 'x');
  {
    qv::archive::ZipWriter zip(file);
    zip.add("notes/Grüße.md", "hallo ✓");
    zip.begin("files/big.bin", true);
    // 3145728 bytes go out in 32 pieces, the last of 45728.
    for (std::size_t i = 0; i < big.size(); i += 100000)
      zip.write(std::string_view(big).substr(i, 100000));
    zip.end();
    ASSERT_EQ(zip.entries().size(), 2u);
    EXPECT_EQ(zip.entries()[0].sha256, qv::crypto::hex(qv::crypto::sha256("hallo ✓")));
    EXPECT_EQ(zip.entries()[1].size, big.size());
    zip.close();
  }
  unzFile z = unzOpen64(file.c_str());
  ASSERT_NE(z, nullptr);
  ASSERT_EQ(unzLocateFile(z, "notes/Grüße.md", 1), UNZ_OK);
  unz_file_info64 info{};
  unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0);
  // Bit 11 marks the entry name as UTF-8.
  EXPECT_TRUE(info.flag & (1u << 11));
  ASSERT_EQ(unzOpenCurrentFile(z), UNZ_OK);
  char buffer[64] = {};
  const int n = unzReadCurrentFile(z, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n), "hallo ✓");
  unzCloseCurrentFile(z);
  ASSERT_EQ(unzLocateFile(z, "files/big.bin", 1), UNZ_OK);
  unzGetCurrentFileInfo64(z, &info, nullptr, 0, nullptr, 0, nullptr, 0);
  // Method 0 is stored, without compression, as asked for by the true passed to begin.
  EXPECT_EQ(info.compression_method, 0u);
  EXPECT_EQ(info.uncompressed_size, big.size());
  unzClose(z);
  std::filesystem::remove(file);
}
