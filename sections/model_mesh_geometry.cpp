#include <algorithm>
#include <cmath>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "sections/model_section_data.h"

// The mesh of a model section in two frames: XNodes and ZNodes describe a flat mesh
// (depths below the surface); with topography every node moves down by the depth of
// the surface at its column, and the surface shape fades out towards the bottom line,
// which lies flat at MaxSurfaceDepth + the last depth node (for TopoDecay 1).
namespace qv {

namespace {

// The smoothed surface takes the spline only through more fixed nodes than this.
constexpr int kFewestSplineNodes = 7;

}  // namespace

void ModelSectionData::SetXNodes(int count, const arofdoubleM* source) {
  count = std::max(count, 0);
  if (source) {
    XNodes = arofdoubleM(std::min(count, source->Length()));
    std::copy_n(source->begin(), XNodes.Length(), XNodes.begin());
  } else {
    XNodes = CopyDoubles(XNodes);
    XNodes.SetLength(count);
    // Anchors: node 0, the fixed nodes and the last node of XNodeFixed; the nodes
    // between two anchors are spaced evenly. Flags beyond the nodes are not anchors.
    const int last = std::min(XNodeFixed.High(), XNodes.High());
    int a = 0;
    while (a < last) {
      int b = a + 1;
      while (b < last && !XNodeFixed[b]) ++b;
      for (int j = a + 1; j < b; ++j)
        XNodes[j] = XNodes[a] + (XNodes[b] - XNodes[a]) * (j - a) / (b - a);
      a = b;
    }
  }
  XRange = XMax - XMin;
  LastColumn = std::max(XNodes.Length() - 2, -1);
  Fire(OnChangingGrid);
  UpdateCellCount();
}

void ModelSectionData::SetZNodes(int count, const arofdoubleM* source) {
  count = std::max(count, 0);
  if (source) {
    ZNodes = arofdoubleM(std::min(count, source->Length()));
    std::copy_n(source->begin(), ZNodes.Length(), ZNodes.begin());
  } else {
    ZNodes = arofdoubleM(count);
    const double span = ZMax - ZMin - MaxSurfaceDepth;
    for (int i = 0; i < count; ++i) ZNodes[i] = count > 1 ? ZMin + span * i / (count - 1) : ZMin;
  }
  ZRange = ZMax - ZMin;
  LastRow = std::max(ZNodes.Length() - 2, -1);
  Fire(OnChangingGrid);
  UpdateCellCount();
}

void ModelSectionData::UpdateTopography() {
  SurfaceDepth = arofdoubleM(XNodes.Length());
  if (TopoX.IsEmpty() || TopoZ.Length() < TopoX.Length()) {
    HasTopography = false;
    MaxSurfaceDepth = 0.0;
    return;
  }
  HasTopography = true;
  const bool splined = TheHost().SplinedTopography() && !ReadOnly;
  const arofdoubleM elevation =
      splined ? SmoothTopography() : InterpolateXYArray(XNodes, TopoX, TopoZ);
  for (int i = 0; i < XNodes.Length(); ++i) SurfaceDepth[i] = ReferenceElevation - elevation[i];
  MaxSurfaceDepth = SurfaceDepth.IsEmpty() ? 0.0 : MaxValid(SurfaceDepth, 0);
}

arofdoubleM ModelSectionData::SmoothTopography() const {
  arofdoubleM e = InterpolateXYArray(XNodes, TopoX, TopoZ);
  if (XNodeFixed.Length() != XNodes.Length()) return e;
  arofdoubleM fx, fe;
  for (int i = 0; i < XNodes.Length(); ++i)
    if (XNodeFixed[i]) {
      fx.Append(XNodes[i]);
      fe.Append(e[i]);
    }
  if (fx.Length() < kFewestSplineNodes) return e;
  const auto [xLow, xHigh] = std::minmax_element(fx.begin(), fx.end());
  const auto [eLow, eHigh] = std::minmax_element(fe.begin(), fe.end());
  const arofdoubleM spline = BuildAkimaSpline(fx, fe, fx.Length());
  for (int i = 0; i < XNodes.Length(); ++i)
    if (!XNodeFixed[i] && XNodes[i] >= *xLow && XNodes[i] <= *xHigh)
      e[i] = AkimaSplineValue(spline, XNodes[i]);
  for (double& v : e) v = std::clamp(v, *eLow, *eHigh);
  return e;
}

namespace {

// z = min(s + (1 + k·(m - s)/L)·d, m + d): the node line at depth d over a surface at
// depth s, m the deepest surface point and L the depth of the bottom line.
double DrapedDepth(double s, double m, double bottom, double decay, double d) {
  // A mesh without depth (a single line) has nothing to stretch.
  const double stretch = bottom != 0.0 ? 1.0 + decay * (m - s) / bottom : 1.0;
  return std::min(s + stretch * d, m + d);
}

}  // namespace

double ModelSectionData::NodeZ(int column, int row) const {
  const double d = ZNodes[row];
  if (!HasTopography) return d;
  // Until UpdateTopography follows a change of the x nodes, a column without a
  // surface entry lies at the reference.
  const double s = column >= 0 && column < SurfaceDepth.Length() ? SurfaceDepth[column] : 0.0;
  return DrapedDepth(s, MaxSurfaceDepth, ZNodes[ZNodes.High()], TopoDecay, d);
}

double ModelSectionData::ZWithTopography(double depth, double x) const {
  if (!HasTopography || ZNodes.IsEmpty()) return depth;
  const double s = InterpolateXY(XNodes, SurfaceDepth, x);
  return DrapedDepth(s, MaxSurfaceDepth, ZNodes[ZNodes.High()], TopoDecay, depth);
}

double ModelSectionData::DepthFromZ(int column, double z) const {
  if (!HasTopography || ZNodes.IsEmpty()) return z;
  const double s = column >= 0 && column < SurfaceDepth.Length() ? SurfaceDepth[column] : 0.0;
  const double bottom = ZNodes[ZNodes.High()];
  const double stretch = bottom != 0.0 ? (MaxSurfaceDepth - s) / bottom * TopoDecay + 1.0 : 1.0;
  return stretch != 0.0 ? (z - s) / stretch : z - s;
}

bool ModelSectionData::CellAt(double x, double z, int& column, int& row) const {
  if (Region != SectionRegion::Cells || LastColumn <= 0) return false;
  column = -1;
  row = -1;
  const int lastColumn = std::min(LastColumn, XNodes.Length() - 2);
  for (int c = 0; c <= lastColumn; ++c)
    if (XNodes[c] <= x && x <= XNodes[c + 1]) {
      column = c;
      break;
    }
  if (column < 0) return true;
  const int c = column;
  const int lastRow = std::min(LastRow, ZNodes.Length() - 2);
  for (int r = 0; r <= lastRow; ++r) {
    const double upper = LinInterp(x, XNodes[c], XNodes[c + 1], NodeZ(c, r), NodeZ(c + 1, r));
    const double lower =
        LinInterp(x, XNodes[c], XNodes[c + 1], NodeZ(c, r + 1), NodeZ(c + 1, r + 1));
    if (upper <= z && z <= lower) {
      row = r;
      return true;
    }
  }
  return false;
}

}  // namespace qv
