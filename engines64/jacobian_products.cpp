#include "engines64/jacobian_products.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engines64/datum_derivatives.h"

namespace qv::engine64 {
namespace {

// P_X(y): the potential at an electrode from its node weights.
double AtElectrode(const EngineState& st, int e, const double* y) {
  double sum = 0.0;
  for (const complex& w : st.ElectrodeList[e].NodeWeights) sum += y[static_cast<int>(w.re)] * w.im;
  return sum;
}

// The right side of a source: +0.5 w at A's nodes, -BFactor 0.5 w at B's.
void SourceRightSide(const EngineState& st, const Source& s, arofdoubleM& v) {
  std::fill(v.begin(), v.end(), 0.0);
  for (const complex& w : st.ElectrodeList[s.AElectrode].NodeWeights)
    v[static_cast<int>(w.re)] += 0.5 * w.im;
  if (s.BElectrode >= 0)
    for (const complex& w : st.ElectrodeList[s.BElectrode].NodeWeights)
      v[static_cast<int>(w.re)] -= st.BFactor * 0.5 * w.im;
}

// sum over receivers: w(AM) P_M(u) - w(AN) P_N(u).
double ReceiverValue(const EngineState& st, const Source& s, int j, int k, const double* u) {
  const grpar& g = s.Receivers[j];
  double v = WavenumberWeight(st, k, g.RowAM) * AtElectrode(st, s.MElectrodes[j], u);
  if (s.NElectrodes[j] >= 0)
    v -= WavenumberWeight(st, k, g.RowAN) * AtElectrode(st, s.NElectrodes[j], u);
  return v;
}

// The apparent value of a receiver from its calculated potential U: |K U|, or in IP mode
// (U - U0) / U x 100 (0 for U = 0).
double ApparentOf(const EngineState& st, const Source& s, int j) {
  const double u = s.CalcPotential[j];
  if (st.IPMode == 0) return std::abs(s.Receivers[j].GeomFactor * u);
  return 100.0 * GuardedQuotient(u - s.UnpolarisedPotential[j], u);
}

const IntPoint& FirstCell(const EngineState& st, int p) {
  return st.ParamCells[st.FilterParam[p]][0];
}

// The factor per datum between U and the transformed datum, data weight included:
// 1 / U (ln), G(U) (signed log), IP: G(a) U0 / U^2. Kinds other than 0 and 1 are left
// unscaled (`scaled` false).
double DatumFactor(const EngineState& st, const Source& s, int j, int d, bool& scaled) {
  scaled = true;
  const double u = SignedPotential(st, s, j);
  if (st.IPMode != 0) {
    // Without KeepSign the apparent value is formed from magnitudes: d|U| = sign(U) dU.
    const double sign = st.KeepSign || u >= 0.0 ? 1.0 : -1.0;
    return sign * SignedLogDerivative(s.CalcApparent[j], st.IPScale) *
           GuardedQuotient(s.UnpolarisedPotential[j], u * u) * st.DataWeights[d];
  }
  if (st.DataTransformKind[d] == 0) return GuardedQuotient(1.0, u) * st.DataWeights[d];
  if (st.DataTransformKind[d] == 1) {
    const double sign = st.KeepSign || u >= 0.0 ? 1.0 : -1.0;
    return sign * SignedLogDerivative(u, st.DataScale[d]) * st.DataWeights[d];
  }
  scaled = false;
  return 1.0;
}

// d sigma / d (transformed parameter), up to the sign the adjoint sums carry.
double ParameterFactor(const EngineState& st, int p) {
  const IntPoint& c = FirstCell(st, p);
  const double x = st.ParamGrid[c.x][c.y];
  if (st.IPMode == 0) return GuardedQuotient(1.0, x);
  return GuardedQuotient(1.0, st.IPResistivity[c.x][c.y] * SignedLogDerivative(x, st.IPScale));
}

// Every datum's factor; `back` adds the 2/pi of the back-transform to the scaled ones.
std::vector<double> DatumFactors(const EngineState& st, bool back) {
  std::vector<double> f;
  int d = 0;
  for (const Source& s : st.SourceList)
    for (int j = 0; j < ReceiverCount(s); ++j, ++d) {
      bool scaled = false;
      const double v = DatumFactor(st, s, j, d, scaled);
      f.push_back(scaled && back ? v * kTwoOverPi : v);
    }
  return f;
}

// The source field of source si at wavenumber k: kept, or solved into `work`.
const double* SourceField(const EngineState& st, const FieldSystem& fs, const ararofdoubleM& factor,
                          int k, int si, bool stored, arofdoubleM& work) {
  if (stored) return st.StoredFields[k][si].data();
  SourceRightSide(st, st.SourceList[si], work);
  fs.SolveInPlace(factor, work.data());
  return work.data();
}

// Per worker slot its node vectors.
struct SlotVectors {
  arofdoubleM source, rhs;
};

std::vector<SlotVectors> Slots(int count, int nodes) {
  std::vector<SlotVectors> s(static_cast<std::size_t>(std::max(count, 1)));
  for (SlotVectors& v : s) {
    v.source = arofdoubleM(nodes);
    v.rhs = arofdoubleM(nodes);
  }
  return s;
}

// Runs `count` items sequentially (slot 0) or on the pool.
template <class Body>
void ForEachItem(FieldSystem& fs, int count, bool parallel, const Body& body) {
  if (!parallel) {
    for (int i = 0; i < count; ++i) body(i, 0);
  } else {
    fs.ParallelFor(count, body);
  }
}

template <class Body>
void ForEachSource(EngineState& st, FieldSystem& fs, bool parallel, const Body& body) {
  ForEachItem(fs, st.SourceList.Length(), parallel, body);
}

// The adjoint product sums over all sources into every parameter. It sums in a fixed
// number of blocks of neighbouring sources, each block's sources in order into the
// block's own vector and the blocks in order at the end, so that its rounding (and the
// inversion) is the same on one worker and on many.
constexpr int kSourceBlocks = 32;

int SourceBlockCount(int sources) {
  return std::clamp(sources, 1, kSourceBlocks);
}

// The first source of block b (b = blocks gives the end).
int SourceBlockStart(int b, int sources, int blocks) {
  return static_cast<int>(static_cast<long long>(sources) * b / blocks);
}

}  // namespace

void PrepareIncompleteGN(EngineState& st, FieldSystem& fs) {
  const int sources = st.SourceList.Length();
  const std::vector<int> first = DatumOffsets(st);
  st.DataCount = first.back();
  for (int si = 0; si < sources; ++si) {
    Source& s = st.SourceList[si];
    s.FirstDatum = first[static_cast<std::size_t>(si)];
    s.PotentialSum = arofdoubleM(ReceiverCount(s));
    s.PotentialSumB = arofdoubleM(ReceiverCount(s));
  }
  if (st.WavenumberFactors.Length() != st.WavenumberCount)
    st.WavenumberFactors = arararofdoubleM(st.WavenumberCount);
  const bool store = st.StoreSourceFields != 0;
  if (store) st.StoredFields = MakeMatrix<ararofdoubleM>(st.WavenumberCount, sources);
  const int nodes = fs.NodeCount();
  std::vector<SlotVectors> slots = Slots(st.ThreadCount, nodes);

  for (int k = 0; k < st.WavenumberCount; ++k) {
    fs.SetWavenumber(k);
    fs.AssembleAndFactorize();
    const ararofdoubleM& f = fs.FactorBand();
    ararofdoubleM copy(f.Length());
    for (int i = 0; i < f.Length(); ++i) copy[i] = f[i].Clone();
    st.WavenumberFactors[k] = copy;

    auto item = [&](int si, int slot) {
      Source& s = st.SourceList[si];
      arofdoubleM& u = slots[static_cast<std::size_t>(slot)].source;
      SourceRightSide(st, s, u);
      fs.SolveInPlace(copy, u.data());
      if (store) {
        st.StoredFields[k][si] = u.Clone();
        return;
      }
      for (int j = 0; j < ReceiverCount(s); ++j) {
        s.PotentialSum[j] += ReceiverValue(st, s, j, k, u.data());
        s.PotentialSumB[j] = 0.0;
      }
    };
    ForEachSource(st, fs, st.ThreadCount > 1, item);
    if (store)
      for (int si = 0; si < sources; ++si) {
        Source& s = st.SourceList[si];
        for (int j = 0; j < ReceiverCount(s); ++j)
          s.PotentialSum[j] += ReceiverValue(st, s, j, k, st.StoredFields[k][si].data());
      }
  }
  for (Source& s : st.SourceList)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      double u = s.PotentialSum[j] * kTwoOverPi;
      if (!st.KeepSign) u = std::abs(u);
      s.CalcPotential[j] = u;
      s.CalcApparent[j] = ApparentOf(st, s, j);
    }
}

void JacobianProduct(EngineState& st, FieldSystem& fs, arofdoubleM& x, arofdoubleM& q) {
  for (int p = 0; p < st.ParamCount; ++p) x[p] *= ParameterFactor(st, p);
  const std::vector<int> first = DatumOffsets(st);
  const int data = first.back();
  // Every datum belongs to one source: its item alone adds into q, over the wavenumbers in
  // order, so the sums do not depend on the number of workers.
  q = arofdoubleM(data);
  const bool parallel = st.ThreadCount > 1;
  const int slotCount = std::max(st.ThreadCount, 1);
  if (parallel) st.ProductInput = x.Clone();
  const arofdoubleM& input = parallel ? st.ProductInput : x;
  const int nodes = fs.NodeCount();
  std::vector<SlotVectors> slots = Slots(slotCount, nodes);
  const bool stored = st.StoreSourceFields != 0;

  for (int k = 0; k < st.WavenumberCount; ++k) {
    fs.SetWavenumber(k);
    const ararofdoubleM& factor = st.WavenumberFactors[k];
    ForEachSource(st, fs, parallel, [&](int si, int slot) {
      SlotVectors& w = slots[static_cast<std::size_t>(slot)];
      const double* u = SourceField(st, fs, factor, k, si, stored, w.source);
      std::fill(w.rhs.begin(), w.rhs.end(), 0.0);
      CellMatrix K;
      for (int p = 0; p < st.ParamCount; ++p) {
        if (input[p] == 0.0) continue;
        for (const int e : st.ParamElements[p]) {
          fs.ElementMatrixLocal(e, K);
          const std::array<int, 4> n = fs.ElementNodes(e);
          for (int i = 0; i < 4; ++i)
            w.rhs[n[i]] += input[p] * (K[i][0] * u[n[0]] + K[i][1] * u[n[1]] +
                                       K[i][2] * u[n[2]] + K[i][3] * u[n[3]]);
        }
      }
      fs.SolveInPlace(factor, w.rhs.data());
      const Source& s = st.SourceList[si];
      for (int j = 0; j < ReceiverCount(s); ++j)
        q[first[static_cast<std::size_t>(si)] + j] += ReceiverValue(st, s, j, k, w.rhs.data());
    });
  }
  const std::vector<double> f = DatumFactors(st, true);
  for (int d = 0; d < data; ++d) q[d] *= f[static_cast<std::size_t>(d)];
}

void AdjointProduct(EngineState& st, FieldSystem& fs, arofdoubleM& v, arofdoubleM& q) {
  const std::vector<double> f = DatumFactors(st, false);
  const std::vector<int> first = DatumOffsets(st);
  for (int d = 0; d < v.Length(); ++d) v[d] *= f[static_cast<std::size_t>(d)];
  const int P = st.ParamCount;
  q = arofdoubleM(P);
  const bool parallel = st.ThreadCount >= 2;
  const int slotCount = std::max(st.ThreadCount, 1);
  if (parallel) st.AdjointInput = v.Clone();
  const int sources = st.SourceList.Length();
  const int blocks = SourceBlockCount(sources);
  st.WorkerSums = MakeMatrix<arofdoubleM>(blocks, P);
  const arofdoubleM& input = parallel ? st.AdjointInput : v;
  std::vector<SlotVectors> slots = Slots(slotCount, fs.NodeCount());
  const bool stored = st.SolverMode != 3 && st.StoreSourceFields != 0;

  for (int k = 0; k < st.WavenumberCount; ++k) {
    fs.SetWavenumber(k);
    if (st.SolverMode == 3) fs.AssembleAndFactorize();
    const ararofdoubleM& factor = st.SolverMode == 3 ? fs.FactorBand() : st.WavenumberFactors[k];
    auto item = [&](int si, int slot, arofdoubleM& sums) {
      SlotVectors& w = slots[static_cast<std::size_t>(slot)];
      const double* u = SourceField(st, fs, factor, k, si, stored, w.source);
      const Source& s = st.SourceList[si];
      std::fill(w.rhs.begin(), w.rhs.end(), 0.0);
      for (int j = 0; j < ReceiverCount(s); ++j) {
        const grpar& g = s.Receivers[j];
        const double vd = input[first[static_cast<std::size_t>(si)] + j];
        const double am = WavenumberWeight(st, k, g.RowAM) * vd;
        for (const complex& x : st.ElectrodeList[s.MElectrodes[j]].NodeWeights)
          w.rhs[static_cast<int>(x.re)] += am * x.im;
        if (s.NElectrodes[j] < 0) continue;
        const double an = WavenumberWeight(st, k, g.RowAN) * vd;
        for (const complex& x : st.ElectrodeList[s.NElectrodes[j]].NodeWeights)
          w.rhs[static_cast<int>(x.re)] -= an * x.im;
      }
      fs.SolveInPlace(factor, w.rhs.data());
      const double* lambda = w.rhs.data();
      CellMatrix K;
      for (int p = 0; p < P; ++p)
        for (const int e : st.ParamElements[p]) {
          fs.ElementMatrixLocal(e, K);
          const std::array<int, 4> n = fs.ElementNodes(e);
          double sum = 0.0;
          for (int i = 0; i < 4; ++i)
            sum += (K[i][0] * lambda[n[0]] + K[i][1] * lambda[n[1]] + K[i][2] * lambda[n[2]] +
                    K[i][3] * lambda[n[3]]) *
                   u[n[i]];
          sums[p] += sum;
        }
    };
    ForEachItem(fs, blocks, parallel, [&](int b, int slot) {
      const int end = SourceBlockStart(b + 1, sources, blocks);
      for (int si = SourceBlockStart(b, sources, blocks); si < end; ++si)
        item(si, slot, st.WorkerSums[b]);
    });
  }
  for (const arofdoubleM& sums : st.WorkerSums)
    for (int p = 0; p < P; ++p) q[p] += sums[p];
  const bool weighted = st.ParamWeights.Length() == st.FilterParam.Length();
  for (int p = 0; p < P; ++p) {
    q[p] *= ParameterFactor(st, p) * kTwoOverPi;
    if (weighted) q[p] *= st.ParamWeights[p];
  }
}

}  // namespace qv::engine64
