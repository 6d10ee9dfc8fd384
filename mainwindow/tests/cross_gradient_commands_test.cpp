/*
 * Checks how clicks on the second-method items change the ticks and the partner's value range, and
 * how typed constants are taken or refused. Both tests carry the same variables from call to call,
 * so many expectations depend on what the calls before left behind, and the order of the steps
 * matters. In a range NoValue means that there is no limit on that side.
 */
#include <gtest/gtest.h>

#include "mainwindow/cross_gradient_commands.h"

namespace qv {
namespace {

// maxres1 is the upper limit that a click on IP later puts into the range.
SecondMethodData AllData() {
  SecondMethodData d;
  d.firstArrivals = d.gravity = d.magnetics = d.ipData = true;
  d.maxres1 = 20.0;
  return d;
}

TEST(CrossGradientCommands, OneSecondMethodAndItsRange) {
  SecondMethodTicks t;
  complex range{NoValue, NoValue};
  ClickSecondMethod(SecondMethod::Seismic, AllData(), t, range);
  EXPECT_TRUE(t.Seismic2);
  EXPECT_DOUBLE_EQ(range.re, 0.005);
  EXPECT_DOUBLE_EQ(range.im, 7.0);
  ClickSecondMethod(SecondMethod::Gravity, AllData(), t, range);
  EXPECT_TRUE(t.Gravitydata1);
  EXPECT_FALSE(t.Seismic2);
  EXPECT_DOUBLE_EQ(range.re, -6.0);
  EXPECT_DOUBLE_EQ(range.im, 6.0);
  // Unticking keeps the range.
  ClickSecondMethod(SecondMethod::Gravity, AllData(), t, range);
  EXPECT_FALSE(t.Gravitydata1);
  EXPECT_DOUBLE_EQ(range.im, 6.0);

  // "IP data" keeps "BG image"; "BG image" clears "IP data".
  t = SecondMethodTicks{};
  t.BGimage1 = true;
  ClickSecondMethod(SecondMethod::IP, AllData(), t, range);
  EXPECT_TRUE(t.IPdata1);
  EXPECT_TRUE(t.BGimage1);
  EXPECT_DOUBLE_EQ(range.im, 20.0);
  // BGimage1 is still ticked here, so this click takes it off as well and both end up false.
  ClickSecondMethod(SecondMethod::BackgroundImage, AllData(), t, range);
  EXPECT_FALSE(t.IPdata1);
  EXPECT_FALSE(t.BGimage1);

  // Missing data only untick; "Background V off" clears any range.
  SecondMethodData none;
  t.Magneticdata1 = true;
  ClickSecondMethod(SecondMethod::Magnetic, none, t, range);
  EXPECT_FALSE(t.Magneticdata1);
  // Having IP data is not enough: with resistivityMode off the item stays unticked.
  ClickSecondMethod(SecondMethod::IP, SecondMethodData{.ipData = true, .resistivityMode = false}, t,
                    range);
  EXPECT_FALSE(t.IPdata1);
  range = complex{1.0, 2.0};
  ClickSecondMethod(SecondMethod::BackgroundVelocityOff, none, t, range);
  EXPECT_TRUE(t.BackgroundVoff1);
  EXPECT_EQ(range.re, NoValue);
  EXPECT_EQ(range.im, NoValue);
}

TEST(CrossGradientCommands, TypedConstants) {
  EXPECT_EQ(PushingFactorFromText("abc"), 1.0);
  EXPECT_EQ(PushingFactorFromText("250"), 250.0);

  std::int32_t top = 2, bottom = 0;
  TakeOffLayers("12", "-1", top, bottom);  // above 10 ignored, no lower limit
  EXPECT_EQ(top, 2);
  EXPECT_EQ(bottom, -1);
  // A fraction is rounded, 3.6 to 4, and text that is no number leaves the bottom count at the -1
  // of the call before.
  TakeOffLayers("3.6", "x", top, bottom);
  EXPECT_EQ(top, 4);
  EXPECT_EQ(bottom, -1);

  // Unlike TakeOffLayers this one does not round: a fraction or a word returns false and keeps the
  // old count.
  EXPECT_FALSE(TakeDownOffLayers("2.5", bottom));
  EXPECT_FALSE(TakeDownOffLayers("two", bottom));
  EXPECT_EQ(bottom, -1);
  EXPECT_TRUE(TakeDownOffLayers("3", bottom));
  EXPECT_EQ(bottom, 3);

  complex range{1.0, 9.0};
  TakePartnerRange("5", "2", range);  // min above max: the previous range
  EXPECT_EQ(range.re, 1.0);
  EXPECT_EQ(range.im, 9.0);
  // An empty minimum removes the lower limit, while the maximum beside it is still taken.
  TakePartnerRange("", "2", range);
  EXPECT_EQ(range.re, NoValue);
  EXPECT_EQ(range.im, 2.0);
  TakePartnerRange("-20000000", "abc", range);  // outside and no number: no limits
  EXPECT_EQ(range.re, NoValue);
  EXPECT_EQ(range.im, NoValue);
}

}  // namespace
}  // namespace qv
