#include <algorithm>
#include <cmath>

#include "engine/cell_parameters.h"
#include "engine/res_forward_invers.h"

// The cut of the parameter mapping: which cells lie inside the plotted part of the
// section, and the joining of the cells outside it to the edge parameters of their row.
namespace qv {
namespace {

constexpr double kVertexTolerance = 1e-10;

}  // namespace

bool InsideCutPolygon(const arofcomplexM& polygon, double x, double z) {
  const int n = polygon.Length();
  if (n < 2) return true;
  bool inside = false;
  for (int i = 0, j = n - 1; i < n; j = i++) {
    const complex& a = polygon[i];
    const complex& b = polygon[j];
    if (std::hypot(a.re - x, a.im - z) <= kVertexTolerance) return true;
    if ((a.im > z) != (b.im > z) && x < (b.re - a.re) * (z - a.im) / (b.im - a.im) + a.re)
      inside = !inside;
  }
  return inside;
}

void ResForwardInvers::ApplyCutToParameters() {
  ararofintM& map = cellMap.cellParameter;
  const int rows = map.Length();
  const int columns = model.Length();
  const arofcomplexM polygon = host_->Getintpol(0);
  // The section's rows (and NodeZ) start below the water rows of an inversion under water.
  const int s = busy && settings_.WaterLevel != NoValue ? std::clamp<int>(waterRows, 0, rows) : 0;
  const arofdoubleM& xs =
      settings_.SectionXNodes.Length() > columns ? settings_.SectionXNodes : gridX;
  const bool located = xs.Length() > columns;

  ararofboolM& inside = cellMap.insideCut;
  inside = MakeMatrix<arofboolM>(rows, columns);
  for (int i = s; i < rows; ++i)
    for (int j = 0; j < columns; ++j) {
      if (polygon.Length() < 2 || !located) {
        inside[i][j] = true;
        continue;
      }
      const BlockBounds b = BlockExtent(map, i, j);
      const int top = std::max(b.firstRow - s, 0), bottom = std::max(b.lastRow + 1 - s, 0);
      const int left = b.firstColumn, right = b.lastColumn + 1;
      const double x = 0.5 * (xs[left] + xs[right]);
      const double z = 0.25 * (host_->NodeZ(left, top) + host_->NodeZ(right, top) +
                               host_->NodeZ(right, bottom) + host_->NodeZ(left, bottom));
      inside[i][j] = InsideCutPolygon(polygon, x, z);
    }

  if (!settings_.Groupcells1 || columns == 0) return;
  const int last = columns - 1;
  for (int i = 0; i < rows; ++i) {
    arofintM& row = map[i];
    const bool any = std::any_of(inside[i].begin(), inside[i].end(), [](bool b) { return b; });
    if (!any) {
      const std::int32_t first = row[0];
      for (std::int32_t& p : row)
        if (p != NoParameter) p = first;
      continue;
    }
    // Outside cells join the edge parameter of their side; the right side wins where
    // the two halves overlap in the middle.
    const std::int32_t left = row[0];
    for (int j = 0; j <= std::min(last / 2 + 1, last); ++j)
      if (!inside[i][j]) row[j] = left;
    const std::int32_t right = row[last];
    for (int j = last; j >= std::max(last / 2 - 1, 0); --j)
      if (!inside[i][j]) row[j] = right;
  }
}

}  // namespace qv
