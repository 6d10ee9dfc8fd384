#pragma once

#include <cstdint>

#include "engine/tem/tem_filters.h"
#include "numeric/arrays.h"

// The tables every TEM configuration shares: the distances that occur with their Hankel
// weight rows on one grid of wavenumbers, the loop-to-loop filters, the per-channel
// frequency weights of the transmitter waveforms, and the filter caches. They only grow
// while the program runs (existing entries keep their indices); the data preparation
// empties the filter inverses (EmptyTEMFilterCaches).
namespace qv::tem {

inline constexpr int kTEMWavenumberCount = 100;
inline constexpr double kTEMLambdaLow = 1e-12;  // 1/m
inline constexpr double kTEMLambdaHigh = 5000.0;
inline constexpr int kTEMGaussPoints = 5;  // along source segments and receivers
inline constexpr int kTEMFrequencyCount = 100;
inline constexpr double kTEMOmegaLow = 1e-9;  // rad/s
inline constexpr double kTEMOmegaHigh = 1e9;

// One loop-to-loop filter: a weight vector over the wavenumbers that gives the whole
// response of an item whose source and receiver are both loops or wires.
struct loopoptfilt {
  std::int32_t SourceKind = 0;
  std::int32_t ReceiverKind = 0;
  arofcomplexM SourceVertices;
  arofcomplexM ReceiverPoints;
  arofdoubleM Weights;            // one per wavenumber
  double HeightDifference = 0.0;  // source height - receiver height
  double Primary = 0.0;           // the free-space response
  // The geometry behind Weights: the distances (indices into TEMDistances) of its Gauss
  // points and, per distance, the summed factor (ReceiverSize / 2π) w y / r of its
  // points, so that Weights[k] = Σ_d DistanceFactors[d] TEMWeightsJ1[Distances[d]][k].
  // The kernel sums the half-space transform over them at large induction numbers.
  arofintM Distances;
  arofdoubleM DistanceFactors;
  double LongestDistance = 0.0;
};

// The frequency weights of one channel: value = Σ_j Im F(ω_j) Weights[j].
struct timepulserecord {
  arofcomplexM Impulses;  // (time, current step) it was built from
  bool DbDt = false;
  double Time = 0.0;    // the channel time
  arofdoubleM Weights;  // one per entry of TEMFrequencies
};

struct TEMTables {
  TEMFilterCaches Filters;
  arofdoubleM TEMDistances;
  arofdoubleM TEMLambdas;      // the wavenumber grid of the weight rows
  ararofdoubleM TEMWeightsJ0;  // one row per entry of TEMDistances
  ararofdoubleM TEMWeightsJ1;
  DynArray<loopoptfilt> TEMLoopFilters;
  DynArray<timepulserecord> TEMPulseFilters;
  arofdoubleM TEMFrequencies;  // angular frequencies of the current mode
  // The common-list positions of the channels of the last station response.
  arofdoubleM TEMChannelPositions;
};

// What the data preparation does to the tables: the next filter designs recompute their
// least-squares inverses (the distances, rows and filters stay valid).
inline void EmptyTEMFilterCaches(TEMTables& tables) {
  tables.Filters.EmptyInverses();
}

}  // namespace qv::tem
