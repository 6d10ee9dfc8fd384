#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QStringList>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <algorithm>

#include "chart_fixtures.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/recording_device.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

LineSeries* FindLine(Chart& chart) {
  for (ChartSeries* s : chart.SeriesList())
    if (auto* line = dynamic_cast<LineSeries*>(s); line && line->LineVisible) return line;
  return nullptr;
}

TEST(ChartExport, EveryKindGoesToPngSvgAndPdf) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  Chart chart;
  chart.resize(500, 360);
  testing::FillEveryKindChart(chart);

  const QString png = dir.filePath("chart.png");
  ASSERT_TRUE(SaveChartImage(chart, png, QSize(640, 480)));
  const QImage image(png);
  EXPECT_EQ(image.size(), QSize(640, 480));
  // Something besides the white background was drawn (the cells are coloured).
  int coloured = 0;
  for (int y = 0; y < image.height(); y += 4)
    for (int x = 0; x < image.width(); x += 4)
      if (image.pixel(x, y) != qRgb(255, 255, 255)) ++coloured;
  EXPECT_GT(coloured, 500);

  const QString svg = dir.filePath("chart.svg");
  ASSERT_TRUE(SaveChartSvg(chart, svg, {}, "Every kind"));
  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.viewBox(), QRect(0, 0, 500, 360));
  const QImage shown = RenderSvgPicture(svg);
  ASSERT_EQ(shown.size(), QSize(500, 360));
  EXPECT_NE(shown.pixel(chart.PlotRect().center()), shown.pixel(2, 2));  // cells under the plot
  EXPECT_TRUE(RenderSvgPicture(png).isNull());

  const QString pdf = dir.filePath("chart.pdf");
  ASSERT_TRUE(SaveChartPdf(chart, pdf));
  QFile file(pdf);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(file.read(5).startsWith("%PDF-"));
  EXPECT_GT(file.size(), 1000);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath("printed.pdf"));
  ASSERT_TRUE(PrintChart(chart, printer));
  EXPECT_GT(QFileInfo(dir.filePath("printed.pdf")).size(), 1000);

  // After drawing for files the widget's own layout is back.
  chart.UpdateLayout();
  const QRect plot = chart.PlotRect();
  (void)RenderChartImage(chart, QSize(1000, 800));
  EXPECT_EQ(chart.PlotRect(), plot);
}

// A few bytes of SVG may name a view box of any size: the picture drawn without a size
// keeps within the largest picture, with the drawing's proportions.
TEST(ChartExport, SvgWithAHugeViewBoxIsDrawnAtABoundedSize) {
  QTemporaryDir dir;
  const struct {
    const char* box;
    QSize expected;  // empty: no picture
  } cases[] = {
      {"0 0 30000 30000", QSize(8192, 8192)},  // 3.6 GB asked, 256 MB given
      {"0 0 2e9 10", QSize(30000, 1)},         // a side beyond the largest side
      {"0 0 1e12 10", QSize()},                // no drawing Qt takes
      {"0 0 30000 20", QSize(30000, 20)},      // within the bounds: as it is
      {"0 0 64 32", QSize(64, 32)},
  };
  for (const auto& c : cases) {
    const QString name = dir.filePath("tiny.svg");
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QStringList box = QString(c.box).split(' ');
    file.write(QString("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"%1\">"
                       "<rect width=\"%2\" height=\"%3\" fill=\"red\"/></svg>")
                   .arg(c.box, box[2], box[3])
                   .toUtf8());
    file.close();
    ASSERT_LT(file.size(), 160);
    const QImage picture = RenderSvgPicture(name);
    if (c.expected.isEmpty()) {
      EXPECT_TRUE(picture.isNull()) << c.box;
      continue;
    }
    ASSERT_FALSE(picture.isNull()) << c.box;
    EXPECT_NEAR(picture.width(), c.expected.width(), 1) << c.box;
    EXPECT_NEAR(picture.height(), c.expected.height(), 1) << c.box;
    EXPECT_LE(qint64(picture.width()) * picture.height(), qint64(1) << 26) << c.box;
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(Qt::red));
  }
  // A size asked for beyond the largest picture is refused, one within it drawn.
  const QString name = dir.filePath("tiny.svg");
  EXPECT_TRUE(RenderSvgPicture(name, QSize(30001, 10)).isNull());
  EXPECT_TRUE(RenderSvgPicture(name, QSize(20000, 20000)).isNull());
  EXPECT_EQ(RenderSvgPicture(name, QSize(300, 200)).size(), QSize(300, 200));
}

TEST(ChartExport, RecordingDeviceReturnsTheDrawnLinesAndTexts) {
  Chart chart;
  chart.resize(500, 360);
  testing::FillEveryKindChart(chart);
  const auto primitives = RecordChart(chart);
  chart.UpdateLayout();  // the same layout the recording used

  // The curve: one polyline through the pixels of its points.
  LineSeries* line = FindLine(chart);
  ASSERT_NE(line, nullptr);
  auto isCurve = [&](const RecordedPrimitive& p) {
    if (p.kind != RecordedPrimitive::Kind::Polyline || p.points.size() != line->Count())
      return false;
    for (int i = 0; i < line->Count(); ++i)
      if (QLineF(p.points[i], line->ToPixel(line->X(i), line->Y(i))).length() > 0.01) return false;
    return true;
  };
  EXPECT_EQ(std::count_if(primitives.begin(), primitives.end(), isCurve), 1);

  auto findText = [&](const QString& text) -> const RecordedPrimitive* {
    for (const auto& p : primitives)
      if (p.kind == RecordedPrimitive::Kind::Text && p.text == text) return &p;
    return nullptr;
  };
  // A bottom-axis label, centred under its tick, below the plot.
  const RecordedPrimitive* five = findText("5");
  ASSERT_NE(five, nullptr);
  const double tick = chart.BottomAxis().ValueToPixel(5.0);
  EXPECT_LT(five->position.x(), tick);
  EXPECT_GT(five->position.x(), tick - 12);
  EXPECT_GT(five->position.y(), chart.PlotRect().bottom());
  EXPECT_EQ(five->angle, 0.0);
  // The left axis title reads upwards.
  const RecordedPrimitive* title = findText("Value");
  ASSERT_NE(title, nullptr);
  EXPECT_NEAR(title->angle, 90.0, 1e-9);
  EXPECT_LT(title->position.x(), chart.PlotRect().left());
  ASSERT_NE(findText("Every kind"), nullptr);
  ASSERT_NE(findText("body"), nullptr);  // a shape's text
  // Filled cells arrive as filled polygons, the picture as an image.
  EXPECT_GE(std::count_if(primitives.begin(), primitives.end(),
                          [](const RecordedPrimitive& p) {
                            return p.kind == RecordedPrimitive::Kind::Polygon && p.filled &&
                                   p.points.size() == 3;
                          }),
            1);
  EXPECT_EQ(std::count_if(primitives.begin(), primitives.end(),
                          [](const RecordedPrimitive& p) {
                            return p.kind == RecordedPrimitive::Kind::Image;
                          }),
            1);
}

TEST(ChartImageTool, StretchesThePictureOverTheSeriesExtent) {
  Chart chart;
  chart.resize(400, 300);
  chart.Legend.visible = false;
  chart.BottomAxis().SetMinMax(0, 100);
  chart.LeftAxis().SetMinMax(0, 100);
  auto* corners = new PointSeries(&chart);
  corners->Pointer.visible = false;
  corners->AddXY(20, 20);
  corners->AddXY(60, 80);
  auto* tool = new ChartImageTool(&chart, corners);
  QImage picture(2, 1, QImage::Format_RGB32);
  picture.setPixel(0, 0, qRgb(0, 0, 255));
  picture.setPixel(1, 0, qRgb(255, 255, 255));
  tool->SetPicture(picture);
  tool->TransparentColor = kWhite;
  QSize resized;
  tool->OnResize = [&](ChartImageTool& t) { resized = t.ImageRect().size().toSize(); };
  chart.BackColor = RgbColor(200, 200, 200);
  // Where the grid lines fall depends on the label fonts: none through the sampled pixels.
  chart.BottomAxis().Grid.visible = false;
  chart.LeftAxis().Grid.visible = false;

  const QImage image = RenderChartImage(chart);
  const QRectF r = tool->ImageRect();
  EXPECT_EQ(resized, r.size().toSize());
  EXPECT_NEAR(r.left(), chart.BottomAxis().ValueToPixel(20), 1e-9);
  EXPECT_NEAR(r.top(), chart.LeftAxis().ValueToPixel(80), 1e-9);
  // Left half blue; the right half is the transparent colour, so the panel shows.
  EXPECT_EQ(image.pixel(QPointF(r.left() + r.width() / 4, r.center().y()).toPoint()),
            qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(QPointF(r.right() - r.width() / 4, r.center().y()).toPoint()),
            qRgb(200, 200, 200));
  tool->Transparency = 50;  // half blended with the grey below
  const QImage blended = RenderChartImage(chart);
  const QColor c = blended.pixelColor(QPointF(r.left() + r.width() / 4, r.center().y()).toPoint());
  EXPECT_NEAR(c.blue(), (255 + 200) / 2, 2);
  EXPECT_NEAR(c.red(), 100, 2);
}

// A picture over the whole plot and a grid of its own colour: under the picture with
// AxisBehind, over it without.
TEST(ChartImageTool, TheGridLiesUnderThePictureWhenTheAxesAreBehind) {
  Chart chart;
  chart.resize(400, 300);
  chart.Legend.visible = false;
  chart.BottomAxis().SetMinMax(0, 100);
  chart.LeftAxis().SetMinMax(0, 100);
  for (ChartAxis* axis : {&chart.BottomAxis(), &chart.LeftAxis()}) {
    axis->Grid.visible = true;
    axis->Grid.color = RgbColor(255, 0, 255);
  }
  auto* corners = new PointSeries(&chart);
  corners->Pointer.visible = false;
  corners->AddXY(0, 0);
  corners->AddXY(100, 100);
  auto* tool = new ChartImageTool(&chart, corners);
  QImage picture(1, 1, QImage::Format_RGB32);
  picture.fill(qRgb(0, 0, 255));
  tool->SetPicture(picture);
  auto gridPixels = [&] {
    const QImage image = RenderChartImage(chart);
    const QRect inside = chart.PlotRect().adjusted(3, 3, -3, -3);
    int n = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        n += image.pixel(x, y) == qRgb(255, 0, 255) ? 1 : 0;
    return n;
  };
  EXPECT_TRUE(chart.AxisBehind);
  EXPECT_EQ(gridPixels(), 0);
  chart.AxisBehind = false;
  EXPECT_GT(gridPixels(), chart.PlotRect().width() / 2);
}

// A turned picture: its corners turn about the centre in axis values, a pixel of the
// turned picture maps back into the upright rectangle, and logarithmic axes do not turn.
TEST(ChartImageTool, TurnsThePictureAboutItsCentreInAxisValues) {
  Chart chart;
  chart.resize(500, 400);
  chart.Legend.visible = false;
  chart.BottomAxis().SetMinMax(0, 100);
  chart.LeftAxis().SetMinMax(0, 50);
  chart.LeftAxis().Inverted = true;  // depth downward
  auto* corners = new PointSeries(&chart);
  corners->Pointer.visible = false;
  corners->AddXY(48, 0);
  corners->AddXY(52, 20);
  auto* tool = new ChartImageTool(&chart, corners);
  QImage picture(4, 20, QImage::Format_RGB32);
  picture.fill(qRgb(0, 0, 255));
  tool->SetPicture(picture);
  tool->RotationCentre = QPointF(50, 0);
  tool->RotationAngle = 90;
  chart.BackColor = kWhite;
  // Where the grid lines fall depends on the label fonts: none through the sampled pixels.
  chart.BottomAxis().Grid.visible = false;
  chart.LeftAxis().Grid.visible = false;
  const QImage image = RenderChartImage(chart);
  ASSERT_TRUE(tool->Rotated());
  // Turned by 90 degrees the column lies along the surface towards smaller x.
  const std::array<QPointF, 4> c = tool->DrawnCorners();
  const QPointF head = tool->PixelToValue(c[0]), foot = tool->PixelToValue(c[3]);
  EXPECT_NEAR(foot.x() - head.x(), -20, 1e-6);
  EXPECT_NEAR(foot.y() - head.y(), 0, 1e-6);
  const QPointF along = tool->ValueToPixel(QPointF(43, 1));
  EXPECT_EQ(image.pixel(along.toPoint()), qRgb(0, 0, 255));
  const QPointF upright = tool->ValueToPixel(QPointF(47, 13));
  EXPECT_EQ(image.pixel(upright.toPoint()), qRgb(255, 255, 255));
  EXPECT_TRUE(tool->Covers(along));
  EXPECT_FALSE(tool->Covers(upright));
  const QPointF back = tool->PixelToValue(tool->UnrotatedPixel(along));
  EXPECT_NEAR(back.x(), 51, 1e-6);
  EXPECT_NEAR(back.y(), 7, 1e-6);
  chart.BottomAxis().Logarithmic = true;
  EXPECT_FALSE(tool->Rotated());
}

}  // namespace
}  // namespace qv::platform
