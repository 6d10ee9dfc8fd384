/*
 * Drives the isoline window with mouse clicks on its level histogram and checks which isolines are
 * added, moved or removed and how the levels are spaced between them. Clicks are aimed by turning
 * a value into a pixel through the bottom axis, so the chart has to be laid out again after a
 * change to its axis and before the next click. The fixture prepares levels and statistics before
 * the window is shown.
 */
#include "platform/tests/test_paths.h"
#include <QTest>
#include <cmath>

#include "modeltools/ui/isolines_form.h"
#include "platform/chart/chart_export.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A model whose values climb from 0 to 30 with a sharp step near 12.
ararofdoubleM SteppedModel() {
  ararofdoubleM grid = MakeMatrix<arofdoubleM>(10, 8);
  // The first four rows hold 0 to 2.9 and the others 20.4 (i = 4) to 28.4 (i = 9), the same in
  // each column. Nothing lies in the gap between, whose middle is about 11.7.
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 8; ++j) grid[i][j] = i < 4 ? 0.5 * i + j * 0.2 : 14.0 + 1.6 * i;
  return grid;
}

struct IsolinesForm : ::testing::Test {
  IsolinesForm() {
    // The 31 levels equal their own indexes, so an expected index can be read straight from a
    // value.
    for (int i = 0; i <= 30; ++i) form.IsolineLevels.push_back(i);
    form.Statistics = BuildIsolineLevels(SteppedModel(), false);
    form.resize(700, 420);
    form.show();
    form.Chart1->UpdateLayout();
  }
  // Rounds to a whole pixel, so a clicked value comes back slightly off; checks on it need a
  // tolerance. The height is the middle of the plot, clear of the axes.
  QPoint At(double v) const {
    return QPoint(qRound(form.Chart1->BottomAxis().ValueToPixel(v)),
                  form.Chart1->PlotRect().center().y());
  }
  Tcntfrm form;
};

TEST_F(IsolinesForm, ClicksAddAndMoveIsolinesAndEquidistanceSpacesTheLevels) {
  ASSERT_EQ(form.Series1->Count(), 50);
  ASSERT_EQ(form.Series4->Count(), 49);
  EXPECT_EQ(form.Series2->Count(), 2 * 31);
  // Two clicks near level 5: one isoline, at the second value.
  QTest::mouseClick(form.Chart1, Qt::LeftButton, {}, At(5.2));
  QTest::mouseClick(form.Chart1, Qt::LeftButton, {}, At(5.4));
  ASSERT_EQ(form.UserIsolines.size(), 1u);
  EXPECT_NEAR(form.UserIsolines[0], 5.4, 0.05);
  // Given in descending order on purpose: the button has to sort them before it spaces the levels.
  form.UserIsolines = {20.4, 5.4};
  QTest::mouseClick(form.EquidistanceButton, Qt::LeftButton);
  // The isolines take over their nearest levels, 5 and 20, and the ends 0 and 30 stay. Between
  // these the steps are even: 5.4 / 5 = 1.08, then 15 / 15 = 1 (level 10 is 5.4 + 5), then 9.6 /
  // 10 = 0.96 (level 25 is 20.4 + 4.8).
  EXPECT_NEAR(form.IsolineLevels[1], 1.08, 1e-12);
  EXPECT_NEAR(form.IsolineLevels[5], 5.4, 1e-12);
  EXPECT_NEAR(form.IsolineLevels[10], 10.4, 1e-12);
  EXPECT_NEAR(form.IsolineLevels[20], 20.4, 1e-12);
  EXPECT_NEAR(form.IsolineLevels[25], 25.2, 1e-12);
  EXPECT_EQ(form.IsolineLevels[0], 0);
  EXPECT_EQ(form.IsolineLevels[30], 30);
  EXPECT_EQ(form.UserIsolines, (std::vector<double>{5.4, 20.4}));  // sorted along
  EXPECT_EQ(form.GetLevelColorIndexes(), (std::vector<int>{5, 20}));
  form.Chart1->UpdateLayout();
  platform::RenderChartImage(*form.Chart1, {700, 380})
      .save(QString(QV_BINARY_DIR) + "/isolines.png", "PNG");

  // A right click 3 pixels away removes nothing, on the line it removes it.
  const double line = form.Chart1->BottomAxis().ValueToPixel(20.4);
  // Rounding up keeps this click at least 3 pixels from the line. The next one is at most 1.5
  // away: half a pixel of rounding plus 1.
  QTest::mouseClick(form.Chart1, Qt::RightButton, {},
                    QPoint(static_cast<int>(std::ceil(line + 3)), At(20.4).y()));
  EXPECT_EQ(form.UserIsolines.size(), 2u);
  QTest::mouseClick(form.Chart1, Qt::RightButton, {}, At(20.4) + QPoint(1, 0));
  EXPECT_EQ(form.UserIsolines, (std::vector<double>{5.4}));

  QTest::mouseClick(form.RemoveAllButton, Qt::LeftButton);
  EXPECT_TRUE(form.UserIsolines.empty());
  // Level 1 was 1.08 after the spacing, so removing the isolines also restores the levels.
  EXPECT_EQ(form.IsolineLevels[1], 1);
}

TEST_F(IsolinesForm, ShowingEmptiesTheIsolinesAndWithoutThemEquidistanceKeepsTheLevels) {
  form.UserIsolines = {3};
  form.hide();
  form.show();
  EXPECT_TRUE(form.UserIsolines.empty());
  QTest::mouseClick(form.EquidistanceButton, Qt::LeftButton);
  EXPECT_EQ(form.IsolineLevels[7], 7);
  // Without levels a click adds nothing.
  form.IsolineLevels.clear();
  QTest::mouseClick(form.Chart1, Qt::LeftButton, {}, At(10));
  EXPECT_TRUE(form.UserIsolines.empty());
}

TEST_F(IsolinesForm, LogarithmicValuesGiveALogarithmicAxis) {
  form.IsolineLog = true;
  form.IsolineLevels = {1, 10, 100, 1000};
  ararofdoubleM grid = MakeMatrix<arofdoubleM>(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) grid[i][j] = std::pow(10.0, i + j * 0.3);
  form.Statistics = BuildIsolineLevels(grid, true);
  // The window is already shown with linear data, so the histogram is redrawn by hand once flag,
  // levels and statistics agree. The layout must follow before At uses the new axis.
  form.DrawLevelHistogram();
  form.Chart1->UpdateLayout();
  EXPECT_TRUE(form.Chart1->BottomAxis().Logarithmic);
  QTest::mouseClick(form.Chart1, Qt::LeftButton, {}, At(12));
  ASSERT_EQ(form.UserIsolines.size(), 1u);
  EXPECT_EQ(form.GetLevelColorIndexes(), (std::vector<int>{1}));
}

}  // namespace
}  // namespace qv
