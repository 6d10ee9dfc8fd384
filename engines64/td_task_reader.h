#pragma once

#include <string>
#include <string_view>

#include "engines64/calc_file_reader.h"
#include "engines64/td_state.h"

// Reading the time-domain engine's task "calc64.bin" (its 62 items in their fixed order)
// and checking every count and index a later phase relies on.
namespace qv::engine64::td {

// Reads the task from the file's bytes into `st` and checks it. Throws TaskError naming
// the item and the reason; `st` is then partly read and must not be used.
void ReadCalcTaskTD(StateTD& st, std::string_view bytes);
// The same from a file.
void ReadCalcFileTD(StateTD& st, const std::string& fileName);
// The checks alone (grids, indexes, tables); throws TaskError.
void CheckTaskTD(const StateTD& st);

}  // namespace qv::engine64::td
