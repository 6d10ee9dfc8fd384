/*
 * Passes the run's model, neighbour lists and parameter mask to the free functions that compute
 * the coupling terms, and keeps their results in the run's operators. BuildCouplingTerms drives
 * this for the current model, filling values and operator columns before it asks for the gradient;
 * SubtractCouplingGradients then takes the weighted gradients off the main one.
 * BuildCouplingNeighbours has to come first, because the cross-gradient and image terms read its
 * lists. Those two terms and the correlation share crossGradientOperator, while the layered term
 * has its own.
 */
#include <algorithm>

#include "engine/coupling_terms.h"
#include "engine/res_forward_invers.h"

// The run's side of the structural coupling terms: which parameters take part, the
// window of the layered term, and the values, operators and gradients of one iteration.
namespace qv {
namespace {

// Grey-level slot and slot count of a parameter in ImageWeights.
constexpr int kGreySlot = 4, kImageSlots = 5;

}  // namespace

// The lists are indexed by parameter number, so they must be rebuilt whenever cellMap changes. The
// qv:: prefix is needed here and below because the member hides the free function of the same
// name.
void ResForwardInvers::BuildCouplingNeighbours() {
  CouplingNeighbours =
      qv::BuildCouplingNeighbours(cellMap.cellParameter, cellMap.parameterCells.Length());
}

// Starts with every parameter included and drops one as soon as a single one of its cells lies
// outside the allowed region, so a block straddling the limit is out as a whole. A parameter
// without cells stays in unless it is marked in ElectrodeCells.
arofboolM ResForwardInvers::CouplingIncludedParameters() const {
  const CalcSettings& s = settings_;
  const ararofintM& map = cellMap.cellParameter;
  const int P = cellMap.parameterCells.Length();
  const int lastRow = map.High();
  const int lastColumn = map.IsEmpty() ? -1 : map[0].High();
  // The last row still allowed: with lastRow 19, 2 rows off and 3 pad rows in a whole model it is
  // 14, so row 15 is out.
  const int bottomLimit = lastRow - s.CouplingBottomOffRows - (WholeModel ? padRows : 0);
  const bool cutOff = s.OFFoutofcut1 && !s.Groupcells1;
  const ararofboolM& inside = cellMap.insideCut;
  arofboolM included(P, true);
  for (int p = 0; p < P; ++p) {
    if (BuriedElectrodes && p < ElectrodeCells.Length() && ElectrodeCells[p]) {
      included[p] = false;
      continue;
    }
    for (const IntPoint& cell : cellMap.parameterCells[p]) {
      const int r = cell.y, c = cell.x;
      bool out = r < s.CouplingTopOffRows || r > bottomLimit;
      // With 4 side columns and lastColumn 29, columns 4 to 25 remain.
      if (WholeModel) out = out || c < AbsorbedSideColumns || c > lastColumn - AbsorbedSideColumns;
      // A cell beyond the extent of the insideCut mask is not treated as cut off.
      if (cutOff && r >= 0 && r < inside.Length() && c >= 0 && c < inside[r].Length())
        out = out || !inside[r][c];
      if (out) {
        included[p] = false;
        break;
      }
    }
  }
  return included;
}

// With Alernativecriteria1 the correlation replaces the cross-gradient and c has one element
// instead of one per parameter. CalcCrossGradientOperator tests the same switch, so that the rows
// named in its columns exist in the values.
void ResForwardInvers::CalcCrossGradient(const arofdoubleM& m, arofdoubleM& c) const {
  if (settings_.Alernativecriteria1) return CalcCorrelation(m, c);
  const arofboolM included = CouplingIncludedParameters();
  CalcCrossGradientValues({m, cellMap.parameterCells.Length(), CouplingNeighbours, included}, c);
}

void ResForwardInvers::CalcCrossGradientOperator(const arofdoubleM& m) {
  if (settings_.Alernativecriteria1) return CalcCorrelationOperator(m);
  const arofboolM included = CouplingIncludedParameters();
  qv::CalcCrossGradientOperator({m, cellMap.parameterCells.Length(), CouplingNeighbours, included},
                                crossGradientOperator.columns);
}

void ResForwardInvers::CalcCorrelation(const arofdoubleM& m, arofdoubleM& c) const {
  const arofboolM included = CouplingIncludedParameters();
  CalcCorrelationValue({m, cellMap.parameterCells.Length(), CouplingNeighbours, included},
                       settings_.CorrelationMode, c);
}

void ResForwardInvers::CalcCorrelationOperator(const arofdoubleM& m) {
  const arofboolM included = CouplingIncludedParameters();
  qv::CalcCorrelationOperator({m, cellMap.parameterCells.Length(), CouplingNeighbours, included},
                              settings_.CorrelationMode, crossGradientOperator.columns);
}

namespace {

arofdoubleM GreyLevels(const arofdoubleM& imageWeights, int P) {
  arofdoubleM grey(P, NoValue);
  for (int p = 0; p < P; ++p) {
    // The grey level of parameter 2 is at 5 * 2 + 4 = 14. A slot beyond the array leaves NoValue,
    // which makes the image term skip that parameter.
    const int slot = kImageSlots * p + kGreySlot;
    if (slot < imageWeights.Length()) grey[p] = imageWeights[slot];
  }
  return grey;
}

}  // namespace

void ResForwardInvers::CalcImageCrossGradient(const arofdoubleM& m, arofdoubleM& c) const {
  const int P = cellMap.parameterCells.Length();
  const arofboolM included = CouplingIncludedParameters();
  CalcImageCrossGradientValues({m, P, CouplingNeighbours, included}, GreyLevels(ImageWeights, P),
                               c);
}

// Replaces the columns of crossGradientOperator with P columns, not 2P, since the grey levels are
// fixed data and only the main model is differentiated.
void ResForwardInvers::CalcImageCrossGradientOperator(const arofdoubleM& m) {
  const int P = cellMap.parameterCells.Length();
  const arofboolM included = CouplingIncludedParameters();
  qv::CalcImageCrossGradientOperator({m, P, CouplingNeighbours, included},
                                     GreyLevels(ImageWeights, P), crossGradientOperator.columns);
}

namespace {

// Both window limits are inclusive. The top is counted from below the water rows: 1 water row and
// 2 rows off give firstRow 3. An empty map gives a last column below the first, for which the walk
// over the window visits nothing.
LayeredWindowSpec LayeredWindowOf(const ararofintM& map, const CalcSettings& s, int waterRows,
                                  bool wholeModel, int padRows, int sideColumns, bool joint) {
  LayeredWindowSpec w{map};
  const int lastColumn = map.IsEmpty() ? -1 : map[0].High();
  w.firstRow = waterRows + s.LayeredTopOffRows;
  w.lastRow = map.High() - (wholeModel ? padRows : 0);
  w.firstColumn = wholeModel ? sideColumns : 0;
  w.lastColumn = lastColumn - (wholeModel ? sideColumns : 0);
  w.largestLag = s.LayeredWindow;
  w.withPartner = joint;
  return w;
}

}  // namespace

void ResForwardInvers::CalcLayeredCoefficients(const arofdoubleM& m, arofdoubleM& c) const {
  CalcLayeredValues(LayeredWindowOf(cellMap.cellParameter, settings_, waterRows, WholeModel,
                                    padRows, AbsorbedSideColumns, crossGradientJoint),
                    m, cellMap.parameterCells.Length(), c);
}

// Uses the same window arguments as CalcLayeredCoefficients; a difference between the two would
// shift the row numbers against the values.
void ResForwardInvers::CalcLayeredOperator(const arofdoubleM& m) {
  qv::CalcLayeredOperator(LayeredWindowOf(cellMap.cellParameter, settings_, waterRows, WholeModel,
                                          padRows, AbsorbedSideColumns, crossGradientJoint),
                          m, cellMap.parameterCells.Length(), layeredOperator.columns);
}

void ResForwardInvers::BuildCouplingTerms() {
  // Emptied first, so that a term that is switched off keeps no gradient from an earlier model.
  crossGradientTermGradient = arofdoubleM();
  layeredTermGradient = arofdoubleM();
  if (crossGradientJoint) {
    CalcCrossGradient(modelVector, crossGradientOperator.values);
    CalcCrossGradientOperator(modelVector);
    CrossGradientGradient(crossGradientOperator.values, crossGradientTermGradient);
  }
  if (settings_.LayeredTerm) {
    CalcLayeredCoefficients(modelVector, layeredOperator.values);
    CalcLayeredOperator(modelVector);
    LayeredTermGradient(layeredOperator.values, layeredTermGradient);
  }
  // Writes to the same values and columns as the cross-gradient block above, and replaces them if
  // both flags are set.
  if (ImageGuidedJoint) {
    CalcImageCrossGradient(modelVector, crossGradientOperator.values);
    CalcImageCrossGradientOperator(modelVector);
    CrossGradientGradient(crossGradientOperator.values, crossGradientTermGradient);
  }
}

}  // namespace qv

namespace qv {

// Changes the gradient in place, so it may run only once after ScaleJacobianColumns has set it
// afresh; a second call would subtract the terms again.
void ResForwardInvers::SubtractCouplingGradients() {
  if (!gradient) return;
  auto subtract = [&](const arofdoubleM& g, double w) {
    // The shorter length bounds the loop, so an empty term gradient changes nothing.
    for (int i = 0; i < std::min(g.Length(), gradient->Length()); ++i)
      if (g[i] != 0.0) gradient->SetValue(i, static_cast<float>(gradient->GetValue(i) - w * g[i]));
  };
  if (crossGradientJoint || ImageGuidedJoint)
    subtract(crossGradientTermGradient, settings_.CrossGradientWeight);
  if (settings_.LayeredTerm) subtract(layeredTermGradient, settings_.LayeredTermWeight);
}

}  // namespace qv
