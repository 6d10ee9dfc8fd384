/*
 * Builds the derivative of every data row by every unknown from fields of single electrodes. For
 * each frequency pass the potentials are solved per wavenumber, combined per cell and receiver
 * into a complex conductivity derivative, and summed over the wavenumbers. The Cole-Cole
 * derivatives then turn that sum into data-row entries, and a last pass applies the slopes of the
 * data and parameter transforms. BuildParamElementsTD and BuildKindBlocksTD must have run before,
 * and the calculated values must belong to the same grids. Data weights are not applied here.
 */
#include "engines64/td_sensitivity.h"

#include <cmath>

#include "engine/worker_pool.h"
#include "engines64/engine_host.h"
#include "engines64/td_driver.h"
#include "engines64/td_forward.h"
#include "engines64/td_transforms.h"
#include "numeric/complex_band.h"

namespace qv::engine64::td {

namespace {

constexpr double kFourOverPi = 1.2732395447351628;

// a / b, 1 when |b|² is 0.
complex Quotient(complex a, complex b) {
  if (b.re * b.re + b.im * b.im == 0) return complex{1, 0};
  return ComplexDiv(a, b);
}

// A receiver's derivative of a channel value of modulus-based kind; 0 for V = 0.
double AmplitudeSlope(complex v, complex dv) {
  // This is the real part of conj(V) dV over |V|: V = 3 + 4i and dV = 1 give 3 / 5 = 0.6.
  const double a = std::hypot(v.re, v.im);
  return a == 0 ? 0 : (v.re * dv.re + v.im * dv.im) / a;
}
double PhaseSlope(complex v, complex dv, double factor) {
  // This is the imaginary part of conj(V) dV over |V| squared, in radians before the factor: V = 3
  // + 4i and dV = 1 give -4 / 25 = -0.16.
  const double a2 = v.re * v.re + v.im * v.im;
  return a2 == 0 ? 0 : (dv.im * v.re - dv.re * v.im) * factor / a2;
}

// -K phi over the element's corners, K the real element matrix. The products are
// written out: these two loops are the inner work of the whole matrix.
void CornerCurrents(const double k[16], const int node[4], const arofcomplexM& phi,
                    complex current[4]) {
  const complex p[4] = {phi[node[0]], phi[node[1]], phi[node[2]], phi[node[3]]};
  for (int h = 0; h < 4; ++h) {
    const double* row = k + h * 4;
    current[h].re = -(row[0] * p[0].re + row[1] * p[1].re + row[2] * p[2].re + row[3] * p[3].re);
    current[h].im = -(row[0] * p[0].im + row[1] * p[1].im + row[2] * p[2].im + row[3] * p[3].im);
  }
}

// The product is deliberately without a conjugate: the adjoint field comes from the same symmetric
// system as the source field, and conjugating it would give a wrong derivative.
complex CornerDot(const complex current[4], const int node[4], const arofcomplexM& psi) {
  complex sum{0, 0};
  for (int h = 0; h < 4; ++h) {
    const complex a = current[h], b = psi[node[h]];
    sum.re += a.re * b.re - a.im * b.im;
    sum.im += a.re * b.im + a.im * b.re;
  }
  return sum;
}

}  // namespace

std::array<complex, kKindCount> ColeColeDerivativesTD(double omega, double rho0, double m,
                                                      double tau, double c) {
  // With z = (i omega tau)^c and n = 1 + z - m z, the conductivity is (1 + z) / (rho0 n), and its
  // derivative by z reduces to m / (rho0 n^2). The tau and exponent entries multiply this by c z /
  // tau and z ln(i omega tau). For m = 0 and rho0 = 10 only the first two entries are nonzero, the
  // first being -0.01.
  std::array<complex, kKindCount> d{};
  const double wt = omega * tau;
  complex z{0, 0}, logx{0, 0};
  if (wt != 0) {
    logx = ComplexLn(complex{0, wt});
    z = ComplexExp(ComplexMulReal(logx, c));
  }
  const complex one{1, 0};
  const complex onePlusZ = ComplexAdd(one, z);
  const complex n = ComplexSub(onePlusZ, ComplexMulReal(z, m));
  const complex n2 = ComplexMul(n, n);
  d[KindRho] = ComplexNeg(Quotient(onePlusZ, ComplexMulReal(n, rho0 * rho0)));
  // The return is needed as well as quick: with tau = 0 the divisor of the tau entry would vanish
  // and Quotient would answer 1 instead of 0.
  if (wt == 0) return d;  // no polarisation at this frequency
  d[KindCharge] = Quotient(ComplexMul(onePlusZ, z), ComplexMulReal(n2, rho0));
  d[KindTau] = Quotient(ComplexMulReal(z, m * c), ComplexMulReal(n2, rho0 * tau));
  d[KindExponent] = Quotient(ComplexMulReal(ComplexMul(z, logx), m), ComplexMulReal(n2, rho0));
  return d;
}

void BuildParamElementsTD(StateTD& st) {
  st.ParamElements = DynArray<arofintM>(st.ParamCount);
  for (int e = 0; e < st.Elements.Length(); ++e) {
    const MeshElement& el = st.Elements[e];
    const int cell = st.CellParam[el.ParamRow][el.ParamColumn];
    // Elements whose grid position belongs to no parameter cell have a negative number and
    // contribute to no unknown.
    if (cell >= 0) st.ParamElements[cell].Append(e);
  }
}

void BuildKindBlocksTD(StateTD& st) {
  st.UnknownCount = 0;
  bool first = true;
  for (int k = 0; k < kKindCount; ++k) {
    st.KindOffset[k] = -1;
    if (!st.InvertKind[k]) continue;
    // With 100 cells and two inverted kinds the blocks start at 0 and 100 and UnknownCount is 200;
    // the other kinds keep -1, which callers test to skip them. CurrentKind becomes the first
    // inverted kind and stays as it was if there is none.
    st.KindOffset[k] = st.UnknownCount;
    st.UnknownCount += st.ParamCount;
    if (first) st.CurrentKind = k;
    first = false;
  }
}

bool CalcSensitivityTD(StateTD& st) {
  const int cells = st.ParamCount, rows = st.DataRowCount;
  if (st.SensitivityMatrix.Length() != st.UnknownCount) {
    st.SensitivityMatrix = DynArray<arofsingleM>(st.UnknownCount);
    for (arofsingleM& row : st.SensitivityMatrix) row = arofsingleM(rows);
  } else {
    // Window and phase entries are summed over the frequency passes, so a reused matrix has to
    // start from zero.
    for (arofsingleM& row : st.SensitivityMatrix)
      for (float& v : row) v = 0;
  }
  const DynArray<FrequencyPassTD> passes = FrequencyPassesTD(st);
  const bool fd = FrequencyDomainTD(st);
  WorkerPool* pool = st.Pool && st.Pool->ThreadCount() >= 2 ? st.Pool : nullptr;
  const int electrodes = st.ElectrodeList.Length();
  ararofcomplexM solutions(electrodes);
  for (auto& v : solutions) v = arofcomplexM(st.NodeCount);
  ararofcomplexM cellSens(cells);
  ararofcomplexM band(st.NodeCount);

  for (int p = 0; p < passes.Length(); ++p) {
    const FrequencyPassTD& f = passes[p];
    if (StopCheckTD(st)) return false;
    // The sum over wavenumbers starts afresh for each frequency, with one entry per source and
    // receiver pair.
    for (auto& row : cellSens) row = arofcomplexM(st.DCCount);
    for (int k = 0; k < st.WavenumberCount; ++k) {
      if (st.Out) PrintStep(*st.Out);
      FactorSystemTD(st, f.omega, k, f.index, band);
      auto solve = [&](int e) {
        SourceVectorTD(st.ElectrodeList[e], solutions[e]);
        SolveBandLDLT(band, solutions[e], solutions[e]);
      };
      if (pool) {
        // Each item writes only its own electrode's solution. The stop request is checked between
        // electrodes only in the serial branch; with the pool it waits for the next frequency.
        pool->Run(WorkerPool::UnitShape::Items, electrodes, [&](int e, int, int) { solve(e); });
      } else {
        for (int e = 0; e < electrodes; ++e) {
          if (StopCheckTD(st)) return false;
          solve(e);
        }
      }
      const double wavenumber = st.Wavenumbers[k];
      auto cellItem = [&](int cell) {
        arofcomplexM& out = cellSens[cell];
        for (const int index : st.ParamElements[cell]) {
          const MeshElement& el = st.Elements[index];
          double km[16];
          ElementMatrixRealTD(st, el, wavenumber, km);
          int r = -1;
          for (const Source& s : st.SourceList) {
            complex ia[4], ib[4];
            CornerCurrents(km, el.Node, solutions[s.AElectrode], ia);
            if (s.BElectrode >= 0) CornerCurrents(km, el.Node, solutions[s.BElectrode], ib);
            // r counts receivers through all sources and must advance exactly as in rowsOfCell,
            // which reads the entries by the same count.
            for (int q = 0; q < s.ReceiverCount(); ++q) {
              ++r;
              const arofcomplexM& psiM = solutions[s.MElectrodes[q]];
              const int n = s.NElectrodes[q];
              // Gives the potential at M minus that at N for one current electrode, each with the
              // wavenumber weight of its own electrode distance row; a negative n leaves the N
              // part out.
              auto pair = [&](const complex cur[4], int rowM, int rowN) {
                complex v =
                    ComplexMulReal(CornerDot(cur, el.Node, psiM), WavenumberWeightTD(st, k, rowM));
                if (n >= 0)
                  v = ComplexSub(v, ComplexMulReal(CornerDot(cur, el.Node, solutions[n]),
                                                   WavenumberWeightTD(st, k, rowN)));
                return v;
              };
              // The full response is (AM - AN) - BFactor (BM - BN); without a B electrode only the
              // first bracket remains.
              complex sv = pair(ia, s.RowAM[q], s.RowAN[q]);
              if (s.BElectrode >= 0)
                sv = ComplexSub(sv, ComplexMulReal(pair(ib, s.RowBM[q], s.RowBN[q]), st.BFactor));
              ComplexAddInPlace(out[r], ComplexMulReal(sv, kFourOverPi));
            }
          }
        }
      };
      // All electrode fields must be finished before this step, since a cell combines several of
      // them. Each cell adds only to its own row, so the cells need no locking.
      if (pool)
        pool->Run(WorkerPool::UnitShape::Items, cells, [&](int c, int, int) { cellItem(c); });
      else
        for (int c = 0; c < cells; ++c) cellItem(c);
    }

    // The derivatives of this frequency's data by the cells' Cole-Cole parameters.
    auto rowsOfCell = [&](int t) {
      const std::array<complex, kKindCount> dsigma = ColeColeDerivativesTD(
          f.omega, CellValueTD(st, KindRho, t), CellValueTD(st, KindCharge, t),
          CellValueTD(st, KindTau, t), CellValueTD(st, KindExponent, t));
      // next rebuilds the running row number to find the DC rows, whereas window rows are read
      // from DataRow directly. With DC data and three used windows per receiver, the DC rows are
      // 0, 4, 8 and so on.
      int r = -1, next = 0;
      for (const Source& s : st.SourceList)
        for (int q = 0; q < s.ReceiverCount(); ++q) {
          ++r;
          const complex g = cellSens[t][r];
          const int dcRow = st.UseDCData ? next++ : -1;
          for (int j = 0; j < s.DataRow[q].Length(); ++j)
            if (s.DataRow[q][j] >= 0) ++next;
          for (int kind = 0; kind < kKindCount; ++kind) {
            if (st.KindOffset[kind] < 0) continue;
            float* row = st.SensitivityMatrix[st.KindOffset[kind] + t].data();
            const complex dv = ComplexMul(g, dsigma[kind]);
            // CalcDC may be the modulus of Re V, and the windows turn with it: their
            // slopes carry the sign.
            const double sign = !st.SignedPotentials && s.SignedDC[q] < 0 ? -1.0 : 1.0;
            // DC data take the real part of the first pass alone; later passes must not overwrite
            // it.
            if (dcRow >= 0 && p == 0) row[dcRow] = static_cast<float>(sign * dv.re);
            if (!st.UseIPData) continue;
            if (fd) {
              if (f.amplitude >= 0 && f.base) {
                const int a = s.DataRow[q][f.amplitude];
                if (a >= 0)
                  row[a] = static_cast<float>(AmplitudeSlope(s.ChannelField[q][f.amplitude], dv));
              }
              if (f.phase >= 0) {
                const int h = s.DataRow[q][f.phase];
                if (h < 0) continue;
                const double factor = f.weight * 180.0 / M_PI;
                // The base pass assigns and the others add, so the base pass of a phase has to
                // come before its further passes, or their sum would be lost.
                if (f.base)
                  row[h] = static_cast<float>(PhaseSlope(s.ChannelField[q][f.phase], dv, factor));
                else
                  row[h] += static_cast<float>(PhaseSlope(s.ChannelField3[q][f.phase], dv, factor));
              }
            } else {
              for (int j = 0; j < s.DataRow[q].Length(); ++j) {
                const int a = s.DataRow[q][j];
                // A window value is a weighted sum of imaginary parts over the frequencies, so its
                // derivative gathers one term per pass.
                if (a >= 0) row[a] += static_cast<float>(sign * dv.im * st.WindowWeights[j][p]);
              }
            }
          }
        }
    };
    if (pool)
      pool->Run(WorkerPool::UnitShape::Items, cells, [&](int t, int, int) { rowsOfCell(t); });
    else
      for (int t = 0; t < cells; ++t) rowsOfCell(t);
  }

  // Chain rule: the data and parameter transforms.
  for (int t = 0; t < cells; ++t) {
    // The slopes are applied after the last pass because they multiply finished sums; inside the
    // frequency loop they would scale earlier terms repeatedly. The row count follows the same
    // order as above, and the data slope is taken at the calculated value.
    int a = -1;
    for (const Source& s : st.SourceList)
      for (int q = 0; q < s.ReceiverCount(); ++q) {
        auto scaleRow = [&](double d) {
          ++a;
          const double slope = DataTransformSlopeTD(d, st.DataOffsets[a], st.DataScales[a]);
          for (int kind = 0; kind < kKindCount; ++kind) {
            if (st.KindOffset[kind] < 0) continue;
            float& v = st.SensitivityMatrix[st.KindOffset[kind] + t][a];
            v = static_cast<float>(v * slope * ParamSlopeTD(kind, CellValueTD(st, kind, t)));
          }
        };
        if (st.UseDCData) scaleRow(s.CalcDC[q]);
        if (!st.UseIPData) continue;
        for (int j = 0; j < s.DataRow[q].Length(); ++j)
          if (s.DataRow[q][j] >= 0) scaleRow(s.CalcWindows[q][j]);
      }
  }
  return true;
}

}  // namespace qv::engine64::td
