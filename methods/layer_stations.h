#pragma once

// Where a sounding station at a position along the profile sits in the layered model:
// the parameter offsets of the layers and boundaries in the joint parameter vector, the
// boundary segment and the pair of each layer's parameter nodes that enclose it with
// their interpolation weights, and each layer's resistivity there. Shared by the 1D
// stations of the TEM and the MT soundings.

#include <vector>

#include "sections/model_section_types.h"

namespace qv {

// The x extent [a, b] of the layered model: the first internal boundary, or the top of
// a model of one layer. False without layers or nodes.
bool LayerExtent(const alayers& layers, double& a, double& b);

// Offsets of each layer's parameter nodes (all layers first) and of the nodes of the
// boundary on top of layer i > 0 (after all parameter nodes); geometry[0] is 0.
void LayerParameterOffsets(const alayers& layers, arofintM& params, arofintM& geometry);

struct LayerStationPlace {
  // Segment j of the first internal boundary with x_j <= X <= x_{j+1}; -1 when none.
  int segment = -1;
  double weight = 1.0;      // of node j
  double weightNext = 0.0;  // of node j + 1
  // Per layer the enclosing pair of its n nodes spread evenly over [a, b] and their
  // weights (re, im); a layer of one node gets (0, 0) and (1, 0).
  std::vector<IntPoint> pairs;
  arofcomplexM weights;
};
LayerStationPlace PlaceInLayers(const alayers& layers, double a, double b, double X);

// The resistivity (parameter kind 0) of the layer at X, taken linearly in its logarithm
// between the nodes spread over [a, b]; a single node holds everywhere; NoValue without.
double LayerResistivityAt(const layer& l, double a, double b, double X);

}  // namespace qv
