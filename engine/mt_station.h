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
};
using tstations = DynArray<tstation>;

}  // namespace qv
