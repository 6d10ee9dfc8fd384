#pragma once

#include <cstdint>
#include <vector>

#include "numeric/arrays.h"

// "Smooth cells between boundaries": the model section's cells averaged with their eight
// neighbours, the weight of a neighbour dropping sharply where an a-priori boundary
// crosses the side the two cells share, so the values are smoothed inside the bodies the
// boundaries enclose but not across them.
namespace qv {

class ModelSectionData;

struct CellNeighbour {
  std::int32_t cell = 0;  // number column * layers + layer
  double weight = 0.0;
};
using CellNeighbourGraph = std::vector<std::vector<CellNeighbour>>;

// The symmetric neighbour graph of the section's cells for the boundary polylines (x, z);
// without lines every cell links its left and right neighbours by 3, those above and
// below by 1 and its diagonal ones by 0.2. Lines reaching near the model's sides are
// carried 0.1 past its edges first.
CellNeighbourGraph BoundaryNeighbourGraph(const ModelSectionData& section,
                                          const ararofcomplexM& lines);

// 18 sweeps over the section's model grid (layer 0) with that graph, in ln of the values
// when `logarithmic` (resistivity). Fixed cells and cell limits are not respected. False
// when the section has no cells.
bool SmoothBetweenBoundaries(ModelSectionData& section, const ararofcomplexM& lines,
                             bool logarithmic);

}  // namespace qv
