#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/band_solver.h"
#include "engine/primary_columns.h"
#include "numeric/arrays.h"

// The wavenumbers of the 2.5D transform and the band systems solved for them: the part
// of the calculation object's state that the forward solution and the sensitivities
// work on per wavenumber.
namespace qv {

// The band system of one wavenumber, assembled and factorised ahead of its solves, so
// that the systems of several wavenumbers can be prepared side by side on the worker
// pool while the solves that follow read them.
struct WaveSystem {
  std::int32_t index = -1;  // position of the wavenumber in `waves`
  double k = 0.0;
  ararofdoubleM a;        // with the model conductivity (unfactorised in the secondary scheme)
  ararofdoubleM u;        // with unit conductivity (secondary scheme only)
  ararofdoubleM f;        // the factor: a itself unless the secondary scheme keeps a
  arofdoubleM diagonals;  // FilledDiagonals of u and a (secondary scheme only)
  // K0 of the shared primary columns for k (secondary scheme on a flat mesh), of the
  // table with this generation; 0 none.
  arofdoubleM primaryDirect, primaryImage;
  std::uint64_t primaryGeneration = 0;
  BandFactorResult factor;
};

struct WavenumberSolverState {
  // Wavenumbers of the 2.5D transform.
  std::int32_t waveCount = 12;
  arofdoubleM waves;
  ararofdoubleM waveWeights;  // [set][wavenumber]; set 0 on the line, one per offset
  double wave = 0.0;          // wavenumber of the solution being computed
  arofdoubleM inLineWeights;  // weights of an in-line fit, one per wavenumber
  // The distances of the fit: the window's DistanceTable times strikeFactor (0.1
  // alone when the table is empty), and the strike offset of each (off-line surveys).
  arofdoubleM distanceTable;
  arofdoubleM distanceOffsets;

  // Work arrays of the band solver: nodeCount rows of rowCount + 2 (half-bandwidth
  // rowCount + 1 plus the diagonal). bandF is bandA itself (factorised in place) unless
  // the secondary scheme needs the unfactorised matrix. While the solves of a prepared
  // wavenumber run, the three share the storage of its WaveSystem.
  ararofdoubleM bandA;
  ararofdoubleM bandU;
  ararofdoubleM bandF;
  arofdoubleM solution;
  arofdoubleM primary;
  arofdoubleM rhs;
  // FilledDiagonals of bandU and bandA while they share a prepared WaveSystem (the
  // secondary right-hand side reads them); empty otherwise.
  arofdoubleM bandDiagonals;
  // The secondary scheme's shared primary columns (flat meshes; empty otherwise) and,
  // while a prepared WaveSystem is in use, their K0 values for `wave`.
  PrimaryColumns primaryColumns;
  arofdoubleM primaryDirect, primaryImage;
  std::uint64_t primaryGeneration = 0;
  double primaryWave = 0.0;

  // The systems of the wavenumbers prepared together (one batch).
  std::vector<WaveSystem> waveSystems;
};

// How many wavenumbers are prepared together: one on a single thread; otherwise one per
// thread, as many as there are, within a memory budget for their band matrices
// (matrices per wavenumber: 1 in the total scheme, 3 in the secondary one).
int WaveBatchSize(int waveCount, int threadCount, int nodeCount, int bandWidth,
                  int matricesPerWave);

// A band matrix of `rows` rows of `width` doubles.
bool BandHasShape(const ararofdoubleM& band, int rows, int width);

}  // namespace qv
