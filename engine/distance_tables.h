#pragma once

#include "engine/survey_records.h"
#include "numeric/arrays.h"

// The electrode-distance tables of a survey, which the wavenumber fit of the 2.5D
// transform is tuned to. Recomputed after every change of the geometry or the strike.
namespace qv {

struct DistanceTables {
  // Distinct crossline offsets |y_C - y_P| between a current and a potential electrode
  // (absolute tolerance 1e-5). The receivers' offset indexes point into it.
  arofdoubleM StrikeOffsets;
  // In-line survey: the distinct in-plane distances above 0.01 between current and
  // potential electrodes (equal within 0.1 % relative; a remote B counts for none),
  // ascending; 0.1 alone when there is none. Otherwise the distinct (distance, offset)
  // pairs above 0 (within 1e-4 in both), ascending by distance, the offsets in
  // DistanceOffsets; when there is none, distance 1.0 with the distinct offsets (within
  // 0.1).
  arofdoubleM DistanceTable;
  arofdoubleM DistanceOffsets;  // parallel to DistanceTable; all 0 in-line
  // The survey has electrodes off the profile line: more than one offset, or one that
  // is not 0.
  bool OffLineElectrodes = false;
};

// The tables of the data set for the strike angle `strike` (degrees), and every
// receiver's offsetAM, offsetBM, offsetAN and offsetBN (0 where the pair does not
// exist). The crossline coordinate of an electrode is its record's y turned towards the
// strike about the middle of the electrode list: y cos(strike) + (x - x_middle)
// sin(strike), x_middle halfway between the list's first and last x. The records' y
// stay as they are (their saved copies take the same values). Electrode positions are
// the list's x and zModel; an index outside the electrode list counts as no electrode.
DistanceTables BuildDistanceTables(Asource& data, const elecarray& electrodes, double strike);

}  // namespace qv
