#pragma once

#include "numeric/arrays.h"

// The model mesh laid under a newly opened survey: the automatic settings of the mesh
// constructor (layer count, first layer thickness and its growth factor fitted to the
// data's pseudo-depths) and the x and depth nodes it builds from them with its default
// options (horizontal refinement to the median electrode spacing, one extra node in
// every interval). The dialog that lets the user change these settings builds on it.
namespace qv {

struct MainState;
class ModelSectionData;

// The growth factor g of n layers whose first is t thick and whose total thickness
// t (1 + g + ... + g^(n-1)) comes within 1 % of D: g runs from 1.05 in steps of 0.001;
// a pass without a match below 1.15 makes the layers thinner or fewer (too deep at 1.15)
// or thicker or more (too shallow) and the search repeats. The result lies in
// 1.05 .. 1.149; n and t may change. Input that no pass fits within 1 % ends with the
// closest fit met. t = 0 (or a t or D that is not positive) changes nothing and returns
// `g` unchanged.
double FitMeshGrowthFactor(int& n, double& t, double D, double g);

// The automatic settings from the pseudo-depth range [t, D] of the data and their
// number of pseudosection levels.
struct AutoMeshSettings {
  int LayerCount = 15;
  double FirstThickness = 1.0;
  double Growth = 1.1;
  double MaxDepth = 0.0;
  int MinCellsBetweenElectrodes = 1;
};
// False when the pseudo-depths are not known (too few records): no mesh is built then.
bool AutomaticMeshSettings(double minPseudoDepth, double maxPseudoDepth, int levels,
                           AutoMeshSettings& settings);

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
