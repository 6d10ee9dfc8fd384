/*
 * Gathers the unknowns of the inversion into one vector and prepares what they and the data are
 * compared with. The vector holds the main cells, then the cross-gradient partner's cells, the
 * static shifts and the MT shifts, each block starting at its stored index. Cell values pass
 * through the transforms selected by ipMode, which also tells which parameter sits in the active
 * arrays and which in the twin ones. The transforms must therefore be configured, and the grids
 * filled, before the vector is built.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/res_forward_invers.h"

// The model vector of the inversion, the scale on which each datum's misfit is
// measured, the reference of the focused inversion, and the exchange of the
// resistivity and IP working sets.
namespace qv {
namespace {

// The smallest pseudo-log scale of a datum.
constexpr double kSmallestNormScale = 1e-6;

// The first cell speaks for its whole parameter group. A group that is empty or starts outside the
// grid reports found = false, and the 0.0 returned then is no value to use.
double FirstCellValue(const ararofdoubleM& grid, const Points& cells, bool& found) {
  found = !cells.IsEmpty() && cells[0].x >= 0 && cells[0].x < grid.Length() && cells[0].y >= 0 &&
          cells[0].y < grid[cells[0].x].Length();
  return found ? grid[cells[0].x][cells[0].y] : 0.0;
}

}  // namespace

// The partner background is rebuilt first because the partner entries below are divided by it.
void ResForwardInvers::BuildParameterVector() {
  if (crossGradientJoint && BackgroundVelocityOff) BuildPartnerBackground();
  const int P = parameterCount;
  modelVector = arofdoubleM(P);
  const arPoints& groups = cellMap.parameterCells;
  const bool ip = ipMode == 1;
  bool found = false;
  for (int i = 0; i < groups.Length() && i < P; ++i) {
    const double v = FirstCellValue(model, groups[i], found);
    if (found) modelVector[i] = ip ? IPToModel(v) : ResToModel(v);
  }
  if (crossGradientJoint)
    for (int i = 0; i < groups.Length() && MainParameterCount + i < P; ++i) {
      const double v = FirstCellValue(partnerGrid, groups[i], found);
      if (!found) continue;
      double entry = v;
      if (BackgroundVelocityOff) {
        bool hasBackground = false;
        // With a background the unknown is the log ratio to it: 0.0005 over 0.0004 gives ln 1.25 =
        // 0.223, and a cell equal to its background gives 0. A missing background makes the
        // divisor 0, and the next line drops that result.
        entry = std::log(v / FirstCellValue(partnerBackground, groups[i], hasBackground));
        if (!hasBackground) continue;
      }
      modelVector[MainParameterCount + i] = entry;
    }
  for (int j = std::max(firstStaticShift, 0); j < std::min(firstMTStaticShift, P); ++j)
    if (j - firstStaticShift < staticShifts.Length())
      modelVector[j] = staticShifts[j - firstStaticShift];
  if (settings_.MTJoint) {
    const MTTerm& mt = *MagnetotelluricTerm();
    for (int k = 0; k < mt.ParameterCount() && firstMTStaticShift + k < P; ++k)
      modelVector[firstMTStaticShift + k] = mt.Shift(k);
  }
}

void ResForwardInvers::SetDataNormKinds() {
  const bool signedData = settings_.SignedResistanceData;
  // The scale is chosen in the first iteration and reused later, so it does not drift as the model
  // changes.
  if (signedData && IterationNumber <= 1) {
    const double factor = resistancePseudoLogFactor;
    if (!settings_.Automaticsresscale1 && factor > 0.0 && factor != NoValue) {
      SignedResistanceScale = factor;
    } else {
      // While IP is active the resistances wait in the twin slots.
      arofdoubleM values;
      for (const source& s : data) {
        const arofdoubleM& resistances = ipMode == 1 ? s.resObsAlt : s.resObs;
        for (int j = 0; j < std::min(ReceiverCount(s), resistances.Length()); ++j)
          if (resistances[j] != NoValue) values.Append(resistances[j]);
      }
      SignedResistanceScale = host_->PseudoLogCoefficient(values);
    }
  }
  const double c = std::max(kSmallestNormScale, SignedResistanceScale);
  const int count = DatumCount(data);
  if (normKinds.Length() != count) normKinds = arofintM(count);
  if (normScales.Length() != count) normScales = arofdoubleM(count);
  // q numbers the data source by source and receiver by receiver. It advances for short arrays
  // too: their missing values read as 0, which leads to kind 1 in both branches.
  int q = 0;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j, ++q) {
      const double o = j < s.resObs.Length() ? s.resObs[j] : 0.0;
      const double d = j < s.dvCalc.Length() ? s.dvCalc[j] : 0.0;
      if (signedData) {
        // Signed data need both values positive for kind 0, whereas unsigned data need them just
        // nonzero. Observed 2 with calculated -0.5 is thus kind 1 here and kind 0 in the branch
        // below.
        normKinds[q] = dataNormSelector != -1 && d > 0.0 && o > 0.0 ? 0 : 1;
        normScales[q] = c;
      } else if (d != 0.0 && o != 0.0) {
        normKinds[q] = 0;
      } else {
        normKinds[q] = 1;
        normScales[q] = c;
      }
    }
}

// A focusing grid of the model's shape takes precedence: its group means are used as they stand,
// without a transform, and setupChoice is cleared so that FocusingFromOtherGrid turns false.
// Failing that, a nonzero setupChoice takes the other parameter's grid, and with 0 the existing
// reference is kept.
void ResForwardInvers::SetFocusingReference() {
  if (inversionStyle != 4) return;
  const int P = parameterCount;
  const arPoints& groups = cellMap.parameterCells;
  bool sameShape = focusingModelGrid.Length() == model.Length();
  for (int i = 0; sameShape && i < model.Length(); ++i)
    sameShape = focusingModelGrid[i].Length() == model[i].Length();
  if (sameShape && !model.IsEmpty()) {
    focusingReference = arofdoubleM(P);
    for (int i = 0; i < groups.Length() && i < P; ++i) {
      double sum = 0.0;
      // The cell indexes are not tested here; the shape comparison above is what makes the model's
      // cells valid in this grid.
      for (const IntPoint& cell : groups[i]) sum += focusingModelGrid[cell.x][cell.y];
      if (!groups[i].IsEmpty()) focusingReference[i] = sum / groups[i].Length();
    }
    setupChoice = 0;
    return;
  }
  if (setupChoice == 0) return;
  // The other parameter's grid: resistivity in IP mode, polarizability otherwise.
  focusingReference = arofdoubleM(P);
  bool found = false;
  for (int i = 0; i < groups.Length() && i < P; ++i) {
    const double v = FirstCellValue(modelRes, groups[i], found);
    if (found) focusingReference[i] = ipMode == 1 ? ResToModel(v) : IPToModel(v);
  }
}

bool ResForwardInvers::FocusingFromOtherGrid() const {
  return inversionStyle == StyleFocused && setupChoice != 0;
}

// A second call undoes the first. ipMode is not changed here, yet the conversions and
// SetDataNormKinds rely on it to know which set is active, so the two must change together.
void ResForwardInvers::SwapParameterSets() {
  for (source& s : data) {
    std::swap(s.appObs, s.appObsAlt);
    std::swap(s.resObs, s.resObsAlt);
    std::swap(s.appCalc, s.appCalcAlt);
    std::swap(s.dvCalc, s.dvCalcAlt);
  }
  std::swap(model, modelRes);
}

}  // namespace qv
