#pragma once

#include <vector>

#include "state/kept_models.h"

// The dots on the vertices of the shape selected on the polygon chart, coloured by what
// their nodes are.
namespace qv {

// The polygon chart's four node colours (0x00BBGGRR).
struct NodeDotColors {
  int node = 0;
  int fixed = 0;
  int inner = 0;
  int border = 0;
};

// The polygon whose identifier (the first of its parameters) is `id`, searched group by
// group; the model frame (the first polygon of the first group) is never found. None
// when no polygon claims the identifier.
const PolygonRecord* FindPolygonById(const PolygonModel& model, int id);

// The colour of each of the selected shape's `vertexCount` dots: black for every dot
// when no polygon has the shape's identifier; otherwise by the node of the polygon's
// ring at the vertex: a border or topography node (kind above 0) in the border colour,
// else a fixed node in the fixed colour, else a node of class 2 in the inner colour
// and any other in the node colour. A vertex without a valid node is black.
std::vector<int> SelectedShapeDotColors(const PolygonModel& model, int shapeId, int vertexCount,
                                        const NodeDotColors& colors);

}  // namespace qv
