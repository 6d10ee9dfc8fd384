#pragma once

#include "modeltools/mesh_growth_factor.h"
#include "numeric/arrays.h"

// The model mesh laid under a newly opened survey: the automatic settings of the mesh
// constructor (layer count, first layer thickness and its growth factor fitted to the
// data's pseudo-depths) and the x and depth nodes it builds from them with its default
// options (horizontal refinement to the median electrode spacing, one extra node in
// every interval). The dialog that lets the user change these settings builds on it.
namespace qv {

struct MainState;
class ModelSectionData;

// The x nodes from the sorted electrode positions: every interval refined towards the
// median spacing (at most maxAdditional parts), each then divided into minCells + 1
// cells, and nodes closer than 5 % of the median spacing to an earlier one dropped.
arofdoubleM MeshXNodes(const arofdoubleM& electrodeX, int minCells, int maxAdditional = 5);
// Per x node: it lies within 1e-5 of an electrode position.
arofboolM ElectrodeNodeFlags(const arofdoubleM& xNodes, const arofdoubleM& electrodeX);
// 0, h, h + h q, ...: n layers, each q times as thick as the one above.
arofdoubleM MeshDepthNodes(int n, double h, double q);

// Lays the automatic mesh with the start value of the active parameter (and of the
// other one where the data carry IP) into the model section and marks the model as
// changed. False, with nothing changed, when the data give no pseudo-depths or fewer
// than two electrode positions.
bool BuildAutomaticMesh(MainState& state, ModelSectionData& section);

}  // namespace qv
