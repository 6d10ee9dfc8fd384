/*
 * Keeps the point list of a section and turns it into geometry and extents. Points are appended
 * one at a time; a rebuild then hands them to the grid builder or to the triangulation, whose
 * triangle count feeds the neighbour linking. The extents are taken straight from the points, so
 * they need no triangles. PointCount is one more than the number of points, because entry 0 stays
 * unused.
 */
#include "sections/pseudo_section_data.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {

bool RawTriangulation = false;
ararofcomplexM BoundaryOutline;
double MetafileScale = 1.0;

namespace {

constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

// The old positions are dropped first, since they belong to the previous colours and may differ in
// number.
void SetColors(TGradPalette& palette, std::initializer_list<std::int32_t> colors) {
  palette.TickColors = arofintM(static_cast<int>(colors.size()));
  int i = 0;
  for (std::int32_t c : colors) palette.TickColors[i++] = c;
  palette.TickPositions = arofdoubleM();
  palette.EnsureTickPositions();
}

}  // namespace

PseudoSectionData::PseudoSectionData() {
  ImagePalette.AllowSteps = false;
  IsolinePalette.AllowSteps = false;
  Vertices.SetLength(4);
  Triangles.SetLength(4);
  // Virtual calls made during construction reach this class's own Frame and SetFrame, so the
  // default margins land in frame_, not in a derived chart.
  SetDefaultScale();
}

void PseudoSectionData::SetDefaultScale() {
  ColorBarVisible = true;
  LogScale = false;
  SetColors(ImagePalette, {Rgb(0, 0, 255), Rgb(0, 128, 0), Rgb(255, 255, 0), Rgb(255, 0, 0)});
  SetColors(IsolinePalette, {Rgb(0, 0, 255), Rgb(255, 0, 0)});
  // Starting from the current frame keeps PointsVisible as it was.
  SectionFrame frame = Frame();
  frame.Left = 25;
  frame.Right = 70;
  frame.Top = 1;
  frame.Bottom = 20;
  SetFrame(frame);
  LevelCount = 15;
}

void PseudoSectionData::ReserveVertices() {
  PointCount = std::max(PointCount, 1);
  // A fresh list has length 4 and PointCount 1, which leaves 3 spare entries, so the first call
  // grows it to 1004.
  if (Vertices.Length() < PointCount) Vertices.SetLength(PointCount);
  while (Vertices.Length() - PointCount < 4) Vertices.SetLength(Vertices.Length() + 1000);
}

void PseudoSectionData::AddPoint(double x, double z, double value, bool flag) {
  // Must come before the reference is taken, as growing the array may move its entries.
  ReserveVertices();
  dVertex3d& v = Vertices[PointCount];
  v.X = v.RawX = x;
  v.Z = v.RawZ = z;
  v.Value = value;
  v.Flag = flag;
  v.Label = FormatValue(value, 0, true);
  ++PointCount;
}

void PseudoSectionData::RebuildGeometry(bool full) {
  if (GridMode) {
    SetGridData(GridX, GridZ, full, GridValues, GridTop);
    return;
  }
  if (PointCount <= 3) {
    // Too few points for a triangle: none of the old triangles may outlive their
    // points.
    if (full) TriangleCount = 0;
    return;
  }
  if (full) {
    TriangleCount = Triangulate(PointCount - 1, true);
    BuildAdjacency(TriangleCount);
  } else {
    // The return value is 0 here; storing it in TriangleCount would lose the triangles that remain
    // valid.
    Triangulate(PointCount - 1, false);
  }
}

namespace {

template <class GetX, class GetZ>
bool ExtentOf(const DynArray<dVertex3d>& v, int pointCount, GetX gx, GetZ gz, double& xmin,
              double& xmax, double& zmin, double& zmax) {
  const int last = std::min(pointCount - 1, v.High());
  // Without points the four outputs stay untouched.
  if (last < 1) return false;
  xmin = xmax = gx(v[1]);
  zmin = zmax = gz(v[1]);
  for (int i = 2; i <= last; ++i) {
    xmin = std::min(xmin, gx(v[i]));
    xmax = std::max(xmax, gx(v[i]));
    zmin = std::min(zmin, gz(v[i]));
    zmax = std::max(zmax, gz(v[i]));
  }
  return true;
}

}  // namespace

bool PseudoSectionData::PlottedExtent(double& xmin, double& xmax, double& zmin,
                                      double& zmax) const {
  return ExtentOf(
      Vertices, PointCount, [](const dVertex3d& p) { return p.X; },
      [](const dVertex3d& p) { return p.Z; }, xmin, xmax, zmin, zmax);
}

bool PseudoSectionData::RawExtent(double& xmin, double& xmax, double& zmin, double& zmax) const {
  return ExtentOf(
      Vertices, PointCount, [](const dVertex3d& p) { return p.RawX; },
      [](const dVertex3d& p) { return p.RawZ; }, xmin, xmax, zmin, zmax);
}

void PseudoSectionData::UpdateExtent() {
  // Below 3 there are fewer than two points, and the old extent stays.
  if (PointCount < 3) return;
  if (!PlottedExtent(XMin, XMax, ZMin, ZMax)) return;
  XRange = XMax - XMin;
  ZRange = ZMax - ZMin;
  // A zero range (all points on one x or one depth) leaves the scales as they were.
  if (XRange > 0) MetaScaleX = 1000000.0 / XRange * MetafileScale;
  // With a range of 50 and a MetafileScale of 1 this gives 20000 units per depth unit, so the
  // range spans a million.
  if (ZRange > 0) MetaScaleZ = 1000000.0 / ZRange * MetafileScale;
}

void PseudoSectionData::PlotSizeForTrimming(double& width, double& height) const {
  width = 1.0;
  height = 1.0;
}

}  // namespace qv
