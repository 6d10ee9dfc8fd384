#pragma once

#include "dataio/reader_table.h"

// The readers of instrument files, entered into a registry of the open dispatcher.

namespace qv {

// Terrameter text (with Syscal and Prosys exports), SuperSting ".stg" and ".urf", ABEM
// ".amp", ARES, Res2dInv (both forms), Sens2dInv and the sibling 1D program's ".qxm";
// Omega-48, Skala-48/64, SmartTEM-24 ".ip", GDD and Geosoft column files; Zonge ".fld"
// and ".avg", MAE ".tsv", LGM ".tx0", Scintrex and PASI ".gpd".
void RegisterInstrumentReaders(ReaderRegistry& readers);

}  // namespace qv
