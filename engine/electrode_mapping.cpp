#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "numeric/interpolation.h"
#include "engine/mesh_build.h"
#include "engine/mesh_point_location.h"

// Electrodes on the mesh: their heights, their interpolation weights on the nodes and
// their nearest nodes. Positions compare in the unscaled frame (column x as given by
// nodeX, not multiplied by the strike factor).
namespace qv {
namespace {

constexpr double kOnNode = 1e-4;  // an electrode this close to a node sits on it
constexpr double kWiden = 1e-7;   // elements are widened so that edges belong to both sides

struct NodeWeight {
  int node;
  double weight;
};

// The model section's surface at x (the model grid's when the window gave none).
double SectionSurfaceAt(const ResForwardInvers& calc, double x) {
  const CalcSettings& s = calc.Settings();
  if (!s.SectionXNodes.IsEmpty() && s.SectionSurface.Length() >= s.SectionXNodes.Length())
    return InterpolateXY(s.SectionXNodes, s.SectionSurface, x);
  return InterpolateXY(calc.gridX, calc.gridTopo, x);
}

void SetHeights(const ResForwardInvers& calc, elecrec& e, const arofdoubleM& topRowZ) {
  const CalcSettings& s = calc.Settings();
  const bool water = s.WaterLevel != NoValue;
  if (e.onSurface) {
    e.zMesh = water ? std::min(calc.waterSurface, SectionSurfaceAt(calc, e.x))
                    : InterpolateXY(calc.nodeX, calc.nodeTopo, e.x);
  } else {
    e.zMesh = e.zModel;
    // An electrode on the water bed sits exactly on the section's surface.
    if (water && std::abs(InterpolatePairs(s.TopoPoints, e.x) - e.surfaceZ) < 0.01)
      e.zMesh = SectionSurfaceAt(calc, e.x);
  }
  e.zImage = 2.0 * InterpolateXY(calc.nodeX, topRowZ, e.x) - e.zMesh;
}

// Weights of a point in the element below (column a, row r), or the single node it
// sits on; empty when the point is in neither.
std::vector<NodeWeight> WeightsInElement(const ResForwardInvers& calc, int a, int r, double x,
                                         double z) {
  const int R = calc.rowCount;
  const int c = a * R + r, d = (a + 1) * R + r;
  const double xl = calc.nodeX[a], xr = calc.nodeX[a + 1];
  const arnode& nodes = calc.nodes;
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

std::vector<NodeWeight> LocateElectrode(const ResForwardInvers& calc, const elecrec& e) {
  const arofdoubleM& X = calc.nodeX;
  const int C = calc.columnCount, R = calc.rowCount;
  const double x = e.x;
  int a = -1;
  for (int i = 0; i + 1 < C; ++i) {
    if (X[i] <= x && x <= X[i + 1]) {
      a = i;
      break;
    }
  }
  if (e.onSurfaceEngine && calc.waterLevel == NoValue) {
    // On dry ground: between the two top nodes of the column interval.
    if (a < 0) return {{x < X[0] ? 0 : (C - 1) * R, 1.0}};
    const double wa = 1.0 - (x - X[a]) / std::max(std::abs(X[a + 1] - X[a]), 0.001);
    return {{a * R, wa}, {(a + 1) * R, 1.0 - wa}};
  }
  std::vector<NodeWeight> found;
  if (a < 0) return found;
  for (int r = 0; r + 1 < R; ++r) {
    std::vector<NodeWeight> here = WeightsInElement(calc, a, r, x, e.zMesh);
    if (!here.empty()) found = std::move(here);  // a later match replaces an earlier one
  }
  return found;
}

// Small weights are dropped; the rest are scaled back to a sum of 1, which the unit
// source of the forward solution relies on.
std::vector<NodeWeight> DropSmallWeights(std::vector<NodeWeight> weights) {
  std::erase_if(weights, [](const NodeWeight& w) { return w.weight < 0.01; });
  if (weights.size() == 1) weights[0].weight = 1.0;
  double sum = 0.0;
  for (const NodeWeight& w : weights) sum += w.weight;
  if (weights.size() > 1 && sum > 0.0)
    for (NodeWeight& w : weights) w.weight /= sum;
  return weights;
}

int NearestNode(const ResForwardInvers& calc, const elecrec& e) {
  const int R = calc.rowCount;
  for (int c = 0; c < calc.columnCount; ++c) {
    if (std::abs(calc.nodeX[c] - e.x) > 0.01) continue;
    int best = c * R;
    double bestDistance = std::abs(calc.nodes[best].z - e.zMesh);
    for (int r = 1; r < R; ++r) {
      const double d = std::abs(calc.nodes[c * R + r].z - e.zMesh);
      if (d <= bestDistance) {
        bestDistance = d;
        best = c * R + r;
      }
    }
    return best;
  }
  return -1;
}

}  // namespace

void MapElectrodesToMesh(ResForwardInvers& calc) {
  arofdoubleM topRowZ(calc.columnCount);
  for (int c = 0; c < calc.columnCount; ++c) topRowZ[c] = calc.nodes[c * calc.rowCount].z;
  arofintM unplaced;
  for (int i = 0; i < calc.electrodes.Length(); ++i) {
    elecrec& e = calc.electrodes[i];
    SetHeights(calc, e, topRowZ);
    const std::vector<NodeWeight> weights = DropSmallWeights(LocateElectrode(calc, e));
    e.nodeWeights = arofcomplexM(static_cast<int>(weights.size()));
    for (int k = 0; k < e.nodeWeights.Length(); ++k)
      e.nodeWeights[k] = {static_cast<double>(weights[k].node), weights[k].weight};
    if (weights.empty()) unplaced.Append(i);
    e.nearestNode = NearestNode(calc, e);
  }
  calc.unplacedElectrodes = unplaced;
}

}  // namespace qv
