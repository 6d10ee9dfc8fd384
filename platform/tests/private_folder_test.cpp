#include "platform/tests/test_paths.h"
#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

mode_t Mode(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode & 0777;
}

TEST(PrivateFolder, IsMadeOnceAndOnlyForItsOwner) {
  const std::string folder = PrivateFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_EQ(Mode(folder), 0700u);
  EXPECT_EQ(PrivateFolder(), folder);
  // It names its owner, so that a folder left by a crash can be found.
  std::istringstream pidFile(Contents(folder + kPidFileName));
  long pid = 0, startTime = 0;
  ASSERT_TRUE(pidFile >> pid >> startTime);
  EXPECT_EQ(pid, ::getpid());
  EXPECT_GT(startTime, 0);
}

TEST(PrivateFolder, FilesAreWrittenAfreshAndNoPlantedLinkIsFollowed) {
  const auto path = WritePrivateFile("tmp.tmp", "first\n");
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, PrivateFolder() + "tmp.tmp");
  EXPECT_EQ(Contents(*path), "first\n");
  EXPECT_EQ(Mode(*path), 0600u);

  // A second write replaces the file, whatever stood under its name.
  const std::string target = PrivateFolder() + "target";
  std::ofstream(target) << "keep";
  fs::remove(*path);
  fs::create_symlink(target, *path);
  ASSERT_TRUE(WritePrivateFile("tmp.tmp", "second"));
  EXPECT_FALSE(fs::is_symlink(*path));
  EXPECT_EQ(Contents(*path), "second");
  EXPECT_EQ(Contents(target), "keep");
}

// A reader that opens the file while it is written again (the window reads "resp.bin" on
// each update line while the engine goes on) finds the old file or the whole new one,
// never a missing or half-written one; no part file is left behind.
TEST(PrivateFolder, AReaderNeverMeetsAMissingOrPartFile) {
  const std::string path = PrivateFolder() + "whole.bin";
  ASSERT_TRUE(WriteFileExclusive(path, std::string(1 << 16, 'a')));
  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; i < 400; ++i)
      WriteFileExclusive(path, std::string(1 << 16, static_cast<char>('a' + i % 26)));
    writing = false;
  });
  int reads = 0, broken = 0;
  while (writing) {
    const std::string text = Contents(path);
    ++reads;
    if (text.size() != 1u << 16 || text.find_first_not_of(text.front()) != std::string::npos)
      ++broken;
  }
  writer.join();
  EXPECT_GT(reads, 0);
  EXPECT_EQ(broken, 0);
  for (const auto& entry : fs::directory_iterator(PrivateFolder()))
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos) << entry.path();
}

TEST(PrivateFolder, OnlyPlainNamesAreWritten) {
  for (const char* name : {"", ".", "..", "../escape", "a/b", "/etc/x"}) {
    SCOPED_TRACE(name);
    std::string error;
    EXPECT_FALSE(WritePrivateFile(name, "x", &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(PrivateFolder, CallerMayHandItsOwnFolder) {
  const std::string made = PrivateFolder();
  const fs::path own = fs::temp_directory_path() / "qv_private_folder_test";
  fs::remove_all(own);
  fs::create_directories(own);
  SetPrivateFolder(own.string());
  EXPECT_FALSE(fs::exists(made));  // the folder made on demand is gone
  EXPECT_EQ(PrivateFolder(), own.string() + "/");
  ASSERT_TRUE(WritePrivateFile("x.tmp", "x"));
  EXPECT_TRUE(fs::exists(own / "x.tmp"));

  SetPrivateFolder("");
  const std::string fresh = PrivateFolder();
  EXPECT_NE(fresh, own.string() + "/");
  EXPECT_TRUE(fs::is_directory(fresh));
  EXPECT_TRUE(fs::exists(own / "x.tmp"));  // a folder handed in is not removed
  fs::remove_all(own);
}

// The pid of a process that has ended.
pid_t EndedPid() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

// Folders left behind under a base folder of the test: only those of ended instances of
// this user are removed; one in use, of another user, of another name, or whose owner
// cannot be told is kept, with everything in it.
TEST(LeftoverPrivateFolders, OnlyFoldersOfEndedInstancesOfThisUserGo) {
  const fs::path base = fs::path(QV_BINARY_DIR) / "leftover_private_folders";
  fs::remove_all(base);
  fs::create_directories(base);
  const std::string ended = std::to_string(EndedPid());
  const std::string running = std::to_string(::getppid());
  struct Case {
    const char* name;
    std::string pidFile;  // empty: none
    bool removed;
  };
  const Case cases[] = {
      {"quarvelin-Ab12Cd", ended + " 4711\n", true},
      {"quarvelin-Ef34Gh", ended + " 0\n", true},
      // The pid runs, but as a process started at another time: the pid was given again.
      {"quarvelin-Ij56Kl", running + " 1\n", true},
      {"quarvelin-Mn78Op", running + " 0\n", false},  // running, start time unknown
      {"quarvelin-Qr90St", std::to_string(::getpid()) + " 0\n", false},  // this program
      {"quarvelin-Uv12Wx", "", false},                                   // no pid file
      {"quarvelin-Yz34Ab", "not a pid\n", false},
      {"quarvelin-Cd56Ef", "-1 0\n", false},
      {"quarvelin-Gh78", ended + " 0\n", false},  // not a name mkdtemp makes
      {"other-Ij90Kl", ended + " 0\n", false},
      {"quarvelin-Mn.2Op", ended + " 0\n", false},
  };
  for (const Case& c : cases) {
    fs::create_directory(base / c.name);
    std::ofstream(base / c.name / "calc64.bin") << "survey";
    if (!c.pidFile.empty()) std::ofstream(base / c.name / kPidFileName) << c.pidFile;
  }
  // A link to an ended instance's folder, and a pid file that is a link.
  fs::create_directory_symlink(base / "quarvelin-Ab12Cd", base / "quarvelin-Link01");
  fs::create_directory(base / "quarvelin-Link02");
  std::ofstream(base / "pid.txt") << ended << " 0\n";
  fs::create_symlink(base / "pid.txt", base / "quarvelin-Link02" / kPidFileName);
  // Another user's folder, where this test may give one away (as root).
  bool foreign = false;
  fs::create_directory(base / "quarvelin-Other1");
  std::ofstream(base / "quarvelin-Other1" / kPidFileName) << ended << " 0\n";
  if (::geteuid() == 0) {
    foreign = ::chown((base / "quarvelin-Other1" / kPidFileName).c_str(), 4242, 4242) == 0 &&
              ::chown((base / "quarvelin-Other1").c_str(), 4242, 4242) == 0;
  }

  int expected = 0;
  for (const Case& c : cases) expected += c.removed ? 1 : 0;
  if (!foreign) ++expected;  // then it is an ended instance's folder of this user
  EXPECT_EQ(RemoveLeftoverPrivateFolders(base.string()), expected);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fs::exists(base / c.name), !c.removed);
    if (!c.removed) {
      EXPECT_TRUE(fs::exists(base / c.name / "calc64.bin"));
    }
  }
  EXPECT_TRUE(fs::is_symlink(base / "quarvelin-Link01"));
  EXPECT_TRUE(fs::exists(base / "quarvelin-Link02" / kPidFileName));
  EXPECT_TRUE(fs::exists(base / "pid.txt"));
  EXPECT_EQ(fs::exists(base / "quarvelin-Other1" / kPidFileName), foreign);
  fs::remove_all(base);
}

}  // namespace
}  // namespace qv::platform
