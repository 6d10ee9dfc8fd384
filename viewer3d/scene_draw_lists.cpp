/*
 * Turns the viewer's rows into flat lists of vertices, faces and face centres, orders faces by
 * distance and maps values to colours. BuildDrawLists gathers the nodes of the drawn rows in one
 * shared vertex list, and faces refer to it by index. SortFacesByDistance knows only the keys it
 * is given and returns indices into them. The colour functions form a chain: DrawnColorRange
 * checks the limits, ColorFraction places a value between them, and TextureCoordinate and
 * ValueColor turn that fraction into a texture position or a table entry.
 */
#include "viewer3d/scene_draw_lists.h"

#include <algorithm>
#include <cmath>

#include "sections/grad_palette.h"

namespace qv {

arofXYPairM DefaultOpacityCurve() {
  arofXYPairM curve;
  curve.SetLength(OpacityCurvePoints);
  for (int i = 0; i < OpacityCurvePoints; ++i) curve[i] = XYPair{static_cast<double>(i), 100.0};
  return curve;
}

bool CurveNeedsTransparency(const arofXYPairM& curve) {
  for (int i = 0; i < curve.Length(); ++i)
    if (curve[i].y < 90.0) return true;
  return false;
}

bool RowIsDrawn(const fdata& row, int activeParam) {
  return row.Visible && row.ParamHigh >= activeParam && !row.Corners.empty();
}

std::array<double, 3> PlaneNormal(const std::array<double, 3>& p0, const std::array<double, 3>& p1,
                                  const std::array<double, 3>& p2) {
  const double dx1 = p1[0] - p0[0], dy1 = p1[1] - p0[1], dz1 = p1[2] - p0[2];
  const double dx2 = p2[0] - p0[0], dy2 = p2[1] - p0[1], dz2 = p2[2] - p0[2];
  // Cross product of the two edges leaving p0, so swapping p1 and p2 flips the normal: (0,0,0),
  // (1,0,0), (0,1,0) give (0,0,1).
  std::array<double, 3> n{dy1 * dz2 - dz1 * dy2, dz1 * dx2 - dx1 * dz2, dx1 * dy2 - dy1 * dx2};
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // The negated test also catches a NaN length.
  if (!(len > 0.0)) return {0.0, 0.0, 0.0};
  for (double& c : n) c /= len;
  return n;
}

bool IsCounterClockwise(const platform::ScreenPoint& q0, const platform::ScreenPoint& q1,
                        const platform::ScreenPoint& q2) {
  return (q1.x - q0.x) * (q2.y - q0.y) - (q2.x - q0.x) * (q1.y - q0.y) > 0.0;
}

SceneDrawLists BuildDrawLists(const ViewerScene& scene, const SceneAxes& axes) {
  SceneDrawLists lists;
  for (size_t r = 0; r < scene.Rows.size(); ++r) {
    const fdata& row = scene.Rows[r];
    if (!RowIsDrawn(row, scene.ActiveParam)) continue;
    // Cell indices count from the row's own first node; this offset, taken before the nodes are
    // appended, shifts them into the shared list.
    const int offset = static_cast<int>(lists.SceneVertices.size());
    const int nodes = static_cast<int>(row.Nodes.size());
    // Nodes that no face uses go in too, because dropping one would shift the indices after it.
    for (const ViewerNode& n : row.Nodes)
      lists.SceneVertices.push_back(SceneVertex{axes.Bottom.Position(n.NodeX),
                                                -axes.Left.Position(n.NodeZ),
                                                -axes.Depth.Position(n.NodeY), n.NodeValue});
    for (size_t c = 0; c < row.Cells.size(); ++c) {
      // Row 0 ignores CellVisible; in other rows a cell past the end of a short CellVisible counts
      // as hidden.
      if (r != 0 && (c >= row.CellVisible.size() || !row.CellVisible[c])) continue;
      const std::vector<int>& cell = row.Cells[c];
      if (cell.size() < 3) continue;
      bool inside = true;
      // One index out of range drops the whole cell before any vertex is read through it.
      for (int k : cell) inside = inside && k >= 0 && k < nodes;
      if (!inside) continue;
      ele face;
      FaceCentre centre;
      for (int k : cell) {
        face.Vertices.push_back(offset + k);
        const SceneVertex& v = lists.SceneVertices[offset + k];
        centre.x += v.x;
        centre.y += v.y;
        centre.z += v.z;
      }
      const double count = static_cast<double>(cell.size());
      centre.x /= count;
      centre.y /= count;
      centre.z /= count;
      auto point = [&](int i) {
        const SceneVertex& v = lists.SceneVertices[face.Vertices[i]];
        return std::array<double, 3>{v.x, v.y, v.z};
      };
      face.Normal = PlaneNormal(point(0), point(1), point(2));
      lists.SceneFaces.push_back(std::move(face));
      // Pushed together with the face, so one index names the same face in both lists.
      lists.SceneFaceCentres.push_back(centre);
    }
  }
  return lists;
}

std::string EmptySceneReason(const ViewerScene& scene, const SceneDrawLists& lists) {
  if (!lists.SceneFaces.empty() || scene.Rows.size() < 2) return {};
  bool ticked = false, holdsParameter = false, placed = false;
  for (size_t r = 1; r < scene.Rows.size(); ++r) {
    const fdata& row = scene.Rows[r];
    if (!row.Visible) continue;
    ticked = true;
    // Either test is enough to hold the parameter: with ActiveParam 1, a row with two Values
    // passes even if its ParamHigh is 0.
    if (static_cast<int>(row.Values.size()) <= scene.ActiveParam &&
        row.ParamHigh < scene.ActiveParam)
      continue;
    holdsParameter = true;
    placed = placed || RowIsDrawn(row, scene.ActiveParam);
  }
  if (!ticked) return "No section is shown: tick one in the column \"v\" of the page \"Lines\".";
  if (!holdsParameter)
    return std::string("No section shown holds the ") +
           (scene.ActiveParam == 1 ? "polarizability" : "parameter chosen") +
           ": choose \"Resistivity\" in the tool bar's list.";
  if (!placed)
    return "The sections shown cannot be placed: their lines have no length or their model "
           "grids no cells that fit them.";
  return "Every cell of the sections shown lies outside their cutting polygons: the main "
         "window's Options > Cutting decides which part of the model is shown.";
}

namespace {

// Selection in blocks of s keys, s blocks to a group: each step takes the smallest group
// minimum and recomputes only that block and its group.
std::vector<int> TournamentOrder(const std::vector<double>& keys) {
  constexpr double kNone = 1e30;
  const int n = static_cast<int>(keys.size());
  // The cube root balances the three scans of a step: 500 keys give s = 8, 63 blocks and 8 groups,
  // so a step looks at about 8 keys, 8 blocks and 8 groups instead of 500 keys.
  const int s = std::max(1, static_cast<int>(std::ceil(std::cbrt(static_cast<double>(n)))));
  const int blocks = (n + s - 1) / s;
  const int groups = (blocks + s - 1) / s;
  std::vector<char> taken(n, 0);
  std::vector<int> blockMin(blocks, -1), groupMin(groups, -1);
  auto keyOf = [&](int i) { return i < 0 ? kNone : keys[i]; };
  auto fillBlock = [&](int b) {
    int best = -1;
    for (int i = b * s; i < std::min(n, (b + 1) * s); ++i)
      if (!taken[i] && (best < 0 || keys[i] < keys[best])) best = i;
    blockMin[b] = best;
  };
  auto fillGroup = [&](int g) {
    int best = -1;
    for (int b = g * s; b < std::min(blocks, (g + 1) * s); ++b)
      if (blockMin[b] >= 0 && (best < 0 || keyOf(blockMin[b]) < keyOf(best))) best = blockMin[b];
    groupMin[g] = best;
  };
  for (int b = 0; b < blocks; ++b) fillBlock(b);
  for (int g = 0; g < groups; ++g) fillGroup(g);
  std::vector<int> order;
  order.reserve(n);
  for (int step = 0; step < n; ++step) {
    int bestGroup = -1;
    for (int g = 0; g < groups; ++g)
      if (groupMin[g] >= 0 && (bestGroup < 0 || keyOf(groupMin[g]) < keyOf(groupMin[bestGroup])))
        bestGroup = g;
    if (bestGroup < 0) break;
    const int i = groupMin[bestGroup];
    order.push_back(i);
    taken[i] = 1;
    // The block must be refilled before its group, which reads blockMin; an emptied block holds -1
    // and is passed over.
    fillBlock(i / s);
    fillGroup(bestGroup);
  }
  return order;
}

}  // namespace

std::vector<int> SortFacesByDistance(const std::vector<double>& keys) {
  const int n = static_cast<int>(keys.size());
  // Strict comparisons leave equal keys in index order in both methods, so ties do not depend on
  // which one runs.
  if (n > 100) return TournamentOrder(keys);
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  for (int pass = 0; pass + 1 < n; ++pass) {
    bool swapped = false;
    // Each pass moves the largest remaining key to the end, so the last `pass` places are already
    // settled.
    for (int i = 0; i + 1 < n - pass; ++i)
      if (keys[order[i + 1]] < keys[order[i]]) {
        std::swap(order[i], order[i + 1]);
        swapped = true;
      }
    if (!swapped) break;
  }
  return order;
}

bool DrawnColorRange(const ViewerScene& scene, double& lo, double& hi) {
  const int p = std::clamp(scene.ActiveParam, 0, 3);
  lo = scene.ColorLimits[p].Min;
  hi = scene.ColorLimits[p].Max;
  if (scene.ParamIsLog[p]) {
    // lo and hi have been overwritten even when the result is false, so callers must test the
    // result before using them.
    if (!(lo > 0.0) || !(hi > 0.0)) return false;
    lo = std::log(lo);
    hi = std::log(hi);
  }
  return std::isfinite(lo) && std::isfinite(hi) && hi > lo;
}

double ColorFraction(const ViewerScene& scene, double value) {
  double lo = 0.0, hi = 0.0;
  if (!DrawnColorRange(scene, lo, hi)) return 0.0;
  double v = value;
  // Limits and value must both be logarithms here: between 10 and 1000, the value 100 gives 0.5.
  if (scene.ParamIsLog[std::clamp(scene.ActiveParam, 0, 3)]) {
    if (!(value > 0.0)) return 0.0;
    v = std::log(value);
  }
  const double t = (v - lo) / (hi - lo);
  return std::isfinite(t) ? t : (t > 0 ? 1.0 : 0.0);
}

double TextureCoordinate(const ViewerScene& scene, double value) {
  return std::clamp(ColorFraction(scene, value), 0.01, 0.99);
}

int ColorTableIndex(double t, int length) {
  if (length <= 0) return -1;
  // Values outside the limits take the end colours; t = 0.5 in a table of 511 gives index 255.
  const double x = std::clamp(t, 0.0, 1.0) * (length - 1);
  return std::clamp(static_cast<int>(std::lround(x)), 0, length - 1);
}

std::int32_t ValueColor(const ViewerScene& scene, const arofintM& colorTable, double value) {
  const int i = ColorTableIndex(ColorFraction(scene, value), colorTable.Length());
  return i < 0 ? 0 : colorTable[i];
}

arofintM BuildPaletteTexture(TGradPalette& palette) {
  const int steps = palette.StepCount;
  // The step count is changed only while the table is built and then put back, since the palette
  // belongs to the caller.
  palette.StepCount = 16;
  arofintM table = palette.BuildColorTable(SceneColorTableLength - 1);
  palette.StepCount = steps;
  return table;
}

}  // namespace qv
