#pragma once

#include <string>

#include "dataio/import_context.h"

// Sounding files of the sibling one-dimensional program (".qxm"): the half current
// spacings AB/2, the potential spacings MN, and per sounding its position, elevation,
// apparent resistivities and, with IP, chargeabilities. They are converted into a file
// of the own measurement format beside them; nothing is loaded.

namespace qv {

// ReadQxmFile: asks the horizontal scale of the sounding positions and the first and
// last spacing to write (counted from 1), writes the file with the extension ".qvd"
// beside the sounding file and says so. Always -1: nothing is loaded. Cancelling a
// question writes nothing.
int ReadQxmFile(ImportSession& session, const std::string& fileName);

}  // namespace qv
