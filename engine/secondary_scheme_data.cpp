#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

#include "engine/mesh_build.h"

// What the secondary scheme needs beyond the mesh: the elements around each electrode
// (its local background conductivity), the ground-surface segments of sloping ground
// (the topography correction) and, for surface electrodes, the segments next to them
// and the opening angle of the ground.
namespace qv {
namespace {

constexpr double kMainWeight = 0.9;  // a node with more weight carries the electrode

// The up-to-four elements that have node n as a corner.
std::vector<int> ElementsAround(const ResForwardInvers& calc, int n) {
  const int R = calc.rowCount, C = calc.columnCount;
  const int c = n / R, r = n % R;
  std::vector<int> out;
  for (int ec = c - 1; ec <= c; ++ec)
    for (int er = r - 1; er <= r; ++er)
      if (ec >= 0 && ec <= C - 2 && er >= 0 && er <= R - 2) out.push_back(ec * (R - 1) + er);
  return out;
}

arofintM NearElements(const ResForwardInvers& calc, const elecrec& e) {
  std::set<int> nodes;
  for (const complex& w : e.nodeWeights) nodes.insert(static_cast<int>(w.re));
  std::map<int, int> touches;  // element -> electrode nodes among its corners
  for (int n : nodes) {
    for (int el : ElementsAround(calc, n)) {
      if (calc.elements[el].size == 0.0) continue;
      int count = 0;
      for (int corner : calc.elements[el].nodeIndex) count += nodes.count(corner) ? 1 : 0;
      touches[el] = count;
    }
  }
  int most = 0;
  for (const auto& [el, count] : touches) most = std::max(most, count);
  arofintM out;
  for (const auto& [el, count] : touches)
    if (count == most) out.Append(el);
  return out;
}

bool SurfaceIsFlat(const ResForwardInvers& calc) {
  const double first = calc.nodes[0].z;
  for (int c = 1; c < calc.columnCount; ++c)
    if (std::abs(calc.nodes[c * calc.rowCount].z - first) > 0.05) return false;
  return true;
}

arsurfseg SurfaceSegments(const ResForwardInvers& calc) {
  const int R = calc.rowCount;
  arsurfseg out(calc.columnCount - 1);
  for (int i = 0; i < out.Length(); ++i) {
    SurfaceSegment& s = out[i];
    s.leftNode = i * R;
    s.rightNode = (i + 1) * R;
    s.element = i * (R - 1);
    const MeshNode& l = calc.nodes[s.leftNode];
    const MeshNode& r = calc.nodes[s.rightNode];
    s.midX = 0.5 * (l.x + r.x);
    s.midZ = 0.5 * (l.z + r.z);
    s.length = std::hypot(r.x - l.x, r.z - l.z);
    if (s.length > 0.0) {
      s.normalX = (r.z - l.z) / s.length;
      s.normalZ = (l.x - r.x) / s.length;
    }
  }
  return out;
}

double WeightOf(const elecrec& e, int node) {
  for (const complex& w : e.nodeWeights)
    if (static_cast<int>(w.re) == node) return w.im;
  return 0.0;
}

arofintM NearSegments(const ResForwardInvers& calc, const elecrec& e) {
  arofintM out;
  const int count = e.nodeWeights.Length();
  for (int i = 0; i < calc.surfaceSegments.Length(); ++i) {
    const SurfaceSegment& s = calc.surfaceSegments[i];
    const double wl = WeightOf(e, s.leftNode), wr = WeightOf(e, s.rightNode);
    const bool joinsBoth = count == 2 && wl != 0.0 && wr != 0.0;
    if (joinsBoth || wl > kMainWeight || wr > kMainWeight) out.Append(i);
  }
  return out;
}

// 2 (alpha_left + alpha_right), alpha the angle between the downward vertical and the
// direction from the electrode to the top node one column beside its main node.
double SpaceAngle(const ResForwardInvers& calc, const elecrec& e) {
  int main = -1;
  if (e.nodeWeights.Length() == 1) main = static_cast<int>(e.nodeWeights[0].re);
  for (const complex& w : e.nodeWeights)
    if (w.im > kMainWeight) main = static_cast<int>(w.re);
  if (main < 0) return 2.0 * std::numbers::pi;
  const int R = calc.rowCount, column = main / R;
  auto angleTo = [&](int c) {
    const double dx = calc.nodeX[c] - e.x, dz = calc.nodes[c * R].z - e.zMesh;
    return std::atan2(std::abs(dx), dz);
  };
  return 2.0 *
         (angleTo(std::max(column - 1, 0)) + angleTo(std::min(column + 1, calc.columnCount - 1)));
}

}  // namespace

void BuildSecondarySchemeData(ResForwardInvers& calc, PrimaryColumns previous) {
  for (elecrec& e : calc.electrodes) {
    e.spaceAngle = 2.0 * std::numbers::pi;
    e.nearElements = NearElements(calc, e);
    e.nearSegments = arofintM();
  }
  calc.primaryColumns = BuildPrimaryColumns(calc, std::move(previous));
  calc.surfaceSegments = SurfaceIsFlat(calc) ? arsurfseg() : SurfaceSegments(calc);
  if (calc.surfaceSegments.IsEmpty()) return;
  for (elecrec& e : calc.electrodes) {
    if (!e.onSurfaceEngine) continue;
    e.nearSegments = NearSegments(calc, e);
    e.spaceAngle = SpaceAngle(calc, e);
  }
}

}  // namespace qv
