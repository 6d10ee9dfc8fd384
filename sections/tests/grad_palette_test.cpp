/*
 * Checks the colour ramps of TGradPalette and the text and file forms a palette is stored in.
 * SetTicks fills the parallel colour and position arrays, BuildColorTable spreads them over a
 * table, and the packed integers that come out are compared with values worked by hand or with
 * TableByFormula, a second calculation in whole numbers. Tests of refused input take
 * PaletteToString before and after the load, so a failed load has to leave the palette as it was.
 * Each test builds its own palettes, so no test depends on another having run first.
 */
#include "platform/tests/test_paths.h"
#include "sections/grad_palette.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "sections/palette_files.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Red sits in the lowest byte, so 255 is red, 65280 green and 16711680 blue in the text and file
// tests below. Arguments are not masked: a channel outside 0 to 255 would spill into its
// neighbours.
constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}
constexpr std::int32_t kBlack = 0, kWhite = Rgb(255, 255, 255);

// Replaces both tick arrays and leaves Stepped, StepCount and AllowSteps alone, so a test may set
// those before or after. The two lists are sized separately and must be given equally long to make
// a palette with one position per colour.
void SetTicks(TGradPalette& p, std::initializer_list<std::int32_t> colors,
              std::initializer_list<double> positions) {
  p.TickColors = arofintM(static_cast<int>(colors.size()));
  p.TickPositions = arofdoubleM(static_cast<int>(positions.size()));
  int i = 0;
  for (auto c : colors) p.TickColors[i++] = c;
  i = 0;
  for (auto x : positions) p.TickPositions[i++] = x;
}

TEST(GradPalette, NewPaletteHasNoTicksAndSixteenContinuousSteps) {
  TGradPalette p;
  EXPECT_EQ(p.TickColors.Length(), 0);
  EXPECT_FALSE(p.Stepped);
  EXPECT_EQ(p.StepCount, 16);
  EXPECT_TRUE(p.AllowSteps);
  // The argument is the index of the last entry, not the number of entries, hence 6 for 5.
  EXPECT_EQ(p.BuildColorTable(5).Length(), 6);  // all black, and no crash
}

TEST(GradPalette, TwoTicksRampLinearlyPerChannel) {
  TGradPalette p;
  SetTicks(p, {Rgb(0, 100, 200), Rgb(200, 100, 0)}, {0, 100});
  const arofintM t = p.BuildColorTable(4);
  ASSERT_EQ(t.Length(), 5);
  EXPECT_EQ(t[0], Rgb(0, 100, 200));
  // Entry 1 of 4 lies a quarter of the way along: red 0 + 200/4 = 50, blue 200 - 200/4 = 150, and
  // green stays at 100 because both ticks have it.
  EXPECT_EQ(t[1], Rgb(50, 100, 150));
  EXPECT_EQ(t[2], Rgb(100, 100, 100));
  EXPECT_EQ(t[4], Rgb(200, 100, 0));
}

TEST(GradPalette, MiddleTickColourSitsExactlyInTheMiddleEntry) {
  TGradPalette p;
  const std::int32_t a = Rgb(0, 0, 255), b = Rgb(10, 200, 30), c = Rgb(255, 0, 0);
  SetTicks(p, {a, b, c}, {0, 50, 100});
  const arofintM t = p.BuildColorTable(10);
  ASSERT_EQ(t.Length(), 11);
  EXPECT_EQ(t[0], a);
  EXPECT_EQ(t[5], b);
  EXPECT_EQ(t[10], c);
  EXPECT_EQ(t[1], Rgb(2, 40, 210));  // 1/5 of the way from a to b, rounded
}

TEST(GradPalette, FourStepsFromBlackToWhite) {
  TGradPalette p;
  SetTicks(p, {kBlack, kWhite}, {0, 100});
  p.Stepped = true;
  p.StepCount = 4;
  const arofintM t = p.BuildColorTable(100);
  ASSERT_EQ(t.Length(), 101);
  // The steps carry the colours at 0, 1/4 (rounded from 1/3), 3/4 (from 2/3) and 1 of
  // the scale: 255/4 = 63.75 and 3·255/4 = 191.25.
  for (int i = 0; i <= 100; ++i) {
    // Each step covers 25 entries. Entry 100 would begin a fifth step, but it belongs to the
    // fourth, so the last step has 26 entries.
    const int expected = i < 25 ? 0 : i < 50 ? 64 : i < 75 ? 191 : 255;
    EXPECT_EQ(t[i], Rgb(expected, expected, expected)) << "entry " << i;
  }
}

TEST(GradPalette, EightTicksInFourStepsShowTicksOneTwoFourAndFive) {
  TGradPalette p;
  // The colours are simply the tick numbers 1 to 8, so a table entry tells directly which tick it
  // was taken from. With 8 entries and 4 steps each step is two entries wide.
  SetTicks(p, {1, 2, 3, 4, 5, 6, 7, 8}, {0, 10, 20, 30, 40, 50, 60, 100});
  p.Stepped = true;
  p.StepCount = 4;
  const arofintM t = p.BuildColorTable(7);
  EXPECT_EQ(t[0], 1);
  EXPECT_EQ(t[2], 2);
  EXPECT_EQ(t[4], 4);
  EXPECT_EQ(t[7], 5);
}

TEST(GradPalette, StepsAreIgnoredWhenNotAllowed) {
  TGradPalette p;
  p.AllowSteps = false;
  SetTicks(p, {kBlack, kWhite}, {0, 100});
  p.Stepped = true;
  p.StepCount = 2;
  // Had the two steps been used, entry 1 would lie in the first of them and be black.
  EXPECT_EQ(p.BuildColorTable(4)[1], Rgb(64, 64, 64));  // continuous 63.75
}

TEST(GradPalette, DescendingPositionsAreSpacedEvenlyNotSorted) {
  TGradPalette p;
  SetTicks(p, {1, 2, 3}, {100, 50, 0});
  // Only the positions are rewritten: three ticks get 100/2 = 50 between them, and colour 1 moves
  // from 100 to 0 because the order of the colours is kept.
  p.EnsureTickPositions();
  EXPECT_EQ(p.TickColors[0], 1);
  EXPECT_DOUBLE_EQ(p.TickPositions[0], 0);
  EXPECT_DOUBLE_EQ(p.TickPositions[1], 50);
  EXPECT_DOUBLE_EQ(p.TickPositions[2], 100);
}

TEST(GradPalette, OddPalettesDoNotCrash) {
  TGradPalette p;
  SetTicks(p, {Rgb(1, 2, 3)}, {40});
  EXPECT_EQ(p.BuildColorTable(3)[3], Rgb(1, 2, 3));  // one tick colours everything
  p.Stepped = true;
  p.StepCount = 1;
  EXPECT_EQ(p.BuildColorTable(3).Length(), 4);
  // Only the table length is checked here; the colours for ticks beyond the scale are compared in
  // the formula test below.
  SetTicks(p, {1, 2}, {-50, 250});  // positions beyond the scale
  p.Stepped = false;
  EXPECT_EQ(p.BuildColorTable(10).Length(), 11);
}

TEST(GradPalette, AssignToCopiesStepsOnlyBetweenLikePalettes) {
  TGradPalette from, like, unlike;
  ApplyPalettePreset(from, 0);
  from.Stepped = true;
  from.StepCount = 5;
  // AllowSteps is what makes the two targets differ. The one without steps still receives the
  // ticks but keeps its own Stepped and the initial count of 16.
  unlike.AllowSteps = false;
  from.AssignTo(like);
  from.AssignTo(unlike);
  EXPECT_TRUE(like.Stepped);
  EXPECT_EQ(like.StepCount, 5);
  EXPECT_FALSE(unlike.Stepped);
  EXPECT_EQ(unlike.StepCount, 16);
  EXPECT_EQ(unlike.TickColors.Length(), 4);
  unlike.TickColors[0] = 7;  // new arrays, not shared
  EXPECT_NE(from.TickColors[0], 7);
}

TEST(GradPalette, PresetsAreEvenlySpaced) {
  TGradPalette p;
  p.ApplyDefaultPreset();
  ASSERT_EQ(p.TickColors.Length(), 8);
  EXPECT_EQ(p.TickColors[0], Rgb(0, 0, 128));
  // Eight ticks leave seven gaps, so the spacing is 100/7, about 14.29.
  EXPECT_NEAR(p.TickPositions[1], 100.0 / 7, 1e-12);
  EXPECT_STREQ(PalettePresetName(6), "Res2dinv");
  ApplyPalettePreset(p, 42);  // unknown: colours kept, positions re-spaced
  EXPECT_EQ(p.TickColors.Length(), 8);
}

TEST(GradPalette, ColourAtAPositionInterpolatesBetweenTicks) {
  TGradPalette p;
  SetTicks(p, {kBlack, Rgb(200, 100, 0)}, {20, 60});
  // 40 is halfway between 20 and 60, so each channel has half of its end value.
  EXPECT_EQ(ColorAtPosition(p, 40), Rgb(100, 50, 0));
  EXPECT_EQ(ColorAtPosition(p, 10), 0);
  EXPECT_EQ(ColorAtPosition(p, 60), Rgb(200, 100, 0));
}

TEST(GradPalette, SortingKeepsTheSelectedAndDraggedTicks) {
  TGradPalette p;
  SetTicks(p, {1, 2, 3, 4}, {0, 70, 30, 100});
  int selected = 1, dragged = 2;
  // Both indices are passed by reference and follow their ticks: the tick at 70 moves from index 1
  // to 2, the one at 30 from 2 to 1. Without this a drag past a neighbour would go on with the
  // wrong tick.
  SortPaletteTicks(p, selected, dragged);
  EXPECT_EQ(p.TickColors[1], 3);
  EXPECT_EQ(p.TickColors[2], 2);
  EXPECT_EQ(selected, 2);
  EXPECT_EQ(dragged, 1);
  int none = -1;
  // -1 stands for no tick and must come back unchanged. The ticks are already in order by now, so
  // the other index has no reason to move.
  SortPaletteTicks(p, selected, none);
  EXPECT_EQ(none, -1);
}

// The table of a tick layout by the formula, worked in exact integers: d and h as the
// formula takes them, then per channel c_k + (j − d)·(c_k+1 − c_k)/(h − d) as one
// fraction, rounded half to even.
int RoundHalfEven(long long num, long long den) {
  // Division in C++ truncates towards zero, so a negative numerator leaves a negative remainder;
  // the next line turns that into floor division, for example -7/2 from -3 rest -1 into -4 rest 1.
  // The denominator must be positive.
  long long q = num / den, r = num % den;
  if (r < 0) r += den, --q;  // floor division
  // The remainder now lies in 0 to den - 1, so doubling it compares the fraction with one half
  // without leaving integers. On a tie only an odd quotient goes up: 63/2 gives 32, and 65/2 gives
  // 32 too.
  if (2 * r > den || (2 * r == den && q % 2 != 0)) ++q;
  return static_cast<int>(q);
}

arofintM TableByFormula(int length, const std::vector<std::int32_t>& colors,
                        const std::vector<double>& positions) {
  arofintM table(length + 1);
  const int n = static_cast<int>(colors.size());
  // With at least as many ticks as table entries the positions play no part and entry i takes the
  // colour of tick i. Eight ticks do this up to length 7; from length 8 on they are interpolated.
  if (n - 1 >= length) {
    for (int i = 0; i <= length; ++i) table[i] = colors[static_cast<size_t>(i)];
    return table;
  }
  for (int k = 0; k + 1 < n; ++k) {
    // Positions are percentages of the length, and floor keeps rounding downwards for negative
    // ones as well. The h of one interval is the d of the next, so the shared entry is written
    // twice and the later interval decides it.
    const long long d = static_cast<long long>(std::floor(length * positions[k] / 100));
    const long long h = static_cast<long long>(std::floor(length * positions[k + 1] / 100));
    if (h < d) continue;
    const std::int32_t a = colors[static_cast<size_t>(k)], b = colors[static_cast<size_t>(k + 1)];
    // Only the loop is cut to the table, while d and h keep their true values so that the slope is
    // unchanged. For ticks at -20 and 130 and length 10, d is -2 and h is 13, and entry 0 is
    // already 2/15 of the way along.
    for (long long j = std::max(d, 0LL); j <= std::min(h, (long long)length); ++j) {
      // Both ticks fall on the same entry, and h - d would be a zero denominator below. A
      // following interval overwrites this entry with its own first colour, so of two ticks at 50
      // the second one shows.
      if (h == d) {
        table[static_cast<int>(j)] = a;
        continue;
      }
      // Because j stays between d and h, each channel result lies between its two end values and
      // so within 0 to 255. That is why the shifted parts can be joined with a plain or.
      std::int32_t c = 0;
      for (int shift : {0, 8, 16}) {
        const long long from = (a >> shift) & 0xFF, to = (b >> shift) & 0xFF;
        c |= RoundHalfEven(from * (h - d) + (j - d) * (to - from), h - d) << shift;
      }
      table[static_cast<int>(j)] = c;
    }
  }
  return table;
}

TEST(GradPalette, TablesFollowTheFormulaOnEveryEntryHalvesIncluded) {
  struct Layout {
    std::vector<std::int32_t> colors;
    std::vector<double> positions;
  };
  std::vector<Layout> layouts = {
      {{Rgb(0, 0, 0), Rgb(45, 255, 1)}, {0, 100}},
      {{Rgb(255, 10, 3), Rgb(0, 201, 250), Rgb(128, 129, 7)}, {0, 50, 100}},
      {{Rgb(0, 0, 128), Rgb(0, 0, 255), Rgb(0, 255, 255), Rgb(0, 255, 0), Rgb(0, 128, 0),
        Rgb(255, 255, 0), Rgb(255, 0, 0), Rgb(128, 0, 128)},
       {0, 100.0 / 7, 200.0 / 7, 300.0 / 7, 400.0 / 7, 500.0 / 7, 600.0 / 7, 100}},
      {{Rgb(7, 7, 7), Rgb(200, 100, 50), Rgb(1, 2, 3), Rgb(99, 98, 97)}, {0, 12.5, 37.5, 87.5}},
      {{Rgb(30, 60, 90), Rgb(90, 60, 30), Rgb(250, 5, 125)}, {10, 20, 95}},  // black outside
      {{Rgb(1, 1, 1), Rgb(2, 2, 2), Rgb(3, 3, 3), Rgb(4, 4, 4)}, {0, 50, 50, 100}},
      {{Rgb(0, 100, 200), Rgb(255, 0, 90)}, {-20, 130}},  // ticks beyond the table
  };
  // Every pair of channel values 15 apart over the whole range, at once.
  for (int from = 0; from + 15 <= 255; from += 15)
    layouts.push_back(
        {{Rgb(from, 255 - from, from / 2), Rgb(from + 15, 240 - from, 255 - from)}, {0, 100}});
  int entries = 0;
  for (const Layout& layout : layouts) {
    TGradPalette p;
    // SetTicks takes initializer lists only, so the vectors are copied by hand.
    p.TickColors = arofintM(static_cast<int>(layout.colors.size()));
    p.TickPositions = arofdoubleM(static_cast<int>(layout.positions.size()));
    for (size_t i = 0; i < layout.colors.size(); ++i) {
      p.TickColors[static_cast<int>(i)] = layout.colors[i];
      p.TickPositions[static_cast<int>(i)] = layout.positions[i];
    }
    // Takes every length up to 64, where rounding and ticks sharing an entry matter most, then
    // every 53rd up to 1018.
    for (int length = 1; length <= 1023; length += length < 64 ? 1 : 53) {
      const arofintM table = p.BuildColorTable(length);
      const arofintM expected = TableByFormula(length, layout.colors, layout.positions);
      ASSERT_EQ(table.Length(), length + 1);
      for (int j = 0; j <= length; ++j, ++entries)
        ASSERT_EQ(table[j], expected[j]) << "length " << length << " entry " << j;
    }
  }
  // Guards the loops themselves: 24 layouts with 12377 entries each make 297048 comparisons, so a
  // changed layout list or step that skipped most of the work would show here.
  EXPECT_GT(entries, 100000);
  // The tie of the report: 7·45/10 = 31.5 goes to 32 (0.7·45 is 31.499... in doubles).
  TGradPalette p;
  SetTicks(p, {kBlack, Rgb(45, 0, 0)}, {0, 100});
  EXPECT_EQ(p.BuildColorTable(10)[7], Rgb(32, 0, 0));
  // And a tie that goes down to the even neighbour: 5·65/10 = 32.5 gives 32.
  SetTicks(p, {kBlack, Rgb(65, 0, 0)}, {0, 100});
  EXPECT_EQ(p.BuildColorTable(10)[5], Rgb(32, 0, 0));
}

TEST(PaletteText, PositionsOutOfRangeOrMissingAreRefused) {
  TGradPalette p;
  p.ApplyDefaultPreset();
  // The text holds the steps, the colours and the positions together, so one string comparison
  // shows whether a refused line changed anything of them.
  const std::string before = p.PaletteToString();
  for (const char* text : {
           "999 16 0 2 255 65280 0 5555555555",  // overflows every pixel conversion
           "999 16 0 2 255 65280 0 123456789",   // the no-value mark
           "999 16 0 2 255 65280 0 -1e300",
           "999 16 0 3 255 65280 7 0 * 100 4",         // a "*" would shift the fields after it
           "999 -5 0 2 255 65280 0 100",               // a step count below zero
           "3 255 65280 16711680 0 123456789 100 77",  // the older layout
       }) {
    EXPECT_FALSE(p.PaletteFromString(text)) << text;
    EXPECT_EQ(p.PaletteToString(), before) << text;
  }
  // Positions a little beyond the scale stay what they are.
  ASSERT_TRUE(p.PaletteFromString("999 16 0 2 255 65280 -50 150"));
  EXPECT_EQ(p.TickPositions[0], -50);
  EXPECT_EQ(p.TickPositions[1], 150);
}

TEST(PaletteText, ANoValueTickIsWrittenAsANumberThatReadsBackRefused) {
  TGradPalette p;
  SetTicks(p, {Rgb(1, 2, 3), Rgb(4, 5, 6), kWhite}, {0, 40, NoValue});
  p.StepCount = 9;
  const std::string text = p.PaletteToString();
  // The order is the mark 999, step count, stepped flag, tick count, then all colours and all
  // positions. The first colour is 1 + 2·256 + 3·65536 = 197121.
  EXPECT_EQ(text, "999 9 0 3 197121 394500 16777215 0 40 123456789");
  TGradPalette q;
  q.ApplyDefaultPreset();
  const std::string before = q.PaletteToString();
  EXPECT_FALSE(q.PaletteFromString(text));
  EXPECT_EQ(q.PaletteToString(), before);
  EXPECT_EQ(p.PaletteToString(), text);  // writing again gives the same line
  // Every use repairs such a position: the ticks are spaced evenly.
  p.EnsureTickPositions();
  // The valid 40 is replaced as well: one unusable position causes all of them to be spaced anew.
  EXPECT_EQ(p.TickPositions[1], 50);
  EXPECT_EQ(p.TickPositions[2], 100);
}

TEST(PaletteText, RoundTripRestoresEveryField) {
  TGradPalette p;
  SetTicks(p, {Rgb(1, 2, 3), Rgb(40, 50, 60), kWhite}, {0, 33.333, 100});
  p.Stepped = true;
  p.StepCount = 7;
  const std::string text = p.PaletteToString();
  // The position 33.333 is shortened to 33.33 in writing, so the round trip below is exact for the
  // text but not for the original number.
  EXPECT_EQ(text, "999 7 1 3 197121 3945000 16777215 0 33.33 100");

  TGradPalette q;
  ASSERT_TRUE(q.PaletteFromString(text));
  EXPECT_EQ(q.PaletteToString(), text);
  EXPECT_TRUE(q.Stepped);
  EXPECT_EQ(q.StepCount, 7);
  EXPECT_EQ(q.TickColors[1], Rgb(40, 50, 60));
  EXPECT_DOUBLE_EQ(q.TickPositions[1], 33.33);

  TGradPalette continuousOnly;
  continuousOnly.AllowSteps = false;
  ASSERT_TRUE(continuousOnly.PaletteFromString(text));
  // The stepped flag in the line is no error for a palette that does not allow steps; the load
  // succeeds and the flag is dropped.
  EXPECT_FALSE(continuousOnly.Stepped);
}

TEST(PaletteText, OlderLayoutsLoadAsTheyAlwaysDid) {
  TGradPalette p;
  // Set to values other than the defaults, so that the load is seen to reset them; the older
  // layouts carry no step fields.
  p.Stepped = true;
  p.StepCount = 5;
  // Four numbers: four colours, spaced evenly, 16 continuous steps.
  ASSERT_TRUE(p.PaletteFromString("255 65280 16711680 0"));
  ASSERT_EQ(p.TickColors.Length(), 4);
  EXPECT_EQ(p.TickColors[2], 16711680);
  EXPECT_NEAR(p.TickPositions[1], 100.0 / 3, 1e-12);
  EXPECT_FALSE(p.Stepped);
  EXPECT_EQ(p.StepCount, 16);
  // Otherwise: a skipped first number, then (count - 1) div 2 colours and positions.
  ASSERT_TRUE(p.PaletteFromString("3 255 65280 16711680 0 40 100 77"));
  ASSERT_EQ(p.TickColors.Length(), 3);
  EXPECT_EQ(p.TickColors[0], 255);
  EXPECT_DOUBLE_EQ(p.TickPositions[1], 40);
}

TEST(PaletteText, EmptyOrShortLinesChangeNothing) {
  TGradPalette p;
  p.ApplyDefaultPreset();
  const std::string before = p.PaletteToString();
  // The last one: a damaged step count that would ask for a table of gigabytes.
  for (const char* text : {"", "999 16 0 5 1 2 3", "abc", "7", "999 2000000000 1 2 0 255 0 100"}) {
    EXPECT_FALSE(p.PaletteFromString(text)) << text;
    EXPECT_EQ(p.PaletteToString(), before) << text;
  }
}

class PaletteFiles : public ::testing::Test {
 protected:
  // Names are fixed, so files stay behind and a later run overwrites them. Tests sharing a name
  // would overwrite each other's files.
  std::string Path(const std::string& name) const {
    return std::string(QV_BINARY_DIR) + "/sections_palette_" + name;
  }
  void Write(const std::string& name, const std::string& text) const {
    // Binary mode keeps the \r\n of the test data as written on every platform. The temporary
    // stream closes at the end of the statement, so the file is complete before a test loads it.
    std::ofstream(Path(name), std::ios::binary) << text;
  }
};

TEST_F(PaletteFiles, ClrWithHeaderAndFiveColourLines) {
  // Each line after the header is a position followed by red, green and blue.
  Write("map.clr",
        "ColorMap 2 2\r\n0 0 0 255\r\n25 0 255 255\r\n50 0 255 0\r\n75 255 255 0\r\n"
        "100 255 0 0\r\n");
  TGradPalette p;
  ASSERT_TRUE(LoadPaletteFile(p, Path("map.clr")));
  ASSERT_EQ(p.TickColors.Length(), 5);
  EXPECT_EQ(p.TickColors[0], Rgb(0, 0, 255));
  EXPECT_EQ(p.TickColors[3], Rgb(255, 255, 0));
  for (int i = 0; i < 5; ++i) EXPECT_DOUBLE_EQ(p.TickPositions[i], 25.0 * i);
}

TEST_F(PaletteFiles, CsfRoundTripAndShortFiles) {
  TGradPalette p;
  SetTicks(p, {Rgb(0, 0, 255), Rgb(0, 255, 0), Rgb(255, 0, 0)}, {0, 12.5, 100});
  ASSERT_TRUE(SavePaletteFile(p, Path("scale.txt")));  // the extension becomes .csf
  std::ifstream in(Path("scale.csf"));
  std::string first, second;
  std::getline(in, first);
  std::getline(in, second);
  EXPECT_EQ(first, "3");
  // The line is the packed colour, a blank and the position in the notation of DefaultRealText.
  // That notation has its own leading blank in place of a minus sign, which makes two blanks here.
  EXPECT_EQ(second, "16711680  0.00000000000000E+0000");

  TGradPalette q;
  ASSERT_TRUE(LoadPaletteFile(q, Path("scale.csf")));
  EXPECT_EQ(q.PaletteToString(), p.PaletteToString());

  Write("far.csf", "2\n255 0\n65280 5555555555\n");  // a position out of range
  const std::string kept = q.PaletteToString();
  EXPECT_FALSE(LoadPaletteFile(q, Path("far.csf")));
  EXPECT_EQ(q.PaletteToString(), kept);

  Write("short.csf", "5\n255 0\n65280 100\n");  // fewer lines than its count
  ASSERT_TRUE(LoadPaletteFile(q, Path("short.csf")));
  // The tick count follows the lines actually read, not the 5 announced at the top.
  EXPECT_EQ(q.TickColors.Length(), 2);

  const std::string before = q.PaletteToString();
  EXPECT_FALSE(LoadPaletteFile(q, Path("missing.csf")));
  EXPECT_FALSE(LoadPaletteFile(q, Path("scale.txt")));  // neither .csf nor .clr
  EXPECT_EQ(q.PaletteToString(), before);
}

TEST(PaletteFileNumbers, DefaultRealNotation) {
  EXPECT_EQ(DefaultRealText(50), " 5.00000000000000E+0001");
  EXPECT_EQ(DefaultRealText(-0.125), "-1.25000000000000E-0001");
  // Sign place, one digit, the point, 14 decimals, E, the exponent's sign and four exponent
  // digits: 1 + 1 + 1 + 14 + 1 + 1 + 4 = 23.
  EXPECT_EQ(DefaultRealText(0).size(), 23u);
}

TEST(TickColorGrid, HasTheFixedEntriesAndHueBlocks) {
  const arofintM grid = BuildTickColorGrid();
  // White, the greys up to entry 29 and the final black leave 225 entries from 30 to 254, which is
  // room for 15 hue blocks of 15. Within a block, entry 5 is the pure hue, so red in block 12 sits
  // at 30 + 180 + 5 = 215.
  ASSERT_EQ(grid.Length(), 256);
  EXPECT_EQ(grid[0], kWhite);
  EXPECT_EQ(grid[10], Rgb(14, 14, 14));
  EXPECT_EQ(grid[29], Rgb(242, 242, 242));
  EXPECT_EQ(grid[30 + 5], Rgb(255, 255, 0));          // the strongest shade of yellow
  EXPECT_EQ(grid[30 + 6], Rgb(255, 255, 37));         // its first tint
  EXPECT_EQ(grid[30 + 15 * 12 + 5], Rgb(255, 0, 0));  // red
  EXPECT_EQ(grid[255], kBlack);
}

}  // namespace
}  // namespace qv
