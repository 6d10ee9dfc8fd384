#include <QStringList>
#include <cmath>

#include "platform/chart/axis_ticks.h"
#include "platform/chart/chart.h"

#include <gtest/gtest.h>

namespace qv::platform {
namespace {

struct AxisCase {
  AxisPosition position;
  bool logarithmic;
  bool inverted;
  double min, max;
};

class AxisConversion : public ::testing::TestWithParam<AxisCase> {};

TEST_P(AxisConversion, ValueToPixelToValueIsTheIdentity) {
  const AxisCase c = GetParam();
  Chart chart;
  chart.resize(500, 400);
  ChartAxis& axis = chart.Axis(c.position);
  axis.Logarithmic = c.logarithmic;
  axis.Inverted = c.inverted;
  axis.SetMinMax(c.min, c.max);
  chart.UpdateLayout();

  for (double t : {0.0, 0.13, 0.5, 0.77, 1.0}) {
    const double v =
        c.logarithmic ? c.min * std::pow(c.max / c.min, t) : c.min + t * (c.max - c.min);
    const double back = axis.PixelToValue(axis.ValueToPixel(v));
    EXPECT_NEAR(back, v, 1e-9 * std::max(1.0, std::abs(v))) << "value " << v;
  }
  // The ends of the range sit at the ends of the axis, the right way round: left to
  // right and bottom to top unless inverted.
  const double pmin = axis.ValueToPixel(c.min), pmax = axis.ValueToPixel(c.max);
  const bool minFirst = axis.Horizontal() != c.inverted;  // smaller pixel first
  EXPECT_NEAR(minFirst ? pmin : pmax, axis.PixelStart(), 1e-9);
  EXPECT_NEAR(minFirst ? pmax : pmin, axis.PixelEnd(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Scales, AxisConversion,
                         ::testing::Values(AxisCase{AxisPosition::Bottom, false, false, -3.0, 7.0},
                                           AxisCase{AxisPosition::Bottom, true, false, 1.0, 1000.0},
                                           AxisCase{AxisPosition::Bottom, false, true, 0.0, 1.0},
                                           AxisCase{AxisPosition::Left, false, false, 0.0, 250.0},
                                           AxisCase{AxisPosition::Left, false, true, 0.0, 40.0},
                                           AxisCase{AxisPosition::Left, true, true, 0.1, 5000.0},
                                           AxisCase{AxisPosition::Right, true, false, 2.0, 3.0},
                                           AxisCase{AxisPosition::Top, false, true, -1e6, 1e6}));

// The ticks of an axis: every label reads back as the tick's value, labels are short,
// and linear ticks are multiples of 1, 2 or 5 times a power of ten.
struct TickCase {
  AxisPosition position;
  bool logarithmic;
  double min, max;
  QStringList expectSome;  // labels that must be among the ticks
};

class AxisTicks : public ::testing::TestWithParam<TickCase> {};

TEST_P(AxisTicks, AreReadableRoundNumbers) {
  const TickCase c = GetParam();
  Chart chart;
  chart.resize(600, 400);
  ChartAxis& axis = chart.Axis(c.position);
  axis.Logarithmic = c.logarithmic;
  axis.SetMinMax(c.min, c.max);
  chart.UpdateLayout();

  const auto& ticks = axis.TickValues();
  ASSERT_GE(ticks.size(), 3u);
  QStringList labels;
  for (double v : ticks) {
    EXPECT_GE(v, c.min - 1e-12);
    EXPECT_LE(v, c.max + 1e-12);
    const QString label = axis.LabelText(v);
    labels << label;
    EXPECT_LE(label.size(), 7) << label.toStdString();
    EXPECT_FALSE(label.startsWith("-0") && label.toDouble() == 0.0) << label.toStdString();
    EXPECT_NEAR(label.toDouble(), v, 1e-12 * std::max(1.0, std::abs(v))) << label.toStdString();
  }
  if (!c.logarithmic) {
    const double inc = axis.TickIncrement();
    const double mantissa = inc / std::pow(10.0, std::floor(std::log10(inc) + 1e-9));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 ||
                std::abs(mantissa - 5) < 1e-9)
        << inc;
    for (size_t i = 1; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i] - ticks[i - 1], inc, inc * 1e-9);
  }
  for (const QString& wanted : c.expectSome)
    EXPECT_TRUE(labels.contains(wanted))
        << wanted.toStdString() << " in " << labels.join(' ').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, AxisTicks,
    ::testing::Values(TickCase{AxisPosition::Bottom, false, 0.0, 1.0, {"0", "1"}},
                      TickCase{AxisPosition::Left, false, 0.0, 1.0, {"0", "0.5", "1"}},
                      TickCase{AxisPosition::Bottom, true, 1.0, 1000.0, {"1", "10", "100", "1000"}},
                      TickCase{AxisPosition::Left, true, 1.0, 1000.0, {"1", "10", "100", "1000"}},
                      TickCase{AxisPosition::Bottom, false, -5.0, 5.0, {"-4", "0", "4"}},
                      TickCase{AxisPosition::Left, false, -5.0, 5.0, {"-5", "0", "5"}},
                      TickCase{AxisPosition::Bottom, false, 0.001, 0.0015, {}},
                      TickCase{AxisPosition::Left, false, 0.001, 0.0015, {}},
                      TickCase{AxisPosition::Left, true, 0.01, 0.05, {"0.01", "0.02", "0.05"}}));

TEST(AxisTicks, CloseLabelsAreThinnedToFit) {
  Chart chart;
  chart.resize(160, 120);
  chart.BottomAxis().SetMinMax(0, 1000);
  chart.UpdateLayout();
  // 1000 across about 100 pixels: a handful of labels, never one per 10 or 20.
  EXPECT_LE(chart.BottomAxis().TickValues().size(), 4u);
  EXPECT_GE(chart.BottomAxis().TickIncrement(), 250.0);
}

TEST(AxisLabels, ShowTheValuePlusOffsetTimesFactor) {
  Chart chart;
  chart.resize(400, 300);
  ChartAxis& axis = chart.LeftAxis();
  axis.SetMinMax(0, 50);
  // Depths shown as elevations below a reference of 100 m.
  axis.LabelOffset = -100.0;
  axis.LabelFactor = -1.0;
  chart.UpdateLayout();
  EXPECT_EQ(axis.LabelText(30.0), "70");
  EXPECT_EQ(axis.LabelText(0.0), "100");
  EXPECT_DOUBLE_EQ(axis.ValueFromDisplay(axis.DisplayValue(12.5)), 12.5);

  axis.LabelOffset = 0.5;
  axis.LabelFactor = 1000.0;  // kilometres shown in metres
  axis.SetMinMax(0, 2);
  chart.UpdateLayout();
  EXPECT_EQ(axis.LabelText(1.0), "1500");
}

TEST(AxisTickHelpers, FormatWithoutNoiseOrNegativeZero) {
  EXPECT_EQ(FormatTickValue(0.1 + 0.2, 1), "0.3");
  EXPECT_EQ(FormatTickValue(-1e-17, 2), "0.00");
  EXPECT_EQ(FormatTickValue(1234567.0, 0), "1234567");
  EXPECT_EQ(DecimalsForIncrement(0.0005), 4);
  EXPECT_EQ(DecimalsForIncrement(20.0), 0);
  EXPECT_DOUBLE_EQ(NiceIncrementAtLeast(0.3), 0.5);
  EXPECT_DOUBLE_EQ(NiceIncrementAtLeast(0.2), 0.2);
  EXPECT_DOUBLE_EQ(NextNiceIncrement(0.2), 0.5);
}

TEST(AxisTickHelpers, RangesBeyondExactIntegersStillEnd) {
  // Past 2^53 a tick counter stepped by one would stand still.
  const double min = 1e17, max = 1e17 + 64;
  const std::vector<double> ticks = LinearTicks(min, max, 1.0);
  ASSERT_FALSE(ticks.empty());
  for (double v : ticks) EXPECT_TRUE(v >= min && v <= max) << v;
  const std::vector<double> minor = LinearMinorTicks(min, max, 1.0, 1);
  EXPECT_TRUE(LinearTicks(0, 1, HUGE_VAL).empty());
  for (double v : minor) EXPECT_TRUE(v >= min && v <= max) << v;
}

}  // namespace
}  // namespace qv::platform

namespace qv::platform {
namespace {

// With the switch, a metre is as long across as down, whichever axis had the coarser
// scale, and the ranges asked for stay inside what is shown.
TEST(AxisEqualScale, OneUnitIsAsLongOnBothAxesAndNothingIsCutOff) {
  struct Case {
    double xMin, xMax, zMin, zMax;
  };
  for (const Case c : {Case{0, 1000, 0, 10}, Case{0, 10, -500, 0}}) {
    Chart chart;
    chart.resize(600, 300);
    chart.BottomAxis().SetMinMax(c.xMin, c.xMax);
    chart.LeftAxis().SetMinMax(c.zMin, c.zMax);
    chart.LeftAxis().EqualScale = true;
    chart.UpdateLayout();
    const ChartAxis& x = chart.BottomAxis();
    const ChartAxis& z = chart.LeftAxis();
    const double xPerPixel = (x.Maximum() - x.Minimum()) / std::abs(x.PixelLength());
    const double zPerPixel = (z.Maximum() - z.Minimum()) / std::abs(z.PixelLength());
    EXPECT_NEAR(xPerPixel, zPerPixel, 1e-9 * xPerPixel);
    EXPECT_LE(x.Minimum(), c.xMin);
    EXPECT_GE(x.Maximum(), c.xMax);
    EXPECT_LE(z.Minimum(), c.zMin);
    EXPECT_GE(z.Maximum(), c.zMax);
    // Later layouts start from the ranges asked for: the shown range does not creep.
    chart.UpdateLayout();
    const double zSpan = z.Maximum() - z.Minimum();
    for (int i = 0; i < 3; ++i) chart.UpdateLayout();
    EXPECT_NEAR(z.Maximum() - z.Minimum(), zSpan, 1e-9 * zSpan);
    // Switched off, the axis shows the range asked for again.
    chart.LeftAxis().EqualScale = false;
    chart.UpdateLayout();
    EXPECT_EQ(z.Minimum(), c.zMin);
    EXPECT_EQ(z.Maximum(), c.zMax);
    EXPECT_EQ(x.Minimum(), c.xMin);
  }
}

}  // namespace
}  // namespace qv::platform
