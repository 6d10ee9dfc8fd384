/*
 * Reads small sample files from the source tree and checks the workbook reader against the csv
 * reader, then its failures. A good workbook must give the same cells as its csv twin; a bad one
 * must return false, empty the grid and explain itself.
 */
#include "platform/tests/test_paths.h"
#include "dataio/ui/spreadsheet_sheet.h"

#include <gtest/gtest.h>

#include "dataio/readers/text_lines.h"

namespace qv {
namespace {

std::string Sheet(const std::string& name) {
  return std::string(QV_SOURCE_DIR) + "/dataio/ui/tests/sheets/" + name;
}

// The workbooks were written from the same table as table.csv (make_sheets.py).
TEST(SpreadsheetSheet, WorkbooksFillTheGridLikeTheirCsvTwin) {
  const auto lines = ReadTextLines(Sheet("table.csv"));
  ASSERT_TRUE(lines);
  const ImportGrid csv = CsvFileRows(*lines);
  // Fixes the row count first, so that two empty grids cannot pass as equal.
  ASSERT_EQ(csv.size(), 4u);
  for (const char* name : {"table.xls", "table.xlsx"}) {
    SCOPED_TRACE(name);
    ImportGrid rows;
    std::string error;
    ASSERT_TRUE(ReadSpreadsheetSheet(Sheet(name), rows, error)) << error;
    EXPECT_EQ(rows, csv);
  }
}

TEST(SpreadsheetSheet, DamagedWorkbooksAreNamedAndLeaveNoCells) {
  struct Case {
    const char* file;
    const char* reason;
  };
  const Case cases[] = {
      {"truncated.xls", "no readable Excel workbook"},
      {"truncated.xlsx", "no readable Excel workbook"},
      {"bomb.xlsx", "entry xl/worksheets/sheet1.xml is too large"},
      {"claims1gb.xlsx", "xlsx"},
      {"table.csv", "no readable Excel workbook"},
      {"missing.xlsx", "no readable Excel workbook"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Starts with a cell in it, so an empty grid afterwards proves that the reader cleared it.
    ImportGrid rows{{"old"}};
    std::string error;
    EXPECT_FALSE(ReadSpreadsheetSheet(Sheet(c.file), rows, error));
    EXPECT_TRUE(rows.empty());
    // rfind from position 0 tests the beginning of the message only.
    EXPECT_EQ(error.rfind(Sheet(c.file) + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace qv
