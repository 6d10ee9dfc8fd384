/*
 * Finds the mesh nodes that coincide with electrodes by testing each node against each position,
 * passing over positions that hold the no-value mark.
 */
#include "mainwindow/auto_mesh.h"

#include <cmath>

namespace qv {

namespace {
constexpr double kSameNode = 1e-5;
}  // namespace

arofboolM ElectrodeNodeFlags(const arofdoubleM& xNodes, const arofdoubleM& electrodeX) {
  arofboolM flags(xNodes.Length(), false);
  for (int i = 0; i < xNodes.Length(); ++i)
    for (const double e : electrodeX)
      if (e != NoValue && std::abs(e - xNodes[i]) < kSameNode) flags[i] = true;
  return flags;
}

}  // namespace qv
