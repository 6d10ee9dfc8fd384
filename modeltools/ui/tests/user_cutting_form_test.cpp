/*
 * Clicks cutting lines into the form's model section and checks the stored polygon, the drawn
 * series and the line applied on closing. A line starts with a click near the model outline,
 * gathers points inside the model and is stored in UserCuttingPolygon once a click reaches the
 * outline again. Until then Series1 holds the clicked points and Series2 the rubber band to the
 * mouse. SpeedButton3 removes the line, SpeedButton4 makes one from the data, and closing the form
 * applies a smoothed version.
 */
#include "platform/tests/test_paths.h"
#include <QMouseEvent>
#include <QTest>

#include "modeltools/smooth_polyline.h"
#include "modeltools/ui/user_cutting_form.h"
#include "modeltools/user_cutting_polygon.h"
#include "numeric/interpolation.h"
#include "platform/chart/line_series.h"
#include "sections/ui/model_section.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A hill 4 m high over a line of 20 m: the surface lies 4 m below the reference at the
// ends and at 0 in the middle; cells grow with x and depth.
class UserCuttingForm : public ::testing::Test {
 protected:
  UserCuttingForm() {
    model.ReferenceElevation = 104.0;
    model.SetMesh(arofdoubleM{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, arofdoubleM{0, 1, 2, 4, 6, 8},
                  arofcomplexM{{0.0, 100.0}, {10.0, 104.0}, {20.0, 100.0}}, 100.0);
    for (int c = 0; c <= model.LastColumn; ++c)
      for (int r = 0; r <= model.LastRow; ++r)
        model.ValueLayers[0][c][r] = 20.0 + 10.0 * c + 30.0 * r;
    model.ScaleMin = 10.0;
    model.ScaleMax = 400.0;
    // The form shows the model in a section of its own, so clicks and pixel conversions go through
    // section(), not through model. The layout is updated last because the conversions need the
    // final size.
    form.ShowModelSection(model);
    form.resize(800, 380);
    form.show();
    section().UpdateLayout();
  }
  TTModelSection2d& section() { return *form.TModelSection2d1; }
  QPointF PixelOf(double x, double z) {
    return {section().BottomAxis().ValueToPixel(x), section().LeftAxis().ValueToPixel(z)};
  }
  double Surface(double x) { return InterpolateXY(section().XNodes, section().SurfaceDepth, x); }
  // The events are built by hand to carry fractional pixel positions. QTest::mouseClick takes
  // whole pixels, and that rounding would break the tolerances of 1e-6 in the tests.
  void Press(const QPointF& pixel) {
    QMouseEvent press(QEvent::MouseButtonPress, pixel, section().mapToGlobal(pixel), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&section(), &press);
    QMouseEvent release(QEvent::MouseButtonRelease, pixel, section().mapToGlobal(pixel),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&section(), &release);
  }
  void Move(const QPointF& pixel) {
    QMouseEvent move(QEvent::MouseMove, pixel, section().mapToGlobal(pixel), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&section(), &move);
  }
  // Refers to the form's live line, which later clicks and buttons change; tests that need the
  // earlier points take a Clone.
  const arofcomplexM& Line() { return form.Cutting->UserCuttingPolygon; }

  TTModelSection2d model;
  Tctngfrm form;
};

TEST_F(UserCuttingForm, TheCopyHasTheModelAndTheOutlineRunsOverTheSurfaceAndTheBottom) {
  ASSERT_EQ(section().LastColumn, model.LastColumn);
  // The cell was filled with 20 + 10 · 7 + 30 · 3 = 180.
  EXPECT_EQ(section().CellValue(7, 3), model.CellValue(7, 3));
  EXPECT_TRUE(section().ReadOnly);
  const arofcomplexM& outline = form.ModelOutline;
  // Eleven surface points from left to right, one for each x node, then the bottom right and
  // bottom left corners.
  ASSERT_EQ(outline.Length(), 11 + 2);
  EXPECT_EQ(outline[5].re, 10.0);
  EXPECT_NEAR(outline[5].im, 0.0, 1e-9);  // the hilltop
  // The bottom: the deepest z node below the deepest surface point.
  EXPECT_NEAR(outline[11].im, 8.0 + 4.0, 1e-9);
  EXPECT_EQ(outline[11].re, 20.0);
  EXPECT_EQ(outline[12].re, 0.0);
}

TEST_F(UserCuttingForm, ALineFromSurfaceToSurfaceHoldsTheClickedPointsWithSnappedEnds) {
  Press(PixelOf(4.0, Surface(4.0)));
  Press(PixelOf(9.0, 5.0));
  Press(PixelOf(12.0, 6.5));
  ASSERT_TRUE(Line().IsEmpty());  // not finished
  Press(PixelOf(16.0, Surface(16.0)));
  const arofcomplexM line = Line().Clone();
  ASSERT_EQ(line.Length(), 4);
  const double expected[4][2] = {
      {4.0, Surface(4.0)}, {9.0, 5.0}, {12.0, 6.5}, {16.0, Surface(16.0)}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(line[i].re, expected[i][0], 1e-6) << i;
    EXPECT_NEAR(line[i].im, expected[i][1], 1e-6) << i;
  }
  // The ends lie on the surface exactly.
  EXPECT_EQ(line[0].im, Surface(line[0].re));
  EXPECT_EQ(line[3].im, Surface(line[3].re));
  EXPECT_EQ(form.Series2->Count(), 0);  // the rubber band is gone

  // A finished line takes no further clicks until it is removed.
  Press(PixelOf(10.0, Surface(10.0)));
  Press(PixelOf(11.0, 3.0));
  EXPECT_EQ(Line().Length(), 4);
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
  EXPECT_TRUE(Line().IsEmpty());
  EXPECT_EQ(form.Series1->Count(), 0);
  Press(PixelOf(10.0, Surface(10.0)));
  EXPECT_EQ(form.Series1->Count(), 1);
}

TEST_F(UserCuttingForm, ALineDrawnFromRightToLeftIsStoredLeftToRightBetweenTheCorners) {
  Press(PixelOf(20.0, 7.0));  // right side
  Press(PixelOf(10.0, 3.0));
  Press(PixelOf(0.0, 6.0));  // left side
  const arofcomplexM& line = Line();
  // Three clicks give five points: a line that ends on the model's sides is extended by the
  // surface corner above each end. The stored order is (0, 4), (0, 6), (10, 3), (20, 7), (20, 4).
  ASSERT_EQ(line.Length(), 5);
  EXPECT_EQ(line[0].re, 0.0);
  EXPECT_EQ(line[0].im, section().SurfaceDepth[0]);
  EXPECT_EQ(line[1].re, 0.0);
  EXPECT_NEAR(line[1].im, 6.0, 1e-6);
  EXPECT_NEAR(line[2].re, 10.0, 1e-6);
  EXPECT_EQ(line[3].re, 20.0);
  EXPECT_NEAR(line[3].im, 7.0, 1e-6);
  EXPECT_EQ(line[4].re, 20.0);
  EXPECT_EQ(line[4].im, section().SurfaceDepth[10]);
}

TEST_F(UserCuttingForm, AFirstClickStartsOnlyNearerThanThreePixelsToTheOutline) {
  const QPointF side = PixelOf(0.0, 6.0);
  // The offset points straight out of the left side, so it equals the distance to the outline:
  // 3.01 pixels is refused and 2.99 accepted.
  Press(side - QPointF(3.01, 0.0));
  EXPECT_EQ(form.Series1->Count(), 0);
  Press(PixelOf(10.0, 4.0));  // inside, but not on the outline
  EXPECT_EQ(form.Series1->Count(), 0);
  Press(side - QPointF(2.99, 0.0));
  ASSERT_EQ(form.Series1->Count(), 1);
  EXPECT_EQ(form.Series1->X(0), 0.0);  // snapped onto the left side
  EXPECT_EQ(form.StartSide, outlineside::Left);
  // A later click outside the model adds nothing.
  Press(PixelOf(10.0, -3.0));
  EXPECT_EQ(form.Series1->Count(), 1);
}

TEST_F(UserCuttingForm, TheRubberBandFollowsTheMouseFromTheLastPoint) {
  Press(PixelOf(2.0, Surface(2.0)));
  Press(PixelOf(6.0, 6.0));
  Press(PixelOf(9.0, 7.0));
  Move(PixelOf(13.0, 5.0));
  Move(PixelOf(14.0, 6.0));
  // The second move replaces the band's free end instead of adding a point, so two points remain:
  // the last click at x = 9 and the mouse at x = 14.
  ASSERT_EQ(form.Series2->Count(), 2);
  EXPECT_NEAR(form.Series2->X(0), 9.0, 1e-6);
  EXPECT_NEAR(form.Series2->X(1), 14.0, 1e-6);
  EXPECT_NEAR(form.Series2->Y(1), 6.0, 1e-6);
  section().repaint();
  form.grab().save(QString(QV_BINARY_DIR) + "/user-cut.png", "PNG");
}

TEST_F(UserCuttingForm, CreateFromDataNeedsADatumAndClosingAppliesTheRoundedLine) {
  Press(PixelOf(4.0, Surface(4.0)));
  Press(PixelOf(9.0, 5.0));
  Press(PixelOf(16.0, Surface(16.0)));
  const arofcomplexM drawn = Line().Clone();
  ASSERT_EQ(drawn.Length(), 3);

  // Readings without a pseudo-depth or an observed value: nothing changes.
  Asource sources;
  // Captures sources by reference, so it keeps filling the same object after the swap further
  // down.
  auto add = [&sources](double x, double depth, double value) {
    qv::source s;
    s.mIndex = arofintM(1);
    s.nIndex = arofintM(1);
    s.receivers = DynArray<grpar>(1);
    s.receivers[0].pseudoX = x;
    s.receivers[0].pseudoDepth = depth;
    s.appObs = arofdoubleM{value};
    sources.Append(s);
  };
  add(5.0, NoValue, 100.0);
  add(7.0, 3.0, NoValue);
  form.Sources = &sources;
  QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
  EXPECT_EQ(Line().Length(), 3);
  EXPECT_EQ(Line()[1].re, drawn[1].re);
  // A datum replaces even a drawn line, which Series1 then shows.
  Asource one;
  // Empties sources without changing its address, so the pointer held in form.Sources now sees
  // just the reading added next.
  std::swap(one, sources);
  add(9.0, 3.0, 100.0);
  QTest::mouseClick(form.SpeedButton4, Qt::LeftButton);
  const arofcomplexM fromData = CreateFromDataCoverage(section(), sources);
  // An empty result would make the two length comparisons below pass without a line having been
  // created.
  ASSERT_FALSE(fromData.IsEmpty());
  EXPECT_EQ(Line().Length(), fromData.Length());
  EXPECT_EQ(form.Series1->Count(), fromData.Length());
  QTest::mouseClick(form.SpeedButton3, Qt::LeftButton);
  // Repeats the clicks behind drawn, because closing applies the current line and the expected
  // curve is computed from drawn.
  Press(PixelOf(4.0, Surface(4.0)));
  Press(PixelOf(9.0, 5.0));
  Press(PixelOf(16.0, Surface(16.0)));

  form.close();
  const arofcomplexM smoothed = SmoothPolyline(drawn);
  ASSERT_EQ(form.Cutting->AppliedUserCuttingPolygon.Length(), smoothed.Length());
  for (int i = 0; i < smoothed.Length(); ++i)
    EXPECT_EQ(form.Cutting->AppliedUserCuttingPolygon[i].im, smoothed[i].im);
}

}  // namespace
}  // namespace qv
