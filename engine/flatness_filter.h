#pragma once

#include <cstdint>

#include "numeric/arrays.h"

// The flatness filter: the roughness operator of the inversion.
//
// For every inversion parameter (in parameter order) a list of links to the neighbouring
// parameters with which it is to be smooth, and how strongly. A parameter makes its own
// links upward, leftward and diagonally upward; the neighbour then gets the opposite link
// with the same weight, so every neighbour pair is linked in both directions.
// ResForwardInvers::BuildFlatnessFilter builds it (flatness_filter.cpp); the model term
// (model_term.h) and the normal equations read it.
namespace qv {

// Model norm of the regularisation (the calculation object's modelNorm).
enum ModelNormCode : std::int32_t {
  ModelNormL1 = 0,
  ModelNormL2 = 1,
  ModelNormL0 = 2,
};

// Direction of an own link; the mirrored links of the L0 norm use 3 .. 8 (MirroredLinkKind).
enum FilterLinkKind : std::int32_t {
  LinkUp = 1,       // to the parameter above
  LinkLeft = 2,     // to the parameter on the left
  LinkUpLeft = 3,   // diagonally above on the left
  LinkUpRight = 4,  // diagonally above on the right
};

// One link of the filter.
struct FilterLink {
  std::int32_t Row = 0;     // the parameter that owns the link
  std::int32_t Col = 0;     // the neighbouring parameter
  std::int32_t Kind = 0;    // direction, 1 .. 8
  double Weight = 0.0;      // link weight, > 0
  double WorkWeight = 0.0;  // derivative weight, written by ModelTermGradient
};

using arFilterLink = DynArray<FilterLink>;
// One link list per parameter.
using arfilt = DynArray<arFilterLink>;

// The kind of the link that the neighbour gets back for an own link of `kind`: under the
// L0 norm the two directions of a pair are summed apart (own 1, 2 give 3, 4 without
// diagonal links; own 1 .. 4 give 5 .. 8 with them); under L1 and L2 the kind stays.
std::int32_t MirroredLinkKind(std::int32_t kind, std::int32_t modelNorm, bool diagonal);

// How many direction kinds the model term sums apart: 2, or 4 with diagonal links;
// doubled under the L0 norm.
int LinkDirectionCount(std::int32_t modelNorm, bool diagonal);

}  // namespace qv
