#pragma once

#include <cstdint>

#include "engine/coupling_operator.h"
#include "numeric/arrays.h"

// The structural coupling terms of the inversion: the cross-gradient between the main
// model and a partner model, the single correlation criterion that may replace it, the
// cross-gradient towards the grey levels of a background picture, and the layered term
// that favours laterally continuous columns. Each gives coupling values c and the sparse
// operator dc/dm; ResForwardInvers calls them on its model vector (coupling_setup.cpp).
namespace qv {

// The parameters right of and below a parameter's cells: each list without duplicates,
// without the parameter itself and without NoParameter.
struct confrec {
  arofintM Right;
  arofintM Below;
};

// Adds value to the coefficient of the row's entry for couplingRow, or appends a new
// entry; nothing for value 0, so no entry is created with coefficient 0.
void AddToCouplingRow(DynArray<CouplingEntry>& row, std::int32_t couplingRow, double value);

// Neighbour lists of every parameter 0 .. parameterCount-1 from a [row][column] map.
DynArray<confrec> BuildCouplingNeighbours(const ararofintM& cellParameter, int parameterCount);

// What the cross-gradient, correlation and image terms see: the model vector m whose
// first P entries are the main parameters (the partner's follow from P on), the
// neighbour lists, and which parameters take part.
struct CouplingInput {
  const arofdoubleM& m;
  int P = 0;
  const DynArray<confrec>& neighbours;
  const arofboolM& included;
};

// Cross-gradient values (P entries) and its operator (2P rows).
void CalcCrossGradientValues(const CouplingInput& in, arofdoubleM& c);
void CalcCrossGradientOperator(const CouplingInput& in, DynArray<DynArray<CouplingEntry>>& op);

// The correlation criterion (one value; mode 0 "Auto", 1 "Positive", 2 "Negative",
// 3 "Any") and its operator (2P rows), the derivative of the criterion formed from the sums.
void CalcCorrelationValue(const CouplingInput& in, int mode, arofdoubleM& c);
void CalcCorrelationOperator(const CouplingInput& in, int mode,
                             DynArray<DynArray<CouplingEntry>>& op);

// Image-guided cross-gradient against grey levels g (one per parameter, NoValue where
// the picture gives none): values (P entries) and operator (P rows).
void CalcImageCrossGradientValues(const CouplingInput& in, const arofdoubleM& grey, arofdoubleM& c);
void CalcImageCrossGradientOperator(const CouplingInput& in, const arofdoubleM& grey,
                                    DynArray<DynArray<CouplingEntry>>& op);

// The window of the layered term: rows firstRow .. lastRow, columns firstColumn ..
// lastColumn of the [row][column] map, column lags 1 .. largestLag; with withPartner
// the partner's values (m from P on) give a second list after the main one.
struct LayeredWindowSpec {
  const ararofintM& cellParameter;
  int firstRow = 0;
  int lastRow = -1;
  int firstColumn = 0;
  int lastColumn = -1;
  int largestLag = 2;
  bool withPartner = false;
};

// Layered coefficients: per lag and column pair 1 - the correlation of the two columns
// about the level between the first column's mean and the window mean. A window cell
// without a parameter is left out; an empty window gives no values.
void CalcLayeredValues(const LayeredWindowSpec& w, const arofdoubleM& m, int P, arofdoubleM& c);
// Its operator (P rows, 2P with the partner), by difference quotients per window cell
// with the level of each pair held.
void CalcLayeredOperator(const LayeredWindowSpec& w, const arofdoubleM& m, int P,
                         DynArray<DynArray<CouplingEntry>>& op);

}  // namespace qv
