#include <algorithm>
#include <cmath>
#include <string>

#include "engine/mesh_build.h"
#include "engine/res_forward_invers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

// The 2.5D forward solution: per wavenumber one band system, solved for every current
// electrode, the receiver potentials summed with the transform weights, then the
// potential differences and apparent values of every measurement.
namespace qv {
namespace {

// A calculated potential difference (per ampere) never falls below this in magnitude
// unless the data are signed resistances, so apparent values and logarithms stay
// finite.
constexpr double kSmallestDifference = 1e-12;

}  // namespace

bool ResForwardInvers::ForwardArraysReady() {
  const bool meshReady = nodeCount > 0 && nodes.Length() == nodeCount &&
                         elements.Length() == elementCount && elementCount > 0 &&
                         !model.IsEmpty() && !model[0].IsEmpty();
  bool modelReady = ipMode != 1 || modelRes.Length() == model.Length();
  for (int c = 0; modelReady && ipMode == 1 && c < model.Length(); ++c)
    modelReady = modelRes[c].Length() == model[c].Length();
  if (!meshReady || !modelReady) {
    platform::ShowMessage(meshReady ? "The IP forward calculation needs the resistivity model: "
                                      "nothing was calculated."
                                    : "The forward calculation has no finite-element mesh: "
                                      "nothing was calculated.",
                          platform::MessageKind::Error);
    return false;
  }
  if (!spMode &&
      (waves.IsEmpty() || waveWeights.IsEmpty() || waveWeights[0].Length() < waves.Length())) {
    platform::ShowMessage(
        "The forward calculation has no wavenumbers of the 2.5D transform: nothing was "
        "calculated.",
        platform::MessageKind::Error);
    return false;
  }
  // The apparent chargeability compares with the unpolarised result of every datum; a
  // datum without one would keep the appCalc of an earlier run unnoticed.
  const bool withoutUnpolarised = std::any_of(data.begin(), data.end(), [](const source& s) {
    return s.dvCalcAlt.Length() < ReceiverCount(s);
  });
  if (ipMode == 1 && !spMode && withoutUnpolarised) {
    platform::ShowMessage(
        "The IP forward calculation needs the resistivity response of every measurement: "
        "nothing was calculated.",
        platform::MessageKind::Error);
    return false;
  }
  const int electrodeCount = electrodes.Length();
  if (std::any_of(sourceElectrodes.begin(), sourceElectrodes.end(),
                  [&](int e) { return e < 0 || e >= electrodeCount; })) {
    platform::ShowMessage(
        "A current electrode of the forward calculation is not in the electrode list: "
        "nothing was calculated.",
        platform::MessageKind::Error);
    return false;
  }
  // Every current electrode of the data needs its solution, or its data would come out
  // as zeros.
  if (!spMode) {
    auto listed = [&](int e) {
      return std::find(sourceElectrodes.begin(), sourceElectrodes.end(), e) !=
             sourceElectrodes.end();
    };
    const bool complete = std::all_of(data.begin(), data.end(), [&](const source& s) {
      return listed(s.aIndex) && (s.bIndex == NoElectrode || listed(s.bIndex));
    });
    if (!complete) {
      platform::ShowMessage(
          "A current electrode of the data set is missing from the forward calculation's "
          "list of current electrodes: nothing was calculated.",
          platform::MessageKind::Error);
      return false;
    }
  }
  // The work arrays follow the mesh; a scheme switched since the grid set-up needs
  // bandF of its own (the secondary right-hand side reads the unfactorised bandA).
  const int width = rowCount + 2;
  if (!BandHasShape(bandA, nodeCount, width)) bandA = MakeMatrix<arofdoubleM>(nodeCount, width);
  if (!BandHasShape(bandU, nodeCount, width)) bandU = MakeMatrix<arofdoubleM>(nodeCount, width);
  const bool ownFactor = secondaryScheme && !spMode;
  if (!BandHasShape(bandF, nodeCount, width) || (ownFactor && bandF.SharesWith(bandA)))
    bandF = ownFactor ? MakeMatrix<arofdoubleM>(nodeCount, width) : bandA;
  for (arofdoubleM* v : {&solution, &primary, &rhs})
    if (v->Length() != nodeCount) *v = arofdoubleM(nodeCount);
  // The electrodes' surroundings of the secondary scheme, when the mesh was built
  // without them.
  if (secondaryScheme && !spMode) {
    const bool missing = std::any_of(electrodes.begin(), electrodes.end(), [](const elecrec& e) {
      return !e.nodeWeights.IsEmpty() && e.spaceAngle == 0.0;
    });
    if (missing) BuildSecondarySchemeData(*this);
  }
  return true;
}

void ResForwardInvers::ResetRecordSums() {
  int first = 0;
  for (source& s : data) {
    s.firstDatum = first;
    const int count = ReceiverCount(s);
    first += count;
    s.sumA = arofdoubleM(count);
    s.sumB = arofdoubleM(count);
  }
}

double ResForwardInvers::WaveWeight(int i, int offset) const {
  if (settings_.OffLineElectrodes && offset >= 0 && offset < waveWeights.Length() &&
      i < waveWeights[offset].Length())
    return waveWeights[offset][i];
  return waveWeights[0][i];
}

void ResForwardInvers::AccumulateReceivers(int electrode, int waveIndex, const double* u,
                                           const double* p) {
  const int electrodeCount = electrodes.Length();
  auto potential = [&](int m) {
    return m >= 0 && m < electrodeCount ? ReceiverPotential(electrode, m, u, p) : 0.0;
  };
  for (source& s : data) {
    const bool fromA = s.aIndex == electrode, fromB = s.bIndex == electrode;
    if (!fromA && !fromB) continue;
    const int count = std::min(ReceiverCount(s), s.receivers.Length());
    for (int j = 0; j < count; ++j) {
      const grpar& g = s.receivers[j];
      const double vm = potential(s.mIndex[j]);
      const bool withN = s.nIndex.Length() > j && s.nIndex[j] != NoElectrode;
      const double vn = withN ? potential(s.nIndex[j]) : 0.0;
      if (fromA)
        s.sumA[j] += vm * WaveWeight(waveIndex, g.offsetAM) -
                     (withN ? vn * WaveWeight(waveIndex, g.offsetAN) : 0.0);
      if (fromB)
        s.sumB[j] += vm * WaveWeight(waveIndex, g.offsetBM) -
                     (withN ? vn * WaveWeight(waveIndex, g.offsetBN) : 0.0);
    }
  }
}

void ResForwardInvers::SolveSourceElectrodes(int item, int waveIndex, WorkerSlot& slot) {
  constexpr int together = WorkerSlot::kSolvedTogether;
  const int first = together * item;
  const int count = std::min(together, sourceElectrodes.Length() - first);
  arofdoubleM* solutions[together] = {};
  arofdoubleM* primary[together] = {};
  for (int k = 0; k < count; ++k) {
    arofdoubleM& x = slot.solveBuffers[k];
    arofdoubleM& p = slot.primaryBuffers[k];
    if (x.Length() != nodeCount) x = arofdoubleM(nodeCount);
    if (secondaryScheme && p.Length() != nodeCount) p = arofdoubleM(nodeCount);
    solutions[k] = &x;
    primary[k] = &p;
  }
  SolveElectrodes(sourceElectrodes.data() + first, count, secondaryScheme, solutions, primary);
  for (int k = 0; k < count; ++k)
    AccumulateReceivers(sourceElectrodes[first + k], waveIndex, solutions[k]->data(),
                        secondaryScheme ? primary[k]->data() : nullptr);
}

void ResForwardInvers::StoreForwardResults() {
  for (source& s : data) {
    const int count = ReceiverCount(s);
    if (s.dvCalc.Length() < count) s.dvCalc.SetLength(count);
    if (s.appCalc.Length() < count) s.appCalc.SetLength(count);
    const bool withB = s.bIndex != NoElectrode;
    for (int j = 0; j < count; ++j) {
      double dv = withB ? (s.sumA[j] - bCurrentFactor * s.sumB[j]) * kInverseTransformFactor
                        : s.sumA[j] * kInverseTransformFactor;
      if (!settings_.SignedResistanceData) dv = std::max(std::abs(dv), kSmallestDifference);
      s.dvCalc[j] = dv;
      if (ipMode == 1) {
        // Apparent chargeability (%) from the polarised and the unpolarised difference
        // (every datum has one: checked before the run).
        s.appCalc[j] = (dv - s.dvCalcAlt[j]) / dv * 100.0;
      } else {
        const double k = j < s.receivers.Length() ? s.receivers[j].geomFactor : UnsetReceiverSlot;
        s.appCalc[j] = std::abs(k * dv);
      }
    }
  }
}

void ResForwardInvers::ReportSingularSystem(const BandFactorResult& result, int waveIndex) const {
  std::string where;
  if (result.firstZeroPivot >= 0 && result.firstZeroPivot < nodes.Length()) {
    const MeshNode& n = nodes[result.firstZeroPivot];
    const double factor = strikeFactor != 0.0 ? strikeFactor : 1.0;
    where =
        " near x = " + FormatValue(n.x / factor, 2, false) + ", z = " + FormatValue(n.z, 2, false);
  }
  platform::ShowMessage(
      "The finite-element system of the forward calculation is singular" + where + " (wavenumber " +
          std::to_string(waveIndex + 1) +
          "): the model has cells without a finite positive conductivity there. Nothing was "
          "calculated.",
      platform::MessageKind::Error);
}

bool ResForwardInvers::CalcForward(bool setupMesh) {
  const bool keptSecondary = secondaryScheme;
  if (!busy) progressSteps = waveCount;
  if (setupMesh) {
    if (!SetupWavenumbers(geometryChanged)) return false;
    if (!BuildMesh()) return false;
  }
  if (!busy) progressSteps = spMode ? 1 : waveCount;
  if (!ForwardArraysReady()) return false;

  if (spMode) {
    ZeroBand(bandA);
    ZeroBand(bandU);
  }
  ResetRecordSums();

  int passes = waves.Length();
  if (spMode) {
    secondaryScheme = true;
    BuildNodeCells();
    passes = 1;
  }
  struct RestoreScheme {
    bool& flag;
    bool value;
    ~RestoreScheme() { flag = value; }
  } restore{secondaryScheme, keptSecondary};

  const int sources = sourceElectrodes.Length();
  // Current electrodes go in groups: one pass over the factor serves several solutions.
  const int groups = (sources + WorkerSlot::kSolvedTogether - 1) / WorkerSlot::kSolvedTogether;
  const bool onPool = HasWorkers() && sources > ThreadCount() && !spMode;
  // The per-source loop of one wavenumber whose system is factorised in bandF.
  auto solveSources = [&](int i) {
    if (spMode) {
      SelfPotentialRHS(rhs);
      SolveBand(rhs, solution);
    } else if (onPool) {
      for (WorkerSlot& slot : workerSlots) {
        slot.solveMode = 3;
        slot.waveIndex = i;
      }
      RunParallel(TaskSolveElectrodes, groups, [this](int item, int, int worker) {
        WorkerSlot& slot = workerSlots[static_cast<std::size_t>(worker)];
        SolveSourceElectrodes(item, slot.waveIndex, slot);
      });
    } else {
      // On this thread the first slot's buffers serve (kept between runs).
      for (int item = 0; item < groups; ++item) SolveSourceElectrodes(item, i, workerSlots[0]);
    }
  };
  auto failSingular = [&](const BandFactorResult& factor, int i) {
    ReportSingularSystem(factor, i);
    if (!busy) FireAfterCalc();
    return false;
  };

  if (spMode) {
    wave = waves.IsEmpty() ? 0.0 : waves[0];
    AssembleWave();
    const BandFactorResult factor = FactorBand();
    if (factor.Singular()) return failSingular(factor, 0);
    solveSources(0);
    if (!busy) FireAfterCalcStep();
  } else {
    // The systems of several wavenumbers are assembled and factorised side by side,
    // then solved one wavenumber after the other, so the sums build up in the same
    // order whatever the number of threads.
    const int batch =
        WaveBatchSize(passes, ThreadCount(), nodeCount, rowCount + 2, secondaryScheme ? 3 : 1);
    for (int first = 0; first < passes; first += batch) {
      const int count = std::min(batch, passes - first);
      PrepareWaveSystems(first, count);
      for (int j = 0; j < count; ++j) {
        const WaveSystem& system = waveSystems[static_cast<std::size_t>(j)];
        if (system.factor.Singular()) return failSingular(system.factor, first + j);
        UseWaveSystem(system);
        solveSources(first + j);
        if (!busy) FireAfterCalcStep();
      }
    }
  }

  if (spMode) {
    SelfPotentialResponse();
  } else {
    StoreForwardResults();
  }
  // In a joint run the terms on the resistivity model (the TDEM and MT stations) follow
  // its every forward run.
  if (busy && ipMode == 0)
    for (const JointPlace& place : jointTerms.Layout())
      if (place.modelGrid == &model) {
        place.term->TakeModel(model);
        if (!place.term->Forward()) return false;
      }
  if (!busy) {
    lastRMS = CalcRMS();
    FireAfterCalc();
  }
  host_->ClearModelEditedSinceForward();
  return true;
}

}  // namespace qv
