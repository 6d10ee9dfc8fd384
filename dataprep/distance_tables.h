#pragma once

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The electrode-distance tables of a survey, which the wavenumber fit of the 2.5D
// transform is tuned to. Recomputed after every change of the geometry or the strike.
namespace qv {

struct DistanceTables {
  // Distinct strike-direction offsets |y_C - y_P| between a current and a potential
  // electrode (absolute tolerance 1e-5). The receivers' offset indexes point into it.
  arofdoubleM StrikeOffsets;
  // Distinct in-plane distances r = sqrt(dx^2 + dz^2) > 0.01 between current and
  // potential electrodes (equal within 0.1 % relative); 0.1 alone when there is none.
  // Off-line: the distinct (r, offset) pairs, the offsets in DistanceOffsets.
  arofdoubleM DistanceTable;
  arofdoubleM DistanceOffsets;  // parallel to DistanceTable; all 0 in-line
  // The survey has electrodes off the profile line: more than one offset, or one that
  // is not 0.
  bool OffLineElectrodes = false;
};

// The tables of the data set for the strike angle `strike` (degrees), and every
// receiver's offsetAM, offsetBM, offsetAN and offsetBN (0 where the pair does not
// exist). The strike coordinate of an electrode is its y turned towards the strike
// about the middle of the line: y cos(strike) + (x - x_middle) sin(strike). Pairs
// with B count for the distances only when B is not a remote electrode. Electrode
// positions are the list's x and zModel, the records' y; an index outside the
// electrode list counts as no electrode.
DistanceTables BuildDistanceTables(Asource& data, const elecarray& electrodes, double strike);

}  // namespace qv
