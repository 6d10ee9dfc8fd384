#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"

// The water files that accompany AGI SuperSting data of underwater surveys: ".uwt"
// (water depths with a second depth for the electrodes and GPS positions) and ".dep"
// (water depths).

namespace qv {

struct WaterFile {
  // Water resistivity (ohm m) from a "waterres" line; 10 when the file gives none.
  double resistivity = 10.0;
  // Every line with at least two numbers, all its numbers: position along the line,
  // water depth, (".uwt") the second depth, latitude and longitude.
  std::vector<arofdoubleM> rows;
  // (position, depth) of every row and (position, second depth) of every row with a
  // third number, each sorted by position.
  arofcomplexM depths;
  arofcomplexM secondDepths;
  // The rounded number of the first line holding exactly one number; -1 when none.
  int kind = -1;
};

// Reads a water file: lines beginning with ";" are comments; a line with "waterres"
// gives the resistivity after its "=" (a single number above 0); commas count as
// blanks. A file that cannot be read gives no rows and kind -1.
WaterFile ReadWaterFile(const std::string& fileName);

// The name of a file beside `fileName` with another extension (".uwt"), or in upper
// case (".UWT") as files from other systems are often named; empty when neither exists.
std::string SiblingFile(const std::string& fileName, const std::string& lowerExtension);

}  // namespace qv
