#pragma once

// The footprint of a TEM station in the mesh inversion: a cone under the station whose
// edges widen linearly from the top of the mesh to its bottom, and per layer the model
// columns inside it with sinc² weights that add up to 1.

#include "numeric/arrays.h"

namespace qv::tem {

// Widths at the top and at the bottom, in metres or as fractions of the distance to the
// neighbouring stations.
struct TEMConeSettings {
  bool TEMConeInMeters = false;
  double TEMConeTop = 0.5;
  double TEMConeBottom = 2.0;
};

struct TEMFootprintEdges {
  double leftTop = 0, leftBottom = 0, rightTop = 0, rightBottom = 0;
};

// The edges of station i of the stations' positions (in profile order); lastDepth the
// depth of the mesh's bottom.
TEMFootprintEdges TEMFootprint(const TEMConeSettings& cone, const arofdoubleM& positions, int i,
                               double lastDepth);

struct TEMLayerCell {
  int column = 0;
  double weight = 0;
};

// Per layer j = 0 .. layers - 1 the model columns (between modelX[k] and modelX[k + 1])
// whose centre lies inside the footprint at that layer, weighted by sinc² across the
// footprint; a layer whose footprint holds no column centre (or has no width) takes the
// column under the station alone.
DynArray<DynArray<TEMLayerCell>> TEMLayerCells(const TEMFootprintEdges& edges, double x,
                                               const arofdoubleM& modelX, int layers);

}  // namespace qv::tem
