#include "dataio/readers/xls_sheet.h"

#include <freexl.h>

#include "dataio/readers/reader_fields.h"

namespace qv {

namespace {

class XlsHandle {
 public:
  ~XlsHandle() {
    if (handle_) freexl_close(handle_);
  }
  const void** Address() { return &handle_; }
  const void* Get() const { return handle_; }

 private:
  const void* handle_ = nullptr;
};

}  // namespace

bool ReadXlsSheet(const std::string& fileName, ImportGrid& rows, std::string& error) {
  rows.clear();
  XlsHandle xls;
  auto fail = [&](const std::string& reason) {
    rows.clear();
    error = fileName + ": " + reason;
    return false;
  };
  if (freexl_open(fileName.c_str(), xls.Address()) != FREEXL_OK)
    return fail("the file is no readable Excel workbook (.xls); save it as .xls or .csv again");
  unsigned int sheets = 0;
  if (freexl_get_info(xls.Get(), FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK || sheets == 0)
    return fail("the workbook holds no sheet");
  if (freexl_select_active_worksheet(xls.Get(), 0) != FREEXL_OK)
    return fail("the first sheet cannot be read");
  unsigned int rowCount = 0;
  unsigned short columnCount = 0;
  if (freexl_worksheet_dimensions(xls.Get(), &rowCount, &columnCount) != FREEXL_OK)
    return fail("the size of the first sheet cannot be read");
  if (static_cast<long long>(rowCount) * columnCount > kMaxSheetCells)
    return fail("the first sheet has more than " + std::to_string(kMaxSheetCells) + " cells");
  rows.assign(rowCount, std::vector<std::string>(columnCount));
  for (unsigned int r = 0; r < rowCount; ++r) {
    for (unsigned short c = 0; c < columnCount; ++c) {
      FreeXL_CellValue value;
      if (freexl_get_cell_value(xls.Get(), r, c, &value) != FREEXL_OK)
        return fail("cell in row " + std::to_string(r + 1) + ", column " + std::to_string(c + 1) +
                    " cannot be read");
      std::string& cell = rows[r][c];
      switch (value.type) {
        case FREEXL_CELL_INT:
          cell = std::to_string(value.value.int_value);
          break;
        case FREEXL_CELL_DOUBLE:
          cell = NumberToken(value.value.double_value);
          break;
        case FREEXL_CELL_TEXT:
        case FREEXL_CELL_SST_TEXT:
        case FREEXL_CELL_DATE:
        case FREEXL_CELL_DATETIME:
        case FREEXL_CELL_TIME:
          if (value.value.text_value) cell = value.value.text_value;
          break;
        default:
          break;
      }
    }
  }
  return true;
}

}  // namespace qv
