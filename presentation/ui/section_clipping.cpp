/*
 * Limits a model picture to its kept area, either by a painter clip or by a white veil over the
 * rest. A ClippingSource supplies the choice and the polygons as functions, and BindClipping hangs
 * them on the image tool's two paint events. Because the functions run at each paint, a changed
 * polygon or option takes effect with the next redraw, without binding again.
 */
#include "presentation/ui/section_clipping.h"

#include <QRegion>
#include <cmath>
#include <utility>

#include "presentation/cutting_polygon.h"
#include "presentation/ray_cut.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {

namespace {

// "Semitransparent" draws the veil at this transparency, in percent.
constexpr int kVeilTransparency = 30;

// lround has no defined result for infinity or NaN, so such a coordinate becomes pixel 0.
int Pixel(double value) {
  return std::isfinite(value) ? static_cast<int>(std::lround(value)) : 0;
}

}  // namespace

QPolygon ToScreenPolygon(const platform::Chart& chart, const arofcomplexM& polygon, int yShift) {
  QPolygon screen;
  screen.reserve(polygon.Length());
  for (const complex& p : polygon)
    screen.append(QPoint(Pixel(chart.BottomAxis().ValueToPixel(p.re)),
                         Pixel(chart.LeftAxis().ValueToPixel(p.im)) + yShift));
  return screen;
}

void ClipToKeptArea(QPainter& painter, const platform::Chart& chart, const arofcomplexM& kept) {
  if (kept.IsEmpty()) return;
  const QRegion region(ToScreenPolygon(chart, kept, -1), Qt::OddEvenFill);
  // A clip already set on the painter is narrowed, not replaced, so drawing cannot spill outside
  // it.
  painter.setClipRegion(region, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void VeilCutOffArea(QPainter& painter, const platform::Chart& chart, const arofcomplexM& cutOff) {
  if (cutOff.IsEmpty()) return;
  painter.save();
  // Transparency 30 means opacity (100 - 30) / 100 = 0.7. The surrounding save and restore keep
  // opacity, pen and brush from leaking into later drawing.
  painter.setOpacity((100 - kVeilTransparency) / 100.0);
  painter.setPen(Qt::white);
  painter.setBrush(Qt::white);
  painter.drawPolygon(ToScreenPolygon(chart, cutOff, 0), Qt::OddEvenFill);
  painter.restore();
}

void BindClipping(platform::ChartImageTool& tool, ClippingSource source) {
  BindClipping(tool, std::move(source), nullptr);
}

void BindClipping(platform::ChartImageTool& tool, ClippingSource source,
                  std::function<void(platform::ChartImageTool&, QPainter&)> afterPicture) {
  // The handlers hold their own copies of source, so the caller's object may go away; what its
  // functions refer to must stay alive.
  tool.OnBeforeDraw = [source](platform::ChartImageTool& t, QPainter& painter) {
    if (!source.semitransparent() && t.ParentChart())
      ClipToKeptArea(painter, *t.ParentChart(), source.keptArea());
  };
  tool.OnAfterDraw = [source, afterPicture](platform::ChartImageTool& t, QPainter& painter) {
    if (afterPicture) afterPicture(t, painter);
    if (source.semitransparent() && t.ParentChart())
      VeilCutOffArea(painter, *t.ParentChart(), source.cutOffArea());
  };
}

ClippingSource CuttingPolygonClipping(const MainState& state, const ModelSectionData& section,
                                      CuttingHost& host) {
  return {[&state] { return state.cut.SemitransparentCutting; },
          [&state, &section, &host] { return Getintpol(state, section, host, false); },
          [&state, &section, &host] { return Getintpol2(state, section, host); }};
}

ClippingSource RayCutClipping(const MainState& state, const ModelSectionData& section) {
  return {[&state] { return state.cut.SemitransparentCutting; },
          [&state, &section] {
            return RayCutKeptArea(state.cut.RayCuttingPolygon, OutlineOfSection(section));
          },
          [&state, &section] {
            return RayCutOffArea(state.cut.RayCuttingPolygon, OutlineOfSection(section));
          }};
}

}  // namespace qv
