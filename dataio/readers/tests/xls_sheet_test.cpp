/*
 * Checks how .xls workbooks become a grid of text cells, from files through ReadXlsSheet and from
 * bytes in memory through ReadXlsBytes. Sound workbooks are stored sheets or are built from the
 * fixture's records, and their cells are compared as strings. Damaged ones come from a bad record,
 * a cut file, or a good file patched at fixed offsets, which fit only the layout that
 * CompoundFileOf writes. A damaged workbook that is refused must leave the grid empty and give a
 * reason.
 */
#include "platform/tests/test_paths.h"
#include "dataio/readers/xls_sheet.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "dataio/readers/tests/xls_fixture.h"

namespace qv {
namespace {

using namespace qv::testing;

const std::string kSheets = std::string(QV_SOURCE_DIR) + "/dataio/ui/tests/sheets/";

// A file that cannot be opened gives an empty string and no failure, so a test that depends on the
// content has to check the size itself.
std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempPath(const std::string& name) {
  return std::string(QV_BINARY_DIR) + "/xls_sheet_test_" + name;
}

// EXPECT and not ASSERT, since the ASSERT macros cannot be used in a function that returns a
// value; after a failure the test goes on with whatever the grid holds.
ImportGrid Read(const std::string& bytes) {
  ImportGrid rows;
  std::string reason;
  EXPECT_TRUE(ReadXlsBytes(bytes, rows, reason)) << reason;
  return rows;
}

TEST(XlsSheet, ReadsTheWorkbooksOfAnotherWriter) {
  // table.xls and electrotest.xls were written by a Python workbook library.
  ImportGrid rows;
  std::string error;
  ASSERT_TRUE(ReadXlsSheet(kSheets + "table.xls", rows, error)) << error;
  const ImportGrid table = {{"a", "m", "n", "rho"},
                            {"0", "10", "20", "105.5"},
                            {"10", "20", "30", "98.25"},
                            {"20", "30", "40", "*"}};
  EXPECT_EQ(rows, table);
  // The grid still holds the four rows of table.xls, so the size of 5 below also shows that a read
  // replaces the rows and does not append to them.
  ASSERT_TRUE(ReadXlsSheet(kSheets + "electrotest.xls", rows, error)) << error;
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[1][4], "U/I");
  EXPECT_EQ(rows[3][4], "-2");
  EXPECT_EQ(rows[4][6], "x");
}

TEST(XlsSheet, ReadsEveryKindOfCellRecord) {
  // Record 0x00BD holds a run of cells: row and first column once, a format index and a number for
  // each cell, then the last column. Hence the cut to 4 bytes, which drops CellHead's own format
  // index.
  std::string mulRk = CellHead(2, 0).substr(0, 4);  // row 2, from column 0
  // The low two bits are flags: 2 marks an integer in the upper 30 bits, 1 a value in hundredths.
  // So 7 << 2 | 2 = 30 reads as 7, and 1234 << 2 | 3 = 4939 as 12.34.
  for (std::uint32_t rk : {(7u << 2) | 2u, (1234u << 2) | 3u}) {
    PutU16(mulRk, 0);
    PutU32(mulRk, rk);
  }
  PutU16(mulRk, 1);
  std::string label = CellHead(3, 0) + Biff8Text("plain");
  std::string formula = CellHead(3, 1);
  PutF64(formula, 2.5);
  PutU16(formula, 0);
  PutU32(formula, 0);
  std::string textFormula = CellHead(3, 2);
  // A result ending in FF FF is no double; with a first byte of 0 it announces a text in the
  // string record (0x0207) that must follow this formula. The explicit length keeps the zero bytes
  // of the literal.
  textFormula += std::string("\0\0\0\0\0\0\xFF\xFF", 8);
  PutU16(textFormula, 0);
  PutU32(textFormula, 0);
  std::string boolean = CellHead(4, 3);
  boolean += std::string("\1\0", 2);
  // The double 0.75 by its upper 32 bits, and the same with the hundredths bit.
  const std::uint32_t rkDouble = 0x3FE80000u;
  const std::string sheet =
      DimensionsRec(5, 4) + NumberRec(0, 0, -1.5) + RkRec(0, 1, 42u << 2 | 2u) +
      RkRec(0, 2, rkDouble) + RkRec(0, 3, rkDouble | 1u) + LabelSstRec(1, 0, 1) +
      LabelSstRec(1, 3, 0) + Rec(0x00BD, mulRk) + Rec(0x0204, label) + Rec(0x0006, formula) +
      Rec(0x0006, textFormula) + Rec(0x0207, Biff8Text("from formula")) + Rec(0x0205, boolean);
  const ImportGrid rows = Read(WorkbookOf(sheet, SstRecords({"c1", "p1"})));
  const ImportGrid expected = {{"-1.5", "42", "0.75", "0.0075"},
                               {"p1", "", "", "c1"},
                               {"7", "12.34", "", ""},
                               {"plain", "2.5", "from formula", ""},
                               {"", "", "", "1"}};
  EXPECT_EQ(rows, expected);
}

TEST(XlsSheet, SharedStringsGoOnAcrossContinueRecords) {
  // "wide" starts in 8-bit characters and goes on in 16-bit ones after the record break;
  // the next string starts in the continuation.
  std::string sst;
  PutU32(sst, 2);
  PutU32(sst, 2);
  PutU16(sst, 4);
  sst.push_back('\0');
  sst += "wi";
  std::string more;
  // The rest of a string cut by a record break starts with a new options byte, here 1 for 16-bit
  // characters, but no new count: the reader still owes 2 of the 4 characters. "next" is a new
  // string and has both.
  more.push_back('\1');
  PutU16(more, 'd');
  PutU16(more, 0x0435);  // Cyrillic "е"
  more += Biff8Text("next");
  const ImportGrid rows = Read(WorkbookOf(LabelSstRec(0, 0, 0) + LabelSstRec(0, 1, 1),
                                          Rec(0x00FC, sst) + Rec(0x003C, more)));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"wid\xD0\xB5", "next"}));
}

TEST(XlsSheet, AnEmptySheetGivesNoRows) {
  EXPECT_TRUE(Read(WorkbookOf(DimensionsRec(0, 0))).empty());
}

// A workbook whose allocation table is changed after it was written.
std::string WithFatEntry(std::string file, int sector, std::uint32_t next) {
  std::string v;
  PutU32(v, next);
  // The table follows the 512-byte header with 4 bytes for each sector, so the entry of sector 9
  // is at 512 + 36 = 548.
  file.replace(512 + 4 * sector, 4, v);
  return file;
}

std::string WithStreamSize(std::string file, std::uint32_t size) {
  std::string v;
  PutU32(v, size);
  // The directory starts at 1024; its second 128-byte entry is "Workbook", with the stream size at
  // 0x78.
  file.replace(1024 + 128 + 0x78, 4, v);
  return file;
}

TEST(XlsSheet, DamagedWorkbooksAreRefusedWithTheirReason) {
  // The stream is padded to 4096 bytes and so fills the 8 sectors 2 to 9. The chain cases rely on
  // this: sector 9 is the last one, and pointing it to 2 closes a loop.
  const std::string good = WorkbookOf(NumberRec(0, 0, 1.0));
  // Each cell repeats a shared string of 40000 characters: 32 MB of text from 50 kB.
  std::string bigString;
  PutU32(bigString, 1);
  PutU32(bigString, 1);
  PutU16(bigString, 40000);
  bigString.push_back('\0');
  bigString += std::string(40000, 'x');
  std::string manyLabels;
  // 850 cells are far below the cell limit, so only their 850 x 40000 = 34000000 characters can
  // stop the read.
  for (std::uint16_t k = 0; k < 850; ++k) manyLabels += LabelSstRec(k, 0, 0);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  // 134217728 rows of 0 columns are 0 cells, so the rows need a limit of their own. Two cells in
  // opposite corners exceed the cell limit by the span between them, 65536 x 256. String index 5
  // is reported as 6, counted from 1.
  const std::vector<Case> cases = {
      {"a sheet of 0 columns and 134 M rows", WorkbookOf(DimensionsRec(134217728, 0)),
       "declares 134217728 rows, more than an .xls sheet holds (65536)"},
      {"300 columns", WorkbookOf(DimensionsRec(10, 300)), "declares 300 columns"},
      {"declared cells beyond the limit", WorkbookOf(DimensionsRec(65536, 200)),
       "more than 1000000 cells"},
      {"a cell beyond 256 columns", WorkbookOf(NumberRec(0, 300, 1.0)), "outside any .xls sheet"},
      {"cells spanning more than the limit",
       WorkbookOf(NumberRec(0, 0, 1.0) + NumberRec(65535, 255, 1.0)), "more than 1000000 cells"},
      {"a shared string that is not there", WorkbookOf(LabelSstRec(0, 0, 5), SstRecords({"a"})),
       "names shared string 6 of 1"},
      {"text far beyond the limit", WorkbookOf(manyLabels, Rec(0x00FC, bigString)), "MB of text"},
      {"a cut record", WorkbookOf(Rec(0x0203, "\1\0")), "(NUMBER) is cut short"},
      {"a record beyond the stream", WorkbookOf(std::string("\x03\x02\xFF\x7F", 4)),
       "runs past the end of the stream"},
      {"a looping sector chain", WithFatEntry(good, 9, 2), "comes back to sector 2"},
      {"a chain out of the file", WithFatEntry(good, 4, 4000), "which the file does not hold"},
      {"a stream longer than its sectors", WithStreamSize(good, 1u << 30), "more than its"},
      {"half a workbook", FileBytes(kSheets + "truncated.xls"), "no readable Excel workbook"},
      {"no compound file", std::string(600, 'x'), "does not begin like one"},
      {"nothing", std::string(), "shorter than its header"},
  };
  for (const Case& c : cases) {
    ImportGrid rows;
    std::string reason;
    EXPECT_FALSE(ReadXlsBytes(c.bytes, rows, reason)) << c.name;
    EXPECT_TRUE(rows.empty()) << c.name;
    EXPECT_NE(reason.find("no readable Excel workbook (.xls): "), std::string::npos) << reason;
    EXPECT_NE(reason.find(c.says), std::string::npos) << c.name << ": " << reason;
  }
}

// The two damaged shapes of the field, as files (make_sheets.py): a sheet that declares
// 0 columns and 134 M rows, and a list of allocation sectors that never ends, which the
// earlier library followed until the memory ran out.
TEST(XlsSheet, TheDamagedFilesOfTheFieldAreRefused) {
  for (const char* name : {"rows134m.xls", "runaway.xls"}) {
    ImportGrid rows;
    std::string error;
    EXPECT_FALSE(ReadXlsSheet(kSheets + name, rows, error)) << name;
    EXPECT_NE(error.find(std::string(name) + ": the file is no readable Excel workbook"),
              std::string::npos)
        << error;
    EXPECT_TRUE(rows.empty());
  }
}

TEST(XlsSheet, EveryCutOfAWorkbookIsReadOrRefusedCleanly) {
  const std::string good = FileBytes(kSheets + "electrotest.xls");
  ASSERT_GT(good.size(), 4096u);
  // The odd step moves the cuts through changing offsets within the 512-byte sectors. A cut that
  // still reads is accepted; a refusal must come with an empty grid and a reason.
  for (std::size_t size = 0; size < good.size(); size += 61) {
    ImportGrid rows;
    std::string reason;
    if (!ReadXlsBytes(good.substr(0, size), rows, reason)) {
      EXPECT_TRUE(rows.empty());
      EXPECT_FALSE(reason.empty());
    }
  }
}

TEST(XlsSheet, OnlyRegularFilesAreRead) {
  const std::string fifo = TempPath("fifo.xls");
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ImportGrid rows;
  std::string error;
  // Opening a FIFO for reading normally waits for a writer, and there is none here, so a reader
  // that did not guard against it would hang.
  EXPECT_FALSE(ReadXlsSheet(fifo, rows, error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  std::filesystem::remove(fifo);
  EXPECT_FALSE(ReadXlsSheet(TempPath("missing.xls"), rows, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
}

}  // namespace
}  // namespace qv
