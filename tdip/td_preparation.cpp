#include "tdip/td_preparation.h"

#include <algorithm>

#include "numeric/array_helpers.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

enum GridRow { RowValue = 1, RowInvert = 2, RowMin = 3, RowMax = 4, RowSmooth = 5 };

double Scale(int p, double ipDisplayFactor) {
  return p == KindChargeability ? ipDisplayFactor : 1.0;
}

std::string LimitText(int p, double limit, double ipDisplayFactor) {
  if (limit < 0.0) return FormatValue(-limit, 1, true) + "%";
  return FormatValue(limit * Scale(p, ipDisplayFactor), 1, true);
}

double ReadLimit(int p, const std::string& text, double ipDisplayFactor, double previous) {
  if (text.find('%') != std::string::npos) {
    std::string plain = text;
    std::replace(plain.begin(), plain.end(), '%', ' ');
    const double v = FirstNumber(plain);
    return v == NoValue ? previous : -v;
  }
  const double v = FirstNumber(text);
  return v == NoValue ? previous : v / Scale(p, ipDisplayFactor);
}

ararofdoubleM Filled(const ararofdoubleM& shape, double value) {
  ararofdoubleM out = CopyDoubleMatrix(shape);
  for (arofdoubleM& column : out)
    for (double& v : column) v = value;
  return out;
}

ararofdoubleM& GridOf(TDModelGrids& g, int p) {
  switch (p) {
    case KindResistivity:
      return g.ModelRes;
    case KindChargeability:
      return g.ModelCharge;
    case KindTau:
      return g.ModelTau;
    default:
      return g.ModelExp;
  }
}

// Steps of the start model for the parameters in `which`; takeRes: copy the main
// window's resistivity.
void BuildStartModel(const std::array<bool, kColeColeKinds>& which, bool takeRes, bool takeCharge,
                     const std::array<double, kColeColeKinds>& start,
                     const TDStartModelSource& main, TDModelGrids& grids) {
  if (which[KindResistivity] && takeRes) grids.ModelRes = CopyDoubleMatrix(main.Resistivity);
  for (int p = KindChargeability; p <= KindExponent; ++p)
    if (which[p] && start[p] != NoValue) GridOf(grids, p) = CopyDoubleMatrix(grids.ModelRes);
  if (which[KindChargeability] && takeCharge && start[KindChargeability] == NoValue) {
    grids.ModelCharge = CopyDoubleMatrix(main.Polarizability);
    for (arofdoubleM& column : grids.ModelCharge)
      for (double& v : column) v = std::min(v * main.ChargeScale, 99.0);
  }
  for (int p = 0; p < kColeColeKinds; ++p)
    if (which[p] && start[p] != NoValue) GridOf(grids, p) = Filled(GridOf(grids, p), start[p]);
}

}  // namespace

TDParamGrid::TDParamGrid() {
  const char* columns[kColumns] = {"#", "r", "h", "t", "C"};
  const char* rows[kRows] = {"#", "Value", "Invert", "Min", "Max", "Smooth"};
  for (int c = 0; c < kColumns; ++c) Cells[0][c] = columns[c];
  for (int r = 0; r < kRows; ++r) Cells[r][0] = rows[r];
}

double FirstNumber(std::string_view text) {
  const arofdoubleM numbers = SplitToDoubles(text, 0);
  return numbers.IsEmpty() ? NoValue : numbers[0];
}

void FillTDParamGrid(const ResForwardInversTD& td, double ipDisplayFactor, TDParamGrid& grid) {
  for (int p = 0; p < kColeColeKinds; ++p) {
    const int c = p + 1;
    const double start = td.StartValues[p];
    grid.Cells[RowValue][c] =
        FormatValue(start == NoValue ? NoValue : start * Scale(p, ipDisplayFactor), 1, true);
    grid.Cells[RowMin][c] = LimitText(p, td.ParamLimits[p].Lower, ipDisplayFactor);
    grid.Cells[RowMax][c] = LimitText(p, td.ParamLimits[p].Upper, ipDisplayFactor);
    grid.Invert[p] = td.InvertParam[p];
    grid.Cells[RowSmooth][c] = FormatValue(td.ParamSmoothWeights[p], 1, true);
  }
  grid.DC = td.InvertResistivity;
  grid.IPDecays = td.InvertIP;
  grid.DataType = td.DataKind;
  grid.LogCoeffText = FormatValue(td.DataLogCoeff, 2, false);
  grid.PseudoLog = !td.TDLinearParams;
}

void ReadTDParamGrid(const TDParamGrid& grid, double ipDisplayFactor, ResForwardInversTD& td) {
  for (int p = 0; p < kColeColeKinds; ++p) {
    const int c = p + 1;
    td.InvertParam[p] = grid.Invert[p];
    const double start = StrToValue(grid.Cells[RowValue][c]);
    td.StartValues[p] = start == NoValue ? NoValue : start / Scale(p, ipDisplayFactor);
    td.ParamLimits[p].Lower =
        ReadLimit(p, grid.Cells[RowMin][c], ipDisplayFactor, td.ParamLimits[p].Lower);
    td.ParamLimits[p].Upper =
        ReadLimit(p, grid.Cells[RowMax][c], ipDisplayFactor, td.ParamLimits[p].Upper);
    const double smooth = StrToValue(grid.Cells[RowSmooth][c]);
    if (smooth != NoValue) td.ParamSmoothWeights[p] = smooth;
  }
  td.InvertResistivity = grid.DC;
  td.InvertIP = grid.IPDecays;
  td.DataKind = std::clamp(grid.DataType, 0, 3);
  td.DataLogCoeff = StrToValue(grid.LogCoeffText);
  td.TDLinearParams = !grid.PseudoLog;
}

void LoadTDStartModel(const std::array<double, kColeColeKinds>& startValues,
                      const TDStartModelSource& main, TDModelGrids& grids) {
  BuildStartModel({true, true, true, true}, !main.Modeling, !main.Modeling, startValues, main,
                  grids);
}

void RebuildTDStartParam(int p, const std::array<double, kColeColeKinds>& startValues,
                         const TDStartModelSource& main, TDModelGrids& grids) {
  if (p < 0 || p >= kColeColeKinds) return;
  std::array<bool, kColeColeKinds> which{};
  which[p] = true;
  BuildStartModel(which, true, !main.Modeling, startValues, main, grids);
}

bool AssignTDTimes(ResForwardInversTD& td, bool frequencyDomain, const arofdoubleM& channelTimes,
                   std::string* message) {
  const int first = frequencyDomain ? 0 : 1;
  arofdoubleM times(std::max(channelTimes.Length() - first, 0));
  for (int k = 0; k < times.Length(); ++k) {
    const double t = channelTimes[k + first];
    if (!(t > 0.0) || t == NoValue) {
      if (message)
        *message = frequencyDomain ? "Frequencies are not assigned!" : "Times are not assigned!";
      return false;
    }
    times[k] = t;
  }
  td.Times = std::move(times);
  return true;
}

void CopyTDChannels(ResForwardInversTD& td, const Asource& mainSources, int channelCount,
                    bool frequencyDomain) {
  const int channels = std::max(channelCount - 1 + (frequencyDomain ? 1 : 0), 0);
  for (int i = 0; i < td.Data.Length(); ++i) {
    td::source& s = td.Data[i];
    const int receivers = s.MIndexes.Length();
    s.ChannelCalc = ararofdoubleM(receivers);
    s.ChannelObs = ararofdoubleM(receivers);
    const DynArray<grpar>* main = i < mainSources.Length() ? &mainSources[i].receivers : nullptr;
    for (int j = 0; j < receivers; ++j) {
      s.ChannelCalc[j] = arofdoubleM(channels, NoValue);
      s.ChannelObs[j] = arofdoubleM(channels, NoValue);
      if (!main || j >= main->Length()) continue;
      const arofdoubleM& values = (*main)[j].channels;
      const double dc = j < s.DCObs.Length() ? s.DCObs[j] : NoValue;
      for (int k = 0; k < channels; ++k) {
        const int slot = frequencyDomain ? k : k + 1;
        if (slot >= values.Length() || values[slot] == NoValue) continue;
        if (frequencyDomain)
          s.ChannelObs[j][k] = values[slot];
        else if (dc != NoValue)
          s.ChannelObs[j][k] = values[slot] / 100.0 * dc;
      }
    }
  }
}

void SetTDBackground(ResForwardInversTD& td, bool showsPolarizability, double mainBackground) {
  td.BackgroundTau = td.StartValues[KindTau];
  td.BackgroundExp = td.StartValues[KindExponent];
  const double m = td.StartValues[KindChargeability];
  td.BackgroundCharge = m == NoValue ? 0.0 : m;
  const double r = td.StartValues[KindResistivity];
  td.BackgroundRes = r != NoValue ? r : showsPolarizability ? 100.0 : mainBackground;
}

void SetTDGrids(ResForwardInversTD& td, const TDModelGrids& grids) {
  td.ResGrid = CopyDoubleMatrix(grids.ModelRes);
  td.ChargeGrid = CopyDoubleMatrix(grids.ModelCharge);
  for (arofdoubleM& column : td.ChargeGrid)
    for (double& v : column) v /= 100.0;
  td.TauGrid = CopyDoubleMatrix(grids.ModelTau);
  td.ExpGrid = CopyDoubleMatrix(grids.ModelExp);
}

}  // namespace qv
