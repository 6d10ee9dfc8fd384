#pragma once

#include <string>

#include "numeric/arrays.h"
#include "state/polygon_records.h"

// What the polygon chart shows of a model besides its shapes: the label of a polygon and
// the topography as depths below its highest point.
namespace qv {

// The surveys a label reports on.
struct PolygonLabelSurveys {
  bool hasIP = false;
  double ipUnitFactor = 1.0;
  bool gravity = false;
  bool magnetics = false;
};

// A polygon's label: its caption (parameter 7) when parameters are not shown; otherwise
// by the caption type (parameter 8): 0 one blank, 1 the resistivity (1 decimal), 2 the
// resistivity (0 decimals) followed by the polarizability, density and susceptibility of
// the surveys present (", " between), 3 the caption.
std::string PolygonLabelText(const aaa& params, bool showParameters,
                             const PolygonLabelSurveys& surveys);

// The topography points (x, elevation) as depths below the highest point; fewer than
// two points are kept as they are.
arofcomplexM TopographyDepths(const arofcomplexM& points);

}  // namespace qv
