#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "sections/pseudo_section_data.h"

// Pseudosections over known fields for the tests of the vector image, the labels and
// the isoline through a point.
namespace qv::testing_fields {

// Grid mode: nx × nz nodes over [x0, x1] × [z0, z1] holding f(x, z), triangulated.
inline void MakeGridField(PseudoSectionData& s, double x0, double x1, int nx, double z0, double z1,
                          int nz, const std::function<double(double, double)>& f) {
  s.GridMode = true;
  s.GridX = arofdoubleM(nx);
  s.GridZ = arofdoubleM(nz);
  s.GridTop = arofdoubleM(nx);
  s.GridValues = MakeMatrix<arofdoubleM>(nx, nz);
  for (int j = 0; j < nx; ++j) s.GridX[j] = x0 + (x1 - x0) * j / (nx - 1);
  for (int k = 0; k < nz; ++k) s.GridZ[k] = z0 + (z1 - z0) * k / (nz - 1);
  for (int j = 0; j < nx; ++j)
    for (int k = 0; k < nz; ++k) s.GridValues[j][k] = f(s.GridX[j], s.GridZ[k]);
  s.RebuildGeometry(true);
  s.UpdateExtent();
}

// Levels with colours that tell every interval and every isoline apart.
inline std::int32_t IntervalColor(int i) {
  return 0x100000 + i;
}
inline std::int32_t IsolineColor(int i) {
  return 0x200000 + i;
}
inline void SetLevels(PseudoSectionData& s, const std::vector<double>& levels) {
  const int n = static_cast<int>(levels.size());
  s.LevelCount = n;
  s.Levels = arofdoubleM::FromVector(levels);
  s.IntervalColors = arofintM(n + 1);
  s.IsolineColors = arofintM(n);
  s.LevelVisible = arofboolM(n, true);
  for (int i = 0; i <= n; ++i) s.IntervalColors[i] = IntervalColor(i);
  for (int i = 0; i < n; ++i) s.IsolineColors[i] = IsolineColor(i);
}

// Area of a polygon (shoelace), in the units of its points.
inline double PolygonArea(const std::vector<IntPoint>& p) {
  double twice = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const IntPoint& a = p[i];
    const IntPoint& b = p[(i + 1) % p.size()];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(twice) / 2;
}

inline std::vector<const VectorShape*> Isolines(const PseudoSectionData& s, int level) {
  std::vector<const VectorShape*> lines;
  for (const VectorShape& shape : s.VectorImage.Shapes)
    if (!shape.Filled && shape.Level == level) lines.push_back(&shape);
  return lines;
}

}  // namespace qv::testing_fields
