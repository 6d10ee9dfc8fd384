#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/sensitivity_kernel.h"
#include "platform/messages.h"

// The derivative of every datum with respect to every model cell, for the layered
// inversion, which chains them to its own boundary and layer parameters.
namespace qv {
namespace {

// The model already holds its water rows (their depths are negative).
bool HasWaterRows(const ResForwardInvers& calc) {
  return calc.waterRows > 0 && !calc.gridDepth.IsEmpty() && calc.gridDepth[0] < 0.0;
}

}  // namespace

bool ResForwardInvers::CalcLayeredForwardSens(bool setUp) {
  crossGradientJoint = false;
  const bool water = waterLevel != NoValue;
  if (setUp) {
    receiverTotal = DatumCount(data);
    // Every cell its own parameter: one group of one cell per model row, the whole grid
    // (no cut, nothing fixed, no grouping of cut-off cells) in the smoothness style.
    const int rows = model.IsEmpty() ? 0 : model[0].Length();
    cellGroups = Points(rows);
    for (int j = 0; j < rows; ++j) cellGroups[j] = {1, j};
    cellFixed = ararofboolM();
    const std::int32_t style = inversionStyle;
    const CalcSettings kept = settings_;
    inversionStyle = 0;
    WholeModel = true;
    settings_.Groupcells1 = false;
    // A model without its water rows yet (they are put in below) has no water band to
    // leave out.
    if (!HasWaterRows(*this)) settings_.InvertWater = true;
    const bool assigned = AssignCellsFromPolygons();
    inversionStyle = style;
    settings_ = kept;
    WholeModel = false;
    if (!assigned) return false;
    // The mesh's cells count the water rows; the map does not while they are still out.
    BuildParamElements(*this, cellMap.parameterCells.Length(),
                       water && !HasWaterRows(*this) ? waterRows : 0);
  }
  if (water && !HasWaterRows(*this)) SetupPaddedGrid(false, false);

  const int count = cellMap.parameterCells.Length();
  const int N = receiverTotal;
  if (!ForwardArraysReady()) return false;
  if (DatumCount(data) != N || ParamElements.Length() != count ||
      std::any_of(data.begin(), data.end(),
                  [](const source& s) { return s.dvCalc.Length() < ReceiverCount(s); })) {
    platform::ShowMessage(
        "The cell sensitivities need a forward calculation of the current model and its "
        "parameters: nothing was calculated.",
        platform::MessageKind::Error);
    return false;
  }
  ClearJacobianColumns(*this, count, N);

  SensitivityKernel kernel(*this);
  SizeSensitivityFields(*this, kernel);

  for (int i = 0; i < waves.Length(); ++i) {
    ZeroBand(bandA);
    if (secondaryScheme) ZeroBand(bandU);
    wave = waves[i];
    AssembleWave();
    const BandFactorResult factor = FactorBand();
    if (factor.Singular()) {
      ReportSingularSystem(factor, i);
      return false;
    }
    SolveSensitivityFields(*this, kernel);

    kernel.SetWave(i);
    for (WorkerSlot& slot : workerSlots) slot.sensWaveIndex = i;
    RunParallel(TaskSensitivities, count, [&](int first, int last, int) {
      SensitivityKernel::Scratch scratch;
      std::vector<double> acc(static_cast<std::size_t>(N));
      for (int p = first; p <= last; ++p) {
        std::fill(acc.begin(), acc.end(), 0.0);
        kernel.Accumulate(ParamElements[p], acc.data(), scratch);
        float* column = JacobianColumns[p]->Data();
        for (int d = 0; d < N; ++d) column[d] = static_cast<float>(column[d] + acc[d]);
      }
    });
  }

  // d ln|V| / d rho = -(dV/dsigma) / (V rho^2); in IP mode d eta_a / d eta =
  // -(V' / V^2) (dV/dsigma) / rho. V carries the sign of the forward's sums; the model's
  // rows count the water rows the map may lack.
  const int mapRows = cellMap.cellParameter.Length();
  const int rowShift = model.IsEmpty() ? 0 : std::max(0, model[0].Length() - mapRows);
  std::vector<double> v, other;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      double raw = j < s.sumA.Length() ? s.sumA[j] : 1.0;
      if (s.bIndex != NoElectrode && j < s.sumB.Length()) raw -= bCurrentFactor * s.sumB[j];
      const double sign = settings_.SignedResistanceData ? (s.dvCalc[j] < 0.0 ? -1.0 : 1.0)
                                                         : (raw < 0.0 ? -1.0 : 1.0);
      v.push_back(sign * std::abs(s.dvCalc[j]));
      other.push_back(j < s.dvCalcAlt.Length() ? sign * std::abs(s.dvCalcAlt[j]) : 0.0);
    }
  for (const int p : cellMap.usedParameters) {
    const IntPoint cell = cellMap.parameterCells[p][0];
    const int c = cell.x, r = cell.y + rowShift;
    float* column = JacobianColumns[p]->Data();
    if (ipMode == 1) {
      const double rho = modelRes[c][r];
      for (int d = 0; d < N; ++d)
        column[d] = static_cast<float>(
            column[d] * (-other[static_cast<std::size_t>(d)] /
                         (v[static_cast<std::size_t>(d)] * v[static_cast<std::size_t>(d)] * rho)));
    } else {
      const double rho = model[c][r];
      for (int d = 0; d < N; ++d)
        column[d] = static_cast<float>(-column[d] / v[static_cast<std::size_t>(d)] / (rho * rho));
    }
  }
  return true;
}

}  // namespace qv
