#pragma once

#include <vector>

#include "modeltools/mesh_constructor_settings.h"

// The settings a mesh construction starts from when none are kept: derived from the
// data (a new mesh) or from the current model section (an edit of the mesh).
namespace qv {

struct MeshDefaultsInput {
  bool Auto = false;  // a new mesh for newly opened or created data
  bool BoreholeSurvey = false;
  std::vector<double> ElectrodePositions;   // sorted x of the mesh's electrodes
  std::vector<double> FreeElectrodeDepths;  // z of the electrodes not on the surface
  std::vector<double> LevelDepths;          // depths of the pseudosection levels
  int LevelCount = 0;
  double MinPseudoDepth = NoValue;
  double MaxPseudoDepth = NoValue;
  bool CalcRegularMesh = false;  // the calculation's mesh is a regular grid by count
  std::vector<double> SectionXNodes;
  std::vector<double> SectionZNodes;
};

// Fills the settings (and their electrode positions). False leaves the mesh as it is:
// without level depths silently; with fewer than two electrode positions, or a
// section of fewer than three depth nodes or a zero first depth, after a message.
bool MeshConstructorDefaults(const MeshDefaultsInput& in, MeshConstructorState& settings);

}  // namespace qv
