#include "dataprep/steep_topography.h"

#include <algorithm>
#include <cmath>

#include "dataio/point_sets.h"
#include "dataio/raw_import.h"
#include "dataprep/prep_hooks.h"
#include "engine/complex_pairs.h"
#include "numeric/array_helpers.h"
#include "state/main_state.h"

namespace qv {

namespace {

struct LineFit {
  double slope;
  double intercept;
};

// Least-squares line z = slope x + intercept through the points.
LineFit FitLine(const arofcomplexM& points) {
  double sx = 0, sz = 0, sxz = 0, sxx = 0;
  for (const complex& p : points) {
    sx += p.re;
    sz += p.im;
    sxz += p.re * p.im;
    sxx += p.re * p.re;
  }
  const double n = points.Length();
  const double intercept = (sz - sx * sxz / sxx) / (n - sx * sx / sxx);
  return {(sxz - sx * intercept) / sxx, intercept};
}

// Fewer than two distinct x give no trend to turn onto.
bool HasTrend(const arofcomplexM& points) {
  for (const complex& p : points)
    if (p.re != points[0].re) return true;
  return false;
}

}  // namespace

TopographyTrend RotateTopographyToTrend(arofcomplexM& points) {
  TopographyTrend t;
  double shift = 1e19;
  for (const complex& p : points) shift = std::min(shift, p.re);
  for (complex& p : points) p.re -= shift;

  const LineFit first = FitLine(points);
  for (complex& p : points) p.im -= first.intercept;
  const LineFit second = FitLine(points);

  const double theta = -std::atan(second.slope);
  const double c = std::cos(theta), s = std::sin(theta);
  for (complex& p : points) {
    const double x = p.re, z = p.im;
    p.re = x * c - z * s + shift;
    p.im = x * s + z * c;
  }
  t.slope = second.slope;
  t.intercept = second.intercept;
  t.shift = shift;
  t.reduction = first.intercept;
  return t;
}

double RotateXToTrend(const arofXYPairM& unrotated, double x, const TopographyTrend& trend) {
  const double theta = -std::atan(trend.slope);
  const double ground = InterpolatePairs(unrotated, x);
  return trend.shift + std::cos(theta) * (x - trend.shift) -
         std::sin(theta) * (ground - trend.reduction);
}

void RotateSteepTopography(MainState& st, PrepareHost&) {
  RawImport& raw = st.raw;
  // Cleared first, so that a later run never turns the line a second time.
  raw.TopoTrendRotation = false;
  if (raw.TopoPoints.Length() < 2 || !HasTrend(raw.TopoPoints)) return;

  // The ground heights are interpolated on the unrotated line, which must run from left
  // to right; a file may list its topography in either direction.
  arofcomplexM ascending = CopyComplexes(raw.TopoPoints);
  SortPointsByX(ascending);
  const arofXYPairM unrotated = ComplexPairsToCurve(ascending);
  const TopographyTrend trend = RotateTopographyToTrend(raw.TopoPoints);
  st.frame.TrendSlope = trend.slope;
  st.frame.TrendIntercept = trend.intercept;
  st.frame.TrendShift = trend.shift;

  // A remote electrode turns with its real position and keeps its mark.
  auto rotate = [&](double x) {
    if (IsRemoteMarked(x)) return RotateXToTrend(unrotated, x + RemoteShift, trend) - RemoteShift;
    return RotateXToTrend(unrotated, x, trend);
  };
  TopoReference& reference = raw.TopoReferencePoint;
  if (reference.x != NoValue) {
    // The rows hold distances along the ground from the reference: only it turns.
    reference.x = rotate(reference.x);
    return;
  }
  for (arofdoubleM& row : raw.RawDataTable)
    for (int slot = rawcol::C1; slot <= rawcol::P2; ++slot)
      if (row[slot] != NoValue) row[slot] = rotate(row[slot]);
}

}  // namespace qv
