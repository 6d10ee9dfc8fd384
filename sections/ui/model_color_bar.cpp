/*
 * Paints the bar and turns clicks on it into values. Each paint goes from DrawColorBarBeside to
 * DrawColorBar, which draws the colour rows and then calls DrawScaleAxis and DrawCursorMarker. In
 * the other direction PickColorBarValue converts a chart row to a value and passes it to
 * ShowCursorValue. That method leaves the value in markedValue_, which the next drawing of the bar
 * uses up.
 */
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"
#include "platform/chart/chart_text.h"
#include "sections/scale_ticks.h"
#include "sections/ui/model_section.h"

// The colour bar beside a model section: the colour table from the low end at the
// bottom to the high end at the top, value labels on a tick step chosen to fit, the
// marker of the cursor value and the title above.
namespace qv {
namespace {

constexpr int kTickLength = 4;
constexpr int kHalfTickLength = 2;
// Labels start this far right of the axis.
constexpr int kLabelGap = 6;

}  // namespace

void TTModelSection2d::DrawColorBarBeside(QPainter& canvas) {
  if (CursorColumn == -1 || CursorRow == -1) return;
  const QRect plot = PlotRect();
  DrawColorBar(plot.right() + ColorBarOffset, plot.top(), canvas, plot.height(), ColorBarWidth);
}

void TTModelSection2d::ClearColorBarArea(QPainter& canvas) {
  const QRect plot = PlotRect();
  canvas.fillRect(QRect(plot.right() + 1, plot.top(), ColorBarOffset, plot.height()), Qt::white);
  canvas.fillRect(QRect(plot.right() + ColorBarOffset, plot.bottom(), 100, 100), Qt::white);
}

void TTModelSection2d::DrawColorBar(int x, int y, QPainter& canvas, int height, int width) {
  if (!ColorBarVisible || height <= 0) return;
  const arofintM& table = Palette.ColorTable;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  if (!table.IsEmpty()) {
    // Table entries per pixel row: with ColorTableHigh 255 and height 100 the step is 2.55, so the
    // bottom row takes entry 0 and the top row (k = 99) entry 252.
    const double step = static_cast<double>(ColorTableHigh) / height;
    double s = 0.0;
    for (int k = 0; k < height; ++k, s += step) {
      // The clamp keeps the index inside a table that is shorter than ColorTableHigh suggests.
      const int index = std::clamp(static_cast<int>(std::nearbyint(s)), 0, table.High());
      canvas.setPen(platform::ToQColor(table[index]));
      const int row = y + height - k - 1;
      canvas.drawLine(x, row, x + width - 1, row);
    }
  }
  canvas.setPen(Qt::black);
  canvas.setBrush(Qt::NoBrush);
  // A pen outline reaches one pixel past the rectangle's size, so height - 1 puts the lower edge
  // on the lowest colour row.
  canvas.drawRect(QRect(x, y, width, height - 1));

  canvas.setFont(ColorBarFont.ToQFont());
  const int steps = Palette.Stepped ? Palette.StepCount : 0;
  DrawScaleAxis(steps, canvas, SignedLogZone, height, y, x + ColorBarWidth,
                ScaleMax * DisplayFactor, ScaleMin * DisplayFactor, ScaleModeInUse());
  if (ShowCursorMarker && !ReadOnly) DrawCursorMarker(canvas, markedValue_.value_or(CursorValue));
  // A marked value lasts for one drawing of the bar: it is dropped even when the marker is
  // switched off, and later paints return to CursorValue.
  markedValue_.reset();

  platform::ChartFont titleFont = ColorBarFont;
  titleFont.size += 2;
  // Measured on a fixed sample, so the title's top does not shift with its wording.
  const double titleHeight =
      std::fabs(platform::ChartTexts().TextSize(QStringLiteral("123"), titleFont).height());
  platform::ChartTexts().DrawText(canvas, QPointF(x, y - titleHeight - 3),
                                  QString::fromStdString(ColorBarTitle), titleFont);
  canvas.restore();
}

void TTModelSection2d::DrawScaleAxis(int steps, QPainter& canvas, double zone, int length, int y,
                                     int x, double max, double min, int mode) {
  const QFontMetricsF metrics(canvas.font());
  // Clears earlier labels, starting one pixel right of the axis line.
  canvas.fillRect(
      QRectF(x + 1, y, 2 * metrics.horizontalAdvance(QStringLiteral("123456789")) + 6, length),
      Qt::white);
  canvas.setPen(Qt::black);
  canvas.drawLine(x, y, x, y + length);

  const double labelHeight = metrics.height();
  const arofdoubleM ticks = ScaleAxisTicks(steps, zone, length, labelHeight, max, min, mode);
  double previousRow = 0.0, previousBottom = -1e9;
  for (int i = 0; i < ticks.Length(); ++i) {
    const double fraction = ScaleAxisFraction(ticks[i], max, min, mode, zone);
    if (!std::isfinite(fraction)) continue;
    // Fraction 0 falls at the lower end and 1 at y: with y = 10, length = 200 and fraction 0.25
    // the row is 160.
    const double row = y + length - fraction * length;
    canvas.drawLine(QPointF(x, row), QPointF(x + kTickLength, row));
    if (i > 0) {
      const double half = (row + previousRow) / 2;
      canvas.drawLine(QPointF(x, half), QPointF(x + kHalfTickLength, half));
    }
    previousRow = row;
    const double top = row - labelHeight / 2;
    const bool ends = i == 0 || i == ticks.High();
    // The first and last ticks are labelled even if they crowd a neighbour. One in between must
    // start below the last label drawn and end above the axis end: after a label ending at row 50,
    // a 10 pixel high label fits at row 56 (top 51) but not at row 54 (top 49).
    if (ends || (top > previousBottom && top + labelHeight < y + length)) {
      canvas.drawText(QPointF(x + kLabelGap, top + metrics.ascent()),
                      QString::fromStdString(FormatValueByNeighbours(ticks, i, 1.0)));
      previousBottom = top + labelHeight;
    }
  }
}

void TTModelSection2d::DrawCursorMarker(QPainter& canvas, double value) {
  const QRect plot = PlotRect();
  const int top = plot.top(), bottom = plot.bottom();
  const int xb = plot.right() + ColorBarOffset;
  canvas.fillRect(QRect(xb - 5, top - 3, 5, bottom - top + 6), Qt::white);

  // The scale ends may come in either order, while std::clamp needs its lower bound first.
  const double v = std::clamp(value, std::min(ScaleMin, ScaleMax), std::max(ScaleMin, ScaleMax));
  double f = ScaleFraction(v);
  // Converting a non-finite number to int is undefined, so such a value is marked at the low end.
  if (!std::isfinite(f)) f = 0.0;
  const int y = std::clamp(bottom - static_cast<int>(std::nearbyint(f * std::abs(bottom - top))),
                           top, bottom);
  // Red when the value lies at or beyond an end of the bar.
  QColor brush = Qt::black;
  // The tip sits one row above y. At y == top that would leave the bar, so the tip is moved back
  // to top and turns red.
  int m = y - 1;
  if (m < top) {
    brush = Qt::red;
    m = top;
  }
  if (bottom < y + 1) brush = Qt::red;
  canvas.setPen(Qt::black);
  canvas.setBrush(brush);
  canvas.drawPolygon(QPolygon({QPoint(xb - 1, m), QPoint(xb - 5, m - 3), QPoint(xb - 5, m + 3)}));

  const QPoint at(xb + ColorBarWidth, bottom + 5);
  canvas.fillRect(QRect(at, QSize(40, 30)), Qt::white);
  const QFont font = ColorBarFont.ToQFont();
  canvas.setFont(font);
  const std::string text = FormatValue(CursorValue * DisplayFactor, 0, CursorValue < 10);
  canvas.drawText(QPointF(at.x(), at.y() + QFontMetricsF(font).ascent()),
                  QString::fromStdString(text));
}

// CursorValue changes here only in the logarithmic fallback; otherwise the caller's value is
// marked without replacing it. While the bar is hidden nothing is stored and OnAfterChangeCB does
// not fire.
void TTModelSection2d::ShowCursorValue(double value) {
  if (!ColorBarVisible) return;
  if (ScaleModeInUse() == 1 && value <= 0) {
    value = ScaleMin;
    CursorValue = ScaleMin;
  }
  markedValue_ = value;
  Invalidate();
  Fire(OnAfterChangeCB);
}

void TTModelSection2d::PickColorBarValue(int y) {
  const QRect plot = PlotRect();
  const int top = plot.top(), bottom = plot.bottom();
  if (bottom == top) return;
  // With top 10 and bottom 210, row 160 gives fraction 0.25. Rows outside the plot give fractions
  // below 0 or above 1, which are passed on unclamped.
  CursorValue = ScaleValueAt(static_cast<double>(bottom - y) / (bottom - top));
  ShowCursorValue(CursorValue);
}

}  // namespace qv
