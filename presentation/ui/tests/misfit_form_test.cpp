/*
 * Checks the window of record misfits, where one threshold governs the lines of the scatter chart,
 * the distribution and the cross-plot. A valid number in the edit sets the threshold and moves all
 * the lines; a line dropped on the scatter chart writes its value into the edit and so takes the
 * same path. The fixture prepares six records and a threshold of 10 without showing the window.
 */
#include "platform/tests/test_paths.h"
#include <QTest>
#include <vector>

#include "numeric/arrays.h"
#include "platform/chart/chart_export.h"
#include "presentation/ui/misfit_form.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

class MisfitFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<MisfitPoint> points;
    const double misfits[] = {-12, -3, 0.5, 2, 6, 25};
    // The misfits have both signs, and only -12 and 25 lie outside the starting threshold of 10.
    for (int i = 0; i < 6; ++i) points.push_back({0, i, 10.0 * (i + 1), misfits[i], i * 20});
    form.Prepare(points, {10, 20, 40, 80}, {11, 18, 45, 70}, 10, false, false);
  }

  // The slope of the cross-plot line that starts at point i.
  double Slope(int i) const {
    // Meaningful only for i = 0, 3 and 6, where the three lines start; points 2 and 5 are the
    // breaks between them.
    const auto& s = *form.Series3;
    return (s.Y(i + 1) - s.Y(i)) / (s.X(i + 1) - s.X(i));
  }

  Trmsfrm form;
};

TEST_F(MisfitFormTest, ThresholdTenDrawsTheFactorLinesAndTheEditKeepsThemInStep) {
  EXPECT_EQ(form.windowTitle(), "Misfit of records");
  // isVisibleTo() asks whether the box would appear with the window, which is not shown here.
  EXPECT_FALSE(form.CheckBox1->isVisibleTo(&form));
  EXPECT_EQ(form.Edit1->text(), "10");
  ASSERT_EQ(form.Series3->Count(), 8);  // three lines, two breaks
  EXPECT_EQ(form.Series3->PointColor(2), platform::kColorNone);
  EXPECT_NEAR(Slope(0), 1.0, 1e-12);
  // The upper factor is 1 + 2 * 10 / 100 = 1.2 and the lower line has its reciprocal. At -60 the
  // factor would be -0.2, which is why negative input is refused.
  EXPECT_NEAR(Slope(3), 1.2, 1e-12);
  EXPECT_NEAR(Slope(6), 1 / 1.2, 1e-12);

  form.Edit1->setText("150");  // above 100: ignored
  EXPECT_EQ(form.Threshold(), 10);
  EXPECT_NEAR(Slope(3), 1.2, 1e-12);
  form.Edit1->setText("-60");  // negative: the lower line would turn over
  EXPECT_EQ(form.Threshold(), 10);
  for (const double t : {0.5, 100.0}) {
    form.Edit1->setText(QString::number(t));
    EXPECT_EQ(form.Threshold(), t);
    EXPECT_EQ(form.ChartTool2->Value, -t);
    EXPECT_EQ(form.ChartTool3->Value, t);
    EXPECT_EQ(form.ChartTool4->Value, -t);
    EXPECT_NEAR(Slope(3), 1 + 2 * t / 100, 1e-12);
  }
}

TEST_F(MisfitFormTest, IpLinesAreOffsetByTheThreshold) {
  // Set before the edit changes, because it is the edit that redraws the lines, now shifted by the
  // threshold instead of turned by a factor.
  form.IPMode = true;
  form.Edit1->setText("5");
  EXPECT_NEAR(form.Series3->Y(3) - form.Series3->X(3), 5, 1e-12);
  EXPECT_NEAR(form.Series3->Y(6) - form.Series3->X(6), -5, 1e-12);
}

TEST_F(MisfitFormTest, DroppingTheUpperLineWritesTheEditAndMovesTheLowerLine) {
  form.ChartTool1->Value = 17.4;
  // Assigning Value only moves the line, so the handler that follows a drop is called directly.
  form.UpperLineDropped();
  EXPECT_EQ(form.Edit1->text(), "17.4");  // magnitude mode: one decimal above 1
  EXPECT_EQ(form.Threshold(), 17.4);
  EXPECT_EQ(form.ChartTool2->Value, -17.4);
  // Below zero every record would go.
  form.ChartTool1->Value = -4;
  form.UpperLineDropped();
  EXPECT_EQ(form.Threshold(), 0);
  form.ChartTool2->Value = -8;
  form.LowerLineDropped();
  // The lower line stands at minus the threshold, so its sign is turned: -8 gives 8.
  EXPECT_EQ(form.Threshold(), 8);
  EXPECT_EQ(form.Edit1->text(), "8");
}

TEST_F(MisfitFormTest, DraggingTheLineWithTheMouseEndsAtTheRelease) {
  form.Chart1->resize(500, 350);
  // Rendering lays the chart out, so that the line's pixel and the plot rectangle can be used for
  // the mouse.
  platform::RenderChartImage(*form.Chart1, {500, 350});
  const int y = static_cast<int>(form.ChartTool1->Pixel());
  const int x = form.Chart1->PlotRectF().toRect().center().x();
  QTest::mousePress(form.Chart1, Qt::LeftButton, {}, QPoint(x, y));
  QTest::mouseMove(form.Chart1, QPoint(x, y - 40));
  EXPECT_EQ(form.Edit1->text(), "10");  // not yet
  QTest::mouseRelease(form.Chart1, Qt::LeftButton, {}, QPoint(x, y - 40));
  EXPECT_GT(form.Threshold(), 10);
  EXPECT_EQ(form.Edit1->text().toDouble(), form.Threshold());
  EXPECT_EQ(form.ChartTool2->Value, -form.Threshold());
}

TEST_F(MisfitFormTest, HistogramHasTwoBarsPerBinCountAndFollowsTheSpinEdit) {
  // Twice the bin count, 35 at the start; a count of 5 gives 10 bars.
  EXPECT_EQ(form.Series2->Count(), 70);
  EXPECT_EQ(form.Series2->Y(69), 1);  // 25 = R
  form.SpinEdit1->setValue(5);
  EXPECT_EQ(form.Series2->Count(), 10);
  form.PageControl1->setCurrentIndex(1);
  EXPECT_EQ(form.ChartTool3->Value, 10);
  form.Edit1->setText("x");
  // The line is placed when the page changes, so the test leaves the page and returns; text that
  // is no number then leaves the line without a value.
  form.PageControl1->setCurrentIndex(0);
  form.PageControl1->setCurrentIndex(1);
  EXPECT_EQ(form.ChartTool3->Value, NoValue);

  for (auto [chart, name] : {std::pair{form.Chart1, "misfit_scatter.png"},
                             std::pair{form.Chart2, "misfit_distribution.png"},
                             std::pair{form.Chart3, "misfit_crossplot.png"}})
    platform::RenderChartImage(*chart, {500, 350}).save(QString(QV_BINARY_DIR) + "/" + name, "PNG");
}

}  // namespace
}  // namespace qv
