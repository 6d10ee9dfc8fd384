/*
 * Drives the weights form with four hand-made points and checks the plotted values, the weight
 * bars, the new weights after a threshold and the switch between two plot modes. The steps form
 * one sequence, so the last checks rely on the threshold set earlier.
 */
#include "platform/tests/test_paths.h"
#include <QTest>
#include <cmath>
#include <vector>

#include "numeric/arrays.h"
#include "platform/chart/chart_export.h"
#include "presentation/ui/weights_form.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

TEST(WeightsForm, PlotsVoltageAgainstInverseKWithBarsAndAppliesTheThreshold) {
  Tweifrm form;
  // K, -, observed, weight, -, current
  form.WeightPoints = {{100, 0, 2, 1, 0, NoValue},
                       {50, 0, 4, 0.5, 0, NoValue},
                       {25, 0, 40, 0.8, 0, 0.5},
                       {10, 0, 0, 1, 0, NoValue}};  // zero voltage: not plotted
  form.show();
  EXPECT_EQ(form.WeightPlotMode, 0);
  EXPECT_EQ(form.ChartTool1->Value, 0);  // the smallest voltage
  ASSERT_EQ(form.Series1->Count(), 3);
  double upper = 0, lower = 0;
  ASSERT_TRUE(form.Series1->ErrorBounds(0, upper, lower));
  EXPECT_EQ(upper, lower);  // weight 1: no bar
  ASSERT_TRUE(form.Series1->ErrorBounds(1, upper, lower));
  // The bar runs from voltage times weight to voltage divided by weight: 4 * 0.5 = 2 and 4 / 0.5 =
  // 8.
  EXPECT_DOUBLE_EQ(upper, 8);
  EXPECT_DOUBLE_EQ(lower, 2);
  // K = 25 is plotted at 1 / 25 = 0.04, and the voltage of 40 at 40 * 0.5 = 20.
  EXPECT_DOUBLE_EQ(form.Series1->X(2), 0.04);
  EXPECT_DOUBLE_EQ(form.Series1->Y(2), 20);  // current x value

  form.ChartTool1->Value = 8;
  form.ApplyThreshold();
  EXPECT_DOUBLE_EQ(form.WeightPoints[0].newWeight, 0.5);
  EXPECT_DOUBLE_EQ(form.WeightPoints[1].newWeight, 0.75);
  const std::vector<WeightPoint> once = form.WeightPoints;
  // Applying the same threshold again must not compound the weights.
  form.ApplyThreshold();
  for (size_t i = 0; i < once.size(); ++i)
    EXPECT_EQ(form.WeightPoints[i].newWeight, once[i].newWeight);
  platform::RenderChartImage(*form.Chart1, {500, 400})
      .save(QString(QV_BINARY_DIR) + "/weights_voltage.png", "PNG");

  // The other mode keeps its own threshold; coming back restores the first.
  form.SwitchMode(1);
  // This is the smallest 1/K of the points, 1 / 100.
  EXPECT_DOUBLE_EQ(form.ChartTool1->Value, 0.01);
  EXPECT_DOUBLE_EQ(form.Series1->X(0), 2);
  EXPECT_DOUBLE_EQ(form.Series1->Y(0), 0.01);
  EXPECT_EQ(form.Chart1->LeftAxis().Title.text, "1/G");
  form.SwitchMode(0);
  EXPECT_EQ(form.ChartTool1->Value, 8);
}

}  // namespace
}  // namespace qv
