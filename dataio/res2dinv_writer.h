#pragma once

#include <string>

#include "engine/survey_records.h"

// The data file of the outside inversion program Res2dInv in its general-array layout
// (array type 11) with the topography as a separate list.

namespace qv {

// What the writer reads (the records in the layout of resistivity mode).
struct Res2dInvContent {
  const Asource& sources;
  const elecarray& electrodes;
  const arofcomplexM& topoPoints;
  bool hasIP = false;
};

// The file's text: the title, the unit spacing (the smallest MN, AB or AM distance), the
// array type 11 with the sub-type of the electrode count (2, 6 or 15 for two, three or
// four electrodes; no line for mixed counts), the readings by electrode x (observed:
// those with a value; calculated: all), with IP the chargeabilities in mV/V, the
// electrodes' surface elevations when there are at least three topography points, and
// five lines "0". The values are apparent resistivities on flat ground and resistances
// (measurement type 1) over topography, where an apparent resistivity read back would
// be taken for one of flat ground.
std::string Res2dInvText(const Res2dInvContent& content, bool observed);

// WriteRes2dInvFile: the text written as the file (beside it first, then renamed over
// it). False after a message; the file is then unchanged.
bool WriteRes2dInvFile(const std::string& fileName, const Res2dInvContent& content, bool observed);

}  // namespace qv
