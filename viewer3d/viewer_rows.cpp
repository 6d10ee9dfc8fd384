/*
 * Turns model sections, grids of cells hanging under a plan line, into meshes of 3D nodes and
 * faces, and derives the scene's extents and colour limits from them. LoadModelFile reads and
 * checks a file into a row; BuildRowSoundings interpolates the surface at the x nodes, and
 * BuildRow needs that result to place the nodes, average cell values onto them and clip the cells.
 * Depths run positive down while the cutting polygon holds elevations, hence the sign changes. Row
 * 0 is the slice and gets no section mesh here.
 */
#include "viewer3d/viewer_rows.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "dataio/readers/text_lines.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/file_replace.h"
#include "presentation/mod2d_reader.h"

namespace qv {

namespace {

constexpr double kNoCrossing = 123456789.0;

double Distance(PlanPoint a, PlanPoint b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

bool SamePoint(PlanPoint a, PlanPoint b) {
  return a.x == b.x && a.y == b.y;
}

// Twice the signed area of the triangle a, b, p: positive when p lies left of the direction a to b
// with y up, 0 when it is on the line. For a (0,0), b (1,0) and p (0,1) it is 1.
double Cross(PlanPoint a, PlanPoint b, PlanPoint p) {
  return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

// Bounding boxes rule out distant pairs first; then each segment must have its ends on different
// sides of the other. A shared end point is no crossing. Parallel segments never pass the side
// test, which is what keeps the divisor in LineIntersection from being 0.
bool SegmentsIntersect(PlanPoint a1, PlanPoint a2, PlanPoint b1, PlanPoint b2) {
  if (SamePoint(a1, b1) || SamePoint(a1, b2) || SamePoint(b1, a2) || SamePoint(b2, a2))
    return false;
  if ((std::max(a1.x, a2.x) < std::min(b1.x, b2.x)) ||
      (std::max(b1.x, b2.x) < std::min(a1.x, a2.x)) ||
      (std::max(a1.y, a2.y) < std::min(b1.y, b2.y)) ||
      (std::max(b1.y, b2.y) < std::min(a1.y, a2.y)))
    return false;
  const bool s1 = Cross(a1, a2, b1) >= 0, s2 = Cross(a1, a2, b2) >= 0;
  const bool s3 = Cross(b1, b2, a1) >= 0, s4 = Cross(b1, b2, a2) >= 0;
  return s1 != s2 && s3 != s4;
}

// Determinant form for the infinite lines, to be called only after SegmentsIntersect has said yes,
// since parallel lines give d = 0. For (0,0)-(2,2) and (0,2)-(2,0), d is -8 and the result is
// (1,1).
PlanPoint LineIntersection(PlanPoint a1, PlanPoint a2, PlanPoint b1, PlanPoint b2) {
  const PlanPoint da{a1.x - a2.x, a1.y - a2.y}, db{b1.x - b2.x, b1.y - b2.y};
  const double ca = a1.x * a2.y - a1.y * a2.x, cb = b1.x * b2.y - b1.y * b2.x;
  const double d = da.x * db.y - da.y * db.x;
  return {(ca * db.x - cb * da.x) / d, (ca * db.y - cb * da.y) / d};
}

// The first crossing of segment a-b with the polygon's edges (the closing edge is not
// tested), or (kNoCrossing, kNoCrossing).
PlanPoint FirstCuttingCrossing(PlanPoint a, PlanPoint b, const std::vector<PlanPoint>& poly) {
  for (size_t k = 0; k + 1 < poly.size(); ++k)
    if (SegmentsIntersect(a, b, poly[k], poly[k + 1]))
      return LineIntersection(a, b, poly[k], poly[k + 1]);
  return {kNoCrossing, kNoCrossing};
}

// The pairs are copied for each call, so a row costs its x nodes times its surface points.
double InterpolateSurface(const std::vector<PlanPoint>& pairs, double x) {
  arofcomplexM c(static_cast<int>(pairs.size()));
  for (size_t i = 0; i < pairs.size(); ++i) c[static_cast<int>(i)] = {pairs[i].x, pairs[i].y};
  return InterpolatePairs(c, x);
}

std::string LowerText(std::string s) {
  // The cast matters: std::tolower is undefined for a negative char, which bytes above 127 are
  // where char is signed.
  for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return s;
}

}  // namespace

double PolylineLength(const std::vector<PlanPoint>& line) {
  double length = 0.0;
  for (size_t i = 1; i < line.size(); ++i) length += Distance(line[i - 1], line[i]);
  return length;
}

// The precondition for placing nodes along a line. A NaN or infinite coordinate makes the length
// non-finite and fails here too.
bool UsableLine(const std::vector<PlanPoint>& line) {
  const double length = PolylineLength(line);
  return line.size() >= 2 && std::isfinite(length) && length > 0.0;
}

// Keeps the first depth given for an x, so the interpolation never meets two points at the same x:
// after (5, 1) a pair (5, 3) is ignored.
void AddSurfacePoint(std::vector<PlanPoint>& pairs, PlanPoint pair) {
  for (const PlanPoint& p : pairs)
    if (p.x == pair.x) return;
  pairs.push_back(pair);
}

// Counts the edges crossed by a ray from the point towards larger x; an odd count means inside. A
// point within 1e-10 of a vertex counts as outside, and an empty polygon contains nothing.
bool PointInPolygon(PlanPoint point, const std::vector<PlanPoint>& polygon) {
  const size_t m = polygon.size();
  for (const PlanPoint& v : polygon)
    if (std::abs(v.x - point.x) < 1e-10 && std::abs(v.y - point.y) < 1e-10) return false;
  bool inside = false;
  // Starting j at the last vertex includes the closing edge. The half-open y ranges count a vertex
  // shared by two edges once and skip horizontal edges, so the division never meets a zero height.
  for (size_t i = 0, j = m - 1; i < m; j = i++) {
    const PlanPoint& pi = polygon[i];
    const PlanPoint& pj = polygon[j];
    if (((pi.y <= point.y && point.y < pj.y) || (pj.y <= point.y && point.y < pi.y)) &&
        point.x < pi.x + (pj.x - pi.x) * (point.y - pi.y) / (pj.y - pi.y))
      inside = !inside;
  }
  return inside;
}

// Rounds each level to the coarsest power of ten that moves it by less than x times the gap to its
// neighbour, measured in logarithms when isLog is set. With x = 0.1, the levels 1.23 and 2.47 have
// a tolerance of 0.124 and become 1.2 and 2.5. A level equal to that neighbour has tolerance 0 and
// stays as it is.
void RoundContourLevels(std::vector<double>& v, double x, bool isLog) {
  const size_t n = v.size();
  if (n < 2) return;
  auto gap = [isLog](double a, double b) {
    return isLog ? std::abs(std::log(a) - std::log(b)) : std::abs(a - b);
  };
  std::vector<double> w = v;
  for (size_t i = 0; i < n; ++i) {
    // The last level has no successor and uses the gap before it. Gaps come from v, not w, so
    // earlier roundings do not influence later ones.
    const double d = i + 1 < n ? gap(v[i + 1], v[i]) : gap(v[i], v[i - 1]);
    const double t = d * x;
    for (int e = 10; e >= -10; --e) {
      const double step = std::pow(10.0, e);
      const double r = std::round(v[i] / step) * step;
      // Zero has no logarithm, so it cannot be a level on a log scale.
      if (isLog && r == 0.0) continue;
      if (gap(r, v[i]) < t) {
        w[i] = r;
        break;
      }
    }
  }
  // Snaps a level to 0 when it is tiny against the spacing and the signs change around it: with
  // levels -0.01, 1 and 2 the spacing is 1, and -0.01 becomes 0.
  for (size_t i = 1; i + 1 < n; ++i) {
    const double h = std::min(std::abs(v[i] - v[i - 1]), std::abs(v[i + 1] - v[i]));
    if (w[i - 1] * w[i + 1] < 0 && h != 0 && std::abs(w[i - 1] / h) < 0.05) w[i - 1] = 0;
  }
  v = w;
}

// Depth of a node below a surface that is itself a depth. A coefficient of 0 shifts the column
// with the relief, 1 flattens the bottom. With surface 10, deepest surface 30, last node 100 and
// coefficient 1, z = 50 gives 10 + 1.2 * 50 = 70 and z = 100 gives 130. The cap t + z takes effect
// for coefficients above 1. On a log axis the relief is ignored.
double RowNodeDepth(const fdata& row, double surface, double z, bool zLog) {
  if (zLog) return z;
  const double zl = row.ZNodes.empty() ? 0.0 : row.ZNodes.back();
  if (zl == 0.0) return surface + z;
  const double t = row.MaxSurfaceDepth, c = row.TopoCoefficient;
  return std::min(surface + (1 + c * (t - surface) / zl) * z, t + z);
}

ViewerScene::ViewerScene() {
  Rows.resize(1);
  Rows[0].Visible = true;
  Rows[0].Corners = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
}

// Fills a local row and moves it to `out` only at the end, so a refused file leaves `out` as it
// was.
bool ViewerScene::LoadModelFile(const std::string& fileName, fdata& out, std::string& error) const {
  error.clear();
  Mod2dModel m;
  if (!ReadMod2dFile(fileName, m, error)) return false;
  auto refuse = [&](const std::string& why) {
    error = "The model file " + fileName + " cannot be shown: " + why + ".";
    return false;
  };
  // Rows are held in kilometres in the magnetotelluric build and in metres otherwise; x, z, line,
  // cutting polygon and topography must all take the same factor.
  double scale = 1.0;
  if (m.Units == "m" && MagnetotelluricBuild) scale = 0.001;
  if (m.Units == "km" && !MagnetotelluricBuild) scale = 1000.0;
  // Refused with no message set here, so callers must cope with false and an empty error.
  if (m.Parameters.empty() || m.Parameters[0].Name != "rho") return false;
  const int nx = m.XNodes.Length(), nz = m.ZNodes.Length();
  if (nx < 2 || !(m.XNodes[nx - 1] > m.XNodes[0])) return refuse("it has fewer than two x nodes");
  if (nz < 2 || m.ZNodes[nz - 1] == 0.0) return refuse("its last depth node is 0");
  if (m.SurfaceDepths.Length() != nx) return refuse("its topography does not fit the x nodes");
  // The second parameter is taken only when there are exactly two and it is named eta; otherwise
  // the row shows rho alone.
  const bool withEta = m.Parameters.size() == 2 && m.Parameters[1].Name == "eta";
  fdata row;
  for (size_t p = 0; p < (withEta ? 2u : 1u); ++p) {
    const auto& grid = m.Parameters[p].Values;
    if (grid.Length() != nx - 1) return refuse("its cell grid does not fit the nodes");
    CellGrid cells(nx - 1);
    for (int i = 0; i < nx - 1; ++i) {
      if (grid[i].Length() != nz - 1) return refuse("its cell grid does not fit the nodes");
      cells[i].assign(grid[i].begin(), grid[i].end());
    }
    row.Values.push_back(std::move(cells));
  }
  for (double x : m.XNodes) row.XNodes.push_back(x * scale);
  for (double z : m.ZNodes) row.ZNodes.push_back(z * scale);
  for (const complex& g : m.GeoCoords) row.Line.push_back({g.re * scale, g.im * scale});
  for (const complex& c : m.Cutting) row.Cutting.push_back({c.re * scale, c.im * scale});
  row.ParamHigh = 1;
  row.TopoCoefficient = m.TopoCoefficient;
  for (int i = 0; i < nx; ++i)
    AddSurfacePoint(row.Surface, {row.XNodes[i], (m.TopoShift + m.SurfaceDepths[i]) * scale});
  row.Visible = true;
  if (row.Line.empty()) row.Line = {{row.XNodes.front(), 0.0}, {row.XNodes.back(), 0.0}};
  if (!UsableLine(row.Line)) return refuse("its geographic line has no length");
  row.SurfaceAtNodes.resize(nx);
  for (int i = 0; i < nx; ++i)
    row.SurfaceAtNodes[i] = InterpolateSurface(row.Surface, row.XNodes[i]);
  row.MaxSurfaceDepth = *std::max_element(row.SurfaceAtNodes.begin(), row.SurfaceAtNodes.end());
  row.FileName = fileName;
  out = std::move(row);
  return true;
}

// Must run before BuildRow, which draws nothing unless there is one surface depth per x node.
// Fewer than two surface points mean flat ground at depth 0. An empty line is laid along X from
// the first to the last node.
void ViewerScene::BuildRowSoundings(int index) {
  fdata& row = Rows[index];
  if (row.XNodes.empty()) return;
  if (row.Line.empty()) row.Line = {{row.XNodes.front(), 0.0}, {row.XNodes.back(), 0.0}};
  const size_t nx = row.XNodes.size();
  row.SurfaceAtNodes.assign(nx, 0.0);
  if (row.Surface.size() >= 2)
    for (size_t i = 0; i < nx; ++i)
      row.SurfaceAtNodes[i] = InterpolateSurface(row.Surface, row.XNodes[i]);
  row.MaxSurfaceDepth = *std::max_element(row.SurfaceAtNodes.begin(), row.SurfaceAtNodes.end());
  row.ParamHigh = -1;
}

void ViewerScene::BuildRow(int index) {
  if (index >= 1 && index < static_cast<int>(Rows.size())) BuildSectionMesh(index);
}

void ViewerScene::BuildSectionMesh(int index) {
  fdata& row = Rows[index];
  // Cleared before the checks, so a row that fails one shows nothing instead of its former mesh;
  // ComputeSceneExtents skips rows without nodes.
  row.Cells.clear();
  row.Nodes.clear();
  row.ParamHigh = static_cast<int>(row.Values.size()) - 1;
  Rows[0].ParamHigh = std::max(Rows[0].ParamHigh, row.ParamHigh);
  if (ActiveParam > row.ParamHigh) return;
  const int nx = static_cast<int>(row.XNodes.size()), nz = static_cast<int>(row.ZNodes.size());
  // A row the viewer cannot place: no grid, a grid without extent or a line without
  // length (these would divide by zero below); it stays in the table undrawn.
  if (nx < 2 || nz < 2 || !(row.XNodes[nx - 1] > row.XNodes[0]) || !UsableLine(row.Line) ||
      static_cast<int>(row.SurfaceAtNodes.size()) != nx)
    return;
  const CellGrid& cells = row.Values[ActiveParam];
  if (static_cast<int>(cells.size()) != nx - 1) return;
  for (const auto& column : cells)
    if (static_cast<int>(column.size()) != nz - 1) return;
  const bool isLog = ParamIsLog[std::min(ActiveParam, 3)];
  const std::vector<double>& X = row.XNodes;
  const std::vector<double>& Z = row.ZNodes;
  const std::vector<double>& S = row.SurfaceAtNodes;
  // Nodes are stored column by column, node (ix, iz) at ix * nz + iz. Clipping only appends behind
  // them, so these indices stay valid.
  row.Nodes.resize(static_cast<size_t>(nx) * nz);
  for (int ix = 0; ix < nx; ++ix) {
    // The model's x is used as a fraction of its range, not as a distance on the plan: with nodes
    // from 0 to 200, x = 50 lands at 0.25 of the line, however long that line is.
    const PlanPoint at = PolylinePointAt(row.Line, (X[ix] - X[0]) / (X[nx - 1] - X[0]));
    for (int iz = 0; iz < nz; ++iz) {
      ViewerNode& n = row.Nodes[ix * nz + iz];
      n.NodeX = at.x;
      n.NodeY = at.y;
      n.NodeZ = RowNodeDepth(row, S[ix], Z[iz], Axes.ZLog);
      n.NodeSurfaceZ = RowNodeDepth(row, S[ix], Z[0], Axes.ZLog);
      n.NodePlainZ = Axes.ZLog ? Z[iz] : n.NodeZ;
      double sum = 0.0;
      // The four cells around the node. Clamping repeats the nearest cell at the border, so a
      // corner node takes its single cell's value and an edge node the mean of two. For a log
      // parameter the mean is geometric: 10, 10, 1000 and 1000 give 100.
      const int cx[4] = {ix - 1, ix, ix, ix - 1}, cz[4] = {iz - 1, iz - 1, iz, iz};
      for (int k = 0; k < 4; ++k) {
        const double v = cells[std::clamp(cx[k], 0, nx - 2)][std::clamp(cz[k], 0, nz - 2)];
        sum += isLog ? std::log(v) : v;
      }
      n.NodeValue = isLog ? std::exp(sum / 4) : sum / 4;
    }
  }
  auto corner = [&](int ix, int iz) {
    ViewerNode c = row.Nodes[ix * nz + iz];
    c.NodeZ = c.NodePlainZ;
    return c;
  };
  // Top first, then bottom, going round the section. Taken before clipping, so these are the
  // corners of the full section.
  row.Corners = {corner(0, 0), corner(nx - 1, 0), corner(nx - 1, nz - 1), corner(0, nz - 1)};
  // The order of the loops matters: the clipping finds cell (i, j) at i * (nz - 1) + j and expects
  // its corners in this round order.
  for (int ix = 0; ix < nx - 1; ++ix)
    for (int iz = 0; iz < nz - 1; ++iz)
      row.Cells.push_back(
          {ix * nz + iz, (ix + 1) * nz + iz, (ix + 1) * nz + iz + 1, ix * nz + iz + 1});
  ClipSectionByCuttingPolygon(index);
  // Done after clipping so that the nodes appended there are covered as well.
  if (Axes.ZLog)
    for (ViewerNode& n : row.Nodes) {
      n.NodeZ = n.NodePlainZ;
      n.NodeSurfaceZ = 0.0;
    }
}

// A share r of 0 gives q and 1 gives p. Values are mixed linearly, also for a log parameter.
ViewerNode ViewerScene::Blend(const ViewerNode& q, const ViewerNode& p, double r) const {
  auto mix = [r](double a, double b) { return (1 - r) * a + r * b; };
  ViewerNode n;
  n.NodeX = mix(q.NodeX, p.NodeX);
  n.NodeY = mix(q.NodeY, p.NodeY);
  n.NodeZ = mix(q.NodeZ, p.NodeZ);
  n.NodeSurfaceZ = mix(q.NodeSurfaceZ, p.NodeSurfaceZ);
  n.NodePlainZ = Axes.ZLog ? mix(q.NodePlainZ, p.NodePlainZ) : 0.0;
  n.NodeValue = mix(q.NodeValue, p.NodeValue);
  return n;
}

// Sorts each cell by how many of its corners lie in the polygon: four keep it whole, none hides
// it, anything between replaces it by the part inside. Without a polygon of at least four points
// all cells stay visible.
void ViewerScene::ClipSectionByCuttingPolygon(int index) {
  fdata& row = Rows[index];
  const int nx = static_cast<int>(row.XNodes.size()), nz = static_cast<int>(row.ZNodes.size());
  const int cellCount = std::max(0, (nx - 1) * (nz - 1));
  row.CellVisible.assign(cellCount, true);
  if (index == 0 || row.Cutting.size() < 4 || static_cast<int>(row.Cells.size()) != cellCount)
    return;
  auto depth = [&](int a, int b) {
    return RowNodeDepth(row, row.SurfaceAtNodes[a], row.ZNodes[b], Axes.ZLog);
  };
  constexpr double e = 1e-5;
  const std::vector<double>& x = row.XNodes;
  for (int i = 0; i < nx - 1; ++i)
    for (int j = 0; j < nz - 1; ++j) {
      const int cell = i * (nz - 1) + j;
      // Corners in the order of Cells, as elevations, each pulled 1e-5 into the cell. A polygon
      // edge that runs exactly along a node line then leaves the cell clearly on one side.
      const PlanPoint corner[4] = {{x[i] + e, -depth(i, j) - e},
                                   {x[i + 1] - e, -depth(i + 1, j) - e},
                                   {x[i + 1] - e, e - depth(i + 1, j + 1)},
                                   {x[i] + e, e - depth(i, j + 1)}};
      bool inside[4];
      int count = 0;
      for (int k = 0; k < 4; ++k) count += (inside[k] = PointInPolygon(corner[k], row.Cutting));
      if (count == 4) continue;
      if (count == 0) {
        row.CellVisible[cell] = false;
        continue;
      }
      // Copied, because the cell's own list is replaced at the end.
      const std::vector<int> node = row.Cells[cell];
      std::vector<int> face;
      int p = 0;
      while (!inside[p]) ++p;
      // Walks once round the cell from a corner known to be inside. For each corner the crossing
      // on the edge leading to it comes first, then the corner itself if inside, which keeps the
      // face in order. With only corner 0 inside, this gives crossing, corner 0, crossing: a
      // triangle.
      for (int step = 0; step < 4; ++step) {
        const int q = (p + 3) % 4;
        const PlanPoint hit = FirstCuttingCrossing(corner[q], corner[p], row.Cutting);
        if (hit.x != kNoCrossing) {
          // Share of the way from q to p: a hit a quarter of the way along gives 0.25.
          const double r = Distance(hit, corner[q]) / Distance(corner[p], corner[q]);
          // Blend returns a new node before push_back can move the array. Neighbouring cells each
          // add their own node on a shared edge.
          row.Nodes.push_back(Blend(row.Nodes[node[q]], row.Nodes[node[p]], r));
          face.push_back(static_cast<int>(row.Nodes.size()) - 1);
        }
        if (inside[p]) face.push_back(node[p]);
        p = (p + 1) % 4;
      }
      // A cut cell need not have four corners: three inside and two crossings make five, so users
      // must go by the list's size.
      row.Cells[cell] = std::move(face);
    }
}

// Plan limits come from the line points and depth limits from the nodes. Hidden rows count too,
// since Visible is not looked at. If no row has nodes, the limits stay inverted, minimum 1e19 and
// maximum -1e19.
void ViewerScene::ComputeSceneExtents() {
  SceneExtents e{1e19, -1e19, 1e19, -1e19, 1e19, -1e19};
  for (size_t r = 1; r < Rows.size(); ++r) {
    if (Rows[r].Nodes.empty()) continue;
    for (const PlanPoint& p : Rows[r].Line) {
      e.XMin = std::min(e.XMin, p.x), e.XMax = std::max(e.XMax, p.x);
      e.YMin = std::min(e.YMin, p.y), e.YMax = std::max(e.YMax, p.y);
    }
    for (const ViewerNode& n : Rows[r].Nodes)
      e.ZMin = std::min(e.ZMin, n.NodeZ), e.ZMax = std::max(e.ZMax, n.NodeZ);
  }
  const double dy = std::abs(e.YMax - e.YMin);
  // A plan thinner than 5% of its other side is widened by a tenth of that side both ways: a line
  // along Y of length 1000 gets an x range of 200. The 1e-7 avoids dividing by zero.
  if (std::abs(e.XMin - e.XMax) / (dy + 1e-7) < 0.05 && e.YMin != e.YMax) {
    e.XMin -= 0.1 * dy;
    e.XMax += 0.1 * dy;
  }
  const double dx = std::abs(e.XMin - e.XMax);
  if (std::abs(e.YMax - e.YMin) / (dx + 1e-7) < 0.05 && e.XMin != e.XMax) {
    e.YMin -= 0.1 * dx;
    e.YMax += 0.1 * dx;
  }
  Extents = e;
}

void ViewerScene::UpdateColorLimits() {
  ColorLimit& limit = ColorLimits[std::clamp(ActiveParam, 0, 3)];
  // A fixed scale is kept unless its minimum is above 1e9. The reset must come first, or the old
  // limits could only grow wider.
  if (AutomaticColorScale || limit.Min > 1e9) {
    limit = ColorLimit{};
    for (size_t r = 1; r < Rows.size(); ++r)
      for (const ViewerNode& n : Rows[r].Nodes) {
        limit.Min = std::min(limit.Min, n.NodeValue);
        limit.Max = std::max(limit.Max, n.NodeValue);
      }
  }
  // A model of one value still needs a range: 100 becomes 50 to 200.
  if (std::abs(limit.Min - limit.Max) < 1e-7) {
    limit.Min /= 2;
    limit.Max *= 2;
  }
  // A range that is still empty (a model of zeros, or no nodes at all) would make
  // every colour mapping divide by zero.
  if (!(limit.Max > limit.Min)) limit = {0.0, 1.0};
}

bool ViewerScene::WriteGeocoordToModelFile(int index, std::string& error) const {
  error.clear();
  const fdata& row = Rows[index];
  std::error_code ec;
  // A row without an existing file has nothing to update, which counts as success.
  if (row.FileName.empty() || !std::filesystem::is_regular_file(row.FileName, ec)) return true;
  const auto lines = ReadTextLines(row.FileName);
  if (!lines) {
    error = "The model file " + row.FileName + " cannot be read.";
    return false;
  }
  arofdoubleM coords;
  for (const PlanPoint& p : row.Line) {
    coords.Append(p.x);
    coords.Append(p.y);
  }
  const std::string geocoord = DoublesToText(coords, "geocoord ", 2, true);
  std::string text;
  bool replaced = false;
  for (const std::string& line : *lines) {
    // Only the first line containing the word, in any letter case, is replaced; the others are
    // copied with CR LF endings.
    if (!replaced && LowerText(line).find("geocoord") != std::string::npos) {
      text += geocoord + "\r\n";
      replaced = true;
    } else {
      text += line + "\r\n";
    }
  }
  // A file that had no such line gets it at the top.
  if (!replaced) text = geocoord + "\r\n" + text;
  if (!platform::WriteFileReplacing(row.FileName, text)) {
    error = "The model file " + row.FileName + " could not be written.";
    return false;
  }
  return true;
}

}  // namespace qv
