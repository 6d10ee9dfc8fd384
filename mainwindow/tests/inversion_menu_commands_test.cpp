/*
 * Drives the inversion menu commands with scripted answers in place of input boxes and checks what
 * they leave in the state. The fixture installs the message handler for each of its tests, and an
 * answer must be queued before the command that asks for it. Other tests check which data values
 * go into the pseudolog scales and the histogram, where slots without a value are passed over.
 */
#include "mainwindow/inversion_menu_commands.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/pseudo_log_coefficient.h"
#include "platform/messages.h"
#include "state/testing/state_fixture.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

using testing::RecordWithReceivers;

// One record whose chargeabilities (appObs in polarizability mode) are `values`.
MainState StateWithChargeabilities(const std::vector<double>& values) {
  MainState st;
  st.view.ParamMode = 1;
  source s = RecordWithReceivers(static_cast<int>(values.size()), 1.0);
  for (int j = 0; j < static_cast<int>(values.size()); ++j) s.appObs[j] = values[j];
  st.data.Sources = Asource{s};
  return st;
}

class InversionMenuCommands : public ::testing::Test {
 protected:
  // The order matters: the handler refers to messages, so messages must be built before it and
  // destroyed after it.
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

TEST_F(InversionMenuCommands, AutomaticIPScaleTicksAskAndFallBackToTheData) {
  MainState st = StateWithChargeabilities({1.0, 10.0, 100.0});
  ASSERT_TRUE(st.inversionMenus.Automaticethascale1);
  // Unchecked with a coefficient that is not above 0: ten times the data's coefficient.
  messages.InputNext("0");
  ToggleAutomaticIPScale(st);
  EXPECT_FALSE(st.inversionMenus.Automaticethascale1);
  // Ten times the data's coefficient is 32, so the values 1, 10 and 100 give a coefficient of 3.2.
  EXPECT_DOUBLE_EQ(st.inversionMenus.IPPseudoLogCoefficient, 32.0);
  EXPECT_EQ(IPScaleCaption(st.inversionMenus), "Manual IP pseudolog  scale - 32");
  // Checked: automatic again; the -1 it puts is at once replaced from the data.
  st.data.Sources[0].appObs[2] = 1000.0;
  ToggleAutomaticIPScale(st);
  EXPECT_TRUE(st.inversionMenus.Automaticethascale1);
  EXPECT_DOUBLE_EQ(st.inversionMenus.IPPseudoLogCoefficient,
                   10.0 * PseudoLogCoefficient(IPScaleValues(st.data.Sources, 1)));
  EXPECT_EQ(IPScaleCaption(st.inversionMenus), "Automatic IP pseudolog scale");
  // An answer that is no number: the linear IP scale.
  messages.InputNext("linear please");
  // NoValue as the coefficient is what marks the linear scale, and the caption follows from it.
  ToggleAutomaticIPScale(st);
  EXPECT_EQ(st.inversionMenus.IPPseudoLogCoefficient, NoValue);
  EXPECT_EQ(IPScaleCaption(st.inversionMenus), "Linear IP scale");
  // A manual one stays as given.
  ToggleAutomaticIPScale(st);
  // The toggle just before went back to automatic and used no answer; this one is for the next
  // toggle, which switches to manual and asks.
  messages.InputNext("7");
  ToggleAutomaticIPScale(st);
  EXPECT_EQ(st.inversionMenus.IPPseudoLogCoefficient, 7.0);
}

TEST_F(InversionMenuCommands, ScaleValuesTakeTheFirst2000SetValuesOfTheRightSlots) {
  std::vector<double> values(2500, NoValue);
  // The first 2200 values alternate between 1 and 10 and the rest are 0.001. With index 5 skipped,
  // the first 2000 set values end at index 2000, so a 0.001 in the result would mean that values
  // were taken from too far on.
  for (int i = 0; i < 2500; ++i) values[i] = i < 2200 ? (i % 2 == 0 ? 1.0 : 10.0) : 0.001;
  MainState st = StateWithChargeabilities(values);
  st.data.Sources[0].appObs[5] = NoValue;  // skipped, not counted
  const arofdoubleM taken = IPScaleValues(st.data.Sources, 1);
  ASSERT_EQ(taken.Length(), kMaxCoefficientValues);
  for (const double v : taken) EXPECT_TRUE(v == 1.0 || v == 10.0);
  // In resistivity mode the chargeabilities wait in the twin slots.
  EXPECT_EQ(IPScaleValues(st.data.Sources, 0).Length(), 0);
  // In polarizability mode the resistances are read from resObsAlt. Only this slot is filled, so
  // one value comes back, and its negative sign is kept.
  st.data.Sources[0].resObsAlt[0] = -4.0;
  const arofdoubleM resistances = ResistanceScaleValues(st.data.Sources, 1);
  ASSERT_EQ(resistances.Length(), 1);
  EXPECT_EQ(resistances[0], -4.0);
}

TEST_F(InversionMenuCommands, SubiterNumberTakesWholeNumbersFromThreeToTen) {
  struct Case {
    std::optional<std::string> answer;
    int count;
  };
  // Both limits, 3 and 10, are accepted, and a refused or cancelled answer leaves the 7. Fractions
  // are rounded with halves going to the even number, so 4.5 gives 4 and "5,5", with a comma as
  // decimal sign, gives 6.
  const Case cases[] = {{"5", 5},   {"10", 10},        {"3", 3},   {"NaN", 7},
                        {"-5", 7},  {"1e9", 7},        {"2", 7},   {"11", 7},
                        {"abc", 7}, {std::nullopt, 7}, {"4.5", 4}, {"5,5", 6}};
  for (const Case& c : cases) {
    MainState st;
    ASSERT_EQ(st.inversion.InternalIterations, 7);
    messages.InputNext(c.answer);
    AskInternalIterations(st);
    EXPECT_EQ(st.inversion.InternalIterations, c.count) << c.answer.value_or("Cancel");
  }
}

TEST_F(InversionMenuCommands, StaticShiftFactorAcceptsNumbersNotAboveSix) {
  struct Case {
    int mode;
    const char* answer;
    double factor;
  };
  // 3.0 is the factor of a fresh state and stays when the answer is refused: "7" is above 6 and
  // "x" is no number. There is no check for negative values, so -1 is taken.
  const Case cases[] = {{1, "7", 3.0}, {2, "-1", -1.0}, {1, "6", 6.0}, {2, "x", 3.0}};
  for (const Case& c : cases) {
    MainState st;
    messages.InputNext(c.answer);
    SetStaticShiftMode(st, c.mode);
    EXPECT_EQ(st.inversionMenus.StaticShiftMode, c.mode) << c.answer;  // changed anyway
    EXPECT_EQ(st.inversionMenus.StaticShiftFactor, c.factor) << c.answer;
  }
  MainState st;
  st.inversionMenus.StaticShiftMode = 2;
  // Starts a new log, so that the check below sees only what the last call asks.
  messages.Reset();
  SetStaticShiftMode(st, 0);
  EXPECT_EQ(st.inversionMenus.StaticShiftMode, 0);
  EXPECT_TRUE(messages.Log().empty());  // "Not suppress" asks nothing
}

TEST(TakePushingFactor, PositiveNumbersUpToThousand) {
  // 1000 is still accepted and 0 is not. The 2.0 is the factor held before the call, which a
  // refused text leaves as it was.
  const std::pair<const char*, double> cases[] = {{"5", 5.0}, {"1000", 1000.0}, {"1001", 2.0},
                                                  {"0", 2.0}, {"-3", 2.0},      {"abc", 2.0}};
  for (auto [text, expected] : cases) {
    double factor = 2.0;
    TakePushingFactor(text, factor);
    EXPECT_EQ(factor, expected) << text;
  }
}

TEST(CollectHistogramValues, ModelRowByRowAndTheSetData) {
  // The outer index is the column: three columns of two cells. Reading row by row therefore gives
  // 1, 3, 5 and then 2, 4, 6.
  const ararofdoubleM grid{arofdoubleM{1, 2}, arofdoubleM{3, 4}, arofdoubleM{5, 6}};
  source s = RecordWithReceivers(3, 1.0);
  // Slot 1 is not filled, and the data list closes up over it to 10 and 30.
  s.appObs[0] = 10.0;
  s.appObs[2] = 30.0;
  const HistogramValues v = CollectHistogramValues(grid, Asource{s});
  EXPECT_EQ(std::vector<double>(v.model.begin(), v.model.end()),
            (std::vector<double>{1, 3, 5, 2, 4, 6}));
  EXPECT_EQ(std::vector<double>(v.data.begin(), v.data.end()), (std::vector<double>{10, 30}));
}

}  // namespace
}  // namespace qv
