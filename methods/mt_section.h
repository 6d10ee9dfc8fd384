#pragma once

// What the "MT data" window plots: per station and period one value of the observed or
// the calculated data (apparent resistivity, phase or tipper modulus) of one
// polarisation, thinned when there are many, and the mean relative misfit of the values
// taken.

#include <string>
#include <vector>

#include "engine/mt_forward.h"

namespace qv {

// Types and polarisations of the MT window.
inline constexpr int kMTAppRes = 0, kMTPhase = 1, kMTTipper = 2;
inline constexpr int kMTModeD = 2;  // the combined impedance of both modes

// All values up to this many are drawn; above it every k-th, k = ceil(n / 3999).
inline constexpr int kMTSectionDrawAll = 3950;
int MTThinningStep(int valueCount);

struct MTSectionPoint {
  double x = 0.0;       // station position, m
  double period = 0.0;  // s
  double value = 0.0;
};

struct MTSectionValues {
  std::vector<MTSectionPoint> points;
  double misfitSum = 0.0;
  int misfitCount = 0;
  // The mean relative misfit in per cent; 0 without values.
  double MisfitPercent() const { return misfitCount ? 100.0 * misfitSum / misfitCount : 0.0; }
};

// The points of one section from the engine's stations and frequencies: observed or
// calculated values of `type` for polarisation `mode` (0 TM, 1 TE, 2 combined). A
// calculated point needs its observed counterpart.
MTSectionValues MTSectionPoints(const MTForwardInvers2d& engine, bool observed, int type, int mode);

// "Observed apparent resistivity data" and the like.
std::string MTSectionTitle(bool observed, int type);
// The colour bar's caption (mini-markup).
std::string MTColorBarTitle(int type);
// "MT data, error=9.1".
std::string MTWindowCaption(const MTSectionValues& values);

}  // namespace qv
