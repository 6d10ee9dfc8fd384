#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "modeltools/mesh_constructor_settings.h"

// The mesh settings file ("Mesh files|*.txt"): the x nodes on a line led by "X", the
// depth nodes on one led by "Z", and a line of the settings.
namespace qv {

std::string MeshSettingsFileText(const MeshConstructorState& settings,
                                 const std::vector<double>& xNodes,
                                 const std::vector<double>& zNodes);

struct MeshSettingsFileNodes {
  std::vector<double> XNodes;  // sorted
  std::vector<double> ZNodes;  // sorted
  // Both lines hold at least three numbers (and no more than a mesh can have): the
  // depth line then imposes the vertical nodes.
  bool Usable = false;
};

// Reads the file's text; the settings line is taken when it holds at least six
// numbers, each value only within its control's range.
MeshSettingsFileNodes ReadMeshSettingsFileText(std::string_view text,
                                               MeshConstructorState& settings);

}  // namespace qv
