/*
 * Writes through the real logger into a temporary directory and reads the files back, checking
 * line format, level filter and rotation.
 */
#include "platform/log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qv::logging {
namespace {

namespace fs = std::filesystem;

TEST(Log, FileKeepsTargetsAndLevelsAndRotatesAt40000Bytes) {
  fs::path dir = fs::temp_directory_path() / ("qv-log-" + std::to_string(::getpid()));
  // Process ids get reused, so files left by an earlier run are cleared first.
  fs::remove_all(dir);
  start(dir, "Quorvantis");
  auto updates = target(kUpdates);
  updates->debug("not recorded");
  updates->warn("the update check failed: {}", "offline");
  std::ifstream first(dir / "Quorvantis.log");
  std::stringstream text;
  text << first.rdbuf();
  EXPECT_NE(
      text.str().find("[warning] quorvantis_desktop::updates: the update check failed: offline"),
      std::string::npos);
  EXPECT_EQ(text.str().find("not recorded"), std::string::npos);

  // The messages alone come to 52,890 characters, more than one file of 40,000 bytes can hold, so
  // at least one rotation must happen.
  for (int i = 0; i < 2000; ++i) target(kWindow)->info("line {} of a long session", i);
  ASSERT_TRUE(fs::exists(dir / "Quorvantis.1.log"));
  EXPECT_LE(fs::file_size(dir / "Quorvantis.log"), kLogFileLimit);
  EXPECT_LE(fs::file_size(dir / "Quorvantis.1.log"), kLogFileLimit);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace qv::logging
