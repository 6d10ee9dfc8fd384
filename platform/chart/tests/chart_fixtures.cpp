/*
 * Builds sample charts with fixed contents, computed from formulas and constants so that each run
 * gives the same data. FillEveryKindChart puts many kinds of series and an image tool into a chart
 * supplied by the caller, while GalleryCharts returns a set of charts, each centred on one kind or
 * feature, and ends with the combined one. Both draw on the same helpers for the test picture, the
 * colour scale and the curve with error gates.
 */
#include "chart_fixtures.h"

#include <cmath>

#include "platform/chart/arrow_series.h"
#include "platform/chart/bar_series.h"
#include "platform/chart/cell_series.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/shape_series.h"
#include "platform/chart/text_series.h"

namespace qv::platform::testing {

// Red grows from left to right as blue fades, and the brightness falls to half at the bottom row.
// In a 64 by 32 picture the top right pixel is (255, 80, 0) and the bottom right one (127, 40, 0).
// The lower limit of 1 on the divisors keeps a picture one pixel wide or high from dividing by
// zero.
QImage RampPicture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const double t = double(x) / std::max(width - 1, 1);
      const double shade = 1.0 - 0.5 * y / std::max(height - 1, 1);
      image.setPixel(x, y, qRgb(int(255 * t * shade), int(80 * shade), int(255 * (1 - t) * shade)));
    }
  return image;
}

namespace {

// Resistivity-like colours from blue over green and yellow to red.
ChartColor Ramp(double t) {
  t = std::clamp(t, 0.0, 1.0);
  const ChartColor keys[] = {RgbColor(0, 0, 255), RgbColor(0, 160, 0), RgbColor(255, 255, 0),
                             RgbColor(255, 0, 0)};
  // Three segments join the four key colours. For t = 0.5, s is 1.5, so k = 1 and f = 0.5: halfway
  // from green to yellow, (128, 208, 0).
  const double s = t * 3.0;
  // At t = 1 the limit of 2 keeps the last segment with f = 1; k = 3 would read past the last key.
  const int k = std::min(static_cast<int>(s), 2);
  const double f = s - k;
  auto mix = [f](int a, int b) { return static_cast<int>(std::lround(a + f * (b - a))); };
  return RgbColor(mix(RedOf(keys[k]), RedOf(keys[k + 1])),
                  mix(GreenOf(keys[k]), GreenOf(keys[k + 1])),
                  mix(BlueOf(keys[k]), BlueOf(keys[k + 1])));
}

// Adds a sine curve between 15 and 85 whose gates reach at most from 9 to 91, which fits the
// 0..100 axis of FillEveryKindChart.
LineSeries* AddCurve(Chart& chart) {
  auto* s = new LineSeries(&chart);
  s->Title = "Observed";
  s->Pointer.visible = true;
  s->Pointer.style = PointerStyle::Circle;
  s->Pointer.horizSize = s->Pointer.vertSize = 3;
  s->ErrorGates = true;
  // Both lists bear the same name, so they are told apart by index: 0 takes the upper end of the
  // gate and 1 the lower. They hold values on the axis, y + 6 and y - 6, not deviations, and have
  // to exist before the loop fills them.
  s->AddValueList("StdError");
  s->AddValueList("StdError");
  for (int i = 0; i <= 10; ++i) {
    const double x = i, y = 50 + 35 * std::sin(i * 0.6);
    const int k = s->AddXY(x, y, i == 10 ? QStringLiteral("end") : QString());
    s->SetValue(0, k, y + 6);
    s->SetValue(1, k, y - 6);
  }
  s->Marks.visible = true;
  return s;
}

}  // namespace

// The ranges are fixed at 0..10 and 0..100, and the coordinates below are chosen to lie within
// them. New items should keep to these ranges too.
void FillEveryKindChart(Chart& chart) {
  chart.Title.text = "Every kind";
  chart.BottomAxis().Title.text = "Distance, m";
  chart.LeftAxis().Title.text = "Value";
  chart.BottomAxis().SetMinMax(0, 10);
  chart.LeftAxis().SetMinMax(0, 100);

  // Shows no markers and stays out of the legend; it is there to give the image tool its two
  // points.
  auto* corners = new PointSeries(&chart);
  corners->Pointer.visible = false;
  corners->ShowInLegend = false;
  corners->AddXY(6, 60);
  corners->AddXY(9.5, 95);
  auto* image = new ChartImageTool(&chart, corners);
  image->SetPicture(RampPicture(64, 32));
  image->Transparency = 30;

  auto* cells = new ColorCellSeries(&chart);
  cells->Title = "Cells";
  // i / 3.0 hits the four keys of Ramp exactly: blue, green, yellow and red.
  for (int i = 0; i < 4; ++i) cells->AddCell(i, 0, i + 1, 10, Ramp(i / 3.0));
  cells->AddTriangle({4, 0}, {5, 0}, {4.5, 10}, Ramp(0.5));

  auto* shapes = new ShapeSeries(&chart);
  shapes->Title = "Body";
  shapes->AddShape(QPolygonF({{1, 70}, {3, 90}, {4, 75}, {2, 65}}), RgbColor(200, 200, 255),
                   "body");
  shapes->Marks.visible = true;

  auto* bars = new BarSeries(&chart);
  bars->Title = "Counts";
  // Centred at 5.5 to 9.5 with heights 5 to 21, to the right of the cells and the triangle, which
  // end at x = 5.
  for (int i = 0; i < 5; ++i) bars->AddBar(5.5 + i, 5 + 4 * i);

  AddCurve(chart);

  auto* arrows = new ArrowSeries(&chart);
  arrows->Title = "Flow";
  arrows->AddArrow(1, 20, 3, 35);

  auto* texts = new TextSeries(&chart);
  texts->AddText(7, 40, "note");
}

// The caller owns the charts. Their order is that of the blocks below, so a new block in the
// middle shifts the index of those after it.
std::vector<std::unique_ptr<Chart>> GalleryCharts() {
  std::vector<std::unique_ptr<Chart>> charts;
  // The returned pointer stays valid while the vector grows, since only the unique_ptrs move and
  // not the charts they own.
  auto make = [&](const QString& title) {
    charts.push_back(std::make_unique<Chart>());
    Chart& c = *charts.back();
    c.resize(420, 300);
    c.Title.text = title;
    c.Legend.visible = false;
    return &c;
  };

  {
    Chart* c = make("Line series: markers, labels, error gates");
    AddCurve(*c);
    c->BottomAxis().Title.text = "Distance, m";
    c->LeftAxis().Title.text = "Apparent resistivity, Ohm.m";
  }
  {
    Chart* c = make("Point series on logarithmic axes");
    auto* s = new PointSeries(c);
    s->Pointer.style = PointerStyle::Triangle;
    // x runs from 1 to 1000 and y from 3 to 300, a straight line when both axes are logarithmic.
    for (int i = 0; i < 25; ++i) s->AddXY(std::pow(10.0, i / 8.0), 3 * std::pow(10.0, i / 12.0));
    c->BottomAxis().Logarithmic = true;
    c->LeftAxis().Logarithmic = true;
    c->BottomAxis().Title.text = "AB/2, m";
    c->LeftAxis().Title.text = "Ohm.m";
  }
  {
    Chart* c = make("Colour cells, inverted depth axis");
    auto* s = new ColorCellSeries(c);
    s->CellPen.visible = true;
    for (int i = 0; i < 12; ++i)
      for (int k = 0; k < 6; ++k) {
        // Layers thicken with depth: their edges lie at 0, 0.8, 3.2, 7.2 and so on to 28.8. Each
        // z1 equals the next layer's z0, so there are no gaps.
        const double z0 = k * k * 0.8, z1 = (k + 1) * (k + 1) * 0.8;
        s->AddCell(i * 5, z0, (i + 1) * 5, z1,
                   Ramp(0.5 + 0.5 * std::sin(i * 0.5) * std::cos(k * 0.7)));
      }
    c->LeftAxis().Inverted = true;
    c->LeftAxis().Title.text = "Depth, m";
    c->BottomAxis().Title.text = "Distance, m";
  }
  {
    Chart* c = make("Triangles");
    auto* s = new ColorCellSeries(c);
    s->CellPen.visible = true;
    s->CellPen.color = kWhite;
    for (int i = 0; i < 8; ++i)
      for (int k = 0; k < 4; ++k) {
        const double x = i, y = k;
        // Each unit square is cut along the diagonal from (x + 1, y) to (x, y + 1). The second
        // triangle is one colour step further on, and the largest sum, 7 + 3 + 1 = 11, gives Ramp
        // its upper end, 1.
        s->AddTriangle({x, y}, {x + 1, y}, {x, y + 1}, Ramp((i + k) / 11.0));
        s->AddTriangle({x + 1, y}, {x + 1, y + 1}, {x, y + 1}, Ramp((i + k + 1) / 11.0));
      }
  }
  {
    Chart* c = make("Shapes: filled polygons with texts");
    auto* s = new ShapeSeries(c);
    s->Marks.visible = true;
    s->AddShape(QPolygonF({{0, 0}, {10, 0}, {10, 4}, {6, 6}, {0, 5}}), RgbColor(255, 220, 160),
                "clay");
    int k =
        s->AddShape(QPolygonF({{2, 1}, {5, 1}, {5, 3}, {2, 3.5}}), RgbColor(120, 160, 255), "sand");
    // AddShape returns the index by which the shape's own brush and gradient are reached
    // afterwards.
    s->Shape(k).brush.style = BrushStyle::DiagonalCross;
    k = s->AddShape(QPolygonF({{6, 1}, {9, 1}, {8, 3}}), kRed, "rock");
    s->Shape(k).gradient.visible = true;
    s->Shape(k).gradient.startColor = kYellow;
    s->Shape(k).gradient.endColor = kRed;
    c->LeftAxis().Inverted = true;
  }
  {
    Chart* c = make("Bars (histogram)");
    auto* s = new BarSeries(c);
    s->BarWidthPercent = 100;
    s->Color = RgbColor(64, 128, 128);
    // A bell curve with its peak of 100 at i = 9, that is x = 4.5; three bars away, at i = 12, it
    // has fallen to about 61.
    for (int i = 0; i < 20; ++i) s->AddBar(i * 0.5, 100 * std::exp(-std::pow(i - 9, 2) / 18.0));
    c->BottomAxis().Title.text = "misfit, %";
  }
  {
    Chart* c = make("Arrows and texts");
    auto* a = new ArrowSeries(c);
    for (int i = 0; i < 6; ++i) a->AddArrow(i, 0, i + 0.6, 1 + 0.3 * i);
    auto* t = new TextSeries(c);
    t->Alignment = Qt::AlignHCenter | Qt::AlignBottom;
    t->AddText(2.5, 3, "current flow");
    // The highest arrow ends at 2.5 and the text stands at 3, so the fixed range leaves room above
    // and below them.
    c->LeftAxis().SetMinMax(-0.5, 4);
  }
  {
    Chart* c = make("Image tool, transparency and cursor");
    auto* corners = new PointSeries(c);
    corners->Pointer.visible = false;
    corners->AddXY(0, 0);
    corners->AddXY(100, 30);
    auto* tool = new ChartImageTool(c, corners);
    QImage picture = RampPicture(100, 30);
    // The white block matches TransparentColor below. No other pixel can be white, because the
    // ramp's green never exceeds 80.
    for (int x = 40; x < 60; ++x)
      for (int y = 10; y < 20; ++y) picture.setPixel(x, y, qRgb(255, 255, 255));
    tool->SetPicture(picture);
    tool->TransparentColor = kWhite;
    tool->Transparency = 20;
    auto* line = new LineSeries(c);
    for (int i = 0; i <= 20; ++i) line->AddXY(i * 5, 15 + 10 * std::sin(i * 0.4));
    line->LinePen.width = 2;
    line->Color = kBlack;
    auto* cursor = new ChartCursorTool(c);
    cursor->SetPosition(70, 12);
    c->LeftAxis().Inverted = true;
  }
  {
    Chart* c = make("");
    FillEveryKindChart(*c);
    c->Legend.visible = true;
    c->Legend.checkBoxes = true;
    // Set after FillEveryKindChart, which writes a title of its own; the legend is switched on
    // here because `make` turns it off.
    c->Title.text = "All kinds together, with a legend";
  }
  return charts;
}

}  // namespace qv::platform::testing
