#pragma once

#include "dataio/raw_import.h"

// Rows that a reader puts into the raw table itself, without the own-format reader.

namespace qv {

// A row as the own-format reader starts one: every cell NoValue, except the y and z of
// the four electrodes, which are 0 (the file gives none; the column indices tell data
// preparation so).
inline arofdoubleM NewDirectRow() {
  arofdoubleM row(RawRowBaseWidth, NoValue);
  for (int e = 0; e < 4; ++e) {
    row[rawcol::FirstY + e] = 0.0;
    row[rawcol::FirstZ + e] = 0.0;
  }
  return row;
}

// Positions beyond this are no place on a survey line (and would read as remote).
inline constexpr double LargestLinePosition = 1e7;

}  // namespace qv
