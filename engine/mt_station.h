#pragma once

#include <cstdint>
#include <string>

#include "numeric/arrays.h"

// One magnetotelluric station of the survey line with its observed and calculated data.
//
// Per-frequency arrays are indexed by the frequency index of the MT objects' angular
// frequencies; NoValue marks a missing value. Mode pairs are [0] TM (H-polarisation) and
// [1] TE (E-polarisation).
namespace qv {

struct tstation {
  std::int32_t tag = 0;  // kept for the MT data window
  // Padded-grid column at or left of the station, -1 outside the padded grid.
  std::int32_t nodeColumn = -1;
  // Per mode four (node number, weight) pairs, node number in re: the horizontal
  // derivative of the field at the station.
  arofcomplexM stencil[2];
  double x = 0.0;  // distance along the line
  double y = 0.0;  // second coordinate
  double z = 0.0;
  std::string name;
  double elevation = 0.0;  // further station data of the MT window
  // Interpolation weights between node columns nodeColumn and nodeColumn + 1.
  double w1 = 1.0;
  double w2 = 0.0;
  arofcomplexM tipperObserved;
  arofcomplexM tipperCalculated;
  arofdoubleM tipperWeights;
  arofdoubleM rhoCalculated[2];    // apparent resistivity, ohm-m
  arofdoubleM phaseCalculated[2];  // degrees
  arofdoubleM rhoObserved[2];
  arofdoubleM phaseObserved[2];
  arofdoubleM rhoWeights[2];  // a datum takes part only with a weight above 0
  arofdoubleM phaseWeights[2];
  double staticShift[2] = {0.0, 0.0};
  double savedStaticShift[2] = {0.0, 0.0};
  // Datum indexes in the MT block of the joint data vector per frequency, -1 where the
  // datum is not inverted.
  arofintM rhoIndex[2];
  arofintM phaseIndex[2];
  arofintM tipperRealIndex;
  arofintM tipperImagIndex;

  // The one-dimensional earth under the station in the layered mode: per layer its
  // resistivity (ohm-m) and, but for the last, its thickness (m); per layer the two
  // parameter nodes enclosing the station and their weights (re, im); the segment of the
  // first internal boundary under the station and its two node weights.
  arofdoubleM LayerRho;
  arofdoubleM LayerThickness;
  DynArray<IntPoint> LayerNodeSegments;
  arofcomplexM LayerNodeWeights;
  std::int32_t BoundarySegment = -1;
  std::int32_t BoundarySegmentNext = -1;
  double BoundaryWeight = 1.0;
  double BoundaryWeightNext = 0.0;
};
using tstations = DynArray<tstation>;

}  // namespace qv
