#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The records of the time-domain calculation object. Several share their names with
// records of the resistivity engine but have layouts of their own, so they live in a
// namespace of their own and never mix with the engine's.
namespace qv::td {

// Per receiver: the wavenumber weight sets of its four electrode pairs and its apparent
// parameters.
struct grpar {
  std::int32_t AM = 0;
  std::int32_t BM = 0;
  std::int32_t AN = 0;
  std::int32_t BN = 0;
  arofdoubleM ApparentParams;
};

// One current-electrode pair and its receivers. Per-receiver arrays are indexed by
// receiver, per-channel tables by [receiver][channel].
struct source {
  std::int32_t AIndex = -1;  // electrode index of A; -1 = none
  std::int32_t BIndex = -1;  // electrode index of B; -1 = none
  arofintM MIndexes;         // M electrode per receiver; -1 = none
  arofintM NIndexes;         // N electrode per receiver; -1 = none
  arofboolM Active;          // the receiver takes part in the resistivity fit
  DynArray<grpar> Receivers;
  arofdoubleM DCObs;   // observed DC value
  arofdoubleM DCCalc;  // calculated DC value (a copy of DCObs until the first forward)
  // Re V at the first frequency with its sign (DCCalc may hold its absolute value, and the
  // calculated decays are then turned with it: ResForwardInversTD::TurnDecaysToDataSign).
  arofdoubleM DCSigned;
  arofdoubleM DCObs2;  // the data set's second DC value
  arofdoubleM DCCalc2;
  ararofdoubleM ChannelCalc;      // calculated value per channel; NoValue = none
  ararofdoubleM ChannelObs;       // observed value per channel; NoValue = missing
  arofdoubleM Weights;            // weight per receiver from the data set
  ararofintM IndexGrid;           // used by the forward solution
  arofcomplexM APotential;        // wavenumber sums of the A electrode per receiver
  arofcomplexM BPotential;        // and of the B electrode
  ararofcomplexM FreqField;       // potential per channel at the frequency
  ararofcomplexM Freq3Field;      // and at three times the frequency
  ararofintM DataIndex;           // row in the inverted data vector; -1 = not inverted
  ararofintM RefChannel;          // reference channel for data kinds 2 and 3; -1 = none
  std::int32_t FirstDataRow = 0;  // sensitivity row of the first receiver
};
using Asource = DynArray<source>;

// One electrode: its position (x first) as copied from the data set's electrode list,
// its mesh node and its interpolation weights (node index in re, weight in im).
struct elecrec {
  double Position[3] = {};  // as the data set's electrode list holds them, x first
  std::int32_t Node = 0;
  std::uint8_t Flag = 0;
  arofcomplexM NodeWeights;
};
using elecarray = DynArray<elecrec>;

// One rectangular mesh cell: the upper triangle of its 4 x 4 stiffness matrix in row
// order (0-0, 0-1, 0-2, 0-3, 1-1, 1-2, 1-3, 2-2, 2-3, 3-3), its mass coefficients, its
// corner nodes (ordered so that the edges 0-1, 1-3 and 3-2 can lie on the outer
// boundary) and its column and row in the model grids.
struct trrec {
  double Stiffness[10] = {};
  double MassDiagonal = 0.0;
  double MassOffDiagonal = 0.0;
  std::int32_t Nodes[4] = {};
  std::int32_t Extra[2] = {};
  std::int32_t Column = 0;
  std::int32_t Row = 0;
};
using artr = DynArray<trrec>;

// One mesh node; Boundary is non-zero on the outer boundary.
struct noderec {
  double X = 0.0;
  double Z = 0.0;
  std::int32_t Boundary = 0;
};
using arnode = DynArray<noderec>;

// A (lower, upper) pair of physical bounds.
struct boundpair {
  double Lower = 0.0;
  double Upper = 0.0;
};
using amrec = DynArray<boundpair>;

// One neighbour entry of the smoothness operator of a model parameter.
struct filtrec {
  std::int32_t Neighbour = 0;  // neighbour parameter index
  std::int32_t Direction = 0;  // direction class 1..8
  double Weight = 0.0;
  double RobustWeight = 0.0;
};
using arfilt = DynArray<DynArray<filtrec>>;

}  // namespace qv::td
