#include "engine/wave_systems.h"

#include <algorithm>

#include "engine/res_forward_invers.h"

namespace qv {
namespace {

// Band matrices held for a batch of wavenumbers at most: beyond this the systems are
// prepared a few at a time (very large meshes), which costs only some parallelism.
constexpr double kBatchBudgetBytes = 512.0 * 1024.0 * 1024.0;

}  // namespace

bool BandHasShape(const ararofdoubleM& band, int rows, int width) {
  return band.Length() == rows && (rows == 0 || band[0].Length() == width);
}

int WaveBatchSize(int waveCount, int threadCount, int nodeCount, int bandWidth,
                  int matricesPerWave) {
  if (waveCount <= 1 || threadCount <= 1) return 1;
  const double perWave = 8.0 * nodeCount * bandWidth * std::max(matricesPerWave, 1);
  const int affordable = perWave > 0.0 ? static_cast<int>(kBatchBudgetBytes / perWave) : waveCount;
  // More systems than threads would be prepared in the same number of rounds and only
  // hold memory.
  return std::clamp(std::min(affordable, threadCount), 1, waveCount);
}

void ResForwardInvers::PrepareWaveSystems(int first, int count) {
  const bool secondary = secondaryScheme;
  const int width = rowCount + 2;
  // The systems keep their storage from one batch (and run) to the next; a slot's
  // matrices are shared with bandA, bandU and bandF only while its solves run. The
  // first slot takes over the object's own arrays when they are free.
  if (static_cast<int>(waveSystems.size()) < count)
    waveSystems.resize(static_cast<std::size_t>(count));
  auto heldBySlot = [&](const ararofdoubleM& band) {
    return std::any_of(waveSystems.begin(), waveSystems.end(), [&](const WaveSystem& w) {
      return !band.IsEmpty() &&
             (band.SharesWith(w.a) || band.SharesWith(w.u) || band.SharesWith(w.f));
    });
  };
  WaveSystem& firstSlot = waveSystems[0];
  if (!BandHasShape(firstSlot.a, nodeCount, width) && BandHasShape(bandA, nodeCount, width) &&
      !heldBySlot(bandA))
    firstSlot.a = bandA;
  if (secondary && !BandHasShape(firstSlot.u, nodeCount, width) &&
      BandHasShape(bandU, nodeCount, width) && !heldBySlot(bandU) && !bandU.SharesWith(bandA))
    firstSlot.u = bandU;
  if (secondary && !BandHasShape(firstSlot.f, nodeCount, width) &&
      BandHasShape(bandF, nodeCount, width) && !heldBySlot(bandF) && !bandF.SharesWith(bandA))
    firstSlot.f = bandF;
  for (int j = 0; j < count; ++j) {
    WaveSystem& w = waveSystems[static_cast<std::size_t>(j)];
    w.index = first + j;
    w.k = waves[first + j];
    w.factor = BandFactorResult{};
  }
  // Each wavenumber's system is made (storage included, on the worker that uses it
  // first), assembled and factorised by one item, with the same arithmetic whichever
  // thread runs it.
  RunParallel(TaskPrepareWaves, count, [&](int item, int, int) {
    WaveSystem& w = waveSystems[static_cast<std::size_t>(item)];
    if (!BandHasShape(w.a, nodeCount, width)) w.a = MakeMatrix<arofdoubleM>(nodeCount, width);
    if (secondary && (!BandHasShape(w.u, nodeCount, width) || w.u.SharesWith(w.a)))
      w.u = MakeMatrix<arofdoubleM>(nodeCount, width);
    if (!secondary) {
      w.f = w.a;
    } else if (!BandHasShape(w.f, nodeCount, width) || w.f.SharesWith(w.a)) {
      w.f = MakeMatrix<arofdoubleM>(nodeCount, width);
    }
    ZeroBand(w.a);
    if (secondary) ZeroBand(w.u);
    AssembleWaveInto(w.k, w.a, secondary ? &w.u : nullptr);
    w.factor = FactorWaveBand(w.a, w.f);
    if (secondary) FilledDiagonals(w.u, w.a, w.diagonals);
    w.primaryGeneration = 0;
    if (secondary && !primaryColumns.Empty()) {
      EvaluatePrimaryColumns(primaryColumns, *this, w.k, w.primaryDirect, w.primaryImage);
      w.primaryGeneration = primaryColumns.generation;
    }
  });
}

void ResForwardInvers::UseWaveSystem(const WaveSystem& system) {
  bandA = system.a;
  bandF = system.f;
  if (secondaryScheme) bandU = system.u;
  bandDiagonals = secondaryScheme ? system.diagonals : arofdoubleM();
  primaryDirect = system.primaryDirect;
  primaryImage = system.primaryImage;
  primaryGeneration = secondaryScheme ? system.primaryGeneration : 0;
  primaryWave = system.k;
  wave = system.k;
}

}  // namespace qv
