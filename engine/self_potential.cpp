#include <algorithm>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "numeric/interpolation.h"

// The self-potential forward: sources on the borders of the marked source bodies (or
// explicit point sources on model nodes), the static potential they drive through the
// resistivity model, and its differences at the self-potential points.
namespace qv {

void ResForwardInvers::BuildNodeCells() {
  nodeCells = Points(nodeCount);
  const int modelColumns = model.Length();
  const int modelRows = model.IsEmpty() ? 0 : model[0].Length();
  for (int n = 0; n < nodeCount; ++n) {
    const int a = n / rowCount, i = n % rowCount;
    const int column = a - padColumns;
    nodeCells[n].x = column >= 0 && column <= modelColumns ? column : -1;
    nodeCells[n].y = i <= modelRows ? i : -1;
  }
}

bool ResForwardInvers::IsSourceBoundaryNode(int node) const {
  if (node < 0 || node >= nodeCells.Length()) return false;
  const int column = nodeCells[node].x, row = nodeCells[node].y;
  // Off the grid lines, and on the ground surface, there are no sources.
  if (column < 0 || row <= 0) return false;
  auto fixedCell = [&](int c, int r) {
    return c >= 0 && c < cellFixed.Length() && r >= 0 && r < cellFixed[c].Length() &&
           cellFixed[c][r];
  };
  const bool first = fixedCell(column - 1, row - 1);
  return fixedCell(column, row - 1) != first || fixedCell(column - 1, row) != first ||
         fixedCell(column, row) != first;
}

double ResForwardInvers::SourceLaw(int node) const {
  if (!IsSourceBoundaryNode(node)) return 0.0;
  const double z = nodes[node].z;
  const double depth = settings_.TopoPoints.Length() > 1 ? z - nodeTopo[node / rowCount] : z;
  switch (spLaw) {
    case 0:
      return spC - spA * depth;
    case 1: {
      // A zero decay length is a source on the surface alone (the limit of the law).
      const double decay = spB != 0.0 ? std::exp(-depth / spB) : (depth <= 0.0 ? 1.0 : 0.0);
      return spA * decay + spC;
    }
    default:
      return 0.0;
  }
}

void ResForwardInvers::SelfPotentialRHS(arofdoubleM& out) const {
  std::fill(out.begin(), out.end(), 0.0);
  if (spExplicitSources) {
    for (const spsource& s : spsources) {
      const int column = s.column + padColumns;
      if (column < 0 || column >= columnCount || s.row < 0 || s.row >= rowCount) continue;
      out[column * rowCount + s.row] = s.strength;
    }
    return;
  }
  for (int n = 0; n < nodeCount; ++n) out[n] = SourceLaw(n);
}

void ResForwardInvers::SelfPotentialResponse() {
  if (SPPoints.IsEmpty()) return;
  arofdoubleM profile(columnCount);
  for (int c = 0; c < columnCount; ++c) profile[c] = solution[c * rowCount];
  // The grid set-up gives every mesh at least 18 columns, more than the spline needs.
  const arofdoubleM table = BuildAkimaSpline(nodeX, profile, columnCount);
  for (sppoint& p : SPPoints) {
    if (p.mX == NoValue || p.nX == NoValue) {
      p.calculated = NoValue;
      continue;
    }
    p.calculated = AkimaSplineValue(table, p.mX) - AkimaSplineValue(table, p.nX);
  }
}

}  // namespace qv
