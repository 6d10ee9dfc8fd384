#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "numeric/interpolation.h"
#include "engine/electrode_location.h"
#include "engine/mesh_build.h"

// Electrodes on the mesh: their heights, their interpolation weights on the nodes and
// their nearest nodes. Positions compare in the unscaled frame (column x as given by
// nodeX, not multiplied by the strike factor).
namespace qv {
namespace {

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

std::vector<NodeWeight> LocateElectrode(const ResForwardInvers& calc, const elecrec& e) {
  return LocatePointOnMesh(calc.nodeX, calc.nodes, calc.rowCount, e.x, e.zMesh,
                           e.onSurfaceEngine && calc.waterLevel == NoValue);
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
    e.nearestNode = NearestColumnNode(calc.nodeX, calc.nodes, calc.rowCount, e.x, e.zMesh);
  }
  calc.unplacedElectrodes = unplaced;
}

}  // namespace qv
