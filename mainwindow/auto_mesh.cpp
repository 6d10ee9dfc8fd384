#include "mainwindow/auto_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "modeltools/mesh_nodes.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

arofdoubleM MeshXNodes(const arofdoubleM& electrodeX, int minCells, int maxAdditional) {
  // The mesh constructor's defaults: refinement towards the median spacing, the fields
  // at the electrode ends.
  MeshConstructorState settings;
  settings.RegularHorizontal = true;
  settings.MinCellsBetweenElectrodes = minCells;
  settings.MaxAdditionalNumber = maxAdditional;
  const std::vector<double> e(electrodeX.begin(), electrodeX.end());
  return arofdoubleM::FromVector(BuildHorizontalNodes(settings, e, false).XNodes);
}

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

arofdoubleM MeshDepthNodes(int n, double h, double q) {
  if (n < 1) return arofdoubleM{0.0};
  return arofdoubleM::FromVector(LayeredDepthNodes(n, h, q));
}

bool BuildAutomaticMesh(MainState& state, ModelSectionData& section) {
  const arofdoubleM& electrodeX = state.lists.MeshElectrodePositions.IsEmpty()
                                      ? state.lists.ElectrodeXPositions
                                      : state.lists.MeshElectrodePositions;
  if (electrodeX.Length() < 2) return false;
  AutoMeshSettings settings;
  if (!AutomaticMeshSettings(state.lists.PseudoDepthMin, state.lists.PseudoDepthMax,
                             state.lists.SpacingLevels.Length(), settings))
    return false;
  const arofdoubleM x = MeshXNodes(electrodeX, settings.MinCellsBetweenElectrodes);
  const arofdoubleM z =
      MeshDepthNodes(settings.LayerCount, settings.FirstThickness, settings.Growth);
  if (x.Length() < 2 || z.Length() < 2) return false;

  const bool ip = state.view.ParamMode == 1;
  const double active =
      ip ? state.startModel.StartChargeability : state.startModel.StartResistivity;
  section.HasOtherParameter = state.raw.HasIP;
  section.OtherDefault =
      ip ? state.startModel.StartResistivity : state.startModel.StartChargeability;
  section.ReferenceElevation = state.frame.TopographyShift;
  section.XNodeFixed = ElectrodeNodeFlags(x, electrodeX);
  section.SetMesh(x, z, state.raw.TopoPoints, active);
  state.flags.ModelChanged = true;
  return true;
}

}  // namespace qv
