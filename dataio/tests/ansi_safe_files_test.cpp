/*
 * Checks both ways a file name can go through the alias functions: a usable name comes back
 * unchanged, and a refused one is swapped for a copy in the program folder until the commit moves
 * the content back.
 */
#include "dataio/ansi_safe_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dataio/tests/test_support.h"
#include "numeric/file_table.h"

namespace qv {
namespace {

class AnsiSafeFilesTest : public testing::DataFileTest {
 protected:
  void TearDown() override {
    // The name test and program folder outlive a test, so both are put back here; oldFolder_ was
    // taken at construction, before the body changes the folder.
    SetPlainNameTest(nullptr);
    SetProgramFolder(oldFolder_);
    DataFileTest::TearDown();
  }
  std::string oldFolder_ = ProgramFolder();
};

TEST_F(AnsiSafeFilesTest, PlainNamesPassThroughAndOthersWorkOnAnAlias) {
  SetProgramFolder((dir_ / "program").string());
  std::filesystem::create_directories(dir_ / "program");
  const std::string name = Write("Профиль.png", "old");
  EXPECT_EQ(GetAnsiSafeFileName(name), name);
  CommitAnsiSafeFile(name);
  EXPECT_TRUE(std::filesystem::is_empty(dir_ / "program"));

  // A platform whose file routines cannot take the name works on a plain copy.
  SetPlainNameTest([](const std::string&) { return false; });
  const std::string alias = GetAnsiSafeFileName(name);
  EXPECT_EQ(alias, (dir_ / "program" / "tmpdata.png").string());
  // Stands in for a writer that only knows the alias; the commit has to replace "old" under the
  // real name.
  std::ofstream(alias, std::ios::trunc) << "new";
  CommitAnsiSafeFile(name);
  EXPECT_FALSE(std::filesystem::exists(alias));
  std::string content;
  std::ifstream(name) >> content;
  EXPECT_EQ(content, "new");
}

}  // namespace
}  // namespace qv
