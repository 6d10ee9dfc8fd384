#include "platform/tests/test_paths.h"
#include "mainwindow/recent_files.h"

#include <filesystem>
#include <fstream>

#include "platform/settings_file.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

class RecentFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(QV_BINARY_DIR) /
           ("recent_files_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    settings_ = (dir_ / "Quarvelin.in").string();
    std::ofstream(settings_) << "[common]\nIterNumb=3\n";
  }
  std::string Touch(const std::string& name) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << "x";
    return path;
  }
  std::string Key(int k) const {
    return platform::SettingsFile(settings_).ReadString("FileOpen", std::to_string(k));
  }
  static std::vector<std::string> Paths(const RecentFiles& list) {
    std::vector<std::string> paths;
    for (const auto& entry : list.ShownEntries()) paths.push_back(entry.second);
    return paths;
  }
  fs::path dir_;
  std::string settings_;
};

TEST_F(RecentFilesTest, NewestFirstDuplicatesKeepTheOrderASixthPushesTheFifthOut) {
  RecentFiles list(settings_, "");
  list.SetNumbers(5);
  std::vector<std::string> files;
  for (int i = 1; i <= 6; ++i) files.push_back(Touch("line" + std::to_string(i) + ".qvd"));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(list.AddFile(files[i]));
  EXPECT_EQ(Paths(list),
            (std::vector<std::string>{files[4], files[3], files[2], files[1], files[0]}));

  // Already listed (also not in front): nothing moves.
  EXPECT_FALSE(list.AddFile(files[2]));
  EXPECT_FALSE(list.AddFile(files[4]));
  EXPECT_EQ(Key(1), files[4]);
  EXPECT_EQ(Key(3), files[2]);
  // The comparison is exact: another spelling of a name is another entry.
  EXPECT_FALSE(list.AddFile((dir_ / "LINE1.qvd").string()));  // no such file

  EXPECT_TRUE(list.AddFile(files[5]));
  EXPECT_EQ(Paths(list),
            (std::vector<std::string>{files[5], files[4], files[3], files[2], files[1]}));
  EXPECT_EQ(platform::SettingsFile(settings_).ReadInteger("common", "IterNumb", 0), 3);
}

TEST_F(RecentFilesTest, ADeletedFileIsNotShownButKeepsItsKey) {
  RecentFiles list(settings_, "");
  list.SetNumbers(5);
  const std::string a = Touch("a.qvd"), b = Touch("b.qvd"), c = Touch("c.qvd");
  list.AddFile(a);
  list.AddFile(b);
  list.AddFile(c);
  fs::remove(b);
  const auto shown = list.ShownEntries();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], (std::pair<int, std::string>{1, c}));
  EXPECT_EQ(shown[1], (std::pair<int, std::string>{3, a}));
  EXPECT_EQ(Key(2), b);
  // A file that does not exist is never added.
  EXPECT_FALSE(list.AddFile(b));
}

TEST_F(RecentFilesTest, TheNumberOfEntriesGrowsAndShrinksInTheFile) {
  // The window's list: made with 4 entries and set to 5 at every start, which empties
  // key "5" before the menu is first built.
  std::ofstream(settings_, std::ios::app)
      << "[FileOpen]\n1=" << Touch("one.qvd") << "\n5=" << Touch("five.qvd") << "\n";
  RecentFiles list(settings_, "");
  EXPECT_EQ(list.Numbers(), 4);
  list.SetNumbers(5);
  EXPECT_TRUE(platform::SettingsFile(settings_).HasKey("FileOpen", "5"));
  EXPECT_EQ(Key(5), "");
  EXPECT_EQ(list.ShownEntries().size(), 1u);

  list.SetNumbers(2);
  for (int k : {3, 4, 5})
    EXPECT_FALSE(platform::SettingsFile(settings_).HasKey("FileOpen", std::to_string(k)));
  list.SetNumbers(-1);
  EXPECT_EQ(list.Numbers(), 2);

  // A second instance keeps its own section.
  RecentFiles second(settings_, "2");
  second.SetNumbers(5);
  second.AddFile(Touch("two.qvd"));
  EXPECT_EQ(second.Section(), "FileOpen2");
  EXPECT_EQ(Paths(list).size(), 1u);
}

// A name with a line break would be stored as another name: it is left out.
TEST_F(RecentFilesTest, ANameWithALineBreakIsLeftOut) {
  RecentFiles list(settings_, "");
  const std::string plain = Touch("line.qvd");
  ASSERT_TRUE(list.AddFile(plain));
  for (const char* name : {"two\nlines.qvd", "carriage\rreturn.qvd"}) {
    EXPECT_FALSE(list.AddFile(Touch(name))) << name;
    EXPECT_EQ(Key(1), plain);
    EXPECT_EQ(Key(2), "");
  }
}

}  // namespace
}  // namespace qv
