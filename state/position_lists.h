#pragma once

#include <array>
#include <cstdint>

#include "numeric/arrays.h"

// The lists derived from the electrodes and the receiver records that the mesh builder,
// the calculation object and the graph views index into. Every receiver stores its
// index into SpacingLevels, ReceiverPairs and CoefficientLevels. The lists are rebuilt
// from scratch by each data set construction, geometry refresh and array-view rebuild;
// nothing edits them in place.

namespace qv {

// Array kinds are codes 0 .. 20 (compared by absolute value); ArrayKindsPresent has one
// entry per code.
inline constexpr int ArrayKindSlots = 21;

// One receiver record in flat order.
struct RecordRef {
  std::int32_t source = 0;
  std::int32_t receiver = 0;
};
using arofRecordRefM = DynArray<RecordRef>;

struct PositionLists {
  // Distinct x of the non-remote electrodes, ascending: the positions the model mesh
  // is built on.
  arofdoubleM ElectrodeXPositions;
  // The same positions, handed to the mesh constructor (during the construction also
  // the extra electrode positions).
  arofdoubleM MeshElectrodePositions;
  // Typical gap between the electrode positions (metres).
  double ElectrodeSpacing = 1.0;
  // Distinct electrode indexes used as A or B, ascending.
  arofintM CurrentElectrodeIndexes;
  // Distinct record spacings, ascending (the pseudosection levels).
  arofdoubleM SpacingLevels;
  // Distinct receiver dipole lengths, in order of first appearance.
  arofdoubleM DipoleLengths;
  // Distinct receiver pseudo-position pairs (P(M) in re, P(N) in im), by P(M).
  arofcomplexM ReceiverPairs;
  // Distinct magnitudes of the simplified geometric coefficient, by magnitude.
  arofdoubleM CoefficientLevels;
  std::array<bool, ArrayKindSlots> ArrayKindsPresent{};
  // (source, receiver) of every flat record number.
  arofRecordRefM RecordIndex;
  // Horizontal extent of the surface data (read by the cutting polygon); NoValue and
  // -NoValue when there is nothing to measure.
  double PseudoMinX = NoValue;
  double PseudoMaxX = -NoValue;
  // Range of the records' pseudo-depths that the mesh constructor and the displays use
  // (ComputePseudoDepths); NoValue when there are too few records to tell.
  double PseudoDepthMin = NoValue;
  double PseudoDepthMax = NoValue;
};

}  // namespace qv
