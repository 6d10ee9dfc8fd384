#pragma once

#include <vector>

#include "modeltools/mesh_constructor_settings.h"

// The node lists of the mesh constructor: x nodes from the electrode layout (or a
// regular grid by count) and depth nodes from the layered settings or the depths of
// buried electrodes.
namespace qv {

// Appends value unless it is NoValue or an element lies closer than tolerance (one at
// exactly the tolerance does not block).
void AddUniqueNode(std::vector<double>& list, double tolerance, double value);
// Index of the first element within 1e-5 of value; -1 for none or NoValue.
int IndexOfNode(const std::vector<double>& list, double value);
// 0 for none; otherwise the lower middle element of the sorted values.
double MedianValue(std::vector<double> values);

struct HorizontalNodes {
  std::vector<double> XNodes;
  std::vector<bool> ElectrodeNodeFlags;  // the node lies on an electrode
};

// electrodeXPositions: the sorted electrode positions of the survey (at least two for
// a mesh from the electrodes); includeExtended: the "Include extended nodes" option.
HorizontalNodes BuildHorizontalNodes(const MeshConstructorState& settings,
                                     const std::vector<double>& electrodeXPositions,
                                     bool includeExtended);

// 0, h, h + h q, ...: n layers, each q times as thick as the one above.
std::vector<double> LayeredDepthNodes(int n, double h, double q);

// buriedDepths: z of the electrodes below the surface; fileDepths: the depth line of a
// mesh settings file chosen in the dialog (used when it and fileXNodes hold at least
// three numbers). Switches "In elec" and the vertical regular mesh off when there is no
// buried electrode.
std::vector<double> BuildVerticalNodes(MeshConstructorState& settings,
                                       const std::vector<double>& buriedDepths,
                                       bool includeExtended,
                                       const std::vector<double>& fileXNodes = {},
                                       const std::vector<double>& fileDepths = {});

// The bottom of the layered nodes: h (1 + q + ... + q^(n-1)), h for n < 2.
double LayeredBottomDepth(int n, double h, double q);

}  // namespace qv
