#pragma once

#include "numeric/arrays.h"
#include "numeric/interpolation.h"

// The rotation of a line on a steep slope onto its trend: the topography and the
// electrode positions are turned about the start of the line so that the least-squares
// trend of the ground becomes level, which keeps the mesh cells well shaped.

namespace qv {

// The trend of a topography and the frame of its rotation.
struct TopographyTrend {
  double slope = 0.0;      // of the trend line fitted to the reduced points
  double intercept = 0.0;  // of that fit (close to 0)
  double shift = 0.0;      // the smallest x: the rotation centre
  // The intercept of the first fit, subtracted from every height before the rotation
  // (the rotated heights stay relative to it).
  double reduction = 0.0;
};

// Rotates the (x, z) points (at least two of distinct x) in place: x is taken relative
// to the smallest x, the heights relative to the first least-squares trend line; the
// trend fitted again to the reduced points gives the angle -atan(slope) by which every
// point is turned; x is shifted back. Returns the trend and the frame.
TopographyTrend RotateTopographyToTrend(arofcomplexM& points);

// The rotated x of a position x: where its ground point on the unrotated topography
// (as (x, z) pairs sorted by x) went in the rotation.
double RotateXToTrend(const arofXYPairM& unrotated, double x, const TopographyTrend& trend);

}  // namespace qv
