#pragma once

#include <QPainter>
#include <QPolygon>
#include <functional>

#include "numeric/arrays.h"
#include "platform/chart/chart.h"
#include "platform/chart/image_tool.h"

// The clipping handlers of the section charts that show a model picture: before the
// picture is drawn they clip it to the trusted (kept) area, or, with "Semitransparent",
// after it they lay a white veil over the cut-off area. The polygons ((x, z) in the
// model frame) are rebuilt on every paint and turned into pixels on the axes of the
// chart that is painted.

namespace qv {

struct MainState;
class CuttingHost;
class ModelSectionData;

// Pixels (bottom axis for x, left axis for z) of a model-frame polygon, rounded, with
// yShift added to every y.
QPolygon ToScreenPolygon(const platform::Chart& chart, const arofcomplexM& polygon, int yShift);

// Narrows the painter's clip to the kept area (even-odd rule, the pixel row above).
// Nothing for an empty polygon: the whole picture shows.
void ClipToKeptArea(QPainter& painter, const platform::Chart& chart, const arofcomplexM& kept);

// Fills the cut-off area in white at 30 % transparency. Nothing for an empty polygon.
void VeilCutOffArea(QPainter& painter, const platform::Chart& chart, const arofcomplexM& cutOff);

// What a clipping handler reads at paint time.
struct ClippingSource {
  std::function<bool()> semitransparent;
  std::function<arofcomplexM()> keptArea;
  std::function<arofcomplexM()> cutOffArea;
};

// Binds a handler to a section chart's image tool: the clip before the picture while
// the veil is off, the veil after it while it is on.
void BindClipping(platform::ChartImageTool& tool, ClippingSource source);
// The same, with what the chart draws over its picture (inside the clip, under the
// veil), such as a pseudosection's vector image and isoline labels.
void BindClipping(platform::ChartImageTool& tool, ClippingSource source,
                  std::function<void(platform::ChartImageTool&, QPainter&)> afterPicture);

// The ordinary handler (clippingplot): the cutting polygon of the main window's state
// and model section. The three must outlive the binding.
ClippingSource CuttingPolygonClipping(const MainState& state, const ModelSectionData& section,
                                      CuttingHost& host);

// The seismic window's handler while "Cut by rays" is ticked (clippingplot1): the ray
// cut under the main window's model section; nothing while the ray line is empty.
ClippingSource RayCutClipping(const MainState& state, const ModelSectionData& section);

}  // namespace qv
