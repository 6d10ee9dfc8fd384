#pragma once

#include <array>
#include <vector>

#include "dataio/raw_import.h"

// The raw table of a synthetic survey designed in the survey design window: one
// pattern of readings per cable position, repeated as the cable moves along.

namespace qv {

struct SurveyDesign {
  double electrodeSpacing = 1.0;  // "Minimal separation, m"
  int cableShift = 0;             // "Cable shift, n", in electrodes
  int numberOfShifts = 0;         // "Number of shifts"
  // Electrode numbers of C1, C2, P1, P2 per reading of one cable position; -1 none.
  std::vector<std::array<int, 4>> patterns;
};

// Fills raw.RawDataTable with rows of 20 columns: for each cable position p from 0
// to numberOfShifts and each pattern in order, x = (p * cableShift + number) *
// spacing for every electrode that is not -1. Clears the water level, the y and z
// columns and HasYCoordinates; sets HasIP.
void BuildSyntheticSurveyTable(RawImport& raw, const SurveyDesign& design);

}  // namespace qv
