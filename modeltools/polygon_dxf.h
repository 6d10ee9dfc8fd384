#pragma once

#include <functional>
#include <string>

#include "modeltools/polygon_model_file.h"
#include "platform/dxf/dxf_writer.h"
#include "presentation/exports/model_dxf.h"

// The polygon model as a DXF drawing on two layers: "polygons" (the model frame, every
// body, solid ones filled in their colour, and the model lines) and "axises" (ticks and
// labels of both axes). Points go on the integer drawing grid of the model section's
// export, x_d = R(x·U·H), y_d = R((z + a)·U·V) with y downward, so both drawings
// overlay in the CAD program.
namespace qv {

struct PolygonDxfAxes {
  double a = 0.0;  // the vertical axis' label offset
  double VerticalMin = 0.0, VerticalMax = 0.0;
  double XAxisZ = 0.0;  // the bottom axis' line, in vertical axis values
  double X0 = 0.0;      // the horizontal axis' minimum
  arofstrM XLabels;     // the axes' tick label texts as the chart draws them
  arofstrM ZLabels;
};

// Whether a polygon's fill text (parameter 1) is a solid fill.
using SolidFillTest = std::function<bool(const std::string& brushText)>;

// The points (x_d, y_d) of model point (x, z) on the drawing grid.
platform::dxf::Point PolygonDxfGridPoint(double x, double z, double a, const DxfScales& scales);

platform::dxf::Drawing PolygonDxfDrawing(const PolygonChartModel& model, const PolygonDxfAxes& axes,
                                         const DxfScales& scales, const SolidFillTest& solidFill);

}  // namespace qv
