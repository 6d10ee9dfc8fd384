#pragma once

#include <string>
#include <vector>

#include "presentation/data_values.h"

// The curves of a data pane shown as graphs: which record goes to which curve (one
// curve per source, per geometric-coefficient level or per receiver position), its
// point (abscissa, value, error gate), the order of the points along a curve and where
// the line breaks; and the curves of the resistance against geometric factor plot of a
// borehole survey.

namespace qv {

struct MainState;

struct GraphPoint {
  double x = 0.0;
  double y = 0.0;
  int flat = -1;  // flat record number ("TMPINT")
  // The error gate of an observed point ("StdError": upper, then lower); the value
  // itself where no gate is drawn.
  double upper = 0.0;
  double lower = 0.0;
  // The line stops after this point (its colour is "none").
  bool breakAfter = false;
  std::string label;
  // The record's array kind (absolute) and receiver dipole, by which a curve is ordered.
  int kind = 0;
  double dipole = 0.0;
};

using GraphCurve = std::vector<GraphPoint>;

// The number of curves of the graphs view: the sources (Iso-CC), the coefficient levels
// (Iso-PsZ) or the receiver positions (Iso-PP).
int GraphCurveCount(const MainState& state);

// The curves of the upper (observed) or lower pane, each ordered and split
// (SortGraphPoints), the last point of a curve labelled with its 1-based number.
std::vector<GraphCurve> CollectGraphCurves(const MainState& state, bool observed,
                                           const DataViewOptions& options);

// Orders a curve by array kind, then by receiver dipole (longer first), then, for
// dipoles within 10 %, by abscissa; then breaks the line between points of different
// kind or dipole.
void SortGraphPoints(GraphCurve& curve);

// The R-G plot of a borehole survey: one curve per source, the point of every record
// that passes the record filter (active or not) at (|G|, |R|), or signed with signed
// resistances.
std::vector<GraphCurve> CollectResistanceCurves(const MainState& state, bool observed,
                                                const DataViewOptions& options);

}  // namespace qv
