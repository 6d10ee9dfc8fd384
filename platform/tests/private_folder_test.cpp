#include "platform/private_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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

}  // namespace
}  // namespace qv::platform
