/*
 * Computes the terms that tie the inverted parameter blocks to each other, either by
 * cross-gradients or by a correlation criterion, together with their derivatives. Neighbour lists
 * and margin flags are built from the group grid and kept in a CouplingLayout, which also
 * translates block and group into a model-vector index. The derivatives are stored by model
 * parameter, so an outer list index is a column of C and the entries carry the row numbers.
 * CouplingProduct and CouplingNormalRows rely on that orientation to form C^T z and C^T C.
 */
#include "tdip/td_coupling.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace qv {

// Entries of equal index are merged, so an index occurs at most once in a list built here. A sum
// that cancels to 0 still keeps its entry.
void AddSparseEntry(TDCouplingList& list, int index, double value) {
  if (value == 0.0) return;
  for (TDCouplingEntry& e : list) {
    if (e.Index == index) {
      e.Value += value;
      return;
    }
  }
  list.push_back({index, value});
}

namespace {
void AddOnce(std::vector<int>& list, int group) {
  if (std::find(list.begin(), list.end(), group) == list.end()) list.push_back(group);
}
// Returns -1 for cells beyond the grid as well as for invalid groups, which lets callers probe
// column + 1 and row + 1 without bounds checks of their own.
int GroupAt(const ararofintM& grid, int column, int row, int groupCount) {
  if (column < 0 || column >= grid.Length()) return -1;
  const arofintM& col = grid[column];
  if (row < 0 || row >= col.Length()) return -1;
  const int g = col[row];
  return g >= 0 && g < groupCount ? g : -1;
}
}  // namespace

// The relation is one-sided: nothing is recorded to the left or above. With column 0 holding
// groups 0, 1 and column 1 holding 2, 2, group 0 gets Right {2} and Below {1}, group 1 gets Right
// {2}, and group 2 gets nothing.
std::vector<GroupNeighbourLists> BuildGroupNeighbours(const ararofintM& groupGrid, int groupCount) {
  std::vector<GroupNeighbourLists> lists(std::max(groupCount, 0));
  for (int c = 0; c < groupGrid.Length(); ++c) {
    for (int r = 0; r < groupGrid[c].Length(); ++r) {
      const int g = GroupAt(groupGrid, c, r, groupCount);
      if (g < 0) continue;
      const int right = GroupAt(groupGrid, c + 1, r, groupCount);
      if (right >= 0 && right != g) AddOnce(lists[g].Right, right);
      const int below = GroupAt(groupGrid, c, r + 1, groupCount);
      if (below >= 0 && below != g) AddOnce(lists[g].Below, below);
    }
  }
  return lists;
}

// One cell in a margin excludes its whole group, while a group without cells stays inside.
std::vector<bool> GroupsInsideMargins(const ararofintM& groupGrid, int groupCount,
                                      const CouplingMargins& m) {
  std::vector<bool> inside(std::max(groupCount, 0), true);
  const int columns = groupGrid.Length();
  for (int c = 0; c < columns; ++c) {
    const int rows = groupGrid[c].Length();
    for (int r = 0; r < rows; ++r) {
      const int g = GroupAt(groupGrid, c, r, groupCount);
      if (g < 0) continue;
      // The two bottom margins do not add up; the larger one decides. With 10 rows, FirstRow 1 and
      // ExcludedBottomRows 2, rows 1 to 7 pass; Crop with OuterRows 3 reduces that to rows 1 to 6.
      bool ok = r >= m.FirstRow && r < rows - m.ExcludedBottomRows;
      if (m.Crop)
        ok = ok && r < rows - m.OuterRows && c >= m.OuterColumns && c < columns - m.OuterColumns;
      if (!ok) inside[g] = false;
    }
  }
  return inside;
}

// With 5 groups, block 1, group 2 is entry 7 in the plain layout and entry 3 with SingleCharge,
// where entry 0 is the scale and block 0 has no entries.
int CouplingLayout::IndexOf(int block, int group) const {
  if (!SingleCharge) return block * Groups + group;
  return block == 0 ? -1 : 1 + Groups * (block - 1) + group;
}

namespace {
// The values a0, aR, aB of group g in one block.
struct Stencil {
  double Own = 0.0, Right = 0.0, Below = 0.0;
};

// Reads the fixed reference where the layout gives -1. Values beyond the end of either array count
// as 0.
double ValueOf(const CouplingLayout& l, const arofdoubleM& model, int block, int g) {
  const int i = l.IndexOf(block, g);
  if (i < 0) return g < l.ChargeValues.Length() ? l.ChargeValues[g] : 0.0;
  return i < model.Length() ? model[i] : 0.0;
}

// Falling back on the group's own value makes the difference in that direction 0.
// CrossGradientRows has to mirror this rule in its derivatives.
double MeanOver(const CouplingLayout& l, const arofdoubleM& model, int block,
                const std::vector<int>& groups, double own) {
  if (groups.empty()) return own;
  double sum = 0.0;
  for (int n : groups) sum += ValueOf(l, model, block, n);
  return sum / groups.size();
}

Stencil StencilOf(const CouplingLayout& l, const arofdoubleM& model, int block, int g) {
  Stencil s;
  s.Own = ValueOf(l, model, block, g);
  const GroupNeighbourLists* nb =
      g < static_cast<int>(l.Neighbours.size()) ? &l.Neighbours[g] : nullptr;
  s.Right = nb ? MeanOver(l, model, block, nb->Right, s.Own) : s.Own;
  s.Below = nb ? MeanOver(l, model, block, nb->Below, s.Own) : s.Own;
  return s;
}
}  // namespace

// q vanishes where the two blocks change in proportion. With a0, aR, aB = 1, 3, 2 and b0, bR, bB =
// 10, 14, 12, q = 1 * 4 - 2 * 2 = 0; with bB = 11 it becomes 4 - 2 * 1 = 2.
arofdoubleM CrossGradientValues(const CouplingLayout& l, const arofdoubleM& model) {
  arofdoubleM q(l.RowCount(), 0.0);
  for (int k = 1; k <= l.Pairs(); ++k) {
    for (int g = 0; g < l.Groups; ++g) {
      if (!l.Takes(g)) continue;
      const Stencil a = StencilOf(l, model, 0, g), b = StencilOf(l, model, k, g);
      q[(k - 1) * l.Groups + g] =
          (a.Below - a.Own) * (b.Right - b.Own) - (a.Right - a.Own) * (b.Below - b.Own);
    }
  }
  return q;
}

// Differentiates the product formula of CrossGradientValues analytically, so a change to the
// formula, the stencil or the row numbering there must be repeated here.
std::vector<TDCouplingList> CrossGradientRows(const CouplingLayout& l, const arofdoubleM& model) {
  std::vector<TDCouplingList> cols(model.Length());
  auto add = [&](int block, int group, int row, double value) {
    const int i = l.IndexOf(block, group);
    if (i >= 0 && i < model.Length()) AddSparseEntry(cols[i], row, value);
  };
  for (int k = 1; k <= l.Pairs(); ++k) {
    for (int g = 0; g < l.Groups; ++g) {
      if (!l.Takes(g)) continue;
      const int row = (k - 1) * l.Groups + g;
      const Stencil a = StencilOf(l, model, 0, g), b = StencilOf(l, model, k, g);
      const GroupNeighbourLists empty;
      const GroupNeighbourLists& nb =
          g < static_cast<int>(l.Neighbours.size()) ? l.Neighbours[g] : empty;
      const double nR = static_cast<double>(nb.Right.size());
      const double nB = static_cast<double>(nb.Below.size());
      // A missing list makes the mean the group's own value: its share goes to the group.
      const double dRightA = b.Own - b.Below, dBelowA = b.Right - b.Own;  // dq/daR, dq/daB
      const double dRightB = a.Below - a.Own, dBelowB = a.Own - a.Right;  // dq/dbR, dq/dbB
      // a0 enters directly (bB - bR) and b0 directly (aR - aB).
      double da0 = b.Below - b.Right, db0 = a.Right - a.Below;
      // Without neighbours aR is a0 itself, so its derivative moves to the own entry. The loops
      // below then run zero times, and the division by nR or nB is never reached with 0.
      if (nR == 0) da0 += dRightA, db0 += dRightB;
      if (nB == 0) da0 += dBelowA, db0 += dBelowB;
      if (!l.SingleCharge) {
        add(0, g, row, da0);
        // A neighbour enters through a mean, so each one carries 1 / nR of the derivative.
        for (int n : nb.Right) add(0, n, row, dRightA / nR);
        for (int n : nb.Below) add(0, n, row, dBelowA / nB);
      }
      add(k, g, row, db0);
      for (int n : nb.Right) add(k, n, row, dRightB / nR);
      for (int n : nb.Below) add(k, n, row, dBelowB / nB);
    }
  }
  return cols;
}

namespace {
// With SingleCharge and three active blocks the list is {1, 2}, which makes one correlation pair
// where the cross-gradient has two.
std::vector<int> ListedBlocks(const CouplingLayout& l) {
  std::vector<int> blocks;
  for (int b = l.SingleCharge ? 1 : 0; b < l.ActiveBlocks; ++b) blocks.push_back(b);
  return blocks;
}

// Sums of the products of the deviations from the means over the groups inside.
struct Correlation {
  double Sxy = 0.0, Root = 0.0;
};
// Sums are not divided by the count, because it cancels in Sxy / Root, the correlation
// coefficient. Without participating groups both stay 0.
Correlation CorrelationOf(const CouplingLayout& l, const arofdoubleM& model, int b1, int b2) {
  double m1 = 0.0, m2 = 0.0;
  int count = 0;
  for (int g = 0; g < l.Groups; ++g)
    if (l.Takes(g)) {
      m1 += ValueOf(l, model, b1, g);
      m2 += ValueOf(l, model, b2, g);
      ++count;
    }
  Correlation c;
  if (count == 0) return c;
  m1 /= count;
  m2 /= count;
  double sxx = 0.0, syy = 0.0;
  for (int g = 0; g < l.Groups; ++g)
    if (l.Takes(g)) {
      const double d1 = ValueOf(l, model, b1, g) - m1, d2 = ValueOf(l, model, b2, g) - m2;
      c.Sxy += d1 * d2;
      sxx += d1 * d1;
      syy += d2 * d2;
    }
  c.Root = std::sqrt(sxx * syy);
  return c;
}

// The sign of the correlation does not matter: Sxy = -3 with Root = 4 gives 1 - 0.75 = 0.25. The
// threshold avoids dividing by a vanishing spread.
double CriterionOf(const Correlation& c) {
  return c.Root <= 1e-7 ? 0.0 : 1.0 - std::fabs(c.Sxy) / c.Root;
}
}  // namespace

arofdoubleM CorrelationValues(const CouplingLayout& l, const arofdoubleM& model) {
  const std::vector<int> blocks = ListedBlocks(l);
  const int pairs = std::max(static_cast<int>(blocks.size()) - 1, 0);
  arofdoubleM values(pairs, 0.0);
  for (int k = 1; k <= pairs; ++k)
    values[k - 1] = CriterionOf(CorrelationOf(l, model, blocks[0], blocks[k]));
  return values;
}

// Each difference recomputes the correlation over all groups twice, so the work per pair grows
// with the square of the group count.
std::vector<TDCouplingList> CorrelationRows(const CouplingLayout& l, const arofdoubleM& model) {
  std::vector<TDCouplingList> cols(model.Length());
  const std::vector<int> blocks = ListedBlocks(l);
  const std::vector<double> values(model.begin(), model.end());
  for (int k = 1; k < static_cast<int>(blocks.size()); ++k) {
    const Correlation c = CorrelationOf(l, model, blocks[0], blocks[k]);
    // The criterion has a kink where Sxy is 0 and no derivative there, so such a pair contributes
    // no entries. The test on Root also keeps the step h above 0.
    if (std::fabs(c.Sxy) < 1e-20 || c.Root < 1e-20) continue;
    const double h = 0.001 * c.Root;
    for (int g = 0; g < l.Groups; ++g) {
      if (!l.Takes(g)) continue;
      // Both blocks of the pair are moved in turn, since the criterion depends on both; the first
      // listed block therefore collects entries from several pairs.
      for (int b : {blocks[0], blocks[k]}) {
        const int i = l.IndexOf(b, g);
        if (i < 0 || i >= model.Length()) continue;
        arofdoubleM moved = arofdoubleM::FromVector(values);
        moved[i] = values[static_cast<size_t>(i)] + h;
        const double up = CriterionOf(CorrelationOf(l, moved, blocks[0], blocks[k]));
        moved[i] = values[static_cast<size_t>(i)] - h;
        const double down = CriterionOf(CorrelationOf(l, moved, blocks[0], blocks[k]));
        AddSparseEntry(cols[i], k - 1, (up - down) / (2.0 * h));
      }
    }
  }
  return cols;
}

// The result has one value per model parameter, while z has one per coupling row.
arofdoubleM CouplingProduct(const std::vector<TDCouplingList>& rows, const arofdoubleM& z) {
  arofdoubleM out(static_cast<int>(rows.size()), 0.0);
  for (size_t i = 0; i < rows.size(); ++i) {
    double sum = 0.0;
    for (const TDCouplingEntry& e : rows[i])
      if (e.Index >= 0 && e.Index < z.Length()) sum += e.Value * z[e.Index];
    out[static_cast<int>(i)] = sum;
  }
  return out;
}

// Entry (i, k) is the dot product of lists i and k, which can only be nonzero if they share a row.
// If that row lies a from i and b from k, then k = i + a - b, so trying the differences of all
// occurring offsets finds every such pair. Offsets {-1, 0}, for example, leave only k = i - 1, i
// and i + 1. The ordered set makes the entries of a row ascend in k.
std::vector<TDCouplingList> CouplingNormalRows(const std::vector<TDCouplingList>& rows) {
  const int n = static_cast<int>(rows.size());
  std::set<int> offsets;
  for (int i = 0; i < n; ++i)
    for (const TDCouplingEntry& e : rows[i]) offsets.insert(e.Index - i);
  std::set<int> differences;
  for (int a : offsets)
    for (int b : offsets) differences.insert(a - b);
  std::vector<TDCouplingList> normal(n);
  for (int i = 0; i < n; ++i) {
    for (int o : differences) {
      const int k = i + o;
      if (k < 0 || k >= n) continue;
      double sum = 0.0;
      for (const TDCouplingEntry& ei : rows[i])
        for (const TDCouplingEntry& ek : rows[k])
          if (ei.Index == ek.Index) sum += ei.Value * ek.Value;
      if (sum != 0.0) normal[i].push_back({k, sum});
    }
  }
  return normal;
}

}  // namespace qv
