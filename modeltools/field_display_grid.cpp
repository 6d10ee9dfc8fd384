/*
 * Computes one receiver's half-space sensitivity over the nodes of the model section. The four
 * electrodes are first resolved to points, then each node is evaluated, and nodes without a value
 * are repaired last. A bad receiver or electrode index gives an empty grid.
 */
#include "modeltools/field_display_grid.h"

#include <utility>
#include <vector>

#include "presentation/field_grid_scaling.h"
#include "presentation/half_space_sensitivity.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// The electrode at its place in the model section; an absent one (index -1) is the
// no-value mark. False for an index the list does not hold.
bool ElectrodePoint(const elecarray& electrodes, int index, complex& point) {
  // Tested before the range check, which would refuse -1. SensitivityNodeGrid itself refuses an
  // absent A or M, so only B and N get through as the no-value mark.
  if (index == NoElectrode) {
    point = complex{NoValue, NoValue};
    return true;
  }
  if (index < 0 || index >= electrodes.Length()) return false;
  point = complex{electrodes[index].x, electrodes[index].zModel};
  return true;
}

}  // namespace

ararofdoubleM SensitivityNodeGrid(const elecarray& electrodes, const source& record, int receiver,
                                  const ModelSectionData& model) {
  if (receiver < 0 || receiver >= record.mIndex.Length() || receiver >= record.nIndex.Length())
    return {};
  complex a, b, m, n;
  if (record.aIndex == NoElectrode || !ElectrodePoint(electrodes, record.aIndex, a) ||
      !ElectrodePoint(electrodes, record.bIndex, b) || record.mIndex[receiver] == NoElectrode ||
      !ElectrodePoint(electrodes, record.mIndex[receiver], m) ||
      !ElectrodePoint(electrodes, record.nIndex[receiver], n))
    return {};
  const int columns = model.XNodes.Length(), rows = model.ZNodes.Length();
  ararofdoubleM grid = MakeMatrix<arofdoubleM>(columns, rows);
  // Holes are only noted here and repaired after the loops, once the nodes later in the order have
  // their values too.
  std::vector<std::pair<int, int>> holes;
  for (int i = 0; i < columns; ++i) {
    for (int j = 0; j < rows; ++j) {
      grid[i][j] = HalfSpaceSensitivity(m, n, a, b, model.XNodes[i], model.NodeZ(i, j));
      if (grid[i][j] == NoValue) holes.emplace_back(i, j);
    }
  }
  RepairFieldNodes(grid, holes);
  return grid;
}

}  // namespace qv
