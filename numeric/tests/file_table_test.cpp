/*
 * Checks how a file variable, a user's path and a numbered entry of FileTable work together. An
 * Assign call fills the entry, Reset or Rewrite opens the file through it, and Close ends the use.
 * A plain name is opened where it stands; a name that fails the plainness test goes through a copy
 * in the program folder, which the close moves back or removes. The table, the program folder and
 * the plainness test are shared by the whole process, so the fixture resets them around every
 * test.
 */
#include "numeric/file_table.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the semicolon, before the code under
  // test opens the file.
  std::ofstream(path, std::ios::binary) << bytes;
}

// A user folder with a non-Latin name and an empty program folder, both under the
// test's own temporary folder; the table is emptied before and after each test.
class FileTableTest : public testing::Test {
 protected:
  void SetUp() override {
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    root_ = fs::path(testing::TempDir()) / (std::string("qv_file_table_") + info->name());
    fs::remove_all(root_);
    userFolder_ = root_ / "профиль";
    programFolder_ = root_ / "program";
    fs::create_directories(userFolder_);
    fs::create_directories(programFolder_);
    // Must be read before the next line replaces it; TearDown hands it back.
    savedProgramFolder_ = ProgramFolder();
    SetProgramFolder(programFolder_.string());
    FileTable.fill(recfile{});
  }
  void TearDown() override {
    FileTable.fill(recfile{});
    SetPlainNameTest(nullptr);
    SetProgramFolder(savedProgramFolder_);
    fs::remove_all(root_);
  }
  bool ProgramFolderIsEmpty() const { return fs::is_empty(programFolder_); }

  fs::path root_, userFolder_, programFolder_;
  std::string savedProgramFolder_;
};

TEST_F(FileTableTest, WritesAndReadsAUnicodeNameDirectly) {
  const std::string name = (userFolder_ / "данные.txt").string();

  TextFile out;
  AssignTextFileW(out, name, 1);
  EXPECT_EQ(out.BoundName(), name);
  EXPECT_TRUE(FileTable[1].InUse);
  EXPECT_TRUE(FileTable[1].IsPlain);
  // -1 marks an assigned entry that is not open yet; Rewrite sets 1 and Reset sets 0. A blank
  // entry holds 0 too, so InUse is what tells those two apart.
  EXPECT_EQ(FileTable[1].State, -1);
  RewriteTextW(out, 1);
  EXPECT_EQ(FileTable[1].State, 1);
  out.WriteLine("x 1.5");
  out.WriteLine("строка");
  CloseTextW(out, 1);
  EXPECT_EQ(out.IOResult(), 0);
  EXPECT_FALSE(out.IsOpen());
  EXPECT_TRUE(FileTable[1].InUse);  // a plain entry stays in use after closing
  EXPECT_EQ(ReadAll(name), "x 1.5\nстрока\n");

  TextFile in;
  AssignTextFileW(in, name, 2);
  ResetTextW(in, 2);
  ASSERT_TRUE(in.IsOpen());
  std::string line;
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, "x 1.5");
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, "строка");
  EXPECT_TRUE(in.Eof());
  EXPECT_FALSE(in.ReadLine(line));
  CloseTextW(in, 2);
  EXPECT_EQ(in.IOResult(), 0);

  EXPECT_TRUE(ProgramFolderIsEmpty());
}

TEST_F(FileTableTest, ReadsLinesAsBytesWithEitherLineEnd) {
  const fs::path path = userFolder_ / "cp1251.dat";
  // One CRLF, one bare LF, an empty line and a last line without a line end. The bytes above 0x7F
  // are not valid UTF-8 and must come back unchanged.
  WriteAll(path, "a\r\nb\xC4\xE0\xED\n\nlast");
  TextFile in;
  AssignTextFileW(in, path.string(), 0);
  ResetTextW(in, 0);
  std::string line;
  for (const std::string expected : {"a", "b\xC4\xE0\xED", "", "last"}) {
    ASSERT_TRUE(in.ReadLine(line));
    EXPECT_EQ(line, expected);
  }
  // Running out of lines is not an error: ReadLine returns false and IOResult stays 0.
  EXPECT_FALSE(in.ReadLine(line));
  EXPECT_EQ(in.IOResult(), 0);
  CloseTextW(in, 0);
}

TEST_F(FileTableTest, BinaryRecordsRoundTripAndReportWhatIsLeft) {
  const std::string name = (userFolder_ / "обмен.bin").string();
  BinaryFile out;
  AssignTempTextFile(out, name, 20);
  RewriteFileW(out, 20);
  const double values[] = {157, -2.5, 123456789.0};
  out.WriteDoubles(values, 3);
  CloseFileW(out, 20);
  EXPECT_EQ(out.IOResult(), 0);
  // Three doubles of 8 bytes, with no header or separators: 3 * 8 = 24.
  EXPECT_EQ(fs::file_size(name), 24u);

  BinaryFile in;
  AssignTempTextFile(in, name, 20);
  ResetFileW(in, 20);
  EXPECT_EQ(in.RecordsLeft(), 3);
  double v = 0;
  ASSERT_TRUE(in.ReadDouble(v));
  EXPECT_EQ(v, 157);
  EXPECT_EQ(in.RecordsLeft(), 2);
  double rest[3] = {};
  EXPECT_FALSE(in.ReadDoubles(rest, 3));  // only two left
  CloseFileW(in, 20);
  EXPECT_TRUE(ProgramFolderIsEmpty());
}

TEST_F(FileTableTest, UnassignedEntryLeavesTheFileAlone) {
  const fs::path missing = userFolder_ / "новый.txt";
  TextFile f;
  // Bind names the file without filling entry 3, so Rewrite and Reset find the entry not in use
  // and must neither open nor create anything.
  f.Bind(missing.string());
  RewriteTextW(f, 3);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_FALSE(fs::exists(missing));
  ResetTextW(f, 3);
  EXPECT_FALSE(f.IsOpen());
  CloseTextW(f, 3);
  EXPECT_EQ(f.IOResult(), 0);
  EXPECT_EQ(FileTable[3].State, 0);
}

TEST_F(FileTableTest, FailedOpeningIsLeftInTheIOResult) {
  TextFile f;
  AssignTextFileW(f, (userFolder_ / "нет.txt").string(), 4);
  ResetTextW(f, 4);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(f.IOResult(), ENOENT);
  std::string line;
  EXPECT_FALSE(f.ReadLine(line));
}

TEST_F(FileTableTest, IndexOutOfRangeIsACallerError) {
  TextFile f;
  // Entries 0 and 20 are used above, so 21 and -1 lie just outside the range. Where NDEBUG is
  // defined, the macro runs the statement without expecting a death.
  EXPECT_DEBUG_DEATH(AssignTextFileW(f, "x.txt", 21), "out of range");
  EXPECT_DEBUG_DEATH(ResetTextW(f, -1), "out of range");
}

// Linux never takes the copying path by itself; a stand-in plainness test shows that
// it keeps the user's file whole where a platform needs it.
bool AsciiOnly(const std::string& name) {
  // Unsigned, because plain char may be signed and a byte such as 0xD0 would then compare as
  // negative.
  for (unsigned char c : name)
    if (c >= 0x80) return false;
  return true;
}

TEST_F(FileTableTest, ANameThatIsNotPlainWorksThroughACopyInTheProgramFolder) {
  SetPlainNameTest(&AsciiOnly);
  const std::string name = (userFolder_ / "данные.txt").string();
  WriteAll(name, "old\n");

  TextFile in;
  AssignTextFileW(in, name, 1);
  EXPECT_FALSE(FileTable[1].IsPlain);
  // The index is part of the copy's name, which keeps the copies of different entries apart.
  EXPECT_EQ(FileTable[1].TempName, (programFolder_ / "tmpda1.txt").string());
  EXPECT_EQ(in.BoundName(), FileTable[1].TempName);
  ResetTextW(in, 1);
  EXPECT_EQ(FileTable[1].State, 0);
  EXPECT_TRUE(fs::exists(programFolder_ / "tmpda1.txt"));
  std::string line;
  ASSERT_TRUE(in.ReadLine(line));
  EXPECT_EQ(line, "old");
  CloseTextW(in, 1);
  // Unlike a plain entry, this one is released by the close. The copy was only read, so it is
  // dropped and the user's file stays as it was.
  EXPECT_FALSE(FileTable[1].InUse);
  EXPECT_EQ(ReadAll(name), "old\n");
  EXPECT_TRUE(ProgramFolderIsEmpty());

  // Writing a new file: it appears under the user's name at the close.
  const std::string fresh = (userFolder_ / "итог.dat").string();
  TextFile out;
  AssignTempTextFile(out, fresh, 2);
  EXPECT_EQ(FileTable[2].TempName, (programFolder_ / "tmp2.tmp").string());
  RewriteTextW(out, 2);
  out.WriteLine("new");
  CloseTextW(out, 2);
  EXPECT_EQ(ReadAll(fresh), "new\n");
  EXPECT_TRUE(ProgramFolderIsEmpty());

  // Closing without a copy to move back keeps the user's file.
  TextFile never;
  AssignTextFileW(never, name, 5);
  CloseTextW(never, 5);
  EXPECT_EQ(ReadAll(name), "old\n");
}

}  // namespace
}  // namespace qv
