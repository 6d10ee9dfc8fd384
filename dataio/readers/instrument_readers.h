#pragma once

#include "dataio/reader_table.h"

// The readers of instrument files, entered into a registry of the open dispatcher.

namespace qv {

// Terrameter text (with Syscal and Prosys exports), SuperSting ".stg" and ".urf".
void RegisterInstrumentReaders(ReaderRegistry& readers);

}  // namespace qv
