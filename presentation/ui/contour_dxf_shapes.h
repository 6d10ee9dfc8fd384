#pragma once

#include <vector>

#include "presentation/exports/model_dxf.h"

// The contour view's vector picture as shapes of the model DXF drawing: the picture is
// replayed onto the chart layer's recording paint device and what it draws comes back in
// model coordinates (x along the line, depth z growing downward).
namespace qv {

class TPseudoSection2d;

struct RecordedContourShapes {
  std::vector<DxfShape> Areas;  // filled colour bands, each in its band colour
  std::vector<DxfShape> Lines;  // isolines in their line colours; closed ones end at their start
};

// What the chart's vector image holds now (nothing before the chart has built one).
RecordedContourShapes RecordContourShapes(TPseudoSection2d& chart);

}  // namespace qv
