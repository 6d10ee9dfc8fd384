/*
 * Node and element numbers are turned into grid columns and rows by division and remainder alone,
 * so the functions here need only the mesh's two counts and arrays that follow the same
 * column-major order. Electrode weights arrive as complex pairs, the node number in re and its
 * weight in im. Segments built from the top nodes serve twice: the ones beside an electrode are
 * picked out by index, and the right-hand-side correction then passes over those indexes. Both
 * steps must therefore use the same segment list.
 */
#include "engine/secondary_geometry.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "numeric/bessel.h"

namespace qv {
namespace {

constexpr double kMainWeight = 0.9;  // a node with more weight carries the electrode
constexpr double kFlatTolerance = 0.05;
constexpr double kLargeBesselArgument = 200.0;

// The up-to-four elements that have node n as a corner.
std::vector<int> ElementsAround(const StructuredMesh& mesh, int n) {
  // With R = 5 and C = 4, node 7 is column 1, row 2 and yields elements 1, 2, 5 and 6. Nodes on
  // the mesh border get fewer, because the bounds test drops elements outside.
  const int R = mesh.rowCount, C = mesh.columnCount;
  const int c = n / R, r = n % R;
  std::vector<int> out;
  for (int ec = c - 1; ec <= c; ++ec)
    for (int er = r - 1; er <= r; ++er)
      if (ec >= 0 && ec <= C - 2 && er >= 0 && er <= R - 2) out.push_back(ec * (R - 1) + er);
  return out;
}

bool IsCorner(const StructuredMesh& mesh, int element, int node) {
  const int R = mesh.rowCount;
  const int c = element / (R - 1), r = element % (R - 1);
  for (const int corner : {c * R + r, c * R + r + 1, (c + 1) * R + r, (c + 1) * R + r + 1})
    if (corner == node) return true;
  return false;
}

double WeightOf(const arofcomplexM& weights, int node) {
  for (const complex& w : weights)
    if (static_cast<int>(w.re) == node) return w.im;
  return 0.0;
}

int MainNode(const arofcomplexM& weights) {
  // A lone node counts whatever its weight. A split such as 0.5 and 0.5 leaves -1, meaning that no
  // node carries the electrode.
  int main = -1;
  if (weights.Length() == 1) main = static_cast<int>(weights[0].re);
  for (const complex& w : weights)
    if (w.im > kMainWeight) main = static_cast<int>(w.re);
  return main;
}

}  // namespace

arofintM NearElementsOf(const StructuredMesh& mesh, const arofcomplexM& nodeWeights,
                        const std::function<double(int)>& size) {
  // The set removes repeated nodes, which would otherwise inflate the corner counts. With R = 5
  // and C = 4, nodes 7 and 12 share elements 5 and 6 (count 2), so their other neighbours (count
  // 1) are dropped.
  std::set<int> nodes;
  for (const complex& w : nodeWeights) nodes.insert(static_cast<int>(w.re));
  std::map<int, int> touches;  // element -> electrode nodes among its corners
  for (const int n : nodes) {
    if (n < 0 || n >= mesh.rowCount * mesh.columnCount) continue;
    for (const int el : ElementsAround(mesh, n)) {
      if (size(el) == 0.0) continue;
      int count = 0;
      for (const int other : nodes) count += IsCorner(mesh, el, other) ? 1 : 0;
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

bool SurfaceIsFlat(const std::vector<double>& topZ) {
  // An empty list counts as flat, since front() is read only inside the loop.
  for (const double z : topZ)
    if (std::abs(z - topZ.front()) > kFlatTolerance) return false;
  return true;
}

arsurfseg SurfaceSegmentsOf(const StructuredMesh& mesh, const std::vector<double>& topX,
                            const std::vector<double>& topZ) {
  const int R = mesh.rowCount;
  arsurfseg out(std::max(mesh.columnCount - 1, 0));
  for (int i = 0; i < out.Length(); ++i) {
    SurfaceSegment& s = out[i];
    s.leftNode = i * R;
    s.rightNode = (i + 1) * R;
    s.element = i * (R - 1);
    const double lx = topX[i], lz = topZ[i], rx = topX[i + 1], rz = topZ[i + 1];
    s.midX = 0.5 * (lx + rx);
    s.midZ = 0.5 * (lz + rz);
    s.length = std::hypot(rx - lx, rz - lz);
    if (s.length > 0.0) {
      // Depth grows downward, so a level segment running towards larger x gets the normal (0, -1),
      // which points up.
      s.normalX = (rz - lz) / s.length;
      s.normalZ = (lx - rx) / s.length;
    }
  }
  return out;
}

arofintM NearSegmentsOf(const arsurfseg& segments, const arofcomplexM& nodeWeights) {
  arofintM out;
  const int count = nodeWeights.Length();
  for (int i = 0; i < segments.Length(); ++i) {
    const SurfaceSegment& s = segments[i];
    const double wl = WeightOf(nodeWeights, s.leftNode), wr = WeightOf(nodeWeights, s.rightNode);
    const bool joinsBoth = count == 2 && wl != 0.0 && wr != 0.0;
    if (joinsBoth || wl > kMainWeight || wr > kMainWeight) out.Append(i);
  }
  return out;
}

double SpaceAngleOf(const StructuredMesh& mesh, const arofcomplexM& nodeWeights,
                    const arofdoubleM& columnX, const std::vector<double>& topZ, double x,
                    double z) {
  const int main = MainNode(nodeWeights);
  if (main < 0) return 2.0 * std::numbers::pi;
  const int column = main / mesh.rowCount;
  // Level ground gives pi/2 on each side, 2 pi in total; ground falling away at 45 degrees on both
  // sides gives pi.
  auto angleTo = [&](int c) {
    const double dx = columnX[c] - x, dz = topZ[c] - z;
    return std::atan2(std::abs(dx), dz);
  };
  return 2.0 *
         (angleTo(std::max(column - 1, 0)) + angleTo(std::min(column + 1, mesh.columnCount - 1)));
}

void AddSurfaceCorrection(const arsurfseg& segments, const arofintM& nearSegments, double xs,
                          double zSource, double share, double k, double sigma0,
                          const double* primary, double* rhs) {
  if (k <= 0.0) return;  // the correction vanishes with k
  for (int i = 0; i < segments.Length(); ++i) {
    const SurfaceSegment& s = segments[i];
    if (s.length < 1e-7) continue;
    if (std::find(nearSegments.begin(), nearSegments.end(), i) != nearSegments.end()) continue;
    const double dx = s.midX - xs, dz = s.midZ - zSource;
    const double r = std::hypot(dx, dz);
    // Guards the division by r below.
    if (r == 0.0) continue;
    const double cosine = (dx * s.normalX + dz * s.normalZ) / r;
    if (cosine == 0.0) continue;
    const double g = r * k;
    // The ratio K1/K0 tends to 1 for large arguments and is already within about 0.3 % of it at
    // 200.
    const double q = g >= kLargeBesselArgument ? 1.0 : BesselK1K0RatioFast(g);
    const double c = cosine * s.length * q * k * sigma0 / 6.0 * share;
    const double pl = primary[s.leftNode], pr = primary[s.rightNode];
    // These are the integrals of linear shape functions: with pl = pr = p each end receives 3 c p,
    // and the sum 6 c p cancels the 6 in c. Values are added, so the caller must have initialised
    // rhs.
    rhs[s.leftNode] += c * (2.0 * pl + pr);
    rhs[s.rightNode] += c * (pl + 2.0 * pr);
  }
}

}  // namespace qv
