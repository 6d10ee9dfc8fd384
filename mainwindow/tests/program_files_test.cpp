/*
 * Checks the test for a usable program file and the choice of the settings file's place, using
 * real folders under the build directory.
 */
#include "platform/tests/test_paths.h"
#include "mainwindow/program_files.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

TEST(ProgramFiles, ProgramPathCheck) {
  EXPECT_FALSE(ProgramPathUsable(""));
  EXPECT_FALSE(ProgramPathUsable("/nonexistent/folder/Quarvelin"));
  EXPECT_FALSE(ProgramPathUsable(QV_BINARY_DIR));  // a folder is no program file
  EXPECT_TRUE(ProgramPathUsable(std::string(QV_BINARY_DIR) + "/CMakeCache.txt"));
}

TEST(ProgramFiles, SettingsBesideTheProgramOrInTheUserFolder) {
  const fs::path base = fs::path(QV_BINARY_DIR) / "settings_location_test";
  fs::remove_all(base);
  fs::create_directories(base / "bin");
  EXPECT_EQ(ChooseSettingsFileName((base / "bin").string()),
            (base / "bin" / "Quarvelin.in").string());

  // A program folder that cannot be written: the user's configuration folder.
  const char* previous = std::getenv("XDG_CONFIG_HOME");
  // Copied into a string because a later setenv may invalidate the pointer that getenv returned.
  const std::string saved = previous ? previous : "";
  ::setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  const std::string chosen = ChooseSettingsFileName((base / "missing").string());
  // Put back before the checks, since the ASSERT below can leave the test early; a variable that
  // was unset before is unset again, not left empty.
  if (previous)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(chosen, (base / "config" / "quarvelin" / "Quarvelin.in").string());
  struct stat info {};
  ASSERT_EQ(::stat((base / "config" / "quarvelin").c_str(), &info), 0);
  // The mask drops the file type bits, so this compares permissions alone: access for the owner,
  // none for group or others.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

}  // namespace
}  // namespace qv
