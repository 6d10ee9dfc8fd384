#include "mainwindow/query_dialog.h"

#include <clocale>
#include <string>

#include "numeric/arrays.h"
#include "platform/messages.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// The dialogs without a window: every field is one input box of the scripted handler.
class QueryDialogs : public ::testing::Test {
 protected:
  void Answer(std::optional<std::string> text) { messages_.InputNext(std::move(text)); }
  platform::ScriptedMessages messages_;
  platform::ScopedMessageHandler scoped_{messages_};
};

TEST_F(QueryDialogs, CuttingAngleQuery) {
  struct Case {
    std::optional<std::string> answer;  // nullopt: Cancel
    bool changed;
    double angle;
  };
  const Case cases[] = {
      {"90", false, 40.0},                         // above the bound 85
      {"45,5", true, 45.5},                        // a decimal comma
      {"45.5", true, 45.5}, {"85", true, 85.0},    // the bounds themselves are allowed
      {"1", true, 1.0},     {"0.5", false, 40.0},  // below the bound 1
      {"abc", false, 40.0}, {"", false, 40.0},    {std::nullopt, false, 40.0},
  };
  for (const Case& c : cases) {
    double angle = 40.0;
    Answer(c.answer);
    EXPECT_EQ(
        AskNumber("Set cutting angle", "Angle,deg",
                  "Cutting angle in degree from left and right side of model", 85, 1, angle, 1),
        c.changed)
        << c.answer.value_or("<cancel>");
    EXPECT_EQ(angle, c.angle) << c.answer.value_or("<cancel>");
  }
  ASSERT_FALSE(messages_.Log().empty());
  EXPECT_EQ(messages_.Log().back().text, "Angle,deg");
}

TEST_F(QueryDialogs, IntegerQuery) {
  struct Case {
    std::string answer;
    bool changed;
    std::int32_t value;
  };
  const Case cases[] = {
      {"7", true, 7},   {"31", false, 1},  // DisplayEvery: 1 .. 30
      {"2.5", true, 2},                    // rounded half to even
      {"3.5", true, 4}, {"1", false, 1},   // unchanged
      {"x", false, 1},
  };
  for (const Case& c : cases) {
    std::int32_t every = 1;
    Answer(c.answer);
    EXPECT_EQ(AskNumber("Display every", "N",
                        "If pseudosection has a lot of points you can reduce amount to plot", 30, 1,
                        every),
              c.changed)
        << c.answer;
    EXPECT_EQ(every, c.value) << c.answer;
  }
  // Without bounds a number no integer can hold is no answer.
  std::int32_t n = 5;
  Answer("1e12");
  EXPECT_FALSE(AskNumber("N", "N", "", NoValue, NoValue, n));
  EXPECT_EQ(n, 5);
}

TEST_F(QueryDialogs, OneSidedBounds) {
  double v = 1.0;
  Answer("-5");  // no lower bound
  EXPECT_TRUE(AskNumber("c", "v", "", 10, NoValue, v, 1));
  EXPECT_EQ(v, -5.0);
  Answer("11");
  EXPECT_FALSE(AskNumber("c", "v", "", 10, NoValue, v, 1));
  EXPECT_EQ(v, -5.0);
}

TEST_F(QueryDialogs, UntouchedFieldKeepsItsValue) {
  // The field shows 0.12; leaving it as it is must not round the value.
  double v = 0.123456;
  QueryDialog dialog;
  CreateQueryDialog(dialog, "c");
  AddQueryField(dialog, "v", "", NoValue, NoValue, v, 1);
  ASSERT_EQ(dialog.fields[0].text, "0.12");
  // With no answer given the input box returns the shown text.
  EXPECT_FALSE(ReadQueryFields(dialog, true));
  EXPECT_EQ(v, 0.123456);
}

TEST_F(QueryDialogs, SeveralFieldsAndTheNoValueMark) {
  std::int32_t x = 8, z = 4;
  double r = 2.0;
  std::string name = "old";
  QueryDialog dialog;
  CreateQueryDialog(dialog, "Average window");
  AddQueryField(dialog, "X wnd", "Numb of cells in X direction", 30, 1, x);
  AddQueryField(dialog, "Z wnd", "Numb of cells in Z direction", 30, 1, z);
  AddQueryField(dialog, "r", "", NoValue, NoValue, r, 2);
  AddQueryField(dialog, "name", "", name);
  Answer("10");
  Answer("4");
  Answer("none");  // no number: the mark, as the flag asks
  Answer("new");
  EXPECT_TRUE(ReadQueryFields(dialog, true));
  EXPECT_EQ(x, 10);
  EXPECT_EQ(z, 4);
  EXPECT_EQ(r, NoValue);
  EXPECT_EQ(name, "new");
  EXPECT_TRUE(dialog.fields.empty());  // done with

  // Without the flag the same answer leaves the value.
  r = 2.0;
  Answer("none");
  EXPECT_FALSE(AskNumber("c", "r", "", NoValue, NoValue, r, 2));
  EXPECT_EQ(r, 2.0);
}

TEST_F(QueryDialogs, MinMaxQuery) {
  struct Case {
    const char* min;
    const char* max;
    bool storeNoValue;
    bool accepted;
    double minimum, maximum;
  };
  const Case cases[] = {
      {"10", "5", false, false, 1, 2},  // min above max: both restored
      {"10", "5", true, false, 1, 2},   // also with the flag when both are set
      {"2", "8", false, true, 2, 8},          {"1", "2", false, false, 1, 2},  // nothing changed
      {"x", "0.5", true, true, NoValue, 0.5},  // an unset minimum with the flag
      {"x", "0.5", false, false, 1, 2},        // min 1 stays, above max 0.5: refused
      {"-3", "-1", false, true, -3, -1},
  };
  for (const Case& c : cases) {
    double minimum = 1, maximum = 2;
    Answer(c.min);
    Answer(c.max);
    EXPECT_EQ(AskMinMax("Colorbar range", 1, c.storeNoValue, NoValue, NoValue, maximum, minimum),
              c.accepted)
        << c.min << " " << c.max << " " << c.storeNoValue;
    EXPECT_EQ(minimum, c.minimum) << c.min << " " << c.max;
    EXPECT_EQ(maximum, c.maximum) << c.min << " " << c.max;
  }
  const auto& log = messages_.Log();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0].text, "min");
  EXPECT_EQ(log[1].text, "max");

  std::int32_t lo = 1, hi = 2;
  Answer("10");
  Answer("5");
  EXPECT_FALSE(AskMinMax("Levels", false, 30, 1, hi, lo));
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 2);
  Answer("10");
  Answer("5");
  EXPECT_TRUE(AskMinMax("Levels", true, 30, 1, hi, lo));  // integers: the flag lets it pass
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 5);
}

TEST_F(QueryDialogs, PointIsReadWhateverTheLocale) {
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale";
  double v = 1.0;
  Answer("0.5");
  const bool changed = AskNumber("c", "v", "", NoValue, NoValue, v, 1);
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_TRUE(changed);
  EXPECT_EQ(v, 0.5);
}

}  // namespace
}  // namespace qv
