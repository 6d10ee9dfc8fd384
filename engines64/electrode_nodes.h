#pragma once

#include "engines64/engine_state.h"

// Through which mesh nodes, and with which weights, the current of every electrode
// enters the system, and which node stands for it when potentials are read.
namespace qv::engine64 {

// Fills NodeWeights and NearestNode of every electrode from the mesh (x the electrode's
// x, z its MeshZ):
//  * a surface electrode on dry ground: the top nodes of the column interval that holds
//    it, linearly in x; left of the mesh node 0, right of it the last column's top node;
//  * otherwise (buried, or any electrode when there is water): the cells of that column
//    interval, tested from the top: within 1e-4 of a cell's top corner that node alone,
//    inside a cell (widened by 1e-7) the cell's interpolation weights;
// entries of weight exactly 0 are dropped. NearestNode: the node nearest in z in the
// first column within 0.01 of x (the lower of equally near ones), -1 when none.
void AssignElectrodeNodes(EngineState& st);

// First index of `list` within 0.01 of value; -1 for the no-value number or when none.
int FindNodeColumn(const arofdoubleM& list, double value);

}  // namespace qv::engine64
