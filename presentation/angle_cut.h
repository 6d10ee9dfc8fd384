#pragma once

#include "numeric/arrays.h"
#include "presentation/section_outline.h"

// The two slanted lines of "Cut by angle" and the chains of the kept area along them:
// a line starts at each outermost surface electrode and runs down at the cutting angle
// (plus the slope correction of its side) from the vertical to just below the model
// bottom; "Pseudosection bounded" trims them to the horizontal extent of the surface
// data, and a borehole survey widens them to span the buried electrodes.

namespace qv {

struct AngleCutInput {
  double eMin = 0.0, eMax = 0.0;  // x extent of the surface electrodes
  double cuttingAngle = 0.0;      // degrees from the vertical
  double slopeLeft = 0.0, slopeRight = 0.0;
  bool bounded = false;  // "Pseudosection bounded"
  bool borehole = false;
  double pseudoMinX = 0.0, pseudoMaxX = 0.0;
  double buriedMinX = 0.0, buriedMaxX = 0.0;
  int topoPointCount = 0;
};

// The path from the left start SL down the left chain, along the bottom (or through the
// crossing of the two lines) and up the right chain to the right start SR. With
// cutOffForm every bottom crossing of the left line is taken, bounded or not.
struct AngleCutPath {
  arofcomplexM path;
  complex SL{0.0, 0.0}, SR{0.0, 0.0};
};
AngleCutPath TraceAngleCut(const AngleCutInput& in, const SectionOutline& o, bool cutOffForm);

}  // namespace qv
