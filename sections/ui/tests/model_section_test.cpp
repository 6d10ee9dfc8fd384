/*
 * Checks the model section chart without user input: its defaults, the conversion between model
 * coordinates and picture pixels, and the colours of the drawn cells. The fixture lays a small
 * mesh under a sloping surface and gives each cell its own value, so a pixel taken from the wrong
 * cell shows up. Values written directly into the layers appear only after a repaint, and a
 * resized chart must be laid out before its picture is resized.
 */
#include <QTest>
#include <cmath>

#include "sections/ui/model_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Colours are stored with red in the lowest byte, the reverse of QRgb: 255 << 16 becomes pure
// blue.
QRgb Rgb(std::int32_t color) {
  return qRgb(color & 255, (color >> 8) & 255, (color >> 16) & 255);
}

TEST(ModelSectionChart, NewSectionHasTheDefaults) {
  TTModelSection2d s;
  EXPECT_EQ(s.width(), 783);
  EXPECT_EQ(s.height(), 324);
  EXPECT_EQ(s.MarginLeft, 25);
  EXPECT_EQ(s.MarginTop, 1);
  EXPECT_EQ(s.MarginRight, 70);
  EXPECT_EQ(s.MarginBottom, 20);
  EXPECT_FALSE(s.ZoomEnabled);
  EXPECT_EQ(s.Panning, platform::PanMode::None);
  EXPECT_TRUE(s.LeftAxis().Inverted);
  EXPECT_EQ(s.LeftAxis().LabelFactor, -1.0);
  EXPECT_FALSE(s.Legend.visible);
  EXPECT_FALSE(s.PictureTool->Active);
  EXPECT_EQ(s.ColorBarFont.size, 7);
  // A last index of −1 means that there is no mesh yet, so loops up to LastColumn do nothing; the
  // picture is null as well.
  EXPECT_EQ(s.LastColumn, -1);
  EXPECT_EQ(s.HalfspaceValue, 1.0);
  EXPECT_EQ(s.ScaleMode, 1);
  EXPECT_EQ(s.Transparency, 50);
  EXPECT_EQ(s.TopoDecay, 1.0);
  EXPECT_EQ(s.DisplayFactor, 1.0);
  EXPECT_EQ(s.MeshColor, 128 + 256 * 128 + 65536 * 128);
  EXPECT_EQ(s.Palette.TickColors.Length(), 4);
  EXPECT_EQ(s.Palette.ColorTable.Length(), 1024);
  EXPECT_EQ(s.Palette.ColorTable[0], 255 << 16);  // blue at the low end
  EXPECT_EQ(s.Palette.ColorTable[1023], 255);     // red at the high end
  EXPECT_TRUE(s.Image().isNull());
}

// A section of 4 × 2 cells over a surface falling by 10 m to the right.
struct ChartFixture : ::testing::Test {
  ChartFixture() {
    s.resize(800, 400);
    s.show();
    s.ReferenceElevation = 100;
    // Mesh lines could cover the pixels that the tests sample.
    s.MeshVisible = false;
    // The surface starts at the reference elevation and ends 10 m below it, so the deepest model
    // point is 20 + 10 = 30 m down.
    s.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20}, {{0, 100}, {40, 90}}, 100);
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = 10.0 * (1 + c + 4 * r);
    // The loop above bypasses SetCellValue and gives values from 10 to 80; this call brings them
    // into the picture.
    s.RepaintImage();
  }
  // The picture's pixel at the model point (x, z).
  QRgb PixelAt(double x, double z) const { return s.Image().pixel(s.XToPixel(x), s.ZToPixel(z)); }
  TTModelSection2d s;
};

TEST_F(ChartFixture, PictureCoversTheModelExtent) {
  ASSERT_EQ(s.ExtentSeries->Count(), 2);
  EXPECT_EQ(s.ExtentSeries->X(0), 0);
  EXPECT_EQ(s.ExtentSeries->Y(0), 0);
  EXPECT_EQ(s.ExtentSeries->X(1), 40);
  EXPECT_EQ(s.ExtentSeries->Y(1), 30);  // the bottom depth plus the deepest surface
  const QRectF rect = s.ImageTool->ImageRect();
  ASSERT_FALSE(s.Image().isNull());
  EXPECT_EQ(s.Image().width(), std::lround(rect.width()));
  EXPECT_EQ(s.Image().height(), std::lround(rect.height()));
  EXPECT_EQ(s.ImageTool->Picture().size(), s.Image().size());
  EXPECT_EQ(s.XToPixel(0), 0);
  // The right edge maps to the width itself, one past the last pixel column, so it must not be
  // used to read a pixel.
  EXPECT_EQ(s.XToPixel(40), s.Image().width());
  EXPECT_EQ(s.ZToPixel(0), 0);
  EXPECT_EQ(s.ZToPixel(30), s.Image().height());
  // Pixels are whole numbers, so a coordinate may come back changed by up to the model width of
  // one pixel. The other way round, from pixel to model and back, has to be exact.
  for (double x : {0.0, 7.3, 25.0, 40.0})
    EXPECT_NEAR(s.PixelToX(s.XToPixel(x)), x, 40.0 / s.Image().width()) << x;
  for (double z : {0.0, 11.1, 30.0})
    EXPECT_NEAR(s.PixelToZ(s.ZToPixel(z)), z, 30.0 / s.Image().height()) << z;
  for (int p : {0, 17, 200}) EXPECT_EQ(s.XToPixel(s.PixelToX(p)), p);
}

TEST_F(ChartFixture, CellsAreFilledInTheColourOfTheirValuesUnderTheSurface) {
  // Cell centres: column c at x = 10 c + 5; the rows follow the draped lines.
  for (int c = 0; c <= 3; ++c)
    for (int r = 0; r <= 1; ++r) {
      const double x = 10.0 * c + 5;
      // Midway between the draped top and bottom of the cell. For column 3, row 0, the surface at
      // x = 35 is 8.75 m down, so the lines lie at 8.75 and 18.75 and the sample at 13.75.
      const double z = (s.ZWithTopography(10.0 * r, x) + s.ZWithTopography(10.0 * r + 10, x)) / 2;
      EXPECT_EQ(PixelAt(x, z), Rgb(s.ColorOfValue(s.CellValue(c, r)))) << c << " " << r;
    }
  // Above the surface the picture is transparent.
  EXPECT_EQ(PixelAt(35, 2), qRgb(255, 255, 254));
  EXPECT_EQ(s.ImageTool->TransparentColor, platform::RgbColor(255, 255, 254));
}

TEST_F(ChartFixture, ValueChangesShowAfterARedraw) {
  s.SetCellValue(1, 0, 1000);
  // SetCellValue alone is not relied on to refresh the picture.
  s.DrawCells();
  EXPECT_EQ(PixelAt(15, s.ZWithTopography(5, 15)), Rgb(s.Palette.ColorTable[1023]));
  // An overlay transparent where it holds the halfspace leaves the model visible.
  s.AddValueLayer();
  EXPECT_EQ(PixelAt(15, s.ZWithTopography(5, 15)), Rgb(s.Palette.ColorTable[1023]));
}

TEST_F(ChartFixture, ResizingTheChartResizesThePicture) {
  const QSize before = s.Image().size();
  s.resize(600, 300);
  // The order counts: the resize has to be delivered and the layout updated before ResizeImage,
  // because the picture takes its size from the image rectangle.
  QCoreApplication::processEvents();
  s.UpdateLayout();
  s.ResizeImage();
  EXPECT_NE(s.Image().size(), before);
  EXPECT_EQ(s.Image().width(), std::lround(s.ImageTool->ImageRect().width()));
}

}  // namespace
}  // namespace qv
