/*
 * Checks SettingsFile, a store of sections with key=value lines, by writing a small file, changing
 * it through the class and comparing the text on disk. Reads and writes work on the object in
 * memory; Save then applies the object's own changes to the file as it stands at that moment, so
 * several writers can share one file. Update does the read, change and save in one step. The
 * fixture gives each test a folder of its own.
 */
#include "platform/settings_file.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folder.
    dir_ = fs::temp_directory_path() /
           ("qv_settings_file_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // One test takes the write permission off the folder, and its entries could not be deleted
    // without it, so it is given back first. The error code keeps a failed cleanup from throwing.
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  std::string File(const std::string& text, const std::string& name = "Quarvelin.in") {
    const std::string file = (dir_ / name).string();
    // Binary mode lets "\r\n" and odd bytes reach the disk unchanged. The stream is a temporary,
    // so the text is flushed and closed before the path is returned.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    return file;
  }
  static std::string Text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static unsigned Mode(const std::string& file) {
    struct stat info {};
    ::stat(file.c_str(), &info);
    return info.st_mode & 07777;
  }
  fs::path dir_;
};

TEST_F(SettingsFileTest, SectionsWithBackslashesAndDamagedLinesAreReadAsTheyStand) {
  const std::string file = File(
      "key=before any section\r\n"
      "[\\Software\\Quarvelin\\ModelSection]\r\n"
      "params=1 2 3\r\n"
      "this line is damaged\r\n"
      "[broken\r\n"
      "=no key\r\n"
      "\x01\xff garbage\r\n"
      "[COMMON]\r\n"
      "IterNumb = 12 \r\n"
      "iternumb=99\r\n"
      "LastPath=/data/Профиль 1/line 1.qvd\r\n"
      "[common]\r\n"
      "IterNumb=55\r\n");
  SettingsFile s(file);
  EXPECT_EQ(s.ReadString("\\software\\quarvelin\\modelsection", "PARAMS"), "1 2 3");
  EXPECT_FALSE(s.HasKey("\\Software\\Quarvelin\\ModelSection", "this line is damaged"));
  // The first section and the first key of a name count.
  EXPECT_EQ(s.ReadInteger("common", "iternumb", 0), 12);
  EXPECT_EQ(s.ReadString("common", "LastPath"), "/data/Профиль 1/line 1.qvd");
  EXPECT_FALSE(s.HasKey("other", "key"));

  // Writing one key keeps every other line, damaged ones included, byte for byte.
  s.WriteString("common", "IterNumb", "13");
  ASSERT_TRUE(s.Save());
  const std::string after = Text(file);
  // The text went in with "\r\n" and is expected back with "\n": the content of damaged lines is
  // kept, the line ends are made uniform.
  EXPECT_NE(after.find("this line is damaged\n[broken\n=no key\n\x01\xff garbage\n"),
            std::string::npos);
  EXPECT_NE(after.find("[COMMON]\nIterNumb=13\niternumb=99\n"), std::string::npos);
  EXPECT_NE(after.find("[common]\nIterNumb=55\n"), std::string::npos);
}

TEST_F(SettingsFileTest, TypedValuesAndTheirDefaults) {
  // Each text is read three ways, and one that does not fit a type gives that type's default.
  // "99999999999" is too large for 32 bits, so the integer is 7 while the real takes it; "0.5" is
  // no integer, so the flag stays true; "0,5" shows that a decimal comma is accepted; "7x" gives
  // 2.5 because the whole text must be a number.
  struct Case {
    const char* value;
    std::int32_t integer;
    bool flag;
    double real;
  };
  // Defaults: 7, true, 2.5.
  const Case cases[] = {
      {"12", 12, true, 12.0},
      {" -3 ", -3, true, -3.0},
      {"+4", 4, true, 4.0},
      {"0", 0, false, 0.0},
      {"7x", 7, true, 2.5},
      {"", 7, true, 2.5},
      {"0.5", 7, true, 0.5},
      {"0,5", 7, true, 0.5},
      {"1e-5", 7, true, 1e-5},
      {"1e999", 7, true, 2.5},
      {"nan", 7, true, 2.5},
      {"inf", 7, true, 2.5},
      {"99999999999", 7, true, 99999999999.0},
      {"yes", 7, true, 2.5},
      {"1 2", 7, true, 2.5},
  };
  for (const Case& c : cases) {
    const std::string file = File(std::string("[s]\nk=") + c.value + "\n");
    const SettingsFile s(file);
    EXPECT_EQ(s.ReadInteger("s", "k", 7), c.integer) << c.value;
    EXPECT_EQ(s.ReadBool("s", "k", true), c.flag) << c.value;
    EXPECT_EQ(s.ReadReal("s", "k", 2.5), c.real) << c.value;
  }
  const SettingsFile missing((dir_ / "none.in").string());
  EXPECT_EQ(missing.ReadInteger("s", "k", 7), 7);
  EXPECT_EQ(missing.ReadString("s", "k", "d"), "d");
}

TEST_F(SettingsFileTest, NewKeysJoinTheirSectionAndNewSectionsGoLast) {
  const std::string file = File("[a]\nx=1\n\n[b]\ny=2\n");
  SettingsFile s(file);
  s.WriteInteger("a", "z", 3);
  s.WriteBool("new", "flag", true);
  s.WriteReal("new", "r", 0.1);
  s.WriteString("b", "text", "two\r\nlines");
  s.DeleteKey("b", "y");
  ASSERT_TRUE(s.Save());
  // The new key z lands after x and before the blank line that ends section a. The "\r\n" inside
  // the text became two spaces, since a line break would split the value into two lines.
  EXPECT_EQ(Text(file), "[a]\nx=1\nz=3\n\n[b]\ntext=two  lines\n\n[new]\nflag=1\nr=0.1\n");
}

TEST_F(SettingsFileTest, RealsAreWrittenWithFifteenDigitsAndAPoint) {
  EXPECT_EQ(SettingsRealText(0.1), "0.1");
  EXPECT_EQ(SettingsRealText(1.1), "1.1");
  EXPECT_EQ(SettingsRealText(10000), "10000");
  EXPECT_EQ(SettingsRealText(-0.25), "-0.25");
  EXPECT_EQ(SettingsRealText(1.0 / 3.0), "0.333333333333333");
  const std::string file = File("");
  SettingsFile s(file);
  // Fifteen digits do not restore every double exactly, hence the comparison that allows a few
  // units in the last place.
  for (double v : {1e-5, 123456.789, 1e20}) {
    s.WriteReal("r", "v", v);
    EXPECT_DOUBLE_EQ(s.ReadReal("r", "v", 0), v);
  }
}

TEST_F(SettingsFileTest, SavingKeepsTheFileModeAndAPrivateFileIsTheOwnersAlone) {
  const std::string shared = File("[a]\nx=1\n");
  ::chmod(shared.c_str(), 0640);
  SettingsFile s(shared);
  s.WriteInteger("a", "x", 2);
  ASSERT_TRUE(s.Save());
  // The save has to carry the old mode over: a file made anew would usually get another one, such
  // as 0644.
  EXPECT_EQ(Mode(shared), 0640u);

  const std::string fresh = (dir_ / "private.in").string();
  SettingsFile p(fresh);
  p.SetPrivate(true);
  p.WriteString("common", "apikey", "secret");
  ASSERT_TRUE(p.Save());
  EXPECT_EQ(Mode(fresh), 0600u);

  // A private file that others could read is closed even without a change.
  ::chmod(fresh.c_str(), 0644);
  SettingsFile again(fresh);
  again.SetPrivate(true);
  ASSERT_TRUE(again.Save());
  EXPECT_EQ(Mode(fresh), 0600u);
  // No temporary file is left beside them (the lock files stay, by design).
  int files = 0;
  // The two files counted are Quarvelin.in and private.in.
  for (const auto& entry : fs::directory_iterator(dir_))
    files += entry.is_regular_file() && entry.path().extension() != ".lock";
  EXPECT_EQ(files, 2);
}

TEST_F(SettingsFileTest, AFailedSaveLeavesTheOldFileWhole) {
  const std::string file = File("[a]\nx=1\n");
  SettingsFile s(file);
  s.WriteInteger("a", "x", 2);
  // Root is not bound by folder permissions, so the save would succeed and this part is left out.
  if (::geteuid() != 0) {
    // A folder nobody may write into: the new file cannot be made.
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(s.Save());
    fs::permissions(dir_, fs::perms::owner_all);
    EXPECT_EQ(Text(file), "[a]\nx=1\n");
  }
  SettingsFile nowhere((dir_ / "missing" / "Quarvelin.in").string());
  nowhere.WriteInteger("a", "x", 1);
  EXPECT_FALSE(nowhere.Save());
  SettingsFile unnamed("");
  unnamed.WriteInteger("a", "x", 1);
  EXPECT_FALSE(unnamed.Save());
  // The failed save did not drop the change: the read gives the written 1, not the default 5.
  EXPECT_EQ(unnamed.ReadInteger("a", "x", 5), 1);  // in memory still
}

TEST_F(SettingsFileTest, OneKeyHelpers) {
  const std::string file = File("[Quarvelin_ps_colorbar]\nparams=old\nother=1\n");
  ASSERT_TRUE(WriteSettingsValue(file, "quarvelin_ps_colorbar", "PARAMS", "new line"));
  EXPECT_EQ(ReadSettingsValue(file, "Quarvelin_ps_colorbar", "params"), "new line");
  EXPECT_EQ(ReadSettingsValue(file, "Quarvelin_ps_colorbar", "other"), "1");
  EXPECT_EQ(ReadSettingsValue(file, "Quarvelin_ps_colorbar", "none"), "");
  EXPECT_FALSE(WriteSettingsValue("", "a", "b", "c"));
}

// Two objects that read the file before either saved: the second save keeps what the
// first wrote, and a deletion is made on the file as it is at the save.
TEST_F(SettingsFileTest, ASaveKeepsWhatAnotherWriterSavedMeanwhile) {
  const std::string file = File("[common]\nIterNumb=3\nold=1\n");
  SettingsFile first(file);
  SettingsFile second(file);
  first.WriteString("FileOpen", "1", "/data/a.qvd");
  first.WriteInteger("common", "IterNumb", 7);
  ASSERT_TRUE(first.Save());
  // This object still holds IterNumb=3 from its own read. Its save may apply only its two changes,
  // or it would put 3 back over the 7 saved by the first.
  second.WriteInteger("common", "minRMS", 2);
  second.DeleteKey("common", "old");
  ASSERT_TRUE(second.Save());
  EXPECT_EQ(Text(file), "[common]\nIterNumb=7\nminRMS=2\n\n[FileOpen]\n1=/data/a.qvd\n");
  // The saving object now reads what it saved.
  EXPECT_EQ(second.ReadString("FileOpen", "1"), "/data/a.qvd");
}

// Processes that add keys at the same time, each by its own read, change and save, and
// each moving a shared counter by Update: no key and no step of the counter is lost.
TEST_F(SettingsFileTest, ProcessesWritingAtOnceLoseNothing) {
  const std::string file = File("[common]\ncount=0\n");
  constexpr int kProcesses = 4, kKeys = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child reports through its exit code, because a failed expectation would stay in its own
    // memory. It leaves by _exit so that it does not return into the test and run TearDown, which
    // would delete the folder the others still use.
    if (pid == 0) {
      bool ok = true;
      for (int k = 0; k < kKeys; ++k) {
        SettingsFile s(file);
        s.WriteInteger("keys", std::to_string(p) + "_" + std::to_string(k), k);
        // Save stands first so that it runs even after an earlier failure; the other order would
        // skip it.
        ok = s.Save() && ok;
        // The counter needs Update: a value read from s and saved later could overwrite a step
        // another process made in between.
        ok = SettingsFile::Update(file,
                                  [](SettingsFile& f) {
                                    // The default of -1000 makes a read that misses the key
                                    // visible: the final count would fall far below the expected 4
                                    // * 40 = 160.
                                    f.WriteInteger("common", "count",
                                                   f.ReadInteger("common", "count", -1000) + 1);
                                  }) &&
             ok;
      }
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const SettingsFile result(file);
  for (int p = 0; p < kProcesses; ++p)
    for (int k = 0; k < kKeys; ++k)
      EXPECT_EQ(result.ReadInteger("keys", std::to_string(p) + "_" + std::to_string(k), -1), k)
          << p << " " << k;
  EXPECT_EQ(result.ReadInteger("common", "count", 0), kProcesses * kKeys);
}

}  // namespace
}  // namespace qv::platform
