/*
 * Renders a model section to images and compares pixels to show that the clipping bound to its
 * image tool hides or whitens the picture outside a kept area. The fixture takes two reference
 * images, one without the picture and one with all of it, before it binds the clipping. Its tests
 * then change the cutting state, render again and compare the same points. Separate tests cover a
 * sloping surface and the conversion of model points to screen pixels.
 */
#include "platform/tests/test_paths.h"
#include "presentation/ui/section_clipping.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <cmath>
#include <cstdlib>

#include "platform/chart/chart_export.h"
#include "presentation/cutting_host.h"
#include "presentation/cutting_polygon.h"
#include "sections/ui/model_section.h"
#include "state/main_state.h"

namespace qv {
namespace {

// A flat model 100 m long and 30 m deep of one value under seven surface electrodes
// from 20 to 80, cut by 30 degree lines that reach the bottom at 37.3 and 62.7.
class SectionClippingTest : public ::testing::Test {
 protected:
  // The order matters: both reference images are rendered before BindClipping, so neither is
  // clipped. Mesh lines are off so that they cannot colour a sampled pixel.
  SectionClippingTest() {
    section.resize(800, 400);
    section.show();
    section.MeshVisible = false;
    section.SetMesh({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {0, 10, 20, 30}, {}, 100);
    section.RepaintImage();
    for (double x : {20, 30, 40, 50, 60, 70, 80}) {
      elecrec e;
      e.x = x;
      e.onSurface = true;
      st.data.Electrodes.Append(e);
    }
    st.cut.Mode = CutMode::ByAngle;
    // The angle is measured from the vertical: over 30 m of depth a line moves 30 * tan 30 = 17.3
    // m inwards, from 20 to 37.3 and from 80 to 62.7.
    st.cut.CuttingAngle = 30;
    st.lists.PseudoMinX = 20;
    st.lists.PseudoMaxX = 80;

    // The chart without the picture, and with the whole picture.
    section.ImageTool->Active = false;
    background = platform::RenderChartImage(section);
    section.ImageTool->Active = true;
    whole = platform::RenderChartImage(section);
    // The clipping reads st when the chart is drawn, so a test can change st.cut afterwards and
    // just render again.
    BindClipping(*section.ImageTool, CuttingPolygonClipping(st, section, host));
  }

  QPoint PixelOf(double x, double z) const {
    return {static_cast<int>(std::lround(section.BottomAxis().ValueToPixel(x))),
            static_cast<int>(std::lround(section.LeftAxis().ValueToPixel(z)))};
  }
  static bool Near(QRgb a, QRgb b, int tolerance) {
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
  }
  // The picture for a look, in the build folder.
  static void Keep(const QImage& image, const char* name) {
    image.save(QString(QV_BINARY_DIR) + "/" + name, "PNG");
  }

  TTModelSection2d section;
  MainState st;
  HeadlessCuttingHost host;
  QImage background, whole;
  // Points well inside the kept trapezoid and well inside the cut-off area.
  const std::vector<std::pair<double, double>> kept{{50, 10}, {40, 5}, {50, 28}, {30, 3}};
  // At 25 m depth the left line has reached 20 + 14.4 = 34.4, so x = 25 is cut off there.
  const std::vector<std::pair<double, double>> cut{{10, 20}, {90, 20}, {25, 25}, {75, 25}, {5, 2}};
};

TEST_F(SectionClippingTest, ClippedPictureLeavesTheBackgroundOutsideTheKeptArea) {
  const QImage image = platform::RenderChartImage(section);
  Keep(image, "presentation_clipped_section.png");
  // The model has one value, so this single sample gives the colour expected at every kept point.
  // If it equalled the background, the comparisons below would prove nothing.
  const QRgb cell = whole.pixel(PixelOf(50, 15));
  ASSERT_NE(cell, background.pixel(PixelOf(50, 15)));  // the picture shows there
  for (auto [x, z] : kept) EXPECT_EQ(image.pixel(PixelOf(x, z)), cell) << x << " " << z;
  for (auto [x, z] : cut)
    EXPECT_EQ(image.pixel(PixelOf(x, z)), background.pixel(PixelOf(x, z))) << x << " " << z;

  // "No cutting": the whole picture.
  st.cut.Mode = CutMode::NoCutting;
  EXPECT_EQ(platform::RenderChartImage(section), whole);
}

TEST_F(SectionClippingTest, VeilWhitensTheCutOffAreaBySeventyPercent) {
  st.cut.SemitransparentCutting = true;
  const QImage image = platform::RenderChartImage(section);
  Keep(image, "presentation_veiled_section.png");
  for (auto [x, z] : kept)
    EXPECT_EQ(image.pixel(PixelOf(x, z)), whole.pixel(PixelOf(x, z))) << x << " " << z;
  for (auto [x, z] : cut) {
    const QRgb under = whole.pixel(PixelOf(x, z));
    // Seven tenths white and three tenths picture: a channel of 55 becomes 178.5 + 16.5 = 195.
    const QRgb veiled =
        qRgb(qRound(0.7 * 255 + 0.3 * qRed(under)), qRound(0.7 * 255 + 0.3 * qGreen(under)),
             qRound(0.7 * 255 + 0.3 * qBlue(under)));
    // A difference of 2 per channel leaves room for rounding in the blending; the kept points
    // above must match exactly.
    EXPECT_TRUE(Near(image.pixel(PixelOf(x, z)), veiled, 2)) << x << " " << z;
  }
  // Nothing to veil without a cut.
  st.cut.Mode = CutMode::NoCutting;
  EXPECT_EQ(platform::RenderChartImage(section), whole);
}

TEST_F(SectionClippingTest, RayCutClipsBelowTheRayLine) {
  // This replaces the fixture's clipping: the mode is still ByAngle, yet the empty ray polygon
  // below gives the whole picture.
  BindClipping(*section.ImageTool, RayCutClipping(st, section));
  // Points are x and depth. At x = 50 the line lies at 12 + 2 * 15 / 30 = 13 m, so depth 6 stays
  // and depth 25 goes; x = 5 and x = 95 lie beyond its ends.
  st.cut.RayCuttingPolygon = {{15, 0}, {35, 12}, {65, 14}, {88, 0}};
  const QImage image = platform::RenderChartImage(section);
  Keep(image, "presentation_ray_clipped_section.png");
  EXPECT_EQ(image.pixel(PixelOf(50, 6)), whole.pixel(PixelOf(50, 6)));
  for (auto [x, z] : {std::pair{50.0, 25.0}, std::pair{5.0, 10.0}, std::pair{95.0, 3.0}})
    EXPECT_EQ(image.pixel(PixelOf(x, z)), background.pixel(PixelOf(x, z))) << x << " " << z;

  st.cut.RayCuttingPolygon = arofcomplexM();  // nothing to clip by
  EXPECT_EQ(platform::RenderChartImage(section), whole);
  st.cut.SemitransparentCutting = true;
  EXPECT_EQ(platform::RenderChartImage(section), whole);
}

// A surface falling by 10 m to the right: the cut lines start on it, and the kept area
// follows the draped mesh.
TEST(SectionClipping, TheCutFollowsTheTopography) {
  TTModelSection2d section;
  section.resize(800, 400);
  section.show();
  section.MeshVisible = false;
  section.ReferenceElevation = 100;
  section.SetMesh({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, {0, 5, 10, 20, 30},
                  {{0, 100}, {100, 90}}, 100);
  // Values rise by 10 per column and per row, so colours vary and each kept point is compared with
  // the same pixel of the whole picture.
  for (int c = 0; c <= section.LastColumn; ++c)
    for (int r = 0; r <= section.LastRow; ++r) section.ValueLayers[0][c][r] = 10.0 * (1 + c + r);
  section.ScaleMin = 10;
  section.ScaleMax = 150;
  section.RepaintImage();
  MainState st;
  for (double x : {20, 30, 40, 50, 60, 70, 80}) {
    elecrec e;
    e.x = x;
    e.onSurface = true;
    st.data.Electrodes.Append(e);
  }
  st.raw.TopoPoints = {{0, 100}, {100, 90}};
  st.cut.CuttingAngle = 30;
  HeadlessCuttingHost host;
  // Rendered before the clipping is bound; the background can come later because the picture is
  // switched off for it.
  const QImage whole = platform::RenderChartImage(section);
  BindClipping(*section.ImageTool, CuttingPolygonClipping(st, section, host));
  const QImage image = platform::RenderChartImage(section);
  image.save(QString(QV_BINARY_DIR) + "/presentation_clipped_topography.png", "PNG");
  section.ImageTool->Active = false;
  const QImage background = platform::RenderChartImage(section);

  const arofcomplexM kept = Getintpol(st, section, host, false);
  ASSERT_FALSE(kept.IsEmpty());
  // The surface drops 10 m over 100 m, so at x = 20 it stands at 98, which is 2 below the
  // reference elevation of 100.
  EXPECT_DOUBLE_EQ(kept[0].im, 2);  // the left line starts on the surface at x = 20
  auto pixel = [&](double x, double z) {
    return QPoint(static_cast<int>(std::lround(section.BottomAxis().ValueToPixel(x))),
                  static_cast<int>(std::lround(section.LeftAxis().ValueToPixel(z))));
  };
  for (auto [x, z] : {std::pair{50.0, 10.0}, std::pair{30.0, 6.0}, std::pair{70.0, 12.0}})
    EXPECT_EQ(image.pixel(pixel(x, z)), whole.pixel(pixel(x, z))) << x << " " << z;
  for (auto [x, z] : {std::pair{10.0, 20.0}, std::pair{90.0, 25.0}, std::pair{22.0, 30.0}})
    EXPECT_EQ(image.pixel(pixel(x, z)), background.pixel(pixel(x, z))) << x << " " << z;
}

TEST(ToScreenPolygon, AxisPixelsOfModelPoints) {
  TTModelSection2d section;
  section.resize(600, 300);
  section.SetMesh({0, 50, 100}, {0, 20}, {}, 1);
  // Nothing is shown or rendered here, so the layout is updated by hand before the axes convert
  // values to pixels.
  section.UpdateLayout();
  // The last argument shifts the points vertically: -1 moves them up one pixel and leaves x alone.
  const QPolygon p = ToScreenPolygon(section, {{0, 0}, {100, 20}}, -1);
  ASSERT_EQ(p.size(), 2);
  EXPECT_EQ(p[0].x(), std::lround(section.BottomAxis().ValueToPixel(0)));
  EXPECT_EQ(p[1].x(), std::lround(section.BottomAxis().ValueToPixel(100)));
  EXPECT_EQ(p[0].y(), std::lround(section.LeftAxis().ValueToPixel(0)) - 1);
  EXPECT_GT(p[1].y(), p[0].y());  // depth grows downwards on the screen
}

}  // namespace
}  // namespace qv
