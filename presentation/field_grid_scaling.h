#pragma once

#include <utility>
#include <vector>

#include "numeric/arrays.h"

// The field display's value grid ([column][row] over the model's nodes): holes of the
// sensitivity grid filled from their neighbours, and the signed logarithmic scale that
// shows fields over many decades.
namespace qv {

// Each listed node, in order, becomes the mean of those of its four neighbours that
// hold a value at that moment (earlier repaired nodes included); 0 when none does.
void RepairFieldNodes(ararofdoubleM& grid, const std::vector<std::pair<int, int>>& nodes);

// Every value v becomes SignedLog10(v, a) with a = M / 100 when that exceeds m, else m
// (m, M the smallest and largest |v|); the no-value mark is left as it is. Returns a,
// or 0 with the grid unchanged when every value is 0 (no scale: nothing to draw).
double ScaleFieldGrid(ararofdoubleM& grid);

}  // namespace qv
