#pragma once

#include <string>
#include <vector>

#include "dataio/raw_import.h"

// Electrode sequence files of instruments: which electrodes (by number) serve as A, B,
// M and N in each reading, and optionally where each numbered electrode stands.
//
// Two kinds are read, told apart by the lower-cased extension:
//  * "swi", "txt", "semc": free lines, then an electrode block after a line with "#"
//    and "x" (number, x, y, z per line) and a sequence block after a line with "#" and
//    "a" (index, A, B, M, N per line);
//  * "sem" (not "semc"): every line with at least four numbers, ";" read as a blank,
//    is a reading of A, B, M, N.
// An electrode number counts only when it lies between 0 and 999 (both excluded).

namespace qv {

struct SequenceElectrode {
  int number = 0;
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// The index of the first record with the number; 0 when none has it.
int FindElectrodeByNumber(const std::vector<SequenceElectrode>& electrodes, int number);

// Width of a row of a sequence table.
inline constexpr int SequenceRowWidth = 30;

// Reads the file into raw.RawDataTable, one row per reading: electrode positions
// from the electrode records, or (number - 1) x `electrodeSpacing` without records.
// Sets WaterLevel NoValue, the y columns as given, HasYCoordinates, HasIP and a remote
// mark for every electrode place whose number never changes. Returns the number of
// rows, or -1 (and raw unchanged) when the file cannot be opened.
int ReadSequenceFile(RawImport& raw, const std::string& fileName, double electrodeSpacing);

}  // namespace qv
