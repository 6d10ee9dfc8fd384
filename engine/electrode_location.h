#pragma once

#include <vector>

#include "engine/fe_mesh.h"

// Where an electrode enters a structured mesh: the nodes through which its current is
// spread and their weights, and the node that stands for it when potentials are read.
// Shared by the in-process forward solution and the console engine.
//
// The mesh: node columns at the unscaled x positions `columnX`, `rowCount` nodes per
// column, node (c, r) = nodes[c * rowCount + r] with its z (down positive). Positions
// compare in the unscaled frame: a node's stored x (strike-scaled) is not read.
namespace qv {

struct NodeWeight {
  int node;
  double weight;
};

// The node weights of a point (x, z):
//  * on dry ground (onDryGround): between the two top nodes of the column interval that
//    holds x, linearly in x; left of the mesh node 0, right of it the last column's top
//    node, each alone with weight 1;
//  * otherwise the cells of that column interval are tested from the top; a point
//    within 1e-4 of a cell's upper-left or upper-right node gets that node alone, a
//    point inside the cell (widened by 1e-7 on every side) the cell's interpolation
//    weights (ElementPointWeights on the widened cell, zeros left out); a later cell
//    that holds the point replaces an earlier one. Outside every column: empty.
// Weights come unfiltered: a dry-ground point on a node column gets a weight 0 entry.
std::vector<NodeWeight> LocatePointOnMesh(const arofdoubleM& columnX, const arnode& nodes,
                                          int rowCount, double x, double z, bool onDryGround);

// The node of the first column within 0.01 of x whose z is nearest to z (the lower of
// equally near nodes); -1 when no column is that near.
int NearestColumnNode(const arofdoubleM& columnX, const arnode& nodes, int rowCount, double x,
                      double z);

}  // namespace qv
