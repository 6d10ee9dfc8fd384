// The shaded relief under a two-block model, written to shaded_relief.png (build
// folder) for a look: grey relief along the block edges under the semi-transparent
// cells.

#include "platform/tests/test_paths.h"
#include "presentation/ui/shaded_relief_view.h"

#include <gtest/gtest.h>

#include "platform/chart/chart_export.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "sections/ui/model_section.h"
#include "state/main_state.h"

namespace qv {
namespace {

// A 100 m line, 20 m deep: 100 ohm·m around a 1000 ohm·m block at 30..60 m, 4..12 m
// deep, and a 10 ohm·m block at 70..90 m below 6 m.
struct TwoBlocks : ::testing::Test {
  TwoBlocks() {
    arofdoubleM x, z;
    for (int i = 0; i <= 20; ++i) x.Append(5.0 * i);
    for (int j = 0; j <= 10; ++j) z.Append(2.0 * j);
    section.resize(800, 320);
    section.SetMesh(x, z, {}, 100.0);
    ararofdoubleM& cells = section.ValueLayers[0];
    for (int i = 0; i < cells.Length(); ++i)
      for (int j = 0; j < cells[i].Length(); ++j) {
        const double cx = 5.0 * i + 2.5, cz = 2.0 * j + 1;
        cells[i][j] = cx > 30 && cx < 60 && cz > 4 && cz < 12 ? 1000
                      : cx > 70 && cx < 90 && cz > 6          ? 10
                                                              : 100;
      }
    section.ScaleMin = 10;
    section.ScaleMax = 1000;
    section.show();
    section.DrawCells();
  }
  MainState st;
  TTModelSection2d section;
  platform::PointSeries* corners = nullptr;
};

TEST_F(TwoBlocks, ReliefLiesUnderTheCellsAndShowsTheBlockEdges) {
  std::string error;
  ASSERT_TRUE(ShowShadedRelief(st, section, nullptr, corners, error)) << error;
  EXPECT_TRUE(section.PictureTool->Active);
  EXPECT_EQ(section.Transparency, 50);
  ASSERT_EQ(corners->Count(), 2);
  EXPECT_EQ(corners->X(1), section.XMax);
  const QImage relief = section.PictureTool->Picture();
  ASSERT_FALSE(relief.isNull());
  // Far from the blocks the ground is flat: one grey; at the block's left edge it
  // differs.
  const auto grey = [&](double x, double z) {
    const QPoint p(
        static_cast<int>((x - section.XMin) / (section.XMax - section.XMin) * relief.width()),
        static_cast<int>((z - section.ZMin) / (section.ZMax - section.ZMin) * relief.height()));
    return qRed(relief.pixel(p));
  };
  EXPECT_EQ(grey(5, 17), grey(15, 2));
  EXPECT_NE(grey(30, 8), grey(5, 17));
  EXPECT_EQ(section.ZNodes.Length(), 11);  // the refined depth nodes are gone again
  const QImage picture = platform::RenderChartImage(section, {800, 320});
  EXPECT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/shaded_relief.png", "PNG"));
}

TEST_F(TwoBlocks, TooFewNodesKeepThePictureThereWas) {
  section.SetMesh(arofdoubleM{0, 10, 20, 30}, arofdoubleM{0, 2, 4, 6, 8, 10}, {}, 100.0);
  std::string error;
  EXPECT_FALSE(ShowShadedRelief(st, section, nullptr, corners, error));
  EXPECT_EQ(error, "BuildAkimaSpline: N<5!");
  EXPECT_FALSE(section.PictureTool->Active);
  EXPECT_EQ(corners, nullptr);
}

TEST(ReliefFilterPicture, TakesTwentyFourAndThirtyTwoBitPicturesOnly) {
  for (QImage::Format f : {QImage::Format_RGB888, QImage::Format_RGB32}) {
    QImage picture(20, 10, f);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 20; ++x)
        picture.setPixel(x, y, qRgb(20 + 10 * x, 20 + 10 * x, 20 + 10 * x));
    ASSERT_TRUE(ReliefFilterPicture(picture));
    EXPECT_EQ(picture.format(), f);
    EXPECT_EQ(qRed(picture.pixel(0, 0)), 158);  // the emboss of a ramp of 10 per pixel
  }
  QImage grey(20, 10, QImage::Format_Grayscale8);
  grey.fill(100);
  EXPECT_FALSE(ReliefFilterPicture(grey));
  QImage small(4, 10, QImage::Format_RGB32);
  small.fill(qRgb(1, 2, 3));
  EXPECT_FALSE(ReliefFilterPicture(small));
  EXPECT_EQ(small.pixel(2, 2), qRgb(1, 2, 3));
}

}  // namespace
}  // namespace qv
