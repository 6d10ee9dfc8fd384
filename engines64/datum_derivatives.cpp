/*
 * Numbers the data in one flat order, restores the sign of potentials, guards divisions and lists
 * each parameter's mesh cells.
 */
#include "engines64/datum_derivatives.h"

#include <cmath>

namespace qv::engine64 {

std::vector<int> DatumOffsets(const EngineState& st) {
  std::vector<int> first;
  int d = 0;
  for (const Source& s : st.SourceList) {
    first.push_back(d);
    d += ReceiverCount(s);
  }
  // Receiver counts 3, 2 and 4 give 0, 3, 5, 9, so neighbouring entries differ by a source's
  // count.
  first.push_back(d);
  return first;
}

double SignedPotential(const EngineState& st, const Source& s, int j) {
  const double u = s.CalcPotential[j];
  if (st.KeepSign || j >= s.PotentialSum.Length()) return u;
  double raw = s.PotentialSum[j];
  if (s.BElectrode >= 0 && j < s.PotentialSumB.Length()) raw -= st.BFactor * s.PotentialSumB[j];
  // The sum lends only its sign; the magnitude stays that of u.
  return raw < 0.0 ? -std::abs(u) : std::abs(u);
}

double GuardedQuotient(double a, double b) {
  if (b == 0.0) return 0.0;
  const double q = a / b;
  return std::isfinite(q) ? q : 0.0;
}

void BuildParamElements(EngineState& st, const FieldSystem& fs) {
  st.ParamElements = ararofintM(st.ParamCount);
  const ararofintM& map = st.CellParam;
  for (int e = 0; e < fs.ElementCount(); ++e) {
    const IntPoint c = fs.ElementCell(e);
    // Cells outside the map, including short rows, belong to no parameter.
    if (c.x < 0 || c.y < 0 || c.y >= map.Length() || c.x >= map[c.y].Length()) continue;
    const int p = map[c.y][c.x];
    if (p >= 0 && p < st.ParamCount) st.ParamElements[p].Append(e);
  }
}

}  // namespace qv::engine64
