/*
 * Turns the cell grids into calculated data by solving, for one frequency pass after another, a
 * complex band system per wavenumber. ForwardModelTD drives it: FrequencyPassesTD lists the
 * passes, FactorSystemTD assembles and factorises, and the electrode solutions are added into
 * FieldA and FieldB of the records. Once the wavenumbers of a pass are summed, these fields become
 * windows, channels or DC values. The mesh must be built and the receiver arrays sized by
 * AllocateForwardArraysTD before a solution starts.
 */
#include "engines64/td_forward.h"

#include <cmath>
#include <string>

#include "engine/complex_cell.h"
#include "engine/worker_pool.h"
#include "engines64/td_mesh.h"
#include "numeric/cole_cole.h"
#include "numeric/complex_band.h"

namespace qv::engine64::td {

namespace {

constexpr double kTwoOverPi = 0.6366197723675814;
// Element edges that can lie on the outer boundary.
constexpr int kBoundaryEdges[3][2] = {{0, 1}, {1, 3}, {3, 2}};

// The fields of one current electrode added into the records it feeds.
void AddElectrodeFields(StateTD& st, int electrode, int k, const arofcomplexM& phi) {
  // Workers run this at the same time for different electrodes without a lock. FieldA of a record
  // is added to only for its A electrode and FieldB only for its B electrode, so CurrentElectrodes
  // must not list an electrode twice; a repeat would also count its field twice.
  for (Source& s : st.SourceList) {
    const bool isA = s.AElectrode == electrode;
    const bool isB = s.BElectrode == electrode;
    if (!isA && !isB) continue;
    for (int r = 0; r < s.ReceiverCount(); ++r) {
      const complex vm = ElectrodePotentialTD(st.ElectrodeList[s.MElectrodes[r]], phi);
      const int n = s.NElectrodes[r];
      const complex vn = n >= 0 ? ElectrodePotentialTD(st.ElectrodeList[n], phi) : complex{0, 0};
      for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0 ? !isA : !isB) continue;
        const int rowM = pass == 0 ? s.RowAM[r] : s.RowBM[r];
        const int rowN = pass == 0 ? s.RowAN[r] : s.RowBN[r];
        // M and N can belong to different distance classes, so each potential takes its own weight
        // before the subtraction; subtracting first would be right only with one shared weight.
        complex acc = ComplexMulReal(vm, WavenumberWeightTD(st, k, rowM));
        if (n >= 0) acc = ComplexSub(acc, ComplexMulReal(vn, WavenumberWeightTD(st, k, rowN)));
        ComplexAddInPlace(pass == 0 ? s.FieldA[r] : s.FieldB[r], acc);
      }
    }
  }
}

// The last channels of kind 4 and 5 at the angular frequency omega (-1 for none).
void ChannelsOf(const StateTD& st, double omega, int& amplitude, int& phase) {
  amplitude = phase = -1;
  for (int c = 0; c < st.ChannelList.Length(); ++c) {
    const Channel& ch = st.ChannelList[c];
    // Channels store cycles per second and omega is angular, hence the 2 pi. The tolerance is
    // absolute, and a later match replaces an earlier one.
    if (std::fabs(2 * M_PI * ch.Frequency - omega) >= 1e-10) continue;
    if (ch.Kind == 4) amplitude = c;
    if (ch.Kind == 5) phase = c;
  }
}

}  // namespace

complex CellConductivityTD(double omega, double rho0, double m, double tau, double c) {
  const complex rho = ColeColeComplexResistivity(omega, rho0, m, tau, c);
  const double d = rho.re * rho.re + rho.im * rho.im;
  if (d == 0) return complex{1, 0};
  // The reciprocal is the conjugate over |rho|²: rho = 3 - 4i gives d = 25 and the conductivity
  // 0.12 + 0.16i.
  return complex{rho.re / d, -rho.im / d};
}

bool FrequencyDomainTD(const StateTD& st) {
  return !st.ChannelList.IsEmpty() && st.ChannelList[0].Kind > 3;
}

complex ElectrodePotentialTD(const Electrode& e, const arofcomplexM& phi) {
  complex v{0, 0};
  for (const NodeWeight& w : e.NodeWeights) CMulAdd(v, complex{w.Weight, 0}, phi[w.Node]);
  return v;
}

void SourceVectorTD(const Electrode& e, arofcomplexM& phi) {
  for (complex& v : phi) v = complex{0, 0};
  for (const NodeWeight& nw : e.NodeWeights) phi[nw.Node] = complex{0.5 * nw.Weight, 0};
}

double WavenumberWeightTD(const StateTD& st, int k, int distanceClass) {
  // Without WeightsByDistance row 0 serves all receivers and the distance class is ignored.
  return st.WavenumberWeights[st.WeightsByDistance ? distanceClass : 0][k];
}

DynArray<FrequencyPassTD> FrequencyPassesTD(const StateTD& st) {
  const bool fd = FrequencyDomainTD(st);
  const int n = st.AngularFrequencies.Length();
  const bool correction = st.TwoFrequencyCorrection && fd;
  // With the correction and three frequencies there are six passes: 0 to 2 are the base passes, 3
  // to 5 solve the tripled frequencies of index 0 to 2. ForwardModelTD relies on the base passes
  // coming first.
  const int passes = st.UseIPData ? (correction ? 2 * n : n) : 1;
  DynArray<FrequencyPassTD> result(passes);
  for (int p = 0; p < passes; ++p) {
    FrequencyPassTD& f = result[p];
    f.base = !correction || p < n;
    f.index = f.base ? p : p - n;
    f.omega = f.base ? st.AngularFrequencies[p] : 3 * st.AngularFrequencies[f.index];
    // The weights sum to 1, and a phase part that grows in proportion to frequency cancels: 1.5 *
    // w - 0.5 * 3w = 0.
    f.weight = correction ? (f.base ? 1.5 : -0.5) : 1.0;
    // The lookup uses the base frequency also in a harmonic pass, because the result belongs to
    // the channels of that frequency, not to 3 * omega.
    if (fd) ChannelsOf(st, st.AngularFrequencies[f.index], f.amplitude, f.phase);
  }
  return result;
}

void ElementMatrixRealTD(const StateTD& st, const MeshElement& e, double k, double m[16]) {
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) m[i * 4 + j] = k * k * e.Mass[i][j] + e.Stiffness[i][j];
  // The corners are numbered down the left side (0, 1) and then down the right side (2, 3). The
  // top edge 0-2 is not in the list, so the surface gets no boundary term. An edge counts as outer
  // when both its nodes have a nonzero Kind.
  for (const auto& edge : kBoundaryEdges) {
    const MeshNode& na = st.Nodes[e.Node[edge[0]]];
    const MeshNode& nb = st.Nodes[e.Node[edge[1]]];
    if (na.Kind == 0 || nb.Kind == 0) continue;
    AddEdgeTerm(edge[0], edge[1],
                BoundaryEdgeTerm(na.x, na.z, nb.x, nb.z, st.SourceCentreX, st.SourceCentreZ, k), m);
  }
}

void ElementMatrixTD(const StateTD& st, const MeshElement& e, double k, double omega,
                     complex a[16]) {
  double m[16];
  ElementMatrixRealTD(st, e, k, m);
  const int c = e.ParamColumn, r = e.ParamRow;
  const complex sigma = CellConductivityTD(omega, st.RhoGrid[c][r], st.ChargeabilityGrid[c][r],
                                           st.TauGrid[c][r], st.ExponentGrid[c][r]);
  for (int i = 0; i < 16; ++i) a[i] = ComplexMulReal(sigma, m[i]);
}

void AllocateForwardArraysTD(StateTD& st) {
  st.NodeCount = st.MeshNX * st.MeshNZ;
  st.ElementCount = (st.MeshNX - 1) * (st.MeshNZ - 1);
  const int windows = st.WindowTimes.Length();
  const bool fd = FrequencyDomainTD(st);
  st.DCCount = 0;
  st.DataRowCount = 0;
  for (Source& s : st.SourceList) {
    const int m = s.ReceiverCount();
    s.FieldA = arofcomplexM(m);
    s.FieldB = arofcomplexM(m);
    s.CalcDC = arofdoubleM(m);
    s.SignedDC = arofdoubleM(m);
    s.ChannelField = ararofcomplexM(m);
    s.ChannelField3 = ararofcomplexM(m);
    s.CalcWindows = ararofdoubleM(m);
    s.DataRow = ararofintM(m);
    for (int r = 0; r < m; ++r) {
      s.ChannelField[r] = arofcomplexM(windows);
      s.ChannelField3[r] = arofcomplexM(windows);
      s.CalcWindows[r] = arofdoubleM(windows);
      s.DataRow[r] = arofintM(windows, -1);
      ++st.DCCount;
      // The DC row of a receiver comes directly before its window rows. With DC data and three
      // observed windows per receiver, the first has DC row 0 and windows 1 to 3, the second DC
      // row 4 and windows 5 to 7. Skipped windows keep -1 in DataRow and use up no number.
      if (st.UseDCData) ++st.DataRowCount;
      if (!st.UseIPData) continue;
      for (int t = 0; t < windows; ++t) {
        if (s.ObsWindows[r][t] == kNoValue) continue;
        if (fd && st.ChannelList[t].Kind == 4 && !st.UseAmplitudeData) continue;
        s.DataRow[r][t] = st.DataRowCount++;
      }
    }
  }
  if (st.WholeModel) st.PadColumns = PadColumnsTD(st);
}

void FactorSystemTD(const StateTD& st, double omega, int k, int frequency, ararofcomplexM& band) {
  // Nodes are numbered column by column, so the farthest corners of an element differ by MeshNZ +
  // 1, which is the half bandwidth. With MeshNZ = 10 the first element has nodes 0, 1, 10 and 11,
  // and h = 11. The diagonal sits at index h of a row, and the pair (11, 0) at index 0.
  const int h = st.MeshNZ + 1;
  if (band.Length() != st.NodeCount) band = ararofcomplexM(st.NodeCount);
  // The previous factorisation overwrote the band, and assembly only adds, so the rows must start
  // from zero again.
  for (auto& row : band) row = arofcomplexM(h + 1);
  const double wavenumber = st.Wavenumbers[k];
  complex a[16];
  for (const MeshElement& e : st.Elements) {
    ElementMatrixTD(st, e, wavenumber, omega, a);
    for (int x = 0; x < 4; ++x)
      for (int y = 0; y < 4; ++y) {
        const int nx = e.Node[x], ny = e.Node[y];
        if (ny > nx) continue;  // each unordered pair once, in the lower half
        ComplexAddInPlace(band[nx][h - (nx - ny)], a[x * 4 + y]);
      }
  }
  const ComplexBandFactorResult factor = FactorBandLDLT(band);
  if (!factor.Ok())
    throw ForwardErrorTD("the system of frequency " + std::to_string(frequency + 1) +
                         " and wavenumber " + std::to_string(k + 1) +
                         " has a zero or non-finite pivot in row " +
                         std::to_string(factor.badPivotRow + 1));
}

void ForwardModelTD(StateTD& st, bool allocate, WorkerPool* pool) {
  if (allocate) AllocateForwardArraysTD(st);
  for (Source& s : st.SourceList)
    for (int r = 0; r < s.ReceiverCount(); ++r) {
      s.FieldA[r] = s.FieldB[r] = complex{0, 0};
      // Time windows are summed over the passes, so what an earlier solution left has to go first.
      for (double& v : s.CalcWindows[r]) v = 0;
    }
  const bool fd = FrequencyDomainTD(st);
  const DynArray<FrequencyPassTD> passes = FrequencyPassesTD(st);
  const int electrodes = st.CurrentElectrodes.Length();
  const int threads = pool ? pool->ThreadCount() : 1;
  ararofcomplexM band(st.NodeCount);
  ararofcomplexM vectors(std::max(threads, 1));
  // Each worker solves in its own vector, while the factorised band is shared.
  for (auto& v : vectors) v = arofcomplexM(st.NodeCount);

  for (int p = 0; p < passes.Length(); ++p) {
    const FrequencyPassTD& f = passes[p];
    // The fields collect the wavenumber sum of a single pass; without this reset the previous
    // frequency would leak into the next one.
    for (Source& s : st.SourceList)
      for (int r = 0; r < s.ReceiverCount(); ++r) s.FieldA[r] = s.FieldB[r] = complex{0, 0};

    for (int k = 0; k < st.WavenumberCount; ++k) {
      FactorSystemTD(st, f.omega, k, f.index, band);
      auto solveOne = [&](int item, int worker) {
        const int e = st.CurrentElectrodes[item];
        arofcomplexM& phi = vectors[worker];
        SourceVectorTD(st.ElectrodeList[e], phi);
        SolveBandLDLT(band, phi, phi);
        AddElectrodeFields(st, e, k, phi);
      };
      // The next wavenumber overwrites the band, so the electrodes of this one must be finished
      // when the call returns.
      if (pool && threads >= 2)
        pool->Run(WorkerPool::UnitShape::Items, electrodes,
                  [&](int item, int, int worker) { solveOne(item, worker); });
      else
        for (int item = 0; item < electrodes; ++item) solveOne(item, 0);
    }

    for (int i = 0; i < st.SourceList.Length(); ++i) {
      Source& s = st.SourceList[i];
      for (int r = 0; r < s.ReceiverCount(); ++r) {
        // A record without a B electrode (negative index) is a single source, and its A field is
        // the whole potential.
        complex v = s.BElectrode >= 0 ? ComplexSub(s.FieldA[r], s.FieldB[r]) : s.FieldA[r];
        v = ComplexMulReal(v, kTwoOverPi);
        // The check comes before anything of this receiver is stored, but receivers and passes
        // handled earlier already hold new values when it throws.
        if (!std::isfinite(v.re) || !std::isfinite(v.im))
          throw ForwardErrorTD("record " + std::to_string(i + 1) + ", receiver " +
                               std::to_string(r + 1) + " has a potential that is not finite");
        if (fd) {
          // The harmonic pass corrects the phase only; the amplitude comes from the base frequency
          // alone.
          if (f.amplitude >= 0 && f.base) {
            s.CalcWindows[r][f.amplitude] = std::hypot(v.re, v.im);
            s.ChannelField[r][f.amplitude] = v;
          }
          if (f.phase >= 0) {
            // A receiver without potential has no phase: 0 rather than atan(0 / 0).
            const bool none = v.re == 0 && v.im == 0;
            // The arctangent of the ratio, not of both parts with their signs, makes the phase
            // independent of the sign of the potential: 1 + 0.01i and -1 - 0.01i both give about
            // 0.573 degrees at weight 1.
            const double phi = none ? 0.0 : f.weight * (180.0 / M_PI) * std::atan(v.im / v.re);
            if (f.base) {
              s.CalcWindows[r][f.phase] = phi;
              s.ChannelField[r][f.phase] = v;
            } else {
              // This adds to what the base pass assigned: base 2 and harmonic 4 degrees give 1.5 *
              // 2 - 0.5 * 4 = 1. In the opposite order the assignment would wipe out the harmonic.
              s.CalcWindows[r][f.phase] += phi;
              s.ChannelField3[r][f.phase] = v;
            }
          }
        } else {
          // The correction needs frequency-domain data, so here pass p is frequency p and picks
          // its own column of the weights.
          for (int t = 0; t < s.CalcWindows[r].Length(); ++t)
            s.CalcWindows[r][t] += st.WindowWeights[t][p] * v.im;
        }
        if (p == 0 && f.base) {
          // The DC value is the real part at the first frequency. The signed copy is kept even for
          // unsigned data, because the turning of the windows at the end reads it.
          s.SignedDC[r] = v.re;
          s.CalcDC[r] = st.SignedPotentials ? v.re : std::fabs(v.re);
        }
      }
    }
  }
  // Unsigned data hold every array as if its potential were positive: the windows of a
  // receiver with a negative potential turn with CalcDC, so that they compare with the
  // observed windows (percent of the unsigned DC value).
  if (!fd && !st.SignedPotentials)
    for (Source& s : st.SourceList)
      for (int r = 0; r < s.ReceiverCount() && r < s.SignedDC.Length(); ++r)
        if (s.SignedDC[r] < 0)
          for (double& v : s.CalcWindows[r]) v = -v;
}

}  // namespace qv::engine64::td
