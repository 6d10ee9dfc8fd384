/*
 * Tests the contour level code: automatic levels, colour names, the text of level files, reading
 * them back, the histogram and the palettes. Tests of pure functions pass values directly; those
 * that read files use a fixture that gives each test its own folder and deletes it afterwards. The
 * file tests also pin down the contract on failure: the caller's levels stay as they were and the
 * message names the file.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sections/contour_level_editing.h"
#include "sections/contour_level_file.h"
#include "sections/contour_level_text.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

namespace fs = std::filesystem;

// Red in the low byte, as the tested code stores colours: Rgb(51, 204, 153) is 51 + 204 × 256 +
// 153 × 65536 = 10079283.
constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

std::vector<double> Values(const arofdoubleM& a) {
  return std::vector<double>(a.begin(), a.end());
}

// A file of the test's own in a folder of its own.
struct LevelFiles : ::testing::Test {
  LevelFiles() {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    folder = fs::temp_directory_path() /
             ("contour_levels_" + std::to_string(::getpid()) + "_" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(folder);
  }
  ~LevelFiles() override { fs::remove_all(folder); }
  // Binary mode writes the bytes as given, so "\r\n" and the damaged contents reach the reader
  // unchanged.
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Levels the damaged files must leave alone.
  static ContourLevelSet Kept() {
    // Two levels with three interval colours, the usual one more than levels; the values are
    // arbitrary but easy to recognise after a failed read.
    ContourLevelSet s;
    s.Levels = {1, 2};
    s.IntervalColors = {7, 8, 9};
    s.IsolineColors = {5, 6};
    s.LevelVisible = {true, false};
    return s;
  }
  fs::path folder;
};

// The length of the array passed in sets how many levels are made. The first case steps by the
// factor 2400^(1/11) ≈ 2.03, giving 0.5, 1.01, 2.06, 4.18 and so on, which are then rounded; the
// limit 1200 stays exact. In the second the step is 20 / 5 = 4, so the raw levels are -10, -6, -2,
// 2, 6, 10.
TEST(ContourLevelText, AutomaticLevelsOfTheEditor) {
  struct Case {
    double min, max;
    bool log;
    int n;
    std::vector<double> expected;
  } cases[] = {
      {0.5, 1200, true, 12, {0.5, 1, 2, 4, 8, 20, 30, 70, 100, 300, 600, 1200}},
      // -2 lies between a negative and a positive level and becomes 0; 2 then does not.
      {-10, 10, false, 6, {-10, -6, 0, 2, 6, 10}},
      {-10, 10, false, 5, {-10, -5, 0, 5, 10}},
      {3, 7, false, 1, {3}},
  };
  for (const Case& c : cases) {
    arofdoubleM levels(c.n);
    ASSERT_TRUE(AutomaticLevels(levels, c.min, c.max, c.log));
    const std::vector<double> got = Values(levels);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << i;
  }
}

// A refused call must leave the array alone, which the comparison after the four calls checks. An
// empty array is refused as well, even with good limits.
TEST(ContourLevelText, AutomaticLevelsRefuseCrossedUnsetAndNonPositiveLogLimits) {
  arofdoubleM levels = {1, 2, 3};
  EXPECT_FALSE(AutomaticLevels(levels, 5, 5, false));
  EXPECT_FALSE(AutomaticLevels(levels, 6, 5, false));
  EXPECT_FALSE(AutomaticLevels(levels, 1, NoValue, false));
  EXPECT_FALSE(AutomaticLevels(levels, 0, 10, true));
  EXPECT_EQ(Values(levels), (std::vector<double>{1, 2, 3}));
  arofdoubleM none;
  EXPECT_FALSE(AutomaticLevels(none, 1, 2, false));
}

// Names match whole and without regard to case. The beginning of a name, a colour with only two
// components and an empty text are refused.
TEST(ContourLevelText, ColoursFromNamesAndNumbers) {
  ASSERT_NE(ColorNames(), nullptr);
  EXPECT_STREQ(ColorNames()[0].Name, "Black");
  EXPECT_STREQ(ColorNames()[ColorNameCount - 1].Name, "Deep Blue");
  EXPECT_EQ(ColorFromText("Sea Green"), Rgb(51, 204, 153));
  EXPECT_EQ(ColorFromText("sea GREEN"), Rgb(51, 204, 153));
  EXPECT_EQ(ColorFromText("90% Black"), Rgb(25, 25, 25));
  EXPECT_EQ(ColorFromText("R10 G20 B30"), Rgb(10, 20, 30));
  EXPECT_EQ(ColorFromText("R255 G128 B0"), Rgb(255, 128, 0));
  EXPECT_EQ(ColorFromText("R256 G1 B0"), Rgb(0, 1, 0));  // the low byte
  EXPECT_FALSE(ColorFromText("Sea"));
  EXPECT_FALSE(ColorFromText("R1 G2"));
  EXPECT_FALSE(ColorFromText(""));
}

// Blanks and tabs part the fields, and the leading blank makes none. Outside quotes an underscore
// stands for a blank. An empty pair of quotes gives no field, so later fields move up, while an
// unclosed quote takes the rest of the text as one field.
TEST(ContourLevelText, QuotedFieldsKeepTheirBlanks) {
  const arofstrM f = SplitQuoted(" 100 1 \"Sea Green\"\t\"Solid\" 0 snake_case");
  ASSERT_EQ(f.Length(), 6);
  EXPECT_EQ(f[2], "Sea Green");
  EXPECT_EQ(f[3], "Solid");
  EXPECT_EQ(f[5], "snake case");
  EXPECT_EQ(SplitQuoted("\"\"").Length(), 0);
  EXPECT_EQ(SplitQuoted("\"open quote never closed").Length(), 1);
}

// The Flags column does not carry the visibility: it is 1 on the first line and 0 on the second,
// while a hidden level shows as "Invisible" in LStyle. The third interval colour has no line of
// its own.
TEST(ContourLevelText, LevelLineOfTheFirstLevel) {
  const std::string text =
      LevelsFileText({100, 200}, {Rgb(255, 0, 0), 0, 0}, {0, 0}, {true, false}, 1.0);
  EXPECT_EQ(text,
            "LVL2\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\n"
            " 1.00000000000000E+0002 1 \"R0 G0 B0\" \"Solid\" 0 \"R255 G0 B0\" \"Black\" "
            "\"Solid\" 1 1 1\n"
            " 2.00000000000000E+0002 0 \"R0 G0 B0\" \"Invisible\" 0 \"R0 G0 B0\" \"Black\" "
            "\"Solid\" 1 1 1\n");
  // Flags shorter than the levels: the missing ones are visible.
  const std::string shortFlags = LevelsFileText({1, 2}, {0, 0, 0}, {0, 0}, {false}, 1.0);
  // Only the second level can match: its line has flag 0 and yet the style "Solid", whereas the
  // first level is hidden by the one flag given.
  EXPECT_NE(shortFlags.find("0 \"R0 G0 B0\" \"Solid\" 0"), std::string::npos);
}

// Writer and reader get the same factor 10, so the levels must come back as they were. The file
// holds 15 significant digits, hence the relative tolerance: for 300 it is 3e-10. Colours and
// flags are compared exactly.
TEST_F(LevelFiles, OwnLevelFileReadsBackWhole) {
  ContourLevelSet written;
  written.Levels = {0.5, 20, 300};
  written.IntervalColors = {Rgb(1, 2, 3), Rgb(10, 20, 30), Rgb(40, 50, 60), Rgb(70, 80, 90)};
  written.IsolineColors = {Rgb(255, 0, 0), Rgb(0, 255, 0), Rgb(0, 0, 255)};
  written.LevelVisible = {false, true, false};
  const std::string name =
      Write("own.lvl", LevelsFileText(written.Levels, written.IntervalColors, written.IsolineColors,
                                      written.LevelVisible, 10.0));
  ContourLevelSet read;
  const LevelFileReading r = ReadLevelsFile(name, 10.0, read);
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(r.problem, "");
  ASSERT_EQ(read.Levels.Length(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(read.Levels[i], written.Levels[i], 1e-12 * written.Levels[i]);
    EXPECT_EQ(read.IsolineColors[i], written.IsolineColors[i]);
    EXPECT_EQ(read.IntervalColors[i], written.IntervalColors[i]);
    EXPECT_EQ(read.LevelVisible[i], written.LevelVisible[i]) << i;
  }
  // The interval above the last level takes the last fill colour.
  ASSERT_EQ(read.IntervalColors.Length(), 4);
  // Three lines hold three fill colours, so Rgb(70, 80, 90) is not in the file and Rgb(40, 50, 60)
  // comes back in its place.
  EXPECT_EQ(read.IntervalColors[3], written.IntervalColors[2]);
}

// Covers what the writer here does not produce: an upper-case extension, CR LF line ends, a
// decimal comma ("7,5" is read as 7.5), colours by name and an empty last line. Both lines have
// flag 0, so the visibility must come from the line style.
TEST_F(LevelFiles, ForeignLevelFileWithNamedColoursAndCrLf) {
  const std::string name =
      Write("foreign.LVL",
            "LVL2\r\n'Level Flags LColor LStyle LWidth FFGColor FBGColor FPattern FMode\r\n"
            "5 0 \"Black\" \"Solid\" 0 \"Sea Green\" \"White\" \"Solid\" 1 1 1\r\n"
            "7,5 0 \"R10 G20 B30\" \"Invisible\" 0 \"Deep Blue\" \"White\" \"Solid\" 1 1 1\r\n"
            "\r\n");
  ContourLevelSet read;
  const LevelFileReading r = ReadLevelsFile(name, 1.0, read);
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(Values(read.Levels), (std::vector<double>{5, 7.5}));
  EXPECT_EQ(read.IntervalColors[0], Rgb(51, 204, 153));
  EXPECT_EQ(read.IntervalColors[1], Rgb(51, 0, 204));
  EXPECT_EQ(read.IsolineColors[1], Rgb(10, 20, 30));
  EXPECT_TRUE(read.LevelVisible[0]);
  EXPECT_FALSE(read.LevelVisible[1]);
}

// Each line holds a level and its red, green and blue; "1 2 3" is one number short and gives no
// level. The factor 1000 must not touch the levels, which stay 0 and 100. Two levels still need
// three interval colours.
TEST_F(LevelFiles, ColourFileGivesLevelsWithBlackIsolines) {
  const std::string name = Write("map.clr", "ColorMap 1 1\n0 255 0 0\n100 0 0 255\n1 2 3\n");
  ContourLevelSet read;
  const LevelFileReading r = ReadLevelsFile(name, 1000.0, read);  // taken as written
  ASSERT_TRUE(r.ok) << r.problem;
  EXPECT_EQ(Values(read.Levels), (std::vector<double>{0, 100}));
  EXPECT_EQ(read.IntervalColors[0], Rgb(255, 0, 0));
  EXPECT_EQ(read.IsolineColors[0], 0);
  EXPECT_TRUE(read.LevelVisible[0]);
  EXPECT_EQ(read.IntervalColors.Length(), 3);
}

TEST_F(LevelFiles, DamagedFilesKeepTheLevelsAndSayWhy) {
  std::string binary(600, '\0');
  // Bytes above 127, no digit among them, a line break now and then.
  for (size_t i = 0; i < binary.size(); ++i)
    binary[i] = i % 50 == 49 ? '\n' : static_cast<char>((i * 37 + 11) | 0x80);
  struct Case {
    const char* name;
    std::string bytes;
    const char* problem;  // part of the message
  } cases[] = {
      {"empty.lvl", "", "line 1"},
      {"header_only.lvl", "LVL2\n'Level Flags\n", "no contour level"},
      {"not_a_level_file.lvl", "x,y\n1,2\n3,4\n", "LVL"},
      {"no_numbers.lvl", "LVL2\n'Level\nabc 1 \"R0 G0 B0\"\n\"\"\n", "line 3"},
      {"binary.lvl", "LVL2\n'Level\n" + binary, "line"},
      {"binary.clr", binary, "no contour level"},
      {"short.clr", "1 2 3\n4 5\n", "no contour level"},
      {"missing.lvl", "", "cannot be opened"},
      {"other.lev", "LVL2\n'Level\n1 0\n", "not a level"},
  };
  for (const Case& c : cases) {
    const std::string name =
        std::string(c.name) == "missing.lvl" ? (folder / c.name).string() : Write(c.name, c.bytes);
    // Fresh levels for each case, so that damage done by one file cannot hide in the next.
    ContourLevelSet levels = Kept();
    const LevelFileReading r = ReadLevelsFile(name, 1.0, levels);
    EXPECT_FALSE(r.ok) << c.name;
    EXPECT_NE(r.problem.find(name), std::string::npos) << r.problem;
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << c.name << ": " << r.problem;
    EXPECT_EQ(Values(levels.Levels), (std::vector<double>{1, 2})) << c.name;
    EXPECT_EQ(levels.IntervalColors.Length(), 3) << c.name;
  }
}

TEST_F(LevelFiles, ShortLinesAndUnknownColoursAreNamedButReadWhatTheyCan) {
  const std::string name = Write("short.lvl",
                                 "LVL2\n'Level Flags LColor LStyle LWidth FFGColor\n"
                                 "1\n"
                                 "2 0 \"Mauve\" \"Solid\" 0 \"R1 G2 B3\"\n"
                                 "1.5 0 \"Black\" \"Solid\" 0 \"Red\"\n"
                                 "3 0 \"Black\" \"Solid\" 0 \"Red\"\n");
  ContourLevelSet read = Kept();
  const LevelFileReading r = ReadLevelsFile(name, 1.0, read);
  ASSERT_TRUE(r.ok);
  // Line 3 has no colours (black, visible); line 5 lies below line 4 and is left out.
  EXPECT_EQ(Values(read.Levels), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(read.IsolineColors[0], 0);
  EXPECT_TRUE(read.LevelVisible[0]);
  EXPECT_EQ(read.IsolineColors[1], 0);  // "Mauve" is no colour of the program
  EXPECT_EQ(read.IntervalColors[1], Rgb(1, 2, 3));
  EXPECT_NE(r.problem.find(name + ", line 3"), std::string::npos) << r.problem;
  EXPECT_NE(r.problem.find("1 line(s) left out"), std::string::npos) << r.problem;
}

// Three levels bound four intervals, the outer two open, and 4 × 5 bins make 20. The bin is (value
// - 0) / 0.2 cut to a whole number: 2.5 gives 12.5, so bin 12. The values lie off the bin edges,
// so rounding cannot move them.
TEST(ContourLevelText, LevelHistogramFiveBinsPerInterval) {
  // Levels 1, 2, 3: edges run from 0 in steps of 0.2 to 4, the ends open.
  const arofdoubleM values = {-100, 0.1, 1.1, 1.1, 2.5, 3.9, 100, NoValue};
  const arofintM counts = BuildLevelHistogram({1, 2, 3}, values, false);
  ASSERT_EQ(counts.Length(), 20);
  EXPECT_EQ(counts[0], 2);   // -100 and 0.1, below 0.2
  EXPECT_EQ(counts[5], 2);   // 1.1 in 1.0..1.2
  EXPECT_EQ(counts[12], 1);  // 2.5 in 2.4..2.6
  EXPECT_EQ(counts[19], 2);  // 3.9 and 100 above 3.8
  int total = 0;
  for (int c : counts) total += c;
  EXPECT_EQ(total, 7);  // the no-value mark is not counted
}

TEST(ContourLevelText, LevelHistogramNeedsTwoLevelsAndTakesLogsOfPositiveLevelsOnly) {
  // A single level has no neighbour to take an interval width from, so the result is empty.
  EXPECT_EQ(BuildLevelHistogram({5}, {5, 6}, true).Length(), 0);
  EXPECT_EQ(BuildLevelHistogram({}, {5, 6}, false).Length(), 0);
  // In the logarithm the bins above 10 end at 10^1.2 = 15.8, 10^1.4 = 25.1, 10^1.6 = 39.8.
  const arofintM logCounts = BuildLevelHistogram({1, 10, 100}, {12.0, 30.0}, true);
  ASSERT_EQ(logCounts.Length(), 20);
  EXPECT_EQ(logCounts[10], 1);
  EXPECT_EQ(logCounts[12], 1);
  // A level of 0 or below: the histogram is taken linearly, with no logarithm of it.
  const arofintM linear = BuildLevelHistogram({-1, 0, 1}, {0.1}, true);
  ASSERT_EQ(linear.Length(), 20);
  EXPECT_EQ(linear[10], 1);
}

// The colours are spread evenly over 0 to 100, so three of them stand at 0, 50 and 100. A single
// colour has no spacing to divide by and stands at 0. The isoline palette is filled beforehand so
// that keeping it for an empty list can be seen.
TEST(ContourLevelText, PalettesFromTheLevelColours) {
  TGradPalette image, isolines;
  isolines.TickColors = {9};
  isolines.TickPositions = {0};
  RebuildPalettes({1, 2, 3}, {}, image, isolines);
  EXPECT_EQ(std::vector<int>(image.TickColors.begin(), image.TickColors.end()),
            (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Values(image.TickPositions), (std::vector<double>{0, 50, 100}));
  EXPECT_EQ(isolines.TickColors.Length(), 1);  // no colours: kept
  RebuildPalettes({4}, {5}, image, isolines);
  EXPECT_EQ(Values(image.TickPositions), (std::vector<double>{0}));
}

}  // namespace
}  // namespace qv
