/*
 * Turns the data layout into flat tables and sums, element by element, how each datum's potential
 * difference responds to conductivity. The constructor fixes the tables, SizeSensitivityFields
 * makes the vectors, and then for each wavenumber SolveSensitivityFields fills the potentials and
 * SetWave the weights before Accumulate reads both. The potentials live in the calculation object,
 * which the kernel holds by reference, so it must outlive the kernel. BuildParamElements supplies
 * element lists per parameter of the kind Accumulate takes, and ClearJacobianColumns prepares
 * zeroed columns.
 */
#include "engine/sensitivity_kernel.h"

#include <algorithm>
#include <memory>

#include "engine/band_solver.h"

namespace qv {
namespace {

// 4/pi: two unit-source transforms (1/2 each) and the inverse transform's 2/pi.
constexpr double kFourOverPi = static_cast<double>(1.2732395447351626862L);
// Stands in for an absent M electrode, so its dot product is 0 and the N terms still count.
constexpr double kNoField[4] = {0.0, 0.0, 0.0, 0.0};

double Dot4(const double* u, const double* v) {
  return u[0] * v[0] + u[1] * v[1] + u[2] * v[2] + u[3] * v[3];
}

}  // namespace

// Gives each electrode in use a compact slot and rewrites the data in slots, so scratch space
// grows with the electrodes used, not with all of them. The layout and the weight choice are
// copied here; later changes to the data need a new kernel.
SensitivityKernel::SensitivityKernel(const ResForwardInvers& calc) : calc_(calc) {
  const int electrodeCount = calc.electrodes.Length();
  auto valid = [&](int e) { return e >= 0 && e < electrodeCount; };
  std::vector<int> slotOf(static_cast<std::size_t>(electrodeCount), -1);
  // Only marks the electrode with 0; the real slot numbers are given once all data have been seen.
  auto use = [&](int e) {
    if (valid(e)) slotOf[static_cast<std::size_t>(e)] = 0;
  };
  for (const source& s : calc.data) {
    use(s.aIndex);
    use(s.bIndex);
    for (int j = 0; j < ReceiverCount(s); ++j) {
      use(s.mIndex[j]);
      if (j < s.nIndex.Length()) use(s.nIndex[j]);
    }
  }
  // Numbering in electrode order keeps the used list ascending: if only electrodes 2 and 5 of 6
  // are used, they get slots 0 and 1, and the others keep -1.
  for (int e = 0; e < electrodeCount; ++e)
    if (slotOf[static_cast<std::size_t>(e)] == 0) {
      slotOf[static_cast<std::size_t>(e)] = static_cast<int>(used_.size());
      used_.push_back(e);
    }
  auto slot = [&](int e) { return valid(e) ? slotOf[static_cast<std::size_t>(e)] : -1; };

  std::vector<bool> current(used_.size(), false);
  for (const source& s : calc.data) {
    Record r;
    r.a = slot(s.aIndex);
    r.b = slot(s.bIndex);
    for (int x : {r.a, r.b})
      if (x >= 0) current[static_cast<std::size_t>(x)] = true;
    r.firstReceiver = static_cast<int>(receivers_.size());
    r.receiverCount = ReceiverCount(s);
    for (int j = 0; j < r.receiverCount; ++j) {
      Receiver q;
      q.m = slot(s.mIndex[j]);
      q.n = j < s.nIndex.Length() ? slot(s.nIndex[j]) : -1;
      // A receiver without geometry keeps offsets of 0, the offset that the common weight also
      // uses.
      if (j < s.receivers.Length()) {
        const grpar& g = s.receivers[j];
        q.offsetAM = g.offsetAM;
        q.offsetAN = g.offsetAN;
        q.offsetBM = g.offsetBM;
        q.offsetBN = g.offsetBN;
      }
      receivers_.push_back(q);
    }
    records_.push_back(r);
  }
  for (std::size_t x = 0; x < current.size(); ++x)
    if (current[x]) currentSlots_.push_back(static_cast<int>(x));
  datumCount_ = static_cast<int>(receivers_.size());
  perPairWeights_ = calc.Settings().OffLineElectrodes;
}

std::vector<int> SensitivityKernel::CurrentElectrodes() const {
  std::vector<int> out;
  for (const int x : currentSlots_) out.push_back(used_[static_cast<std::size_t>(x)]);
  return out;
}

// Must run before Accumulate for each wavenumber: the weights start at 0 and the pair table starts
// empty.
void SensitivityKernel::SetWave(int waveIndex) {
  commonWeight_ = calc_.WaveWeight(waveIndex, 0);
  if (!perPairWeights_) return;
  pairWeights_.resize(4 * receivers_.size());
  for (std::size_t d = 0; d < receivers_.size(); ++d) {
    const Receiver& q = receivers_[d];
    double* w = &pairWeights_[4 * d];
    w[0] = calc_.WaveWeight(waveIndex, q.offsetAM);
    w[1] = calc_.WaveWeight(waveIndex, q.offsetAN);
    w[2] = calc_.WaveWeight(waveIndex, q.offsetBM);
    w[3] = calc_.WaveWeight(waveIndex, q.offsetBN);
  }
}

// Applies K once per current electrode and element, so each datum then costs only dot products of
// four terms. It writes to nothing but acc and scratch, so workers running at once need separate
// ones of both.
void SensitivityKernel::Accumulate(const arofintM& elements, double* acc, Scratch& scratch) const {
  const std::size_t slots = used_.size();
  scratch.nodal.resize(4 * slots);
  scratch.applied.resize(4 * slots);
  const double b = calc_.bCurrentFactor;
  ElementMatrix4 k{};
  for (const int t : elements) {
    calc_.ElementMatrix(t, k);
    const auto& node = calc_.elements[t].nodeIndex;
    for (std::size_t x = 0; x < slots; ++x) {
      const arofdoubleM& v = calc_.ElectrodePotentials[used_[x]];
      double* g = &scratch.nodal[4 * x];
      // An electrode whose field vector is empty reads as zero potential instead of being indexed.
      for (int i = 0; i < 4; ++i) g[i] = v.IsEmpty() ? 0.0 : v[node[i]];
    }
    for (const int x : currentSlots_) {
      const arofdoubleM& v = calc_.SourcePotentials[used_[static_cast<std::size_t>(x)]];
      double s[4];
      for (int i = 0; i < 4; ++i) s[i] = v.IsEmpty() ? 0.0 : v[node[i]];
      double* z = &scratch.applied[4 * static_cast<std::size_t>(x)];
      for (int i = 0; i < 4; ++i)
        z[i] = k[i][0] * s[0] + k[i][1] * s[1] + k[i][2] * s[2] + k[i][3] * s[3];
    }

    for (const Record& r : records_) {
      // Without A the whole record adds nothing, even if B is present; its entries in acc stay as
      // they were.
      if (r.a < 0) continue;
      const double* zA = &scratch.applied[4 * static_cast<std::size_t>(r.a)];
      const double* zB = r.b >= 0 ? &scratch.applied[4 * static_cast<std::size_t>(r.b)] : nullptr;
      if (!perPairWeights_) {
        // One weight for every pair: (V_M - V_N)^T K (V_A - b V_B) at once.
        double z[4];
        // K is linear, so K V_A - b K V_B equals K applied to the combined field, and one vector
        // serves all receivers of the record.
        for (int i = 0; i < 4; ++i) z[i] = zB ? zA[i] - b * zB[i] : zA[i];
        const double scale = kFourOverPi * commonWeight_;
        for (int j = 0; j < r.receiverCount; ++j) {
          const int d = r.firstReceiver + j;
          const Receiver& q = receivers_[static_cast<std::size_t>(d)];
          const double* gM =
              q.m >= 0 ? &scratch.nodal[4 * static_cast<std::size_t>(q.m)] : kNoField;
          double u = Dot4(gM, z);
          if (q.n >= 0) u -= Dot4(&scratch.nodal[4 * static_cast<std::size_t>(q.n)], z);
          acc[d] -= scale * u;
        }
        continue;
      }
      for (int j = 0; j < r.receiverCount; ++j) {
        const int d = r.firstReceiver + j;
        const Receiver& q = receivers_[static_cast<std::size_t>(d)];
        const double* w = &pairWeights_[4 * static_cast<std::size_t>(d)];
        const double* gM = q.m >= 0 ? &scratch.nodal[4 * static_cast<std::size_t>(q.m)] : kNoField;
        const double* gN = q.n >= 0 ? &scratch.nodal[4 * static_cast<std::size_t>(q.n)] : nullptr;
        // With separate weights the four pairs can't be merged first. The signs follow from (V_M -
        // V_N)(V_A - b V_B): AM and BN count positive, AN and BM negative, before the final
        // subtraction.
        double u = w[0] * Dot4(gM, zA);
        if (gN) u -= w[1] * Dot4(gN, zA);
        if (zB) {
          u -= b * w[2] * Dot4(gM, zB);
          if (gN) u += b * w[3] * Dot4(gN, zB);
        }
        acc[d] -= kFourOverPi * u;
      }
    }
  }
}

void SolveUnitFields(ResForwardInvers& calc, const std::vector<int>& electrodes, bool pointSource,
                     ararofdoubleM& fields) {
  constexpr int together = WorkerSlot::kSolvedTogether;
  const bool secondary = calc.secondaryScheme && !pointSource;
  for (WorkerSlot& slot : calc.workerSlots) {
    // Worker state is reset and the primary buffers sized before the parallel run. Each place in a
    // batch has its own buffer, so the fields solved together don't overwrite each other.
    slot.solveMode = -1;
    for (arofdoubleM& p : slot.primaryBuffers)
      if (secondary && p.Length() != calc.nodeCount) p = arofdoubleM(calc.nodeCount);
  }
  // Several electrodes per item: one pass over the factor serves all their fields.
  const int count = static_cast<int>(electrodes.size());
  // Rounds up so that a short last batch is still solved: with 4 together, 10 electrodes would
  // make 3 items, the last with 2.
  calc.RunParallel(
      TaskSolveElectrodes, (count + together - 1) / together, [&](int item, int, int worker) {
        WorkerSlot& slot = calc.workerSlots[static_cast<std::size_t>(worker)];
        const int first = together * item;
        const int size = std::min(together, count - first);
        // Places past the batch size stay null; size tells the solver how many are filled.
        arofdoubleM* solutions[together] = {};
        arofdoubleM* primary[together] = {};
        for (int k = 0; k < size; ++k) {
          solutions[k] = &fields[electrodes[static_cast<std::size_t>(first + k)]];
          primary[k] = &slot.primaryBuffers[k];
        }
        calc.SolveElectrodes(electrodes.data() + first, size, secondary, solutions, primary);
        if (!secondary) return;
        // The secondary solution lacks the primary part, which is added node by node to give the
        // total field.
        for (int k = 0; k < size; ++k) {
          arofdoubleM& v = *solutions[k];
          const arofdoubleM& p = *primary[k];
          for (int n = 0; n < v.Length(); ++n) v[n] += p[n];
        }
      });
}

void SizeSensitivityFields(ResForwardInvers& calc, const SensitivityKernel& kernel) {
  const int electrodeCount = calc.electrodes.Length(), n = calc.nodeCount;
  if (calc.ElectrodePotentials.Length() != electrodeCount)
    calc.ElectrodePotentials = ararofdoubleM(electrodeCount);
  if (calc.SourcePotentials.Length() != electrodeCount)
    calc.SourcePotentials = ararofdoubleM(electrodeCount);
  for (const int e : kernel.UsedElectrodes())
    if (calc.ElectrodePotentials[e].Length() != n) calc.ElectrodePotentials[e] = arofdoubleM(n);
  for (const int e : kernel.CurrentElectrodes()) {
    arofdoubleM& field = calc.SourcePotentials[e];
    // In the total scheme the source field is the adjoint field itself, so one solve fills both.
    if (!calc.secondaryScheme) {
      field = calc.ElectrodePotentials[e];
    } else if (field.Length() != n || field.SharesWith(calc.ElectrodePotentials[e])) {
      // A vector still shared from a total scheme run must be replaced, or the secondary solve
      // would overwrite the adjoint field.
      field = arofdoubleM(n);
    }
  }
}

void SolveSensitivityFields(ResForwardInvers& calc, const SensitivityKernel& kernel) {
  SolveUnitFields(calc, kernel.UsedElectrodes(), true, calc.ElectrodePotentials);
  if (calc.secondaryScheme)
    SolveUnitFields(calc, kernel.CurrentElectrodes(), false, calc.SourcePotentials);
}

void BuildParamElements(ResForwardInvers& calc, int count, int rowShift) {
  const ararofintM& map = calc.cellMap.cellParameter;
  // Starts from new empty lists, so a repeated call doesn't append elements twice.
  calc.ParamElements = DynArray<arofintM>(count);
  for (int t = 0; t < calc.elements.Length(); ++t) {
    const MeshElement& el = calc.elements[t];
    // With a rowShift of 2, an element in cell row 3 reads map row 1, while one in row 1 gives -1
    // and is skipped.
    const int r = el.cellRow - rowShift, c = el.cellColumn;
    if (r < 0 || r >= map.Length() || c < 0 || c >= map[r].Length()) continue;
    const int p = map[r][c];
    if (p >= 0 && p < count) calc.ParamElements[p].Append(t);
  }
}

void ClearJacobianColumns(ResForwardInvers& calc, int count, int length) {
  if (calc.JacobianColumns.Length() != count) calc.JacobianColumns = arTSSEVector(count);
  for (TSSEVectorRef& column : calc.JacobianColumns) {
    // Replaces a null or wrongly sized column by a new one; a kept column is cleared in place, so
    // other holders of its pointer see the zeros too.
    if (!column || column->Length() != length) column = std::make_shared<TSSEVector>(length);
    if (length > 0) column->Clear();
  }
}

}  // namespace qv
