#include <QImage>
#include <QPixmap>

#include "numeric/number_text.h"
#include "sections/ui/pseudo_section.h"

// The mouse read-outs of a pseudosection: where the mouse is (axis values, and which
// margin of the plot), and the value or level interval under it, which is read from
// the colour on the screen.
namespace qv {
namespace {

PseudoSectionHost& NoHost() {
  static HeadlessPseudoSectionHost host;
  return host;
}

}  // namespace

void TPseudoSection2d::UpdateCursorZone(const QPointF& pixel) {
  if (ImageTool->ImageRect().contains(pixel)) {
    CursorZone = 0;
    return;
  }
  const QRectF plot = PlotRectF();
  const bool besideRows = pixel.y() >= plot.top() && pixel.y() <= plot.bottom();
  const bool besideColumns = pixel.x() >= plot.left() && pixel.x() <= plot.right();
  if (besideRows && pixel.x() < plot.left())
    CursorZone = 1;
  else if (besideRows && pixel.x() >= plot.right())
    CursorZone = 2;
  else if (besideColumns && pixel.y() < plot.top())
    CursorZone = 3;
  else if (besideColumns && pixel.y() > plot.bottom())
    CursorZone = 4;
  // In the corners, and inside the plot beside the image, the zone stays.
}

std::string TPseudoSection2d::ValueTextOfPixel(const QPointF& pixel) {
  const QImage picture = grab(QRect(pixel.toPoint(), QSize(1, 1))).toImage();
  if (picture.isNull()) return {};
  const std::int32_t color = platform::FromQColor(picture.pixelColor(0, 0)) & 0xFFFFFF;
  const int n = Levels.Length();
  const auto level = [&](int i) { return FormatValue(Levels[i] * ValueFactor, 1, true); };
  if (IsolinesVisible) {
    for (int i = 0; i < std::min(n, IsolineColors.Length()); ++i)
      if (i < LevelVisible.Length() && LevelVisible[i] && IsolineColors[i] == color)
        return level(i);
  }
  if (n == 0) return {};
  for (int i = 0; i < IntervalColors.Length(); ++i) {
    if (IntervalColors[i] != color) continue;
    if (i == 0) return "<" + level(0);
    if (i >= n) return ">" + level(n - 1);
    return level(i - 1) + " - " + level(i);
  }
  return {};
}

void TPseudoSection2d::HandleMouseMove(QMouseEvent& event) {
  if (PointCount < 3) return;
  lastMouse_ = event.position();
  const QPointF value = ImageTool->PixelToValue(lastMouse_);
  CursorX = value.x();
  CursorZ = value.y();
  UpdateCursorZone(lastMouse_);
  const platform::ChartAxis& left = LeftAxis();
  const double shownZ =
      (left.Logarithmic ? CursorZ : CursorZ + left.LabelOffset) * left.LabelFactor;
  CursorText = FormatValue(CursorX, 0, true) + " " + FormatValue(shownZ, 0, true);

  // The owner hears of the move once both texts are current.
  PseudoSectionHost& host = Host ? *Host : NoHost();
  if (host.TrackBoundaryLine(*this, CursorX, CursorZ)) {
    const double water = host.WaterResistivityAt(*this, CursorX, CursorZ);
    if (water != NoValue)
      CursorValueText = FormatValue(water, 1, true);
    else if (lastMouse_.x() >= 0 && lastMouse_.y() > 0)
      CursorValueText = ValueTextOfPixel(lastMouse_);
  }
  if (OnCursorMove) OnCursorMove(*this);
}

}  // namespace qv
