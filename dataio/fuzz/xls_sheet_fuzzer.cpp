// libFuzzer harness of the ".xls" reader: any bytes as a workbook. A sound reader
// either gives a grid within its limits or refuses with a reason; anything the
// sanitizers report, a crash, a hang or a runaway allocation is a finding.
// Built with -DQUARVELIN_FUZZ=ON by clang (scripts/fuzz.sh), run by hand.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "dataio/readers/xls_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::ImportGrid rows;
  std::string reason;
  const bool read =
      qv::ReadXlsBytes(std::string_view(reinterpret_cast<const char*>(data), size), rows, reason);
  // What the reader promises: a refusal says why and leaves no grid; a grid keeps to
  // the sheet limits.
  if (!read && (reason.empty() || !rows.empty())) std::abort();
  long long cells = 0;
  for (const auto& row : rows) cells += static_cast<long long>(row.size());
  if (cells > qv::kMaxSheetCells) std::abort();
  return 0;
}
