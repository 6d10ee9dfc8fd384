#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/complex_band.h"
#include "platform/messages.h"
#include "tdip/complex_kernels.h"
#include "tdip/res_forward_invers_td.h"

// The sensitivities of the full-waveform inversion by the adjoint method: one unit-source
// field per electrode and wavenumber on the forward's factor, the derivative of every
// receiver potential with respect to the conductivity of each parameter group from the
// cell matrices, then the chain rule through the Cole-Cole conductivity, the time filter
// and the data and parameter transforms.
namespace qv {

namespace {

// The 2.5D sum of the potentials is scaled by 2/pi; the adjoint fields carry half the
// node weights, hence 4/pi for the derivatives.
constexpr double kFourOverPi = 4.0 / M_PI;

complex ComplexPower(double x, double c) {
  // (i x)^c for x > 0.
  const double r = std::pow(x, c), a = c * M_PI / 2.0;
  return {r * std::cos(a), r * std::sin(a)};
}

// The four node values of a field at a cell's corners.
void Gather(const arofcomplexM& field, const td::trrec& cell, complex out[4]) {
  for (int k = 0; k < 4; ++k) {
    const int n = cell.Nodes[k];
    out[k] = n >= 0 && n < field.Length() ? field[n] : complex{0.0, 0.0};
  }
}

// r := K u for the real symmetric cell matrix K.
void CellProduct(const double a[16], const complex u[4], complex r[4]) {
  for (int i = 0; i < 4; ++i) {
    complex s{0.0, 0.0};
    for (int j = 0; j < 4; ++j) ComplexAccumulate(s, RealMulComplex(a[4 * i + j], u[j]));
    r[i] = s;
  }
}

}  // namespace

void ResForwardInversTD::BuildSensitivityTables() {
  int row = 0;
  for (td::source& r : Data) {
    r.FirstDataRow = row;
    row += r.MIndexes.Length();
  }
  // The per-record scheme when records do not clearly outnumber the current electrodes
  // and one weight set serves every pair.
  const int sets = window_.HasYCoordinates ? WavenumberWeights.Length() : 1;
  TDSourceRecords = ararofintM();
  if (!(1.5 * (SourceElectrodes.Length() - 1) >= Data.Length() - 1 && sets <= 1)) {
    TDSourceRecords = ararofintM(SourceElectrodes.Length());
    for (int e = 0; e < SourceElectrodes.Length(); ++e)
      for (int r = 0; r < Data.Length(); ++r) {
        const int a = Data[r].AIndex, b = Data[r].BIndex;
        if ((a != -1 && a == SourceElectrodes[e]) || (b != -1 && b == SourceElectrodes[e]))
          TDSourceRecords[e].Append(r);
      }
  }
  // The mesh cells of every parameter group.
  TDParamElements = ararofintM(CellsPerParam);
  ararofintM groupOf;
  const int columns = ResGrid.Length(), rows = columns > 0 ? ResGrid[0].Length() : 0;
  groupOf = ararofintM(columns);
  for (int c = 0; c < columns; ++c) groupOf[c] = arofintM(rows, -1);
  for (int i = 0; i < CellsPerParam && i < ParamGroup.Length(); ++i) {
    const int g = ParamGroup[i];
    if (g < 0 || g >= ParamCells.Length()) continue;
    for (const IntPoint c : ParamCells[g])
      if (c.x >= 0 && c.x < columns && c.y >= 0 && c.y < rows) groupOf[c.x][c.y] = i;
  }
  for (int e = 0; e < Elements.Length(); ++e) {
    const td::trrec& cell = Elements[e];
    if (cell.Column < 0 || cell.Column >= columns || cell.Row < 0 || cell.Row >= rows) continue;
    const int i = groupOf[cell.Column][cell.Row];
    if (i >= 0) TDParamElements[i].Append(e);
  }
  TDRowVectors = arTSSEVector(ParamCount);
  for (TSSEVectorRef& v : TDRowVectors) v = std::make_shared<TSSEVector>(DataCount);
  TDPotentialSens = DynArray<arofcomplexM>(CellsPerParam);
  for (arofcomplexM& v : TDPotentialSens) v = arofcomplexM(ReceiverCount);
  TDElectrodeFields = DynArray<arofcomplexM>(TDElectrodes.Length());
  for (arofcomplexM& v : TDElectrodeFields) v = arofcomplexM(NodeCount);
  if (SolverVectors.Length() != 7 || !SolverVectors[0] ||
      SolverVectors[0]->Length() != ParamCount) {
    SolverVectors = arTSSEVector(7);
    for (TSSEVectorRef& v : SolverVectors) v = std::make_shared<TSSEVector>(ParamCount);
  }
}

void ResForwardInversTD::ElectrodeFieldItem(int e) {
  arofcomplexM& u = TDElectrodeFields[e];
  ElectrodeRightHandSide(e, u);
  SolveBandLDLT(TDBandMatrix, u, u);
}

void ResForwardInversTD::GroupSensitivityItem(int g, int s) {
  arofcomplexM& out = TDPotentialSens[g];
  const int electrodes = TDElectrodeFields.Length();
  std::vector<complex> nodes(static_cast<size_t>(electrodes) * 4);
  auto at = [&](int e) -> const complex* {
    return e >= 0 && e < electrodes ? &nodes[static_cast<size_t>(e) * 4] : nullptr;
  };
  const double w0 = WavenumberWeightSet(0, s);
  double a[16];
  complex t[4], r[4];
  for (const int element : TDParamElements[g]) {
    const td::trrec& cell = Elements[element];
    ElementMatrixTD(cell, a);
    for (int e = 0; e < electrodes; ++e) Gather(TDElectrodeFields[e], cell, &nodes[e * 4]);
    auto receiverTerm = [&](const td::source& rec, int j, const complex* rr) {
      const complex* gm = at(rec.MIndexes[j]);
      const int n = j < rec.NIndexes.Length() ? rec.NIndexes[j] : -1;
      const complex* gn = at(n);
      if (!gm) return complex{0.0, 0.0};
      return gn ? CDotDiff4(gm, rr, gn) : CDot4(rr, gm);
    };
    if (TDSourceRecords.IsEmpty()) {
      for (const td::source& rec : Data) {
        const complex* ua = at(rec.AIndex);
        const complex* ub = at(rec.BIndex);
        if (!ua) continue;
        if (ub)
          CSub4(t, ua, ub);
        else
          std::copy(ua, ua + 4, t);
        CellProduct(a, t, r);
        for (int j = 0; j < rec.MIndexes.Length(); ++j) {
          const int q = rec.FirstDataRow + j;
          if (q >= out.Length()) break;
          ComplexAccumulate(out[q], RealMulComplex(-w0 * kFourOverPi, receiverTerm(rec, j, r)));
        }
      }
      continue;
    }
    const bool oneSet = !window_.HasYCoordinates || WavenumberWeights.Length() <= 1;
    for (int p = 0; p < TDSourceRecords.Length(); ++p) {
      const int e = SourceElectrodes[p];
      const complex* ue = at(e);
      if (!ue) continue;
      CellProduct(a, ue, r);
      for (const int ri : TDSourceRecords[p]) {
        const td::source& rec = Data[ri];
        const bool isA = rec.AIndex == e;
        const double sign = isA ? 1.0 : -1.0;
        for (int j = 0; j < rec.MIndexes.Length(); ++j) {
          const int q = rec.FirstDataRow + j;
          if (q >= out.Length()) break;
          if (oneSet) {
            ComplexAccumulate(out[q],
                              RealMulComplex(-w0 * sign * kFourOverPi, receiverTerm(rec, j, r)));
            continue;
          }
          const td::grpar* gp = j < rec.Receivers.Length() ? &rec.Receivers[j] : nullptr;
          const double wm = WavenumberWeightSet(gp ? (isA ? gp->AM : gp->BM) : 0, s);
          const double wn = WavenumberWeightSet(gp ? (isA ? gp->AN : gp->BN) : 0, s);
          const complex* gm = at(rec.MIndexes[j]);
          const int n = j < rec.NIndexes.Length() ? rec.NIndexes[j] : -1;
          const complex* gn = at(n);
          if (!gm) continue;
          complex x = RealMulComplex(-wm * sign * kFourOverPi, CDot4(r, gm));
          if (gn) x = ComplexSub(x, RealMulComplex(-wn * sign * kFourOverPi, CDot4(r, gn)));
          ComplexAccumulate(out[q], x);
        }
      }
    }
  }
}

bool ResForwardInversTD::AddPassSensitivities(int pass) {
  const ForwardPass fp = PassAt(pass);
  const bool timeDomain = !FrequencyDomainData();
  std::pair<int, int> channels{-1, -1};
  if (!timeDomain) channels = FindFrequencyChannels(fp.Frequency);
  const int chargeRow = ParamOffsets[KindChargeability];
  // The data row of every receiver's DC value (-1 without one), by running receiver.
  std::vector<int> dcRows(ReceiverCount, -1);
  if (InvertResistivity) {
    std::vector<int> firstOfRecord(Data.Length(), 0);
    for (int r = 0, q = 0; r < Data.Length(); q += Data[r].MIndexes.Length(), ++r)
      firstOfRecord[r] = q;
    ForEachInvertedValue([&](int i, int rec, int j, int l) {
      const int q = firstOfRecord[rec] + j;
      if (l < 0 && q < ReceiverCount) dcRows[q] = i;
    });
  }
  for (int g = 0; g < CellsPerParam && g < TDPotentialSens.Length(); ++g) {
    IntPoint c;
    if (!FirstCellOfParam(g, c) || c.x >= ResGrid.Length() || c.y >= ResGrid[c.x].Length())
      continue;
    const double rho = ResGrid[c.x][c.y], m = ChargeGrid[c.x][c.y];
    const double tau = TauGrid[c.x][c.y], cexp = ExpGrid[c.x][c.y];
    const double wt = fp.Omega * tau;
    const complex p = wt > 0.0 ? ComplexPower(wt, cexp) : complex{0.0, 0.0};
    const complex onePlusP{1.0 + p.re, p.im};
    const complex d{1.0 + (1.0 - m) * p.re, (1.0 - m) * p.im};
    const complex d2 = ComplexMul(d, d);
    // dsigma/dk of the four kinds (0 for kinds that are not inverted).
    complex ds[kColeColeKinds] = {};
    if (InvertParam[KindResistivity])
      ds[0] = ComplexNeg(ComplexDiv(onePlusP, RealMulComplex(rho * rho, d)));
    if (InvertParam[KindChargeability])
      ds[1] = ComplexDiv(ComplexMul(onePlusP, p), RealMulComplex(rho, d2));
    if (InvertParam[KindTau] && tau > 0.0)
      ds[2] = ComplexDiv(RealMulComplex(cexp * m, p), RealMulComplex(tau * rho, d2));
    if (InvertParam[KindExponent] && wt > 0.0) {
      const complex ln{std::log(wt), M_PI / 2.0};
      ds[3] = ComplexDiv(ComplexMul(RealMulComplex(m, p), ln), RealMulComplex(rho, d2));
    }
    if (TDSingleCharge) ds[1] = RealMulComplex(m, ds[1]);
    int rows[kColeColeKinds];
    for (int k = 0; k < kColeColeKinds; ++k) {
      rows[k] = -1;
      if (!InvertParam[k]) continue;
      rows[k] = k == KindChargeability && TDSingleCharge ? chargeRow : ParamOffsets[k] + g;
      if (rows[k] >= TDRowVectors.Length()) rows[k] = -1;
    }
    const arofcomplexM& sens = TDPotentialSens[g];
    int q = 0;
    for (const td::source& rec : Data) {
      for (int j = 0; j < rec.MIndexes.Length(); ++j, ++q) {
        if (q >= sens.Length()) break;
        complex sk[kColeColeKinds];
        for (int k = 0; k < kColeColeKinds; ++k) sk[k] = ComplexMul(sens[q], ds[k]);
        auto add = [&](int data, auto value) {
          if (data < 0 || data >= DataCount) return;
          for (int k = 0; k < kColeColeKinds; ++k) {
            if (rows[k] < 0) continue;
            TSSEVector& v = *TDRowVectors[rows[k]];
            v.SetValue(data, static_cast<float>(v.GetValue(data) + value(sk[k])));
          }
        };
        // The DC value is |Re V| unless the data keep their sign, and the decays turn with it.
        const double dataSign = DataSign(rec, j);
        if (InvertResistivity && pass == 0)
          add(dcRows[q], [&](complex v) { return dataSign * v.re; });
        if (!InvertIP || j >= rec.DataIndex.Length()) {
          continue;
        }
        const arofintM& index = rec.DataIndex[j];
        if (timeDomain) {
          for (int w = 0; w < index.Length(); ++w) {
            if (index[w] == -1 || w >= TimeFilter.Length() || pass >= TimeFilter[w].Length())
              continue;
            double coeff = TimeFilter[w][pass];
            if (DataKind == 2) {
              const int v = j < rec.RefChannel.Length() && w < rec.RefChannel[j].Length()
                                ? rec.RefChannel[j][w]
                                : -1;
              if (v < 0 || v >= TimeFilter.Length() || v >= Times.Length()) continue;
              const double diff = TimeFilter[w][pass] - TimeFilter[v][pass];
              if (std::abs(w - v) == 1 && w < TDDiffFactors.Length()) {
                coeff = diff * TDDiffFactors[w];
              } else {
                const double span = std::fabs(Times[w] - Times[v]);
                coeff = span > 0.0 ? diff * (Times[w] + Times[v]) / (2.0 * span) : 0.0;
              }
            }
            add(index[w], [&](complex v) { return dataSign * v.im * coeff; });
          }
        } else {
          const int amp = channels.first, ph = channels.second;
          if (fp.First && amp >= 0 && amp < index.Length() && amp < rec.FreqField[j].Length()) {
            const complex V = rec.FreqField[j][amp];
            const double a = ComplexAbs(V);
            if (a > 0.0)
              add(index[amp], [&](complex v) { return (v.re * V.re + v.im * V.im) / a; });
          }
          if (ph >= 0 && ph < index.Length() && ph < rec.FreqField[j].Length()) {
            const complex V = fp.First ? rec.FreqField[j][ph] : rec.Freq3Field[j][ph];
            const double a2 = V.re * V.re + V.im * V.im;
            const double f = fp.PhaseFactor * 180.0 / M_PI;
            if (a2 > 0.0)
              add(index[ph], [&](complex v) { return (V.re * v.im - V.im * v.re) * f / a2; });
          }
        }
      }
    }
  }
  return true;
}

void ResForwardInversTD::FinishSensitivities() {
  const bool timeDomain = !FrequencyDomainData();
  // V(t)/V(0): the rows of the ratios to the receiver's reference channel.
  if (timeDomain && DataKind == 3 && InvertIP) {
    for (const td::source& rec : Data) {
      for (int j = 0; j < rec.DataIndex.Length() && j < rec.ChannelCalc.Length(); ++j) {
        const arofintM& index = rec.DataIndex[j];
        const int c0 = rec.RefChannel[j].IsEmpty() ? -1 : rec.RefChannel[j][0];
        if (c0 < 0 || c0 >= index.Length() || index[c0] == -1) continue;
        const arofdoubleM& calc = rec.ChannelCalc[j];
        if (c0 >= calc.Length()) continue;
        const double vref = calc[c0];
        const double sign = vref >= 0.0 ? 1.0 : -1.0;
        for (int ch = index.Length() - 1; ch >= c0; --ch) {
          if (index[ch] == -1 || ch >= calc.Length()) continue;
          const double vch = calc[ch];
          for (TSSEVectorRef& row : TDRowVectors) {
            const double sch = row->GetValue(index[ch]), sref = row->GetValue(index[c0]);
            const double v =
                vref == 0.0 ? 0.0 : (std::fabs(vref) * sch - sref * vch * sign) / (vref * vref);
            row->SetValue(index[ch], static_cast<float>(v));
          }
        }
      }
    }
  }
  // The data scale of every value, then the parameter scale of every entry.
  arofdoubleM scale(DataCount, 0.0);
  ForEachInvertedValue([&](int i, int rec, int j, int l) {
    if (i >= DataCount) return;
    const td::source& s = Data[rec];
    const double a = i < DataLogCoeffs.Length() ? DataLogCoeffs[i] : 1.0;
    const double v =
        l < 0 ? (j < s.DCCalc.Length() ? s.DCCalc[j] : 0.0) : CalculatedValue(rec, j, l);
    scale[i] = DataTransformDerivativeAt(i, a, v);
  });
  for (int k = 0; k < kColeColeKinds; ++k) {
    if (!InvertParam[k]) continue;
    const int o = ParamOffsets[k];
    const bool single = k == KindChargeability && TDSingleCharge;
    for (int g = 0; g < (single ? 1 : CellsPerParam); ++g) {
      if (o + g >= TDRowVectors.Length()) break;
      double b = 1.0;
      if (!single) {
        IntPoint c;
        const ararofdoubleM& grid = GridOfKind(k);
        if (!FirstCellOfParam(g, c) || c.x >= grid.Length() || c.y >= grid[c.x].Length()) continue;
        b = ModelParamDerivative(k, grid[c.x][c.y]);
      }
      TSSEVector& row = *TDRowVectors[o + g];
      for (int d = 0; d < DataCount; ++d)
        row.SetValue(d, static_cast<float>(row.GetValue(d) * b * scale[d]));
    }
  }
}

bool ResForwardInversTD::CalcSensitivities() {
  if (TDIteration <= 1 || TDRowVectors.Length() != ParamCount ||
      TDPotentialSens.Length() != CellsPerParam ||
      TDElectrodeFields.Length() != TDElectrodes.Length())
    BuildSensitivityTables();
  for (TSSEVectorRef& v : TDRowVectors) v->Clear();
  const int passes = ForwardPassCount();
  const bool pool = TDThreadCount() >= 2 && !Sequential;
  for (int pass = 0; pass < passes; ++pass) {
    if (StopRequest) return false;
    FrequencyPass = pass;
    Omega = PassAt(pass).Omega;
    for (arofcomplexM& v : TDPotentialSens)
      for (complex& c : v) c = {0.0, 0.0};
    for (int s = 0; s < Wavenumbers.Length(); ++s) {
      DoAfterCalcStep();
      ClearBandMatrix();
      Wavenumber = Wavenumbers[s];
      if (!AssembleSystemTD()) return false;
      const ComplexBandFactorResult factor = FactorBandLDLT(TDBandMatrix);
      if (!factor.Ok()) {
        platform::ShowMessage(
            "The sensitivities could not be calculated: the system has a zero or invalid "
            "pivot at node " +
                std::to_string(factor.badPivotRow + 1) + ".",
            platform::MessageKind::Error);
        return false;
      }
      if (pool) {
        RunParallelTD(TDTaskElectrodeFields, TDElectrodeFields.Length(), s);
        RunParallelTD(TDTaskSensitivities, CellsPerParam, s);
      } else {
        for (int e = 0; e < TDElectrodeFields.Length(); ++e) {
          Host().ProcessMessages();
          if (StopRequest || Host().StopRequested()) {
            StopRequest = true;
            return false;
          }
          ElectrodeFieldItem(e);
        }
        for (int g = 0; g < CellsPerParam; ++g) GroupSensitivityItem(g, s);
      }
    }
    AddPassSensitivities(pass);
  }
  FinishSensitivities();
  return true;
}

}  // namespace qv
