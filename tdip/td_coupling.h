#pragma once

#include <vector>

#include "numeric/arrays.h"

// The structural coupling of the inverted Cole-Cole sections: every further parameter
// block is tied to the first (the reference block) by the cross-gradient of each
// parameter group, computed from the mean values of the groups to its right and below.
namespace qv {

// One (index, value) entry of a sparse column or row.
struct TDCouplingEntry {
  int Index = 0;
  double Value = 0.0;
};
using TDCouplingList = std::vector<TDCouplingEntry>;

// Adds value to the entry of index, or appends (index, value); an exact 0 is not stored.
void AddSparseEntry(TDCouplingList& list, int index, double value);

// The groups of the cells to the right of and below a group's cells.
struct GroupNeighbourLists {
  std::vector<int> Right;
  std::vector<int> Below;
};

// From the grid of group indexes ([column][row], -1 for none) of groupCount groups: per
// group the other groups met to the right and below its cells, each once. Indexes
// outside 0 .. groupCount - 1 are ignored.
std::vector<GroupNeighbourLists> BuildGroupNeighbours(const ararofintM& groupGrid, int groupCount);

// Which groups lie inside the coupling margins: every cell at or below firstRow, above
// the excludedBottomRows last rows and, with crop, also above the outerRows last rows and
// at least outerColumns away from both sides of a grid of columns x rows.
struct CouplingMargins {
  int FirstRow = 0;
  int ExcludedBottomRows = 0;
  bool Crop = false;
  int OuterColumns = 0;
  int OuterRows = 0;
};
std::vector<bool> GroupsInsideMargins(const ararofintM& groupGrid, int groupCount,
                                      const CouplingMargins& margins);

// The layout of the model vector as the coupling reads it: ActiveBlocks blocks of
// Groups values; with SingleCharge the first entry is a scale, block k >= 1 starts at
// 1 + Groups (k - 1) and the reference values are ChargeValues (fixed).
struct CouplingLayout {
  int Groups = 0;
  int ActiveBlocks = 0;
  bool SingleCharge = false;
  arofdoubleM ChargeValues;
  std::vector<bool> Inside;  // per group; empty: every group takes part
  std::vector<GroupNeighbourLists> Neighbours;

  int Pairs() const { return ActiveBlocks > 1 ? ActiveBlocks - 1 : 0; }
  int RowCount() const { return Pairs() * Groups; }
  // The model-vector index of group g in block k (-1: the fixed reference).
  int IndexOf(int block, int group) const;
  bool Takes(int group) const { return Inside.empty() || Inside[group]; }
};

// q of every group for every pair (row (k - 1) G + g); groups outside the margins 0.
arofdoubleM CrossGradientValues(const CouplingLayout& layout, const arofdoubleM& model);
// The derivative of those values by columns: per model-vector entry its (row, value) list.
std::vector<TDCouplingList> CrossGradientRows(const CouplingLayout& layout,
                                              const arofdoubleM& model);
// The correlation criterion: per pair of listed blocks (the first listed block with block
// k; the chargeability scale of a calibration run is not listed) 1 - |r| over the groups
// inside the margins, r the correlation coefficient; 0 where either block is constant.
arofdoubleM CorrelationValues(const CouplingLayout& layout, const arofdoubleM& model);
// Its derivative by columns (row k - 1 for pair k), by central differences of step a
// thousandth of the pair's spread.
std::vector<TDCouplingList> CorrelationRows(const CouplingLayout& layout, const arofdoubleM& model);

// Per model parameter the sum of derivative x z[row] over its list.
arofdoubleM CouplingProduct(const std::vector<TDCouplingList>& rows, const arofdoubleM& z);
// The nonzero entries of every row of C^T C, C the derivative stored in rows.
std::vector<TDCouplingList> CouplingNormalRows(const std::vector<TDCouplingList>& rows);

}  // namespace qv
