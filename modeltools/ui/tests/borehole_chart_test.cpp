#include "platform/tests/test_paths.h"
#include "modeltools/ui/borehole_chart.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QTest>

#include "platform/chart/chart_export.h"
#include "sections/ui/model_section.h"

// Boreholes drawn on the model section as the main window shows them: a patterned
// lithological column with its caption and a logging curve.
namespace qv {
namespace {

struct NoHost : HeadlessModelSectionHost {
  bool DoiTransparency() const override { return false; }
  ararofdoubleM DepthOfInvestigation() const override { return {}; }
  bool LayerLabelsDrawn() const override { return false; }
  bool LayerEditMode() const override { return false; }
};

QColor Colour(std::int32_t c) {
  return QColor(c & 255, (c >> 8) & 255, (c >> 16) & 255);
}

struct BoreholeSectionChart : ::testing::Test {
  BoreholeSectionChart() {
    s.Host = &host;
    s.resize(900, 420);
    s.show();
    arofdoubleM x;
    for (int i = 0; i <= 20; ++i) x.Append(5.0 * i);
    s.SetMesh(x, {0, 2, 4, 7, 10, 14, 19, 25}, {}, 100);
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = r < 4 ? 50 : 500;
    s.RepaintImage();

    carotagedata column;
    column.caption = "BH-1";
    column.displayKind = 2;
    column.position = 30;
    column.columnWidth = 3;
    column.layerDepths = {4.5, 9, 15};
    column.layerColors = {0x2060A0, 0x00C0FF, 0x808080};
    column.layerPatterns = {9, 1, 4};
    column.layerTexts = {"clay", "sand", "gravel"};
    FromEditorLayers(column);
    carotagedata log;
    log.caption = "GR";
    log.position = 70;
    log.columnWidth = 4;
    log.ints[2] = 0x0000FF;  // red
    for (int k = 0; k <= 20; ++k)
      log.curve.Append(complex{static_cast<double>(k), 50 + 30 * std::sin(k / 2.0)});
    list = BoreholeList{column, log};
    PrepareLogCurves(list);
    section.surface = [this](double at) { return s.ZWithTopography(0, at); };
    section.topoShifts = true;
    section.palette = s.Palette.ColorTable;
  }

  NoHost host;
  TTModelSection2d s;
  BoreholeList list;
  BoreholeSection section;
  BoreholeChartObjects objects;
};

TEST_F(BoreholeSectionChart, ColumnAndCurveOnTheModelSection) {
  objects.Rebuild(list);
  const double xmin = s.BottomAxis().Minimum(), xmax = s.BottomAxis().Maximum();
  objects.Draw(s, list, xmin, xmax, section);
  const QImage picture = platform::RenderChartImage(s);
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/boreholes.png"));

  // The column spans +-3 % of the visible range around 30.
  EXPECT_NEAR(list[0].columnSpan.re, 30 - 0.03 * (xmax - xmin), 1e-9);
  // The column's picture: pattern 1 painted solid, a black line where patterns change only.
  const QImage& col = objects.Picture(0)->Picture();
  ASSERT_FALSE(col.isNull());
  const QRectF rect = objects.Picture(0)->ImageRect();
  const auto rowAt = [&](double depth) {
    const double y = objects.Picture(0)->ValueToPixel(QPointF(30, depth)).y();
    return static_cast<int>((y - rect.top()) * col.height() / rect.height());
  };
  const int sandRow = rowAt(6.5);
  EXPECT_EQ(col.pixelColor(col.width() / 2, sandRow), Colour(0x00C0FF));
  EXPECT_EQ(col.pixelColor(col.width() / 2, sandRow + 1), Colour(0x00C0FF));
  // Rows black from side to side: the boundaries drawn between layers.
  const auto blackRows = [](const QImage& image) {
    int rows = 0;
    for (int r = 1; r < image.height() - 1; ++r) {
      bool black = true;
      for (int x = 2; x < image.width() - 2 && black; ++x)
        black = image.pixelColor(x, r) == Qt::black;
      rows += black;
    }
    return rows;
  };
  EXPECT_EQ(blackRows(col), 2);  // clay/sand and sand/gravel: patterns 9, 1, 4 all differ

  // The logging curve: first point at the surface carries the caption.
  platform::LineSeries* curve = objects.Series(1);
  ASSERT_EQ(curve->Count(), 21);
  EXPECT_EQ(curve->Label(0), "GR");
  EXPECT_GE(curve->X(0), 70 - 0.04 * (xmax - xmin));
  EXPECT_LE(curve->X(0), 70 + 0.04 * (xmax - xmin));
  // Redrawn unchanged: the series is kept as it is.
  objects.Draw(s, list, xmin, xmax, section);
  EXPECT_EQ(curve->Count(), 21);

  // The hint over the clay layer.
  const QPointF over = objects.Picture(0)->ValueToPixel(QPointF(30, 2));
  bool changed = false;
  EXPECT_EQ(objects.HintAt(list, over, &changed), "clay H = 4.5");
  EXPECT_TRUE(changed);
  objects.HintAt(list, over, &changed);
  EXPECT_FALSE(changed);

  // Where only the colour changes (sand to gravel, both solid) no line is drawn.
  list[0].layerPatterns = arofintM{9, 9, 1, 1, 1, 1};
  objects.Draw(s, list, xmin, xmax, section);
  EXPECT_EQ(blackRows(objects.Picture(0)->Picture()), 1);

  // Outside the visible range nothing is drawn.
  objects.Rebuild(list);
  objects.Draw(s, list, 40, 60, section);
  EXPECT_EQ(objects.Series(0)->ParentChart(), nullptr);
  EXPECT_EQ(objects.Series(1)->ParentChart(), nullptr);

  objects.Free();
  EXPECT_EQ(objects.Count(), 0);
}

}  // namespace
}  // namespace qv
