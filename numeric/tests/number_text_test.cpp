/*
 * Checks number parsing, number formatting, and the splitting and joining of number lists against
 * tables of cases. Each table is walked by a Check function that attaches the current case to any
 * failure through SCOPED_TRACE. The checks are free functions because the plain tests call them
 * one by one, while CheckEverything runs them together under another locale. Two fixtures change
 * process-wide state, the program's decimal separator and the locale, and must put it back for the
 * tests that follow.
 */
#include "numeric/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <string>
#include <vector>

#include "numeric/number_text_plain.h"

namespace qv {
namespace {

// Each check runs once in the default locale and once more under a locale whose
// decimal separator is a comma, which must change nothing.

struct ReadCase {
  const char* text;
  double lower;
  double upper;
  // Decides whether a number equal to a limit passes: 10 within 1 to 10 gives 10 when set and
  // NoValue when not.
  bool inclusive;
  double expected;
};

// NoValue marks text that is not a number. A point or an exponent mark is enough to count as one
// even without digits, so "." and "E5" read as 0, whereas a bare sign does not. Overflow gives
// NoValue but underflow gives 0: "0.00001e-320" is 1e-325, too small for a double.
const ReadCase kReadCases[] = {
    // no limits
    {"1,5", 0, 0, false, 1.5},
    {" 2", 0, 0, false, 2},
    {"   -7.25", 0, 0, false, -7.25},
    {"2 ", 0, 0, false, NoValue},
    {"\t2", 0, 0, false, NoValue},  // only blanks may lead
    {"", 0, 0, false, NoValue},
    {"   ", 0, 0, false, NoValue},
    {".", 0, 0, false, 0},
    {"E5", 0, 0, false, 0},
    {"-.e-3", 0, 0, false, 0},
    {"abc", 0, 0, false, NoValue},
    {"1e3", 0, 0, false, 1000},
    {"-2.5E-2", 0, 0, false, -0.025},
    {"1e+02", 0, 0, false, 100},
    {"1,5e1", 0, 0, false, 15},
    {"+4", 0, 0, false, 4},
    {"+.5", 0, 0, false, 0.5},
    {"3.", 0, 0, false, 3},
    {"+", 0, 0, false, NoValue},
    {"-", 0, 0, false, NoValue},
    {"--1", 0, 0, false, NoValue},
    {"1,5,3", 0, 0, false, NoValue},  // only the first comma is a point
    {"1.5,3", 0, 0, false, NoValue},
    {"1.5.3", 0, 0, false, NoValue},
    {"1e", 0, 0, false, NoValue},
    {"1e+", 0, 0, false, NoValue},
    {"12a", 0, 0, false, NoValue},
    {"0x10", 0, 0, false, NoValue},
    {"inf", 0, 0, false, NoValue},
    {"nan", 0, 0, false, NoValue},
    {"1e400", 0, 0, false, NoValue},  // beyond a double
    {"-1e400", 0, 0, false, NoValue},
    {"1e-400", 0, 0, false, 0},  // below the smallest double
    {"0.00001e-320", 0, 0, false, 0},
    {"1e99999999999999999999", 0, 0, false, NoValue},
    // limits
    {"0", 0, 10, false, 0},  // a lower limit of 0 does not apply
    {"-3", 0, 10, false, -3},
    {"5", -10, 0, false, 5},  // nor an upper limit of 0
    {"10", 1, 10, false, NoValue},
    {"10", 1, 10, true, 10},
    {"1", 1, 10, false, NoValue},
    {"1", 1, 10, true, 1},
    {"0,5", 1, 10, true, NoValue},
    {"11", 1, 10, true, NoValue},
    {"-5", 1, 1, false, -5},  // equal limits: no check
    {"abc", 1, 10, true, NoValue},
    {"10.0000000000000000001", 1, 10, false, NoValue},  // compared after rounding
    {"10.0000000000000000001", 1, 10, true, 10},
};

void CheckReading() {
  for (const ReadCase& c : kReadCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" [" << c.lower << ", " << c.upper
                                    << "] inclusive " << c.inclusive);
    // Both readers must agree on every case. Since 0 == -0, the sign of a zero, as in "-.e-3", is
    // not checked.
    EXPECT_EQ(StrToValue(c.text, c.lower, c.upper, c.inclusive), c.expected);
    EXPECT_EQ(StrToFloatInRange(c.text, c.lower, c.upper, c.inclusive), c.expected);
  }
}

struct FormatCase {
  double value;
  int decimals;
  // When set, decimals is counted on top of the place of the first non-zero digit, with at least
  // one place added. So 0.00123 with 1 gets 3 + 1 = 4 places, "0.0012", and 3.14159 with 0 still
  // gets one, "3.1".
  bool relative;
  const char* formatValue;
  const char* floatToStrDigits;
};

// The two writers differ in two ways. FormatValue prints NoValue as "*" and whole numbers without
// decimals, while FloatToStrDigits treats NoValue as the ordinary number it is and keeps the
// decimals. The last literal cannot be held by a double and becomes ...992 before either function
// sees it.
const FormatCase kFormatCases[] = {
    {NoValue, 2, false, "*", "123456789.00"},
    {3.0, 0, false, "3", "3"},
    {3.0, 4, true, "3", "3.00000"},
    {-7.0, 2, false, "-7", "-7.00"},
    {0.0, 2, false, "0", "0.00"},
    {3.14159, 0, true, "3.1", "3.1"},
    {0.0123, 0, true, "0.01", "0.01"},
    {-0.5, 1, true, "-0.50", "-0.50"},
    {0.05, 0, true, "0.05", "0.05"},
    {0.001, 0, true, "0.001", "0.001"},
    {0.00123, 1, true, "0.0012", "0.0012"},
    {1.5, 2, false, "1.50", "1.50"},
    {2.675, 0, false, "3", "3"},
    {1234567.891, 1, false, "1234567.9", "1234567.9"},
    {-0.001, 2, false, "0.00", "0.00"},                                      // no "-0.00"
    {1e20, 1, false, "100000000000000000000.0", "100000000000000000000.0"},  // beyond int64
    {-9007199254740993.0, 1, false, "-9007199254740992", "-9007199254740992.0"},
};

void CheckFormatting() {
  for (const FormatCase& c : kFormatCases) {
    SCOPED_TRACE(testing::Message()
                 << c.value << " decimals " << c.decimals << " relative " << c.relative);
    EXPECT_EQ(FormatValue(c.value, c.decimals, c.relative), c.formatValue);
    EXPECT_EQ(FloatToStrDigits(c.value, c.decimals, c.relative), c.floatToStrDigits);
  }
}

struct GeneralCase {
  double value;
  // Counts significant digits, not decimals: 123.456 with 3 gives "123".
  int digits;
  const char* text;
};

// Fixed notation is used while the rounded integer part fits into the digits and the value is not
// below 0.00001. Otherwise the exponent form appears, with its exponent padded to as many places
// as digits, up to four: "E-07" for 2, "E+003" for 3, "E+0300" for 8. The choice follows rounding,
// so 999.96 with 4 digits becomes "1000" and still fits.
const GeneralCase kGeneralCases[] = {
    {NoValue, 4, "*"},         {0.0, 5, "0"},
    {1.5, 4, "1.5"},           {-2.5, 3, "-2.5"},
    {100, 4, "100"},           {123.456, 3, "123"},
    {0.1, 15, "0.1"},          {1.0 / 3.0, 4, "0.3333"},
    {12346, 4, "1.235E+0004"},  // five integer digits do not fit four
    {1234.5, 3, "1.23E+003"},  {999.96, 4, "1000"},
    {99999.6, 5, "1E+0005"},  // rounding adds the sixth integer digit
    {0.00001, 4, "0.00001"},   {0.0000123, 6, "0.0000123"},
    {0.000001, 4, "1E-0006"},  {-1.5e-7, 2, "-1.5E-07"},
    {2.5e300, 8, "2.5E+0300"},
};

void CheckGeneralFormat() {
  for (const GeneralCase& c : kGeneralCases) {
    SCOPED_TRACE(testing::Message() << c.value << " digits " << c.digits);
    EXPECT_EQ(ValueToText(c.value, c.digits), c.text);
  }
}

struct LabelCase {
  std::vector<double> values;
  int index;
  // Multiplies the value before it is written: 2 with a factor of 1000 is labelled "2000".
  double factor;
  const char* label;
};

// In these labels the caret means "times ten to the power", so "2^-9" is 2e-9 and "5^-1" is 0.5.
// The number of decimals depends on the other values in the array: 2 is "2" between 1 and 3 but
// "2." between 1.5 and 2.5.
const LabelCase kLabelCases[] = {
    {{0, 1, 2}, 0, 5, "0"},
    {{1, 2, 3}, 1, 1, "2"},
    {{1, 2, 3}, 1, 1000, "2000"},
    {{10, 20, 40}, 2, 1, "40"},
    {{0.1, 0.2, 0.3}, 2, 1, "0.3"},
    {{0.1, 0.2, 0.3}, 0, 0.1, "0.01"},
    {{0.12, 0.2, 0.3}, 0, 1, "0.12"},
    {{1.5, 1.75, 2.5}, 0, 1, "1.5"},
    {{1.5, 2, 2.5}, 1, 1, "2."},  // one zero of "2.0" goes; the point stays
    {{1.5, 1.55, 2}, 1, 1, "1.55"},
    {{0.004}, 0, 1, "0.004"},
    {{0.004}, 0, 1000, "4.0"},  // two zeros go at most
    {{250}, 0, 1, "250"},
    // Longer than 7 characters: the shorter exponent form.
    {{1e-9, 2e-9, 3e-9}, 1, 1, "2^-9"},
    {{-1.5e-8, -1e-8}, 0, 1, "-1.5^-8"},
    {{2e7, 3e7}, 0, 1, "2^7"},
    {{0.5, 0.500000002}, 0, 1, "5^-1"},
    {{0.5, 0.500000002}, 1, 1, "0.500000002"},
    // unless the exponent form, with fewer digits, would name another number
    {{12345678, 22345678}, 1, 1, "22345678"},
    {{1.1e7, 1.2e7, 1.3e7}, 1, 1, "12000000"},
    {{1, 2}, 5, 1, ""},  // no such element
};

void CheckLabels() {
  for (const LabelCase& c : kLabelCases) {
    SCOPED_TRACE(testing::Message()
                 << "index " << c.index << " factor " << c.factor << " label " << c.label);
    EXPECT_EQ(FormatValueByNeighbours(arofdoubleM::FromVector(c.values), c.index, c.factor),
              c.label);
  }
}

struct DoublesSplitCase {
  const char* text;
  // Number of leading fields to pass over, counted before unreadable ones are dropped.
  int skip;
  std::vector<double> doubles;
  // Listed apart from the doubles because the integer splitters round half to even (2.5 to 2, 3.5
  // to 4) and drop what does not fit, so the two lists can differ in length.
  std::vector<int> ints;
};

// A lone point or comma is left out of the doubles but read as 0 by the integer splitters, which
// is why "1 , 2" gives two doubles and three integers.
const DoublesSplitCase kNumberSplitCases[] = {
    {"1 \t2  x\t3,5", 0, {1, 2, 3.5}, {1, 2, 4}},
    {"1 \t2  x\t3,5", 2, {3.5}, {4}},  // the field x counts
    {"1 2  ", 0, {1, 2}, {1, 2}},
    {"\t 1\t\t", 0, {1}, {1}},
    {"2.5 3.5 .", 0, {2.5, 3.5}, {2, 4, 0}},
    {"1 , 2", 0, {1, 2}, {1, 0, 2}},  // a lone comma is a lone point once replaced
    {"-2.5 -3.5 0.5 1,49", 0, {-2.5, -3.5, 0.5, 1.49}, {-2, -4, 0, 1}},
    {"1e3 -2.5E-2 +4 E5", 0, {1000, -0.025, 4, 0}, {1000, 0, 4, 0}},
    {"1,5,3 7 + -", 0, {7}, {7}},
    {"1e10 -3e9 2147483647 -2147483648",
     0,
     {1e10, -3e9, 2147483647, -2147483648.0},
     {2147483647, -2147483647 - 1}},  // out of the integer range: left out
    {"1 2", 5, {}, {}},
    {"", 0, {}, {}},
    {" \t ", 0, {}, {}},
};

void CheckNumberSplitting() {
  for (const DoublesSplitCase& c : kNumberSplitCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" skip " << c.skip);
    EXPECT_EQ(SplitToDoubles(c.text, c.skip).ToVector(), c.doubles);
    const std::vector<int> ints(c.ints.begin(), c.ints.end());
    const arofintM split = SplitToInts(c.text, c.skip);
    EXPECT_EQ(std::vector<int>(split.begin(), split.end()), ints);
    // The plain variant has to give the same integers, so it is held to the same expected list.
    const arofintM plain = SplitToIntsPlain(c.text, c.skip);
    EXPECT_EQ(std::vector<int>(plain.begin(), plain.end()), ints);
  }
}

struct StringSplitCase {
  // The three string splitters share this signature, so a single table can drive them.
  arofstrM (*split)(std::string_view, int);
  const char* text;
  int skip;
  std::vector<std::string> fields;
};

// SplitToStrings parts at blanks and tabs, the others at their own separator alone, so "z\t" keeps
// its tab in a comma split. Empty fields are dropped and do not count towards skip: in "\ta b\tc"
// a skip of 1 passes over "a b".
const StringSplitCase kStringSplitCases[] = {
    {SplitToStrings, "  a b  ", 0, {"a", "b"}},
    {SplitToStrings, "a\t \tb c", 1, {"b", "c"}},
    {SplitToStrings, "    ", 0, {}},
    {SplitToStrings, "", 0, {}},
    {SplitToStrings, "x,1 y", 0, {"x,1", "y"}},
    {SplitTabFields, "a b\t\tc d\t", 0, {"a b", "c d"}},
    {SplitTabFields, "\ta b\tc", 1, {"c"}},
    {SplitCommaFields, ",a,,b,", 0, {"a", "b"}},
    {SplitCommaFields, "x y,z\t", 0, {"x y", "z\t"}},
    {SplitCommaFields, ",,,", 0, {}},
};

void CheckStringSplitting() {
  for (const StringSplitCase& c : kStringSplitCases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" skip " << c.skip);
    EXPECT_EQ(c.split(c.text, c.skip).ToVector(), c.fields);
  }
}

void CheckOtherSplittersAndJoiners() {
  // Seven fields give six values, as x is no number, and 0.4 rounds to 0. That 256 is false
  // although it is not zero fits a test of the low byte alone.
  const arofboolM bools = SplitToBools("0 1 2 256 -1 x 0.4", 0);
  EXPECT_EQ(bools.ToVector(), (std::vector<bool>{false, true, true, false, true, false}));

  // The skip of 1 passes over the "c"; the remaining numbers are taken in pairs as re and im.
  const arofcomplexM pairs = SplitToComplexes("c 1 2 3,5 -4 5", 1);
  ASSERT_EQ(pairs.Length(), 2);  // the odd last number is dropped
  EXPECT_EQ(pairs[0].re, 1);
  EXPECT_EQ(pairs[0].im, 2);
  EXPECT_EQ(pairs[1].re, 3.5);
  EXPECT_EQ(pairs[1].im, -4);

  // Elements are written as by FormatValue, so the whole number 1 gets no decimals. The lead text
  // goes in front unchanged, which means a caller who wants a blank after it must include one.
  EXPECT_EQ(DoublesToText({1, 2.5}, "", 1, false), "1 2.5");
  EXPECT_EQ(DoublesToText({NoValue, -0.5, 0.05}, "rho: ", 1, true), "rho: * -0.50 0.050");
  // An empty array yields just the lead text, without a trailing blank.
  EXPECT_EQ(DoublesToText({}, "lead", 2, false), "lead");
  EXPECT_EQ(IntsToText({1, -2, 30}, "n "), "n 1 -2 30");
  EXPECT_EQ(IntsToText({}, ""), "");
  EXPECT_EQ(BoolsToText({true, false, true}, "#"), "#1 0 1");
  EXPECT_EQ(ComplexesToText({{1, 2}, {0.25, -1}}, "z ", 2, false), "z 1 2 0.25 -1");
  // The general joiner follows the rules of ValueToText, including "*" for NoValue and the
  // three-place exponent for 3 digits.
  EXPECT_EQ(DoublesToTextGeneral({1.5, NoValue, 1e-7}, "", 3), "1.5 * 1E-007");

  // What the joiners write, the splitters read back.
  const arofdoubleM values{0.125, -3, 1e-3, 42.5};
  // Three decimals hold each of these values exactly, 0.001 being the tightest, so the round trip
  // can be compared without a tolerance.
  EXPECT_EQ(SplitToDoubles(DoublesToText(values, "", 3, false), 0).ToVector(), values.ToVector());
  // The lead "x " becomes a field of its own, hence the skip of 1.
  EXPECT_EQ(SplitToDoubles(DoublesToTextGeneral(values, "x ", 6), 1).ToVector(), values.ToVector());
}

// Gathers the checks for the locale test below. A new Check function has to be added here as well,
// or it will run in the default locale alone.
void CheckEverything() {
  CheckReading();
  CheckFormatting();
  CheckGeneralFormat();
  CheckLabels();
  CheckNumberSplitting();
  CheckStringSplitting();
  CheckOtherSplittersAndJoiners();
}

TEST(NumberText, ReadsNumbersAndAppliesLimits) {
  CheckReading();
}
TEST(NumberText, FormatsFixedAndIntegralValues) {
  CheckFormatting();
}
TEST(NumberText, FormatsGeneralValues) {
  CheckGeneralFormat();
}
TEST(NumberText, LabelsScaleValuesByTheirNeighbours) {
  CheckLabels();
}
TEST(NumberText, SplitsNumbers) {
  CheckNumberSplitting();
}
TEST(NumberText, SplitsStrings) {
  CheckStringSplitting();
}
TEST(NumberText, SplitsBoolsAndComplexesAndJoinsArrays) {
  CheckOtherSplittersAndJoiners();
}

// The program-wide separator applies to the general format alone; labels and the
// other writers keep the point, and the readers take either.
class WithCommaSeparator : public testing::Test {
 protected:
  void SetUp() override { SetProgramDecimalSeparator(','); }
  // The separator outlives the test, so leaving the comma in place would change the general format
  // in later tests of the same process.
  void TearDown() override { SetProgramDecimalSeparator('.'); }
};

TEST_F(WithCommaSeparator, GeneralFormatUsesItAndReadsBack) {
  EXPECT_EQ(ValueToText(1.5, 4), "1,5");
  EXPECT_EQ(ValueToText(-1.25e-7, 3), "-1,25E-007");
  // 0.00002 is not below the 0.00001 bound, so it stays in fixed notation, now with a comma.
  EXPECT_EQ(ValueToText(0.00002, 3), "0,00002");
  EXPECT_EQ(StrToValue(ValueToText(0.00002, 3), 0, 0, false), 0.00002);
  EXPECT_EQ(DoublesToTextGeneral({2.5, 3}, "", 4), "2,5 3");
  // Lists are parted by blanks, so a comma inside a number stays unambiguous when read back.
  EXPECT_EQ(SplitToDoubles(DoublesToTextGeneral({2.5, 3}, "", 4), 0).ToVector(),
            (std::vector<double>{2.5, 3}));
  EXPECT_EQ(FormatValue(2.5, 1, false), "2.5");
  EXPECT_EQ(FormatValueByNeighbours({-1.5e-8, -1e-8}, 0, 1), "-1.5^-8");
}

// Sets the first German or Russian locale the machine has, for the C library and
// for C++ streams, and restores the previous ones afterwards.
class UnderCommaLocale : public testing::Test {
 protected:
  void SetUp() override {
    // Passing nullptr only queries the locale. The returned text may be overwritten by the next
    // setlocale call, so it is kept as a string.
    savedC_ = std::setlocale(LC_ALL, nullptr);
    savedGlobal_ = std::locale();
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "ru_RU.UTF-8", "ru_RU.utf8",
                             "ru_RU", "de_DE.ISO-8859-1", "ru_RU.CP1251"}) {
      // Locale names differ between systems, and std::locale throws for one it does not know; the
      // loop then tries the next.
      try {
        std::locale::global(std::locale(name));
      } catch (const std::runtime_error&) {
        continue;
      }
      // std::locale::global sets the C locale as well.
      if (std::localeconv()->decimal_point[0] == ',') {
        // Reached only when the C library really reports a comma, since a locale of this name
        // might be set up differently. Returning here leaves it active for the test body.
        name_ = name;
        return;
      }
    }
    // An earlier candidate may have been installed and then rejected for its separator, so the
    // saved state is put back before skipping. TearDown restores again, which changes nothing.
    Restore();
    GTEST_SKIP() << "no German or Russian locale is installed";
  }
  void TearDown() override { Restore(); }

  void Restore() {
    // The C++ locale goes first because setting it can also change the C locale; the setlocale
    // call after it then has the last word.
    std::locale::global(savedGlobal_);
    std::setlocale(LC_ALL, savedC_.c_str());
  }

  // Accessible to the test body, which adds the chosen locale to failure messages.
  std::string name_;

 private:
  std::string savedC_;
  std::locale savedGlobal_;
};

TEST_F(UnderCommaLocale, EverythingHoldsUnchanged) {
  SCOPED_TRACE(name_);
  CheckEverything();
}

}  // namespace
}  // namespace qv
