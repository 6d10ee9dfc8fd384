#pragma once

#include <array>
#include <string>
#include <vector>

#include "dataprep/qc/qc_state.h"

// The "Pseudo" page of the quality-control module: the rows as two pseudosections
// ("Forward array" for the kind codes 2, 4 and 8, "Backward array" for the rest), each
// with an overlay marker per row on which the user picks and paints.

namespace qv {

// 0 for the forward section, 1 for the backward one.
int QcSectionOf(int kindCode);

struct QcOverlayPoint {
  double x = 0.0, z = 0.0;
  int row = 0;
  double hidden = 0.0;  // 1.0 for a marked point while marked points are hidden
};
struct QcSectionValue {
  double x = 0.0, z = 0.0, value = 0.0;
};
struct QcPseudoContent {
  std::array<std::vector<QcOverlayPoint>, 2> overlay;
  // Values of the colour image; readings within 0.1 in x and spacing share one point,
  // each new one averaged with what is there.
  std::array<std::vector<QcSectionValue>, 2> values;
  double xmin = 123456789, xmax = -123456789;
  std::string title;  // by data kind, with a "misfit" line when calculated data are shown
};

// kindShown: the array-kind boxes in slot order; marksShown: marked points are shown.
QcPseudoContent FillPseudosections(const QcState& qc,
                                   const std::array<bool, QcKindSlots>& kindShown, bool marksShown);

// Picking with the left button: the point that becomes the last picked one. Clicking
// the place of the last picked point again (whichever stacked point the chart reports)
// moves on to the next point at exactly the same place
// (wrapping to the first), so repeated clicks cycle through stacked points.
int NextPick(const std::vector<QcOverlayPoint>& points, int lastPicked, int clicked);

// The marker size of an unmarked point: longer receiver dipoles look larger.
int SectionMarkerSize(double mn, double minDipoleLength);

}  // namespace qv
