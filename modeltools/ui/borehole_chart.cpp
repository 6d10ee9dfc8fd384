/*
 * Draws a borehole list on a section chart through one item of chart objects per borehole, held at
 * the same index as in the list. Rebuild creates the objects, Draw places them for the shown part
 * of the profile, and PaintColumn fills a column's bitmap row by row. A column's two-point series
 * is not shown itself: its corners fix the rectangle the picture fills, so they must be set before
 * the picture is painted. HintAt goes the other way, from a pixel through the same tool back to a
 * depth and a layer.
 */
#include "modeltools/ui/borehole_chart.h"

#include <QBrush>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "numeric/interpolation.h"

namespace qv {

// Red sits in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ToQColor(std::int32_t c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// The items hold QPointers, so an object destroyed elsewhere reads as null here and deleting it
// does nothing.
void BoreholeChartObjects::Free() {
  for (Item& item : items_) {
    delete item.picture.data();
    delete item.series.data();
  }
  items_.clear();
}

void BoreholeChartObjects::Rebuild(const BoreholeList& list) {
  Free();
  items_.resize(static_cast<size_t>(list.Length()));
  for (int i = 0; i < list.Length(); ++i) {
    const carotagedata& b = list[i];
    Item& item = items_[static_cast<size_t>(i)];
    // An unknown kind keeps its empty item, so the indices still match the list; Draw, Show and
    // HintAt skip items without objects.
    if (b.displayKind < 0 || b.displayKind > 3) continue;
    auto* series = new platform::LineSeries();
    series->Pointer.visible = false;
    series->Marks.font.size = 6;
    series->Marks.arrowLength = 0;
    series->Marks.clip = false;
    series->XOrder = platform::ValueOrder::None;
    series->YOrder = platform::ValueOrder::None;  // an inclined outline closes back up
    series->ShowInLegend = false;
    item.series = series;
    if (b.displayKind == 0) {
      series->Marks.visible = true;
      series->Color = b.ints[2];
      // A log deeper than the model is cut at the model's depth, not the other way.
      series->WidensAxes = false;
      continue;
    }
    series->Active = false;  // carries the column's corners only
    auto* tool = new platform::ChartImageTool();
    tool->TransparentColor = platform::kWhite;
    tool->DrawOverSeriesFlag = picturesOverSeries_;
    item.picture = tool;
  }
}

void BoreholeChartObjects::MarkImageTools() {
  picturesOverSeries_ = true;
  for (Item& item : items_)
    if (item.picture) item.picture->DrawOverSeriesFlag = true;
}

void BoreholeChartObjects::Show(bool show) {
  for (Item& item : items_) {
    if (!item.series) continue;
    if (!show) {
      // A column's shown state is read from its picture, because its series is inactive all the
      // time.
      item.wasShown = item.picture ? item.picture->Active : item.series->Active;
      item.series->Active = false;
      if (item.picture) item.picture->Active = false;
    } else if (item.picture) {
      item.picture->Active = item.wasShown;
    } else {
      item.series->Active = item.wasShown;
    }
  }
}

void BoreholeChartObjects::Draw(platform::Chart& chart, BoreholeList& list, double xmin,
                                double xmax, const BoreholeSection& section) {
  // Only the counts are compared, so a list of the same length whose display kinds changed needs
  // an explicit Rebuild.
  if (items_.size() != static_cast<size_t>(list.Length())) Rebuild(list);
  if (list.IsEmpty()) return;
  chart.UpdateLayout();  // the axes must be laid out for the pixel rectangles
  for (int i = 0; i < list.Length(); ++i) {
    carotagedata& b = list[i];
    Item& item = items_[static_cast<size_t>(i)];
    if (!item.series || !BoreholeVisible(b, xmin, xmax)) continue;
    const complex column = BoreholeColumnExtent(b, xmin, xmax);
    b.columnSpan = column;
    const complex range = SharedValueRange(list, i, xmin, xmax);
    const double z0 = section.surface ? section.surface(b.position) : 0.0;
    item.series->SetChart(&chart);
    if (b.displayKind == 0) {
      const arofcomplexM points = LogCurvePoints(b, column, range, z0);
      if (item.series->Count() == points.Length()) continue;
      item.series->Clear();
      for (int k = 0; k < points.Length(); ++k)
        item.series->AddXY(points[k].re, points[k].im,
                           k == 0 ? QString::fromStdString(b.caption) : QString());
      continue;
    }
    if (!item.picture || b.curve.IsEmpty()) continue;
    // Without topography shifts a column stays at its own depths even when a surface is given,
    // while a curve gets z0 in either case. With depths 0 to 40 and a surface at 5, the shifted
    // corners lie at 5 and 45.
    const double shift = section.topoShifts ? z0 : 0.0;
    item.series->Clear();
    item.series->AddXY(column.re, b.curve[0].re + shift);
    item.series->AddXY(column.im, b.curve.back().re + shift);
    item.picture->SetChart(&chart);
    item.picture->SetSeries(item.series);
    // An inclined column turns about its head, as its curve would.
    item.picture->RotationAngle = InclinedBorehole(b) ? b.inclination : 0.0;
    item.picture->RotationCentre = QPointF(b.position, shift);
    // Must come last: the painting reads the corners from the series and the pixel rectangle from
    // the tool once it is on the chart.
    PaintColumn(item, b, range, section);
  }
  chart.Invalidate();
}

void BoreholeChartObjects::PaintColumn(Item& item, carotagedata& b, complex range,
                                       const BoreholeSection& section) {
  const QRectF rect = item.picture->ImageRect();
  // At least one pixel keeps the image valid for the painter; the upper limit bounds its memory
  // when the chart is zoomed far in.
  const int w = std::clamp(static_cast<int>(std::lround(rect.width())), 1, kMaxColumnBitmapSide);
  const int h = std::clamp(static_cast<int>(std::lround(rect.height())), 1, kMaxColumnBitmapSide);
  QImage image(w, h, QImage::Format_RGB32);
  // White is the tool's transparent colour, so rows outside the curve let the chart show through.
  image.fill(Qt::white);
  QPainter p(&image);
  const double top = std::min(item.series->Y(0), item.series->Y(1));
  const int n = section.palette.High();
  int previous = -1;
  for (int r = 0; r < h; ++r) {
    // Samples the middle of each bitmap row, scaled to the rectangle. A height of 49.6 rounds to
    // 50 rows, and row 49 samples at 49.104, still inside.
    const double pixelY = rect.top() + (rect.height() * (r + 0.5)) / h;
    const double t = item.picture->PixelToValue(QPointF(rect.left(), pixelY)).y() - top;
    const int i = CurveIntervalAt(b, t);
    if (i < 0) continue;
    const double d1 = b.curve[i].re, d2 = b.curve[i + 1].re;
    const auto value = [&] {
      // A list not yet prepared shows the curve's own values.
      const arofcomplexM& c =
          b.displayCurve.Length() == b.curve.Length() ? b.displayCurve : b.curve;
      const double v1 = c[i].im, v2 = c[i + 1].im;
      // Two points at the same depth would divide by zero in the interpolation, so the upper
      // point's value is taken.
      return d2 > d1 ? LinInterp(t, d1, d2, v1, v2) : v1;
    };
    std::int32_t colour = 0;
    // Stays -1 for a plain colour row; only a lithological row sets a pattern.
    int pattern = -1;
    if (b.displayKind == 2) {
      const ColumnRow row = LithologyRowAt(b, t);
      colour = row.colour;
      pattern = row.pattern;
    } else if (b.displayKind == 3 && b.ints[1] == section.paramMode && section.valueColour) {
      const double v = value();
      // On a logarithmic scale the value goes through exp first, so 4.605 is looked up as about
      // 100.
      colour = section.valueColour(b.logScale ? std::exp(v) : v);
    } else if (n >= 0) {
      // Also reached by kind 3 when its parameter is not the one shown. Without a colour table the
      // row keeps colour 0, black.
      colour = section.palette[PaletteIndexOf(value(), range.re, range.im, n)];
    }
    if (pattern < 0) {
      p.setPen(ToQColor(colour));
      p.drawLine(0, r, w - 1, r);
    } else {
      const QBrush brush = LayerBrush(pattern, colour, true);
      p.fillRect(QRect(0, r, w, 1), Qt::white);
      // One origin for all the one-pixel strips makes the pattern run on unbroken from row to row.
      p.setBrushOrigin(0, 0);
      p.fillRect(QRect(0, r, w, 1), brush);
      // A black line marks the top of a layer; neighbouring layers with the same pattern get no
      // line between them.
      if (pattern != previous) {
        p.setPen(Qt::black);
        p.drawLine(0, r, w - 1, r);
      }
    }
    previous = pattern;
  }
  p.setPen(Qt::black);
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, w - 1, h - 1);
  if (!b.caption.empty()) {
    QFont font("Sans");
    font.setPixelSize(9);
    p.setFont(font);
    const QString text = QString::fromStdString(b.caption);
    const QRect box(1, 1, p.fontMetrics().horizontalAdvance(text) + 2, p.fontMetrics().height());
    p.fillRect(box, QColor(255, 255, 0));
    p.setPen(Qt::blue);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
  }
  p.end();
  item.picture->SetPicture(image);
}

// The first active lithological column covering the pixel answers. When none does, the hinted
// layers keep their last values.
QString BoreholeChartObjects::HintAt(BoreholeList& list, const QPointF& pixel, bool* changed) {
  if (changed) *changed = false;
  for (int i = 0; i < list.Length() && i < Count(); ++i) {
    carotagedata& b = list[i];
    Item& item = items_[static_cast<size_t>(i)];
    if (b.displayKind != 2 || !item.picture || !item.picture->Active || !item.series ||
        item.series->Count() < 2 || !item.picture->Covers(pixel))
      continue;
    const double top = std::min(item.series->Y(0), item.series->Y(1));
    // The corners describe the upright column, so a pixel on an inclined one is turned back before
    // its depth is read.
    const double t = item.picture->PixelToValue(item.picture->UnrotatedPixel(pixel)).y() - top;
    const int layer = CurveIntervalAt(b, t);
    // Compared before the new layer is stored, or it would never differ.
    if (changed) *changed = layer != b.hintIndex;
    b.hintIndex = layer;
    return QString::fromStdString(LayerHint(b, t));
  }
  return {};
}

}  // namespace qv
