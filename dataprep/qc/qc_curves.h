#pragma once

#include <array>
#include <string>
#include <vector>

#include "dataprep/qc/qc_state.h"

// The curves of the module's data graphs, computed without a window: one curve per group
// of the chosen grouping, its observed points and their calculated companions, ordered
// along the curve and broken between array kinds (and dipole lengths). The window copies
// them into its two curve plotters.

namespace qv {

struct QcCurvePoint {
  double x = 0.0;
  double y = 0.0;
  int row = -1;        // the point-table row ("TMPINT")
  double upper = 0.0;  // error gate ("StdError": upper, then lower)
  double lower = 0.0;
  bool hidden = false;      // "vis1": a marked point while marked points are hidden
  bool breakAfter = false;  // the line ends after this point
  int kind = 0;             // sort keys: array kind code and MN of the row
  double mn = 0.0;
};

struct QcCurve {
  std::string title;
  std::vector<QcCurvePoint> observed;
  std::vector<QcCurvePoint> calculated;
};

struct QcCurveOptions {
  // Which array kinds are drawn, by QcKindSlot (the nine array-kind boxes).
  std::array<bool, QcKindSlots> kindShown = [] {
    std::array<bool, QcKindSlots> all{};
    all.fill(true);
    return all;
  }();
  bool hideMarked = false;     // "Show or hide selected points. " up
  bool errorGates = false;     // "Error gates"
  bool alwaysConnect = false;  // "Always connect points"
};

// The grouping of a plot kind: its group list and the row column naming the group.
const QcGroupList& PlotGroups(const QcState& qc, int plotKind);
int PlotGroupColumn(int plotKind);

// The curve number of every group: its rank by the first component, ascending (ties keep
// the list order).
std::vector<int> CurveRanks(const QcGroupList& groups);

// The value drawn for a row: with "Shifted" on a centred source or receiver plot of
// "V/MN/AB/I" or "V/I", v times the row's group factor.
double ShiftedValue(const QcState& qc, const QcRow& row, double v);

// The curves of the current plot kind and data kind, titled and sorted.
std::vector<QcCurve> BuildQcCurves(const QcState& qc, const QcCurveOptions& options);

// Orders a curve by (kind, x) with alwaysConnect, else by (kind, MN, x), and breaks the
// line where the kind (or MN) changes.
void SortCurvePoints(std::vector<QcCurvePoint>& points, bool alwaysConnect);

}  // namespace qv
