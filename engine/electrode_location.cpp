#include "engine/electrode_location.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/mesh_point_location.h"

namespace qv {
namespace {

constexpr double kOnNode = 1e-4;  // an electrode this close to a node sits on it
constexpr double kWiden = 1e-7;   // cells are widened so that edges belong to both sides

// Weights of a point in the cell below (column a, row r), or the single node it sits
// on; empty when the point is in neither.
std::vector<NodeWeight> WeightsInCell(const arofdoubleM& X, const arnode& nodes, int R, int a,
                                      int r, double x, double z) {
  const int c = a * R + r, d = (a + 1) * R + r;
  const double xl = X[a], xr = X[a + 1];
  if (std::hypot(xl - x, nodes[c].z - z) <= kOnNode) return {{c, 1.0}};
  if (std::hypot(xr - x, nodes[d].z - z) <= kOnNode) return {{d, 1.0}};
  // Element order: top-left c, bottom-left c + 1, top-right d, bottom-right d + 1.
  const ElementCorners ex{xl - kWiden, xl - kWiden, xr + kWiden, xr + kWiden};
  const ElementCorners ez{nodes[c].z - kWiden, nodes[c + 1].z + kWiden, nodes[d].z - kWiden,
                          nodes[d + 1].z + kWiden};
  const double px[4] = {ex[0], ex[2], ex[3], ex[1]};  // c, d, d + 1, c + 1
  const double pz[4] = {ez[0], ez[2], ez[3], ez[1]};
  if (!PointInPolygon(x, z, px, pz)) return {};
  const std::array<double, 4> w = ElementPointWeights(ex, ez, x, z);
  const int index[4] = {c, c + 1, d, d + 1};
  std::vector<NodeWeight> out;
  for (int k = 0; k < 4; ++k)
    if (w[k] != 0.0) out.push_back({index[k], w[k]});
  return out;
}

}  // namespace

std::vector<NodeWeight> LocatePointOnMesh(const arofdoubleM& X, const arnode& nodes, int R,
                                          double x, double z, bool onDryGround) {
  const int C = X.Length();
  int a = -1;
  for (int i = 0; i + 1 < C; ++i) {
    if (X[i] <= x && x <= X[i + 1]) {
      a = i;
      break;
    }
  }
  if (onDryGround) {
    // On dry ground: between the two top nodes of the column interval.
    if (a < 0) return {{x < X[0] ? 0 : (C - 1) * R, 1.0}};
    const double wa = 1.0 - (x - X[a]) / std::max(std::abs(X[a + 1] - X[a]), 0.001);
    return {{a * R, wa}, {(a + 1) * R, 1.0 - wa}};
  }
  std::vector<NodeWeight> found;
  if (a < 0) return found;
  for (int r = 0; r + 1 < R; ++r) {
    std::vector<NodeWeight> here = WeightsInCell(X, nodes, R, a, r, x, z);
    if (!here.empty()) found = std::move(here);  // a later match replaces an earlier one
  }
  return found;
}

int NearestColumnNode(const arofdoubleM& X, const arnode& nodes, int R, double x, double z) {
  for (int c = 0; c < X.Length(); ++c) {
    if (std::abs(X[c] - x) > 0.01) continue;
    int best = c * R;
    double bestDistance = std::abs(nodes[best].z - z);
    for (int r = 1; r < R; ++r) {
      const double d = std::abs(nodes[c * R + r].z - z);
      if (d <= bestDistance) {
        bestDistance = d;
        best = c * R + r;
      }
    }
    return best;
  }
  return -1;
}

}  // namespace qv
