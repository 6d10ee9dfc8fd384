#include "engine/point_in_ring.h"
#include "engine/res_forward_invers.h"

// The parameters around buried electrodes: with surface layers set, the flatness filter
// weakens the smoothing there instead of in the top rows.
namespace qv {
namespace {

// Each ring corner moves this far away from its element, so that an electrode on an
// edge or a corner belongs to every element that touches it.
constexpr double kWiden = 1e-7;

}  // namespace

void ResForwardInvers::FindElectrodeCells() {
  BuriedElectrodes = false;
  if (reducedTopRows == 0) return;
  for (const elecrec& e : electrodes)
    if (!e.onSurfaceEngine) BuriedElectrodes = true;
  if (!BuriedElectrodes) return;

  const int count = cellMap.parameterCells.Length();
  ElectrodeCells = arofboolM(count, false);
  const ararofintM& map = cellMap.cellParameter;
  const int R = rowCount;
  if (R <= 0) return;
  // Corners in the unscaled frame of the electrode positions: x from the column line.
  auto corner = [&](int node, double dx, double dz) -> complex {
    if (node < 0 || node >= nodes.Length() || node / R >= nodeX.Length()) return {NoValue, NoValue};
    return {nodeX[node / R] + dx, nodes[node].z + dz};
  };
  arofcomplexM ring(4);
  for (const MeshElement& el : elements) {
    const int r = el.cellRow, c = el.cellColumn;
    if (r < 0 || r >= map.Length() || c < 0 || c >= map[r].Length()) continue;
    const std::int32_t p = map[r][c];
    if (p == NoParameter || p >= count) continue;
    // Upper left, upper right, lower right, lower left.
    ring[0] = corner(el.nodeIndex[0], -kWiden, -kWiden);
    ring[1] = corner(el.nodeIndex[2], kWiden, -kWiden);
    ring[2] = corner(el.nodeIndex[3], kWiden, kWiden);
    ring[3] = corner(el.nodeIndex[1], -kWiden, kWiden);
    for (const elecrec& e : electrodes)
      if (PointInRing(ring, e.x, e.zMesh)) {
        ElectrodeCells[p] = true;
        break;
      }
  }
}

}  // namespace qv
