#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

#include "engine/mesh_build.h"
#include "engine/secondary_geometry.h"

// What the secondary scheme needs beyond the mesh: the elements around each electrode
// (its local background conductivity), the ground-surface segments of sloping ground
// (the topography correction) and, for surface electrodes, the segments next to them
// and the opening angle of the ground (engine/secondary_geometry.h).
namespace qv {
namespace {

StructuredMesh MeshShape(const ResForwardInvers& calc) {
  return {calc.rowCount, calc.columnCount};
}

std::vector<double> TopX(const ResForwardInvers& calc) {
  std::vector<double> x(static_cast<std::size_t>(calc.columnCount));
  for (int c = 0; c < calc.columnCount; ++c)
    x[static_cast<std::size_t>(c)] = calc.nodes[c * calc.rowCount].x;
  return x;
}

std::vector<double> TopZ(const ResForwardInvers& calc) {
  std::vector<double> z(static_cast<std::size_t>(calc.columnCount));
  for (int c = 0; c < calc.columnCount; ++c)
    z[static_cast<std::size_t>(c)] = calc.nodes[c * calc.rowCount].z;
  return z;
}

}  // namespace

void BuildSecondarySchemeData(ResForwardInvers& calc, PrimaryColumns previous) {
  const StructuredMesh mesh = MeshShape(calc);
  auto size = [&calc](int el) { return calc.elements[el].size; };
  for (elecrec& e : calc.electrodes) {
    e.spaceAngle = 2.0 * std::numbers::pi;
    e.nearElements = NearElementsOf(mesh, e.nodeWeights, size);
    e.nearSegments = arofintM();
  }
  calc.primaryColumns = BuildPrimaryColumns(calc, std::move(previous));
  const std::vector<double> topZ = TopZ(calc);
  calc.surfaceSegments =
      SurfaceIsFlat(topZ) ? arsurfseg() : SurfaceSegmentsOf(mesh, TopX(calc), topZ);
  if (calc.surfaceSegments.IsEmpty()) return;
  for (elecrec& e : calc.electrodes) {
    if (!e.onSurfaceEngine) continue;
    e.nearSegments = NearSegmentsOf(calc.surfaceSegments, e.nodeWeights);
    e.spaceAngle = SpaceAngleOf(mesh, e.nodeWeights, calc.nodeX, topZ, e.x, e.zMesh);
  }
}

}  // namespace qv
