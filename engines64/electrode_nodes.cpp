/*
 * Ties each electrode to the mesh nodes that carry its current and to one node for reading
 * potentials.
 */
#include "engines64/electrode_nodes.h"

#include <cmath>
#include <vector>

#include "engine/electrode_location.h"

namespace qv::engine64 {

void AssignElectrodeNodes(EngineState& st) {
  const MeshState& m = st.Mesh;
  const bool water = st.WaterLevels[0] != NoValue;
  for (elecrec& e : st.ElectrodeList) {
    // Positions compare in the unscaled frame: the column x, not the strike-scaled node x.
    std::vector<NodeWeight> weights =
        LocatePointOnMesh(m.MeshX, m.Nodes, m.MeshNZ, e.x, e.MeshZ, e.OnSurface && !water);
    // Must precede the sizing of NodeWeights, which takes the remaining count.
    std::erase_if(weights, [](const NodeWeight& w) { return w.weight == 0.0; });
    e.NodeWeights = arofcomplexM(static_cast<int>(weights.size()));
    // Each complex number is a pair: the node index as real part, its weight as imaginary part.
    for (int k = 0; k < e.NodeWeights.Length(); ++k)
      e.NodeWeights[k] = complex{static_cast<double>(weights[k].node), weights[k].weight};
    // Without a matching column no node is assigned, even if NodeWeights is filled.
    e.NearestNode = FindNodeColumn(m.MeshX, e.x) < 0
                        ? -1
                        : NearestColumnNode(m.MeshX, m.Nodes, m.MeshNZ, e.x, e.MeshZ);
  }
}

int FindNodeColumn(const arofdoubleM& list, double value) {
  if (value == NoValue) return -1;
  for (int i = 0; i < list.Length(); ++i)
    if (std::abs(list[i] - value) <= 0.01) return i;
  return -1;
}

}  // namespace qv::engine64
