#include "platform/tests/test_paths.h"
#include <QImage>
#include <QTest>
#include <cmath>
#include <string>

#include "platform/chart/chart_export.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/recording_device.h"
#include "platform/messages.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

#include <gtest/gtest.h>

// The model-section chart drawn as the user sees it: the picture stretched over the
// plot, the colour bar beside it, the layered model with its labels and nodes, and the
// mouse of the layered edit mode. The pictures of a two-layer model are saved in the
// build folder for a look.
namespace qv {
namespace {

QColor Colour(std::int32_t c) {
  return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

// The main window in the parts the section reads.
struct WindowHost : HeadlessModelSectionHost {
  bool DoiTransparency() const override { return doi; }
  ararofdoubleM DepthOfInvestigation() const override { return doiGrid; }
  bool LayerLabelsDrawn() const override { return labels; }
  bool LayerEditMode() const override { return edit; }
  bool doi = false;
  ararofdoubleM doiGrid;
  bool labels = true;
  bool edit = true;
};

// A two-layer model, 50 ohm m above 10 m depth and 500 below, under ground that falls
// 15 m over the 100 m of the line; the depth of investigation grows with depth so the
// model fades out towards the bottom.
struct TwoLayerChart : ::testing::Test {
  TwoLayerChart() {
    platform::SetChartTextDrawer(&markup);
    s.Host = &host;
    s.resize(900, 380);
    s.MarginTop = 24;  // room for the bar's title
    s.show();
    s.ReferenceElevation = 110;
    arofdoubleM x;
    for (int i = 0; i <= 20; ++i) x.Append(5.0 * i);
    s.SetMesh(x, {0, 2, 4, 7, 10, 14, 19, 25, 32, 40}, {{0, 110}, {40, 104}, {100, 95}}, 100);
    host.doiGrid = ararofdoubleM(s.LastColumn + 1);
    for (int c = 0; c <= s.LastColumn; ++c) {
      host.doiGrid[c] = arofdoubleM(s.LastRow + 1);
      for (int r = 0; r <= s.LastRow; ++r) {
        const double depth = (s.ZNodes[r] + s.ZNodes[r + 1]) / 2;
        s.ValueLayers[0][c][r] = depth < 10 ? 50 : 500;
        host.doiGrid[c][r] = depth / 30;
      }
    }
    s.ColorBarTitle = "<font name=symbol>r<font name=arial size=-3>m";
    s.RepaintImage();
  }
  ~TwoLayerChart() override { platform::SetChartTextDrawer(nullptr); }

  // The colour of the chart picture at model point (x, depth below the surface).
  QColor At(const QImage& picture, double x, double depth) const {
    const QPointF p = s.ImageTool->ValueToPixel(QPointF(x, s.ZWithTopography(depth, x)));
    return picture.pixelColor(p.toPoint());
  }
  QColor SmoothColour(double v) const {
    return Colour(s.Palette.ColorTable[static_cast<int>(std::floor(s.ScalePosition(v) * 1024))]);
  }
  void Save(const QImage& picture, const char* name) const {
    ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/" + name));
  }

  MarkupTextDrawer markup;
  WindowHost host;
  TTModelSection2d s;
};

TEST_F(TwoLayerChart, PicturesOfCellsSmoothAndFadingModels) {
  const QImage cells = platform::RenderChartImage(s);
  Save(cells, "model_section_cells.png");
  EXPECT_EQ(At(cells, 52, 5), Colour(s.ColorOfValue(50)));
  EXPECT_EQ(At(cells, 52, 30), Colour(s.ColorOfValue(500)));
  EXPECT_EQ(At(cells, 95, -3), QColor(Qt::white));  // above the surface: the chart shows

  s.SmoothMode = true;
  s.RebuildColorLookup();
  const QImage smooth = platform::RenderChartImage(s);
  Save(smooth, "model_section_smooth.png");
  EXPECT_EQ(At(smooth, 52, 3), SmoothColour(50));
  EXPECT_EQ(At(smooth, 52, 30), SmoothColour(500));
  EXPECT_EQ(At(smooth, 95, -3), QColor(Qt::white));

  host.doi = true;
  s.DrawCells();
  const QImage fading = platform::RenderChartImage(s);
  Save(fading, "model_section_smooth_doi.png");
  EXPECT_EQ(At(fading, 52, 3), SmoothColour(50));  // d = 0.1: opaque
  const QColor deep = At(fading, 52, 37);          // d = 1.2: faded almost to white
  EXPECT_GT(std::min({deep.red(), deep.green(), deep.blue()}), 235) << deep.name().toStdString();
  EXPECT_NE(At(fading, 52, 30), SmoothColour(500));  // d = 0.96: half gone
}

TEST_F(TwoLayerChart, ColourBarRunsFromTheLowEndAtTheBottomToTheHighEndAtTheTop) {
  const QImage picture = platform::RenderChartImage(s);
  const QRect plot = s.PlotRect();
  const int x = plot.right() + s.ColorBarOffset + s.ColorBarWidth / 2;
  const int h = plot.height();
  // Row y + h - k - 1 shows entry round(k · 1023 / h); the frame takes the end rows.
  for (int k : {1, h / 3, h / 2, h - 2}) {
    const QColor c = picture.pixelColor(x, plot.top() + h - k - 1);
    const int entry = static_cast<int>(std::nearbyint(k * 1023.0 / h));
    bool near = false;
    for (int d = -1; d <= 1; ++d)
      near |= c == Colour(s.Palette.ColorTable[std::clamp(entry + d, 0, 1023)]);
    EXPECT_TRUE(near) << k;
  }
  EXPECT_EQ(picture.pixelColor(x, plot.top()), QColor(Qt::black));  // the frame

  // The cursor value 100 sits in the middle of the logarithmic scale 10..1000.
  const int marker =
      plot.bottom() - static_cast<int>(std::nearbyint(0.5 * (plot.bottom() - plot.top())));
  const int xb = plot.right() + s.ColorBarOffset;
  EXPECT_EQ(picture.pixelColor(xb - 3, marker - 1), QColor(Qt::black));
  EXPECT_EQ(picture.pixelColor(xb - 3, marker - 8), QColor(Qt::white));

  // The labels: the decades on this bar, the largest at the top, and the cursor value.
  std::vector<std::string> texts;
  double previousY = -1e9;
  for (const platform::RecordedPrimitive& p : platform::RecordChart(s)) {
    if (p.kind != platform::RecordedPrimitive::Kind::Text) continue;
    if (p.position.x() < xb + s.ColorBarWidth) continue;
    texts.push_back(p.text.toStdString());
    if (p.position.y() < plot.bottom()) {
      EXPECT_GT(p.position.y(), previousY);
      previousY = p.position.y();
    }
  }
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts.front(), "1000");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "10"), texts.end());
  EXPECT_EQ(texts.back(), "100");  // the cursor value under the bar
}

TEST_F(TwoLayerChart, CursorMarkerAndPickedValues) {
  int changes = 0;
  s.OnAfterChangeCB = [&](ModelSectionData&) { ++changes; };
  const QRect plot = s.PlotRect();
  s.PickColorBarValue(plot.bottom());
  EXPECT_NEAR(s.CursorValue, 10, 1e-9);
  s.PickColorBarValue(plot.top());
  EXPECT_NEAR(s.CursorValue, 1000, 1e-9);
  EXPECT_EQ(changes, 2);

  // Beyond the end of the bar the marker turns red and stays at the end.
  s.CursorValue = 1e6;
  const QImage picture = platform::RenderChartImage(s);
  const int xb = plot.right() + s.ColorBarOffset;
  EXPECT_EQ(picture.pixelColor(xb - 3, plot.top()), QColor(Qt::red));

  // A logarithmic scale cannot mark 0: the low end is marked and becomes the cursor value.
  s.ShowCursorValue(0);
  EXPECT_EQ(s.CursorValue, 10);
  EXPECT_EQ(changes, 3);

  // A logarithmic scale that reaches 0 is drawn signed, cells and bar alike; drawing
  // leaves the user's choice alone, so that the scale is logarithmic again once its
  // low limit is above 0.
  s.ScaleMin = -5;
  s.UpdateSignedLogZone();
  ModelSectionData signedScale;
  s.Palette.AssignTo(signedScale.Palette);
  signedScale.ScaleMode = 2;
  signedScale.ScaleMin = s.ScaleMin;
  signedScale.ScaleMax = s.ScaleMax;
  signedScale.SignedLogZone = s.SignedLogZone;
  platform::RenderChartImage(s);
  EXPECT_EQ(s.ScaleMode, 1);
  EXPECT_EQ(s.ScaleModeInUse(), 2);
  for (const double v : {-5.0, 0.0, 3.0, 50.0, 1000.0})
    EXPECT_EQ(s.ColorOfValue(v), signedScale.ColorOfValue(v)) << v;
  s.ScaleMin = 10;
  EXPECT_EQ(s.ScaleModeInUse(), 1);

  // Nothing is drawn without the bar, and a display-only copy shows no marker.
  s.ColorBarVisible = false;
  const QImage none = platform::RenderChartImage(s);
  EXPECT_EQ(none.pixelColor(xb + 5, (plot.top() + plot.bottom()) / 2), QColor(Qt::white));
}

TEST_F(TwoLayerChart, MarginsTravelInTheScaleLine) {
  s.MarginRight = 90;
  const std::string line = s.ColorScaleToString();
  TTModelSection2d other;
  other.ColorScaleFromString(line);
  EXPECT_EQ(other.MarginRight, 90);
  EXPECT_EQ(other.MarginLeft, 25);
}

// The same ground with a layered model of three layers over it.
struct LayeredChart : TwoLayerChart {
  LayeredChart() {
    const auto make = [](std::initializer_list<complex> boundary,
                         std::initializer_list<double> values) {
      layer L;
      L.Boundary = arofcomplexM(boundary);
      L.BoundaryFixed = arofboolM(L.Boundary.Length(), false);
      L.Values[0] = arofdoubleM(values);
      L.ValueFixed[0] = arofboolM(L.Values[0].Length(), false);
      return L;
    };
    s.Layers = alayers{make({{0, 0}, {50, 0}, {100, 0}}, {60}),
                       make({{0, 9}, {50, 14}, {100, 25}}, {30, 200}),
                       make({{0, 30}, {50, 34}, {100, 40}}, {700})};
    s.LayeredMode = true;
    s.SmoothMode = true;
    s.RepaintImage();
  }
  // Chart pixel of model point (x, z).
  QPoint Pixel(double x, double z) const { return s.Series(0)->ToPixel(x, z).toPoint(); }
};

TEST_F(LayeredChart, LayersWithLabelsAndNodes) {
  const QImage picture = platform::RenderChartImage(s);
  Save(picture, "model_section_layered.png");
  // The last layer's colour below its boundary, the boundary's nodes black.
  EXPECT_EQ(picture.pixelColor(Pixel(20, 45)), SmoothColour(700));
  EXPECT_EQ(picture.pixelColor(Pixel(50, 14)), QColor(Qt::black));
  int index = -1, layer = -1, kind = -1;
  const auto toPixel = [&](double x, double z, double& px, double& py) {
    const QPointF p = s.Series(0)->ToPixel(x, z);
    px = p.x();
    py = p.y();
  };
  const QPoint node = Pixel(50, 14);
  EXPECT_TRUE(s.HitTestLayers(node.x() + 3, node.y(), toPixel, index, layer, kind));
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(layer, 1);
  EXPECT_EQ(index, 1);
}

TEST_F(LayeredChart, NodesAreDraggedAndLockedWithTheMouse) {
  const QPoint node = Pixel(50, 14);
  // A drag of the first boundary above the surface is refused.
  QTest::mousePress(&s, Qt::LeftButton, {}, node);
  EXPECT_EQ(s.LayerHitKind, 0);
  QTest::mouseRelease(&s, Qt::LeftButton, {}, Pixel(50, 2));  // the surface lies at 7.5
  EXPECT_EQ(s.Layers[1].Boundary[1].im, 14);
  EXPECT_EQ(s.LayerHitKind, -1);
  // Within its neighbours it moves to the mouse.
  QTest::mousePress(&s, Qt::LeftButton, {}, node);
  QTest::mouseRelease(&s, Qt::LeftButton, {}, Pixel(50, 20));
  EXPECT_NEAR(s.Layers[1].Boundary[1].im, 20, 0.2);
  // With Ctrl a node is locked and drawn red.
  const QPoint moved = Pixel(50, s.Layers[1].Boundary[1].im);
  QTest::mousePress(&s, Qt::LeftButton, Qt::ControlModifier, moved);
  QTest::mouseRelease(&s, Qt::LeftButton, Qt::ControlModifier, moved);
  EXPECT_TRUE(s.Layers[1].BoundaryFixed[1]);
  EXPECT_EQ(platform::RenderChartImage(s).pixelColor(moved), QColor(Qt::red));
  // The right button does not take nodes; nothing happens outside layered edit mode.
  QTest::mousePress(&s, Qt::RightButton, {}, moved);
  EXPECT_EQ(s.LayerHitKind, -1);
  host.edit = false;
  QTest::mousePress(&s, Qt::LeftButton, {}, moved);
  EXPECT_EQ(s.LayerHitKind, -1);
}

TEST_F(LayeredChart, ValuesAreTypedAndLockedOnTheirLabels) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  // The one label of the last layer lies in the middle, halfway down the layer.
  const std::vector<LayerLabel> labels = s.LayerLabels(s.LeftAxis().Maximum());
  ASSERT_EQ(labels.size(), 4u);
  const QPoint label = Pixel(labels[3].X, labels[3].Z);
  struct Case {
    std::optional<std::string> entry;
    double value;
  } cases[] = {{"850", 850}, {"many", 850}, {std::nullopt, 850}, {"1,5e3", 1500}};
  for (const Case& c : cases) {
    messages.InputNext(c.entry);
    QTest::mousePress(&s, Qt::RightButton, {}, label);
    QTest::mouseRelease(&s, Qt::RightButton, {}, label);
    EXPECT_EQ(s.Layers[2].Values[0][0], c.value) << c.entry.value_or("cancel");
  }
  ASSERT_FALSE(messages.Log().empty());
  EXPECT_EQ(messages.Log().back().kind, platform::ScriptedMessages::Entry::Kind::Input);

  // Ctrl with the right button locks the value; its label turns red.
  QTest::mousePress(&s, Qt::RightButton, Qt::ControlModifier, label);
  EXPECT_TRUE(s.Layers[2].ValueFixed[0][0]);
  const QImage picture = platform::RenderChartImage(s);
  int red = 0;
  for (int dy = -4; dy <= 4; ++dy)
    for (int dx = -12; dx <= 12; ++dx) red += picture.pixelColor(label + QPoint(dx, dy)) == Qt::red;
  EXPECT_GT(red, 10);
  EXPECT_EQ(messages.Log().size(), 4u);  // no box for the lock
}

TEST_F(TwoLayerChart, ResizingInSmoothModeRendersAtTheNewSize) {
  s.SmoothMode = true;
  s.RebuildColorLookup();
  s.resize(600, 300);
  QCoreApplication::processEvents();
  s.UpdateLayout();
  s.ResizeImage();
  const QRectF rect = s.ImageTool->ImageRect();
  EXPECT_EQ(s.ModelImage.Width, std::lround(rect.width()));
  EXPECT_EQ(s.ModelImage.Height, std::lround(rect.height()));
  EXPECT_EQ(s.Image().size(), QSize(s.ModelImage.Width, s.ModelImage.Height));
}

}  // namespace
}  // namespace qv
