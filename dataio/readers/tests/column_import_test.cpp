/*
 * Checks the path from raw text lines to an opened measurement. TextFileRows or CsvFileRows cut
 * lines into cells, LayOutImportGrid frames them with a role row and a number column, and
 * WriteImportText turns the chosen roles and rows into own-format text. Tests up to that point
 * compare the text itself; the last one also passes it to OpenImportedText and looks at the
 * session's table and file list.
 */
#include "dataio/readers/column_import.h"

#include <cmath>

#include "dataio/readers/tests/reader_test_support.h"
#include "dataio/readers/text_lines.h"

namespace qv::testing {
namespace {

// A grid as the dialog holds it: the roles in row 0, the rows below.
ImportGrid Grid(const std::vector<std::string>& roles, const ImportGrid& rows) {
  // Column 0 holds the row numbers, so role c goes to column c + 1. The widest row must have at
  // least as many cells as there are roles, or the index runs past the grid.
  ImportGrid grid = LayOutImportGrid(rows);
  for (std::size_t c = 0; c < roles.size(); ++c) grid[0][c + 1] = roles[c];
  return grid;
}

// "10,100" is one piece at blanks and two at the comma. In "a b,c" the comma also wins, and the
// blank inside the first field becomes an underscore. The empty line gives no row, hence 4 rows
// from 5 lines.
TEST(ColumnImport, TextLinesSplitAtBlanksOrAtCommasWhenTheyHoldOnlyTwoFields) {
  const ImportGrid rows = TextFileRows({"x rho", "10,100", "20 200 3", "a b,c", ""});
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1], (std::vector<std::string>{"10", "100"}));
  EXPECT_EQ(rows[2].size(), 3u);
  EXPECT_EQ(rows[3], (std::vector<std::string>{"a_b", "c"}));
  EXPECT_TRUE(TextFileRows({"no numbers", "here"}).empty());

  const ImportGrid grid = LayOutImportGrid(rows);
  EXPECT_EQ(grid[0], (std::vector<std::string>{"N", "None", "None", "None"}));
  EXPECT_EQ(grid[2][0], "2");
  EXPECT_EQ(grid[2][1], "10");
  EXPECT_EQ(grid[2].size(), 4u);  // short rows padded
}

TEST(ColumnImport, CsvKeepsEmptyFieldsInPlace) {
  const ImportGrid rows = CsvFileRows({"\"a\",b,,d", "1,,3,4"});
  EXPECT_EQ(rows[0], (std::vector<std::string>{"a", "b", "", "d"}));
  EXPECT_EQ(rows[1], (std::vector<std::string>{"1", "", "3", "4"}));
}

// Angles go through -100 tan(angle), so a negative phase gives a positive percentage: -45 degrees
// gives 100. mV/V is divided by 10, and NoValue passes through unconverted.
TEST(ColumnImport, IpUnitsConvertToPercent) {
  EXPECT_NEAR(ConvertImportIp(-10, ImportIpUnit::Milliradian), -100 * std::tan(-0.01), 1e-15);
  EXPECT_NEAR(ConvertImportIp(-10, ImportIpUnit::Milliradian), 1.0000333, 1e-7);
  EXPECT_DOUBLE_EQ(ConvertImportIp(25, ImportIpUnit::MilliVoltPerVolt), 2.5);
  EXPECT_DOUBLE_EQ(ConvertImportIp(3, ImportIpUnit::Percent), 3);
  EXPECT_NEAR(ConvertImportIp(-45, ImportIpUnit::Degree), 100, 1e-12);
  EXPECT_EQ(ConvertImportIp(NoValue, ImportIpUnit::Degree), NoValue);
}

// The step is 7 - 5 = 2, so the windows are columns 5, 7, 9 and 11. Column 9 is taken although its
// role is "None", and the "x" cells between are passed over.
TEST(ColumnImport, WindowRunFromIp1WithTheStepToIp2UpToIpn) {
  // Columns 1..11; IP1 on 5, IP2 on 7, IPN on 11.
  std::vector<std::string> roles(11, "None");
  roles[0] = "C1x";
  roles[1] = "P1x";
  roles[2] = "res";
  roles[4] = "IP1";
  roles[6] = "IP2";
  roles[10] = "IPN";
  const ImportGrid grid = Grid(roles, {{"0", "10", "5", "x", "1", "x", "2", "x", "3", "x", "4"}});
  ColumnImportChoices choices;
  choices.ipUnit = ImportIpUnit::Percent;
  const ColumnImportText out = WriteImportText(grid, choices);
  ASSERT_TRUE(out.written);
  EXPECT_EQ(SplitTextLines(out.text)[0], "time_#chann\t1 2 3 4 ");
  EXPECT_EQ(SplitTextLines(out.text)[1], "c1x p1x res IPI1 IPI2 IPI3 IPI4 ");
  EXPECT_EQ(SplitTextLines(out.text)[2], "0 10 5 1 2 3 4 ");
}

TEST(ColumnImport, HeaderRemoteFlagsDepthsAndTopography) {
  const ImportGrid grid =
      Grid({"C1x", "C1t", "C2x", "P1x", "P1z", "ro_a", "eta_a"},
           {{"0", "100", "5", "10", "1", "50", "-10"}, {"10", "101", "15", "20", "", "60", "w"}});
  ColumnImportChoices choices;
  // Index 1 is C2. Only its heading gets the star; the positions 5 and 15 are still written.
  choices.remote[1] = true;
  choices.ipUnit = ImportIpUnit::Milliradian;
  const ColumnImportText out = WriteImportText(grid, choices);
  ASSERT_TRUE(out.written);
  const std::vector<std::string> lines = SplitTextLines(out.text);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0], "c1x *c2x p1x p1z ro_a eta_a ");
  ExpectNumbers(out.text, 1, {0, 5, 10, 1, 50, 1.0000333340000}, 1e-9);
  // An empty depth cell and an IP word become no-value marks, so the line keeps its columns.
  EXPECT_EQ(TokensOfLine(out.text, 2),
            (std::vector<std::string>{"10", "15", "20", "*", "60", "*"}));
  // The C1t values leave the reading rows and follow as pairs with C1x: (0, 100) and (10, 101).
  EXPECT_EQ(lines[3], "topo^");
  ExpectNumbers(out.text, 4, {0, 100});
  ExpectNumbers(out.text, 5, {10, 101});
}

// C1x satisfies the current side, but nothing names a potential electrode, and eta_a does not
// stand in for a resistivity.
TEST(ColumnImport, MissingRolesAreNamedAndNothingIsWritten) {
  const ImportGrid grid = Grid({"C1x", "C2x", "eta_a"}, {{"0", "5", "1"}});
  const ColumnImportText out = WriteImportText(grid, {});
  EXPECT_FALSE(out.written);
  EXPECT_TRUE(out.text.empty());
  EXPECT_EQ(out.missing, "P1x or P2x, ro_a or res");
}

TEST(ColumnImport, RowsKeptFromALongerFileAreClampedToThisGrid) {
  const ImportGrid grid = Grid({"C1x", "P1x", "res"}, {{"0", "1", "2"}, {"3", "4", "5"}});
  ColumnImportChoices choices;
  choices.startRow = 2;
  choices.endRow = 40;  // left from an earlier import
  const ColumnImportText out = WriteImportText(grid, choices);
  EXPECT_EQ(SplitTextLines(out.text).size(), 2u);
  ExpectNumbers(out.text, 1, {3, 4, 5});
  // A start beyond the last row still leaves one reading below the column line.
  choices.startRow = 30;
  choices.endRow = -1;
  EXPECT_EQ(SplitTextLines(WriteImportText(grid, choices).text).size(), 2u);
}

// GoogleTest does not let TEST and TEST_F share a suite name, so the test that needs the session
// gets its own.
class ColumnImportOpen : public ReaderTest {};

TEST_F(ColumnImportOpen, TheWrittenFileOpensAsTheOnlyFile) {
  const auto lines =
      ReadTextLines(Write("t.txt", "\xEF\xBB\xBFx m rho\r\n0 10 100\r\n5 15 110\r\n\xE9t\xE9\r\n"));
  ASSERT_TRUE(lines);
  const ImportGrid grid = Grid({"C1x", "P1x", "ro_a"}, TextFileRows(*lines));
  ColumnImportChoices choices;
  // Row 1 is the heading and row 4 the Latin-1 word, so rows 2 to 3 are the two readings.
  choices.startRow = 2;
  choices.endRow = 3;
  dialog_.files = {"a.qvd", "b.qvd"};
  const ColumnImportText out = WriteImportText(grid, choices);
  ASSERT_TRUE(out.written);
  EXPECT_EQ(OpenImportedText(session_, out.text), 0) << Shown();
  EXPECT_EQ(raw_.RawDataTable.Length(), 2);
  EXPECT_EQ(dialog_.files.size(), 1u);
  EXPECT_DOUBLE_EQ(raw_.RawDataTable[1][rawcol::P1], 15);
}

}  // namespace
}  // namespace qv::testing
