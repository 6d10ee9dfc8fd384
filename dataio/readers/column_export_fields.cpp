/*
 * Cuts export lines into fields and reads numbers from them by zero-based column. ExportNumber
 * asks IsDummyField before it parses, so a dummy such as 9999 never passes for a position.
 */
#include "dataio/readers/column_export_fields.h"

#include "dataio/readers/reader_fields.h"
#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

std::vector<std::string> SplitExportFields(std::string_view line, int blankSplitUpTo) {
  arofstrM fields = SplitTabFields(line, 0);
  if (fields.Length() <= blankSplitUpTo) fields = SplitToStrings(line, 0);
  return std::vector<std::string>(fields.begin(), fields.end());
}

bool IsDummyField(std::string_view field) {
  std::string_view text = TrimmedField(field);
  if (text == "*") return true;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  // At least four nines are needed, so 999 stays a value, and 19999.5 fails on its leading 1.
  if (whole.size() < 4 || whole.find_first_not_of('9') != std::string_view::npos) return false;
  if (point == std::string_view::npos) return true;
  const std::string_view fraction = text.substr(point + 1);
  // The fraction must be all zeros or all nines: 9999.00 is a dummy, 9999.5 is not. An empty
  // fraction, as in "9999.", also passes.
  return fraction.find_first_not_of('0') == std::string_view::npos ||
         fraction.find_first_not_of('9') == std::string_view::npos;
}

double ExportNumber(const std::vector<std::string>& fields, int column) {
  if (column < 0 || column >= static_cast<int>(fields.size())) return NoValue;
  const std::string& f = fields[static_cast<std::size_t>(column)];
  return IsDummyField(f) ? NoValue : FieldNumber(f);
}

}  // namespace qv
