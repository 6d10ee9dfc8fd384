#pragma once

#include <vector>

#include "engine/survey_records.h"

// The points of the "G-Res plot": every reading as resistance against its geometric
// factor, coloured by where along the line it lies (red at the start, through yellow,
// to blue at the end).

namespace qv {

struct ResistancePoint {
  double k = 0.0;
  double resistance = 0.0;
  int colorIndex = 1;  // into ResistancePlotColors, 1 .. 98
  int color = 0;       // 0x00BBGGRR
};

struct ResistancePlot {
  std::vector<ResistancePoint> observed;
  std::vector<ResistancePoint> calculated;
};

// The 101 colours from red through yellow to blue.
arofintM ResistancePlotColors();

// Observed (resObs) and calculated (dvCalc) resistances of every receiver. The axes are
// logarithmic, so a reading whose K or resistance is not positive or is the no-value
// mark is left out of its series; the colours still span every reading's position.
ResistancePlot BuildResistancePlot(const Asource& sources);

}  // namespace qv
