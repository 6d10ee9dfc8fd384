/*
 * Computes the potentials and apparent values that the current parameter grid gives at every
 * receiver. For each wavenumber the system is assembled and factorised once, then solved for each
 * current electrode, either on pool workers with a vector per slot or in turn with the shared
 * right side. Each solution is sampled at the receivers and added to the sums of the records that
 * use that electrode. After the last wavenumber the A and B sums become one potential, from which
 * the apparent value follows. In IP mode the base potentials must be solved before the apparent
 * chargeabilities mean anything.
 */
#include "engines64/forward64.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <thread>

#include "engines64/assembly64.h"
#include "engines64/band_ldlt.h"
#include "engines64/engine_mesh.h"
#include "engines64/vector_kernels.h"
#include "numeric/number_text.h"

namespace qv::engine64 {
namespace {

// Weighted potential at electrode e from the node values v (plus the primary p).
double ElectrodePotential(const EngineState& st, int e, const double* v, const double* p) {
  // With p given, v holds only the secondary part, so the primary is added at each node before
  // weighting. With p null, v is already the total potential.
  double sum = 0.0;
  for (const complex& w : st.ElectrodeList[e].NodeWeights) {
    const int n = static_cast<int>(w.re);
    sum += w.im * (p ? v[n] + p[n] : v[n]);
  }
  return sum;
}

// The receivers of every record whose A (sum from A) or B (sum from B) is electrode e,
// for wavenumber w. Records in index order; a record whose A and B are both e gets both.
void Accumulate(EngineState& st, int e, int w, const double* v, const double* p) {
  // Workers need no lock here: a record's A sum is written only for e equal to A, its B sum only
  // for e equal to B. This relies on CurrentElectrodes naming each electrode once; a repeated
  // entry would be added twice.
  for (Source& s : st.SourceList) {
    const bool fromA = s.AElectrode == e, fromB = s.BElectrode == e;
    if (!fromA && !fromB) continue;
    const int count = ReceiverCount(s);
    for (int k = 0; k < count; ++k) {
      const grpar& g = s.Receivers[k];
      const double pm = ElectrodePotential(st, s.MElectrodes[k], v, p);
      const int n = s.NElectrodes[k];
      const double pn = n >= 0 ? ElectrodePotential(st, n, v, p) : 0.0;
      if (fromA) {
        // AM and AN may lie in different distance classes, so each potential gets its own weight
        // before the difference is taken.
        double sum = WavenumberWeight(st, w, g.RowAM) * pm;
        if (n >= 0) sum -= WavenumberWeight(st, w, g.RowAN) * pn;
        s.PotentialSum[k] += sum;
      }
      if (fromB) {
        double sum = WavenumberWeight(st, w, g.RowBM) * pm;
        if (n >= 0) sum -= WavenumberWeight(st, w, g.RowBN) * pn;
        s.PotentialSumB[k] += sum;
      }
    }
  }
}

// v := 0 with factor x 0.5 x weight added at every node of electrode e.
void AddPointSource(const EngineState& st, arofdoubleM& v, int e, double factor) {
  // Adds to what v already holds, which lets A and B of a record share one right side.
  // ForwardSolveWorker clears the vector first.
  for (const complex& w : st.ElectrodeList[e].NodeWeights)
    v[static_cast<int>(w.re)] += factor * 0.5 * w.im;
}

}  // namespace

void FactorizeSystem(EngineState& st, int wave) {
  PrepareSecondaryDiagonals(st);
  const BandFactorResult factor = LDLTFactorize(st.Assembly.SystemBand, st.Forward.FactorBand);
  if (!factor.Singular()) return;
  const MeshState& m = st.Mesh;
  std::string where;
  if (factor.firstZeroPivot >= 0 && factor.firstZeroPivot < m.Nodes.Length()) {
    // Node x is scaled by StrikeCos, so dividing restores the model's coordinate: 10 with a cosine
    // of 0.5 is reported as 20.
    const node& n = m.Nodes[factor.firstZeroPivot];
    where = " at x = " + FormatValue(n.x / m.StrikeCos, 2, false) +
            ", z = " + FormatValue(n.z, 2, false);
  }
  throw ForwardError("The finite-element system of wavenumber " + std::to_string(wave + 1) +
                     " is singular" + where +
                     ": the model has cells without a finite positive conductivity there.");
}

namespace {

// Sizes both the pool and the per-slot vectors, so every slot number has its own storage. A
// ThreadCount of 0 still gives one worker.
int PoolThreads(const EngineState& st) {
  return std::clamp(st.ThreadCount, 1, WorkerPool::MaxThreads);
}

void CheckResults(const EngineState& st) {
  for (int i = 0; i < st.SourceList.Length(); ++i) {
    const Source& s = st.SourceList[i];
    for (int k = 0; k < ReceiverCount(s); ++k) {
      if (std::isfinite(s.CalcPotential[k]) && std::isfinite(s.CalcApparent[k])) continue;
      throw ForwardError("The forward calculation gave a value that is not a number (record " +
                         std::to_string(i + 1) + ", receiver " + std::to_string(k + 1) +
                         "): the model holds a resistivity of 0 or a value that is not a "
                         "number.");
    }
  }
}

}  // namespace

void ParallelFor(EngineState& st, int count, const std::function<void(int, int)>& body) {
  std::shared_ptr<WorkerPool>& pool = st.Forward.Pool;
  // The pool outlives the call and is replaced only when the thread count has changed.
  if (!pool || pool->ThreadCount() != PoolThreads(st))
    pool = std::make_shared<WorkerPool>(PoolThreads(st));
  pool->Run(WorkerPool::UnitShape::Items, count,
            [&body](int item, int, int worker) { body(item, worker); });
}

void ResetPotentialSums(EngineState& st) {
  int first = 0;
  for (Source& s : st.SourceList) {
    // Offsets run on through the records: receiver counts 3, 5 and 2 give 0, 3 and 8.
    s.FirstDatum = first;
    const int count = ReceiverCount(s);
    first += count;
    if (s.PotentialSum.Length() != count) s.PotentialSum = arofdoubleM(count);
    if (s.PotentialSumB.Length() != count) s.PotentialSumB = arofdoubleM(count);
    std::fill(s.PotentialSum.begin(), s.PotentialSum.end(), 0.0);
    std::fill(s.PotentialSumB.begin(), s.PotentialSumB.end(), 0.0);
  }
}

// CalcPotential must be set before the call, and in IP mode UnpolarisedPotential too. For example,
// U = 1.25 and U0 = 1.0 give 20 %.
void ApparentValue(EngineState& st, int record, int receiver) {
  Source& s = st.SourceList[record];
  const double u = s.CalcPotential[receiver];
  if (st.IPMode == 0) {
    s.CalcApparent[receiver] = std::abs(s.Receivers[receiver].GeomFactor * u);
  } else {
    // Without a potential there is no chargeability to speak of.
    s.CalcApparent[receiver] = u == 0.0 ? 0.0 : (u - s.UnpolarisedPotential[receiver]) / u * 100.0;
  }
}

void SolveUnpolarisedPotentials(EngineState& st) {
  if (st.IPMode == 0) return;
  // The task's values stand in while the solution below forms its apparent values.
  for (Source& s : st.SourceList) s.UnpolarisedPotential = s.CalcPotentialDC.Clone();
  const ararofdoubleM chargeabilities = CopyGrid(st.ParamGrid);
  for (arofdoubleM& column : st.ParamGrid) std::fill(column.begin(), column.end(), 0.0);
  // Solves on the existing mesh, so both potentials of a chargeability share the same
  // discretisation.
  ForwardSolveParallel(st, false);
  CopyGridValues(chargeabilities, st.ParamGrid);
  // The copy is needed because the next forward solution overwrites CalcPotential. Until then
  // CalcPotential and CalcApparent still describe the model without chargeability.
  for (Source& s : st.SourceList) s.UnpolarisedPotential = s.CalcPotential.Clone();
}

void LimitStartChargeability(EngineState& st) {
  if (st.IPMode == 0) return;
  for (arofdoubleM& column : st.ParamGrid)
    for (double& m : column) m = std::min(m, 99.0);
}

// Expects the current wavenumber's factor, the task kind and the slot vectors to be ready. The
// factor is shared and only read; the slot's vector serves as right side and then as solution.
void ForwardSolveWorker(EngineState& st, int index, int slot) {
  ForwardState& f = st.Forward;
  arofdoubleM& v = f.WorkerVectors[slot];
  std::fill(v.begin(), v.end(), 0.0);
  switch (f.ForwardTaskKind) {
    case TaskByElectrode: {
      const int e = st.CurrentElectrodes[index];
      double* primary = nullptr;
      if (st.SingularityRemoval) {
        primary = f.WorkerPrimaries[slot].data();
        BuildSecondarySource(st, e, primary, v.data());
      } else {
        AddPointSource(st, v, e, 1.0);
      }
      LDLTSolveInPlace(f.FactorBand, v);
      Accumulate(st, e, f.CurrentWavenumber, v.data(), primary);
      break;
    }
    case TaskByRecord: {
      Source& s = st.SourceList[index];
      AddPointSource(st, v, s.AElectrode, 1.0);
      // One solve covers both electrodes: with BFactor 1, A enters with +0.5 and B with -0.5,
      // while BFactor 0 leaves A alone.
      if (s.BElectrode >= 0) AddPointSource(st, v, s.BElectrode, -static_cast<double>(st.BFactor));
      LDLTSolveInPlace(f.FactorBand, v);
      if (st.StoreSourceFields) {
        // Cloned because the next item on this slot reuses v. The receiver sums are not touched on
        // this path.
        st.StoredFields[f.CurrentWavenumber][index] = v.Clone();
        break;
      }
      const int w = f.CurrentWavenumber;
      for (int k = 0; k < ReceiverCount(s); ++k) {
        const grpar& g = s.Receivers[k];
        const int n = s.NElectrodes[k];
        double sum = WavenumberWeight(st, w, g.RowAM) *
                     ElectrodePotential(st, s.MElectrodes[k], v.data(), nullptr);
        if (n >= 0)
          sum -= WavenumberWeight(st, w, g.RowAN) * ElectrodePotential(st, n, v.data(), nullptr);
        s.PotentialSum[k] += sum;
        s.PotentialSumB[k] = 0.0;  // B is in the right side already
      }
      break;
    }
    default: {
      // Here index is the electrode number itself, not a position in CurrentElectrodes.
      AddPointSource(st, v, index, 1.0);
      arofdoubleM& field = st.ElectrodeFields[index];
      if (field.Length() != st.Mesh.NodeCount) field = arofdoubleM(st.Mesh.NodeCount);
      LDLTSolve(f.FactorBand, v, field);
      break;
    }
  }
}

void ForwardSolveParallel(EngineState& st, bool rebuild) {
  AssemblyState& a = st.Assembly;
  ForwardState& f = st.Forward;
  a.ClearWholeRightSide = 1;
  if (rebuild) {
    BuildPaddedGrid(st);
    BuildNodesAndElements(st);
  }
  const int threads = PoolThreads(st);
  // Buffers are kept between calls. Checking the first slot's length is enough, since all slots
  // are allocated with the same node count.
  if (f.WorkerVectors.Length() < threads ||
      (threads > 0 && f.WorkerVectors[0].Length() != st.Mesh.NodeCount))
    f.WorkerVectors = MakeMatrix<arofdoubleM>(threads, st.Mesh.NodeCount);
  if (st.SingularityRemoval &&
      (f.WorkerPrimaries.Length() < threads ||
       (threads > 0 && f.WorkerPrimaries[0].Length() != st.Mesh.NodeCount)))
    f.WorkerPrimaries = MakeMatrix<arofdoubleM>(threads, st.Mesh.NodeCount);

  ClearBands(st);
  ResetPotentialSums(st);
  const int sources = st.CurrentElectrodes.Length();
  // Each worker forms its own secondary source from the shared bands, so singularity
  // removal runs on the pool as well.
  const bool parallel = st.ThreadCount > 1 && st.ThreadCount < sources;
  for (int w = 0; w < st.WavenumberCount; ++w) {
    f.CurrentWavenumber = w;
    if (w > 0) ClearBands(st);
    // Must be set before assembly, because the element matrices depend on the wavenumber.
    a.CurrentK = st.Wavenumbers[w];
    for (int cell = 0; cell < st.Mesh.ElementCount; ++cell) AssembleElement(st, cell, true);
    FactorizeSystem(st, w);
    // With ThreadCount 4, five sources go to the pool, while four or fewer are solved in turn.
    if (parallel) {
      f.ForwardTaskKind = TaskByElectrode;
      ParallelFor(st, sources, [&st](int index, int slot) { ForwardSolveWorker(st, index, slot); });
    } else {
      for (int i = 0; i < sources; ++i) {
        const int e = st.CurrentElectrodes[i];
        // BuildSecondarySource(st) takes no electrode argument, so the current source is handed
        // over through the assembly state.
        a.SourceX = st.ElectrodeList[e].x;
        a.SourceZ = st.ElectrodeList[e].MeshZ;
        a.SourceIndex = e;
        if (st.SingularityRemoval) {
          BuildSecondarySource(st);
        } else {
          BuildPointSource(st, e);
        }
        LDLTSolve(f.FactorBand, a.RightSide, f.Potential);
        Accumulate(st, e, w, f.Potential.data(),
                   st.SingularityRemoval ? a.PrimaryPotential.data() : nullptr);
      }
    }
    std::this_thread::yield();
  }

  for (int i = 0; i < st.SourceList.Length(); ++i) {
    Source& s = st.SourceList[i];
    for (int k = 0; k < ReceiverCount(s); ++k) {
      // Sums of 3.0 from A and 1.0 from B with BFactor 1 give 2.0 x 0.6366 = 1.273.
      double u = s.BElectrode != -1
                     ? (s.PotentialSum[k] - st.BFactor * s.PotentialSumB[k]) * kInverseTransform
                     : s.PotentialSum[k] * kInverseTransform;
      // The sign is dropped before ApparentValue, so in IP mode U and U0 are treated alike.
      if (!st.KeepSign) u = std::abs(u);
      s.CalcPotential[k] = u;
      ApparentValue(st, i, k);
    }
  }
  CheckResults(st);
}

}  // namespace qv::engine64
