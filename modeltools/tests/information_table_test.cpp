/*
 * Saves and loads small table files in the build directory and checks how ShareSizes divides a
 * height among rows. Loading either fills the caller's cells or returns false with an error text
 * and leaves them as they were.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <fstream>

#include "modeltools/information_table.h"

namespace qv {
namespace {

std::string Path(const char* name) {
  return std::string(QV_BINARY_DIR) + "/" + name;
}

TEST(InformationTableFile, SavesUnderTblAndReadsBackTabsAndLineBreaks) {
  EXPECT_EQ(TableFileName(Path("t")), Path("t.tbl"));
  EXPECT_EQ(TableFileName(Path("t.txt")), Path("t.txt"));
  // Tab, line break and backslash also structure the file, so they survive only if escaped; the
  // last row checks that empty cells are kept.
  const TableCells cells{{"Client", "Acme\tLtd"}, {"Notes", "two\nlines \\ slash"}, {"", ""}};
  ASSERT_TRUE(SaveTableFile(TableFileName(Path("t")), cells));
  TableCells read;
  std::string error;
  ASSERT_TRUE(LoadTableFile(Path("t.tbl"), read, error)) << error;
  EXPECT_EQ(read, cells);
}

TEST(InformationTableFile, ADamagedFileLeavesTheTableAndNamesTheLine) {
  const TableCells good{{"a", "b"}};
  struct Case {
    const char* text;
    const char* reason;
  };
  const Case cases[] = {
      {"something else\n1 2\na\tb\n", "line 1"},
      {"Quarvelin table 1\n1\na\tb\n", "line 2"},
      {"Quarvelin table 1\n0 2\n", "line 2"},
      {"Quarvelin table 1\n99999999999 2\n", "line 2"},
      {"Quarvelin table 1\n2 2\na\tb\n", "line 4"},
      {"Quarvelin table 1\n1 2\na\tb\tc\n", "line 3"},
      {"Quarvelin table 1\n1 2\na\\q\tb\n", "line 3"},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is loaded.
    std::ofstream(Path("damaged.tbl"), std::ios::binary | std::ios::trunc) << c.text;
    TableCells cells{{"kept", "x"}};
    std::string error;
    EXPECT_FALSE(LoadTableFile(Path("damaged.tbl"), cells, error)) << c.text;
    EXPECT_NE(error.find("damaged.tbl"), std::string::npos);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_EQ(cells[0][0], "kept");
  }
  TableCells cells{{"kept"}};
  std::string error;
  EXPECT_FALSE(LoadTableFile(Path("no_such.tbl"), cells, error));
  EXPECT_EQ(cells[0][0], "kept");
}

// Out of 84, rows of 20, 20 and 40 have shares of 21, 21 and 42, and each result is 3 less.
TEST(InformationTableSizes, RowsShareTheItemHeight) {
  // Rows 20, 20, 40 in an item 83 high: the grid is one pixel higher.
  EXPECT_EQ(ShareSizes({20, 20, 40}, 83 + 1, 3), (std::vector<int>{18, 18, 39}));
  // The share of 1 is about 0.5, which the minimum lifts to 3; the other is about 49.5, and 3 less
  // rounds to 47.
  EXPECT_EQ(ShareSizes({1, 100}, 50, 3), (std::vector<int>{3, 47}));  // at least 3
  // An empty table or one of no height has nothing to share (no division by zero).
  EXPECT_TRUE(ShareSizes({}, 84, 3).empty());
  EXPECT_TRUE(ShareSizes({0, 0}, 84, 3).empty());
}

}  // namespace
}  // namespace qv
