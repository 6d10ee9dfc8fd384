#pragma once

#include <string>

#include "dataio/import_context.h"

// Sens2dInv data sets: three text files of one base name, ".gem" (electrode number, x
// and z per line), ".imp" (one measured resistance per line) and ".sen" (the electrode
// count and the electrode numbers of each measurement).

namespace qv {

// ReadSens2dInvFile: 0 when readings were read into the raw table; -1 (and nothing
// changed) when a companion file is missing or no measurement can be used.
int ReadSens2dInvFile(ImportSession& session, const std::string& fileName);

}  // namespace qv
