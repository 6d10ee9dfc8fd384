#include "platform/file_replace.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/messages.h"

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           (std::string("qv_replace_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  std::string Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  int FileCount() const {
    return static_cast<int>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
  ScriptedMessages messages_;
  ScopedMessageHandler scope_{messages_};
};

TEST_F(ReplaceFileTest, ReplacesTheContentsAndKeepsThePermissions) {
  const std::string target = (dir_ / "data.qvd").string();
  std::ofstream(target) << "old";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(ReplaceFileContents(target, std::string_view("new contents")), "");
  EXPECT_EQ(Read(target), "new contents");
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(FileCount(), 1);
}

// A write that fails half way (the file-size limit stands in for a full disk) leaves
// the previous file as it was and nothing beside it.
TEST_F(ReplaceFileTest, FailedWriteLeavesThePreviousFile) {
  const std::string target = (dir_ / "data.qvd").string();
  std::ofstream(target) << "previous";
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool written = WriteFileReplacing(target, std::string(5000, 'x'));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(written);
  EXPECT_EQ(Read(target), "previous");
  EXPECT_EQ(FileCount(), 1);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_EQ(messages_.Messages()[0].rfind("The file " + target + " could not be written: ", 0), 0u);
}

TEST_F(ReplaceFileTest, FolderThatCannotBeWrittenGivesAMessageAndNoFile) {
  const std::string missing = (dir_ / "missing" / "data.qvd").string();
  EXPECT_FALSE(WriteFileReplacing(missing, "x"));
  EXPECT_EQ(messages_.Messages().size(), 1u);
  EXPECT_FALSE(fs::exists(dir_ / "missing"));

  // A folder without write permission, tried by a user it binds (root is not bound: the
  // check runs in a child process as "nobody" then).
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  const std::string target = (dir_ / "data.qvd").string();
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
        const bool written = WriteFileReplacing(target, "x");
        std::_Exit(!written && messages_.Messages().size() == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(FileCount(), 0);
}

// A name at the length limit of a folder entry saves: the temporary file beside it has
// a short name of its own.
TEST_F(ReplaceFileTest, NameAtTheLengthLimitSaves) {
  const std::string target = (dir_ / (std::string(246, 'n') + ".qvd")).string();
  std::ofstream(target) << "old";
  EXPECT_EQ(ReplaceFileContents(target, std::string_view("new")), "");
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(FileCount(), 1);
}

// Saving over a symbolic link keeps the link and writes the file it names, also through
// a chain of links and to a file the link names that is not there yet; a loop of links
// fails without leaving anything behind.
TEST_F(ReplaceFileTest, SymbolicLinksKeepTheirPlaceAndTheirTargetIsWritten) {
  fs::create_directories(dir_ / "real");
  std::ofstream((dir_ / "real" / "data.qvd").string()) << "old";
  fs::create_symlink("real/data.qvd", dir_ / "second");
  fs::create_symlink(dir_ / "second", dir_ / "link.qvd");
  EXPECT_EQ(ReplaceFileContents((dir_ / "link.qvd").string(), std::string_view("new")), "");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.qvd"));
  EXPECT_TRUE(fs::is_symlink(dir_ / "second"));
  EXPECT_EQ(Read((dir_ / "real" / "data.qvd").string()), "new");
  EXPECT_EQ(FileCount(), 3);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "real"), {}), 1);

  fs::create_symlink("real/fresh.qvd", dir_ / "dangling");
  EXPECT_EQ(ReplaceFileContents((dir_ / "dangling").string(), std::string_view("first")), "");
  EXPECT_TRUE(fs::is_symlink(dir_ / "dangling"));
  EXPECT_EQ(Read((dir_ / "real" / "fresh.qvd").string()), "first");

  fs::create_symlink("loop2", dir_ / "loop1");
  fs::create_symlink("loop1", dir_ / "loop2");
  EXPECT_NE(ReplaceFileContents((dir_ / "loop1").string(), std::string_view("x")), "");
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop1"));
  EXPECT_EQ(FileCount(), 6);
}

}  // namespace
}  // namespace qv::platform
