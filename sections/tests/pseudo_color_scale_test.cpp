/*
 * Exercises the colour scale of a section from its data to its saved text. RebuildGeometry derives
 * the data limits and picks the scale limits, UpdateColorScaleLimits then places levels and
 * colours, and ColorOfValue reads these, so the tests call them in that order. The text tests turn
 * the scale into one line of blank-separated fields and read such lines into a section, often
 * writing it out again to compare. The last test sends the line through the program settings file,
 * whose global name points at a temporary folder meanwhile.
 */
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "numeric/file_table.h"
#include "platform/settings_file.h"
#include "sections/pseudo_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

constexpr std::int32_t Rgb(int r, int g, int b) {
  return r | (g << 8) | (b << 16);
}

// A 10 × 10 lattice of points with the values 1..100 (or all `value`).
void FillLattice(PseudoSectionData& s, double value = NoValue) {
  // Points are numbered from 1, so resetting the count to 1 lets a second call replace the first
  // lattice. Value v then stands at Vertices[v], which a later test relies on.
  s.PointCount = 1;
  for (int i = 0; i < 100; ++i)
    s.AddPoint(i % 10, 1 + i / 10, value == NoValue ? 1.0 + i : value, false);
}

// Two percent of 100 points is 2 points at each end: 1, 2 and 99, 100 drop out, leaving 3..98.
TEST(PseudoColorScale, DataLimitsLeaveOutTwoPercentAtEachEnd) {
  PseudoSectionData s;
  FillLattice(s);
  s.RebuildGeometry(true);
  EXPECT_EQ(s.AutoMin, 3);
  EXPECT_EQ(s.AutoMax, 98);
  EXPECT_EQ(s.ScaleMin, 3);
  EXPECT_EQ(s.ScaleMax, 98);
  // Without user limits the user's fields show the data range.
  EXPECT_EQ(s.UserMin, 3);
  EXPECT_EQ(s.UserMax, 98);

  s.UserLimits = true;
  s.UserMin = 10;
  s.UserMax = 50;
  s.RebuildGeometry(false);
  EXPECT_EQ(s.ScaleMin, 10);
  EXPECT_EQ(s.ScaleMax, 50);
  // A logarithmic scale cannot take a limit of 0: the data limits apply.
  s.UserMin = 0;
  s.LogScale = true;
  s.RebuildGeometry(false);
  EXPECT_EQ(s.ScaleMin, 3);
  // An unset maximum is no limit: the data limits apply and the user's fields show them.
  s.LogScale = false;
  s.UserMin = 10;
  s.UserMax = NoValue;
  s.RebuildGeometry(false);
  // The limits stand or fall as a pair: the valid minimum of 10 is dropped together with the unset
  // maximum, so the scale starts at 3.
  EXPECT_EQ(s.ScaleMin, 3);
  EXPECT_EQ(s.ScaleMax, 98);
  EXPECT_EQ(s.UserMax, 98);
}

// Equal values: a logarithmic scale is spread by the factor of the triangulation (100)
// or of the grid (10); a linear one by half the value, so that a phase of 45 degrees is
// not shown on a scale of 0.45 .. 4500.
TEST(PseudoColorScale, EqualValuesAreSpreadByTheTriangulationAndByTheGrid) {
  PseudoSectionData s;
  s.LogScale = true;
  FillLattice(s, 5);
  s.RebuildGeometry(true);
  EXPECT_DOUBLE_EQ(s.ScaleMin, 0.05);
  EXPECT_DOUBLE_EQ(s.ScaleMax, 500);
  EXPECT_TRUE(s.ConstantValues);
  EXPECT_EQ(s.ConstantValue, 5);
  s.LogScale = false;
  s.RebuildGeometry(true);
  EXPECT_DOUBLE_EQ(s.ScaleMin, 2.5);
  EXPECT_DOUBLE_EQ(s.ScaleMax, 7.5);

  PseudoSectionData g;
  g.LogScale = true;
  g.GridMode = true;
  g.GridX = {0, 1, 2};
  g.GridZ = {0, 1};
  // Three columns of two rows, matching GridX and GridZ. The NoValue node has to be left out of
  // the limits, or the values would no longer be equal and 5 / 10 to 5 · 10 would not result.
  g.GridValues = {arofdoubleM{5, 5}, arofdoubleM{5, 5}, arofdoubleM{5, NoValue}};
  g.RebuildGeometry(true);
  EXPECT_DOUBLE_EQ(g.ScaleMin, 0.5);
  EXPECT_DOUBLE_EQ(g.ScaleMax, 50);
}

// A uniform ground whose values differ only in their rounded last digits is one value:
// every point takes one colour. A spread above the data's precision is a scale.
TEST(PseudoColorScale, ValuesEqualToTheirPrecisionShowOneColour) {
  PseudoSectionData s;
  s.LogScale = true;
  s.PointCount = 1;
  // (i · 7) % 11 runs through 0..10 in mixed order, so the values lie between 99.99992 and 100 and
  // neighbours differ. The spread of 0.00008 is below the 1e-4 tolerance used for ConstantValue.
  for (int i = 0; i < 100; ++i)
    s.AddPoint(i % 10, 1 + i / 10, 100.0 - 0.00008 * ((i * 7) % 11) / 10.0, false);
  s.RebuildGeometry(true);
  s.UpdateColorScaleLimits();
  EXPECT_TRUE(s.ConstantValues);
  EXPECT_NEAR(s.ConstantValue, 100.0, 1e-4);
  const std::int32_t colour = s.ColorOfValue(s.Vertices[1].Value);
  for (int p = 1; p < s.PointCount; ++p) EXPECT_EQ(s.ColorOfValue(s.Vertices[p].Value), colour);

  FillLattice(s);
  s.RebuildGeometry(true);
  EXPECT_FALSE(s.ConstantValues);
  // User limits are the user's scale, whatever the values.
  FillLattice(s, 5);
  s.UserLimits = true;
  s.UserMin = 1;
  s.UserMax = 10;
  s.RebuildGeometry(true);
  EXPECT_FALSE(s.ConstantValues);
  EXPECT_EQ(s.ScaleMax, 10);
}

TEST(PseudoColorScale, LogarithmicLevelsAreEvenInTheLogarithmAndRounded) {
  PseudoSectionData s;
  FillLattice(s);
  s.LogScale = true;
  s.UserLimits = true;
  s.UserMin = 1;
  s.UserMax = 1000;
  s.RebuildGeometry(true);
  s.UpdateColorScaleLimits();
  // Level k of 1..15 is 10^(3k/16) before rounding, since 15 levels cut the three decades into 16
  // intervals: k = 1 gives 1.54, k = 8 gives 31.62, rounded to 32, and k = 15 gives 649.4, rounded
  // to 650.
  const double expected[] = {1.54, 2.4, 3.7, 5.6, 8.7, 13.3, 20.5, 32,
                             49,   75,  115, 180, 270, 420,  650};
  ASSERT_EQ(s.Levels.Length(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_DOUBLE_EQ(s.Levels[i], expected[i]) << "level " << i;
  EXPECT_EQ(s.IntervalColors.Length(), 16);
  EXPECT_EQ(s.IsolineColors.Length(), 15);
  // The interval colours run from the low to the high end of the image palette.
  EXPECT_EQ(s.IntervalColors[0], Rgb(0, 0, 255));
  EXPECT_EQ(s.IntervalColors[15], Rgb(255, 0, 0));
}

TEST(PseudoColorScale, RoundingTakesTheCoarsestPowerOfTenWithinTheAllowance) {
  // The levels lie about 12.4 apart, and 0.05 of that is 0.62. Whole numbers move a level by at
  // most 0.3, while tens would move 11.3 by 1.3, so whole numbers are the coarsest step that fits.
  arofdoubleM levels{11.3, 23.7, 36.2};
  RoundLevels(levels, false, 0.05);
  EXPECT_EQ(levels[0], 11);
  EXPECT_EQ(levels[1], 24);
  EXPECT_EQ(levels[2], 36);

  arofdoubleM nearZero{-10.2, -0.004, 9.9};  // the middle one lands on 0
  RoundLevels(nearZero, false, 0.05);
  EXPECT_EQ(nearZero[0], -10);
  EXPECT_EQ(nearZero[1], 0.0);
  EXPECT_EQ(nearZero[2], 10);

  arofdoubleM one{3.14159};  // too few to have a spacing
  RoundLevels(one, false, 0.05);
  EXPECT_EQ(one[0], 3.14159);
}

TEST(PseudoColorScale, PointsOnALevelAreNudgedAboveItAndValuesOnALevelTakeTheIntervalBelow) {
  PseudoSectionData s;
  FillLattice(s);
  s.UserLimits = true;
  s.UserMin = 0;
  s.UserMax = 160;  // 15 levels at 10, 20, .. 150
  s.RebuildGeometry(true);
  s.UpdateColorScaleLimits();
  ASSERT_EQ(s.Levels[4], 50);
  // Vertex 50 held exactly the level 50. Moving it just above leaves it on one side, so a triangle
  // edge ending there either crosses the level or does not. 51 is on no level and stays.
  const double nudged = s.Vertices[50].Value;  // was exactly 50
  EXPECT_GT(nudged, 50);
  EXPECT_LT(nudged, 50.001);
  EXPECT_EQ(s.Vertices[51].Value, 51);

  // Interval i reaches from above level i - 1 up to and including level i: 50 is Levels[4] and
  // takes colour 4, 50.5 takes colour 5. Values beyond the ends take the first or last colour
  // instead of indexing outside the table.
  EXPECT_EQ(s.ColorOfValue(50), s.IntervalColors[4]);
  EXPECT_EQ(s.ColorOfValue(50.5), s.IntervalColors[5]);
  EXPECT_EQ(s.ColorOfValue(-1e9), s.IntervalColors[0]);
  EXPECT_EQ(s.ColorOfValue(1e9), s.IntervalColors[15]);
}

TEST(PseudoColorScale, WhiteIsolinesEachGetTheirOwnNearWhite) {
  PseudoSectionData s;
  FillLattice(s);
  s.IsolinePalette.TickColors = {Rgb(255, 255, 255), Rgb(255, 255, 255)};
  s.RebuildGeometry(true);
  s.UpdateColorScaleLimits();
  EXPECT_EQ(s.IsolineColors[0], Rgb(254, 254, 254));
  EXPECT_EQ(s.IsolineColors[1], Rgb(253, 253, 253));
  EXPECT_EQ(s.IsolineColors[14], Rgb(240, 240, 240));
}

TEST(PseudoColorScale, NewSectionHasFifteenLevelsAndTheDefaultMargins) {
  PseudoSectionData s;
  EXPECT_EQ(s.LevelCount, 15);
  EXPECT_EQ(s.Frame().Left, 25);
  EXPECT_EQ(s.Frame().Right, 70);
  EXPECT_EQ(s.Frame().Top, 1);
  EXPECT_EQ(s.Frame().Bottom, 20);
  EXPECT_TRUE(s.ColorBarVisible);
  EXPECT_FALSE(s.LogScale);
  EXPECT_EQ(s.UserMin, NoValue);
  EXPECT_EQ(s.ImagePalette.TickColors.Length(), 4);
}

// A section with every setting away from its default.
void MakeUnusual(PseudoSectionData& s) {
  // The geometry is built first and not again afterwards, so the levels and colours assigned below
  // stay as they are. Three levels need three visibility flags, three isoline colours and four
  // interval colours, one more than the levels.
  FillLattice(s);
  s.RebuildGeometry(true);
  ApplyPalettePreset(s.ImagePalette, 6);
  s.ImagePalette.TickPositions[1] = 5.5;
  s.IsolinePalette.TickColors = {Rgb(1, 2, 3), Rgb(4, 5, 6), Rgb(7, 8, 9)};
  s.IsolinePalette.TickPositions = {0, 30, 100};
  s.SetFrame({11, 12, 13, 14, false});
  s.LevelCount = 3;
  s.UserLimits = true;
  s.UserMin = 2.5;
  s.UserMax = 250;
  s.LogScale = true;
  s.IsolinesVisible = false;
  s.ColorBarVisible = false;
  s.LabelsVisible = true;
  s.SmoothMode = true;
  s.FixedLevels = true;
  s.Levels = {7.25, 30, 120};
  s.LevelVisible = {true, false, true};
  s.IsolineColors = {Rgb(9, 9, 9), Rgb(8, 8, 8), Rgb(7, 7, 7)};
  s.IntervalColors = {Rgb(1, 0, 0), Rgb(2, 0, 0), Rgb(3, 0, 0), Rgb(4, 0, 0)};
}

TEST(PseudoColorScaleText, LineRestoresPalettesMarginsFlagsLimitsAndLevels) {
  PseudoSectionData a;
  MakeUnusual(a);
  const std::string line = a.ColorScaleToString();
  // The mark -999 opens the newer layout and 8 is the number of image ticks after preset 6; rfind
  // with position 0 tests for a prefix.
  EXPECT_EQ(line.rfind("-999 8 ", 0), 0u) << line;

  PseudoSectionData b;
  FillLattice(b);
  b.RebuildGeometry(true);
  b.ColorScaleFromString(line);
  EXPECT_TRUE(SameValues(b.ImagePalette.TickColors, a.ImagePalette.TickColors));
  EXPECT_DOUBLE_EQ(b.ImagePalette.TickPositions[1], 5.5);
  EXPECT_TRUE(SameValues(b.IsolinePalette.TickColors, a.IsolinePalette.TickColors));
  EXPECT_EQ(b.IsolinePalette.TickPositions[1], 30);
  EXPECT_EQ(b.Frame().Left, 11);
  EXPECT_EQ(b.Frame().Right, 12);
  EXPECT_EQ(b.Frame().Top, 13);
  EXPECT_EQ(b.Frame().Bottom, 14);
  EXPECT_FALSE(b.Frame().PointsVisible);
  EXPECT_EQ(b.LevelCount, 3);
  EXPECT_TRUE(b.UserLimits && b.LogScale && b.LabelsVisible && b.SmoothMode && b.FixedLevels);
  EXPECT_FALSE(b.IsolinesVisible || b.ColorBarVisible);
  EXPECT_EQ(b.UserMin, 2.5);
  EXPECT_EQ(b.UserMax, 250);
  EXPECT_TRUE(SameValues(b.Levels, a.Levels));
  EXPECT_TRUE(SameValues(b.LevelVisible, a.LevelVisible));
  EXPECT_TRUE(SameValues(b.IsolineColors, a.IsolineColors));
  EXPECT_TRUE(SameValues(b.IntervalColors, a.IntervalColors));
  EXPECT_EQ(b.TextureBuffer.Length(), 0);  // rebuilt from the new palette
  EXPECT_EQ(b.ColorScaleToString(), line);

  // Without the fixed-level block the levels are rebuilt from the limits.
  a.FixedLevels = false;
  PseudoSectionData c;
  FillLattice(c);
  c.RebuildGeometry(true);
  c.ColorScaleFromString(a.ColorScaleToString());
  EXPECT_FALSE(c.FixedLevels);
  EXPECT_EQ(c.Levels.Length(), 3);
  EXPECT_GT(c.Levels[0], 2.5);
  EXPECT_LT(c.Levels[2], 250);
}

TEST(PseudoColorScaleText, UnsetLimitsTravelAsTheNoValueMark) {
  PseudoSectionData a;
  const std::string line = a.ColorScaleToString();
  EXPECT_NE(line.find(" 123456789 123456789 "), std::string::npos) << line;
  PseudoSectionData b;
  b.UserMin = 1;
  b.UserMax = 2;
  b.ColorScaleFromString(line);
  EXPECT_EQ(b.UserMin, NoValue);
  EXPECT_EQ(b.UserMax, NoValue);
}

TEST(PseudoColorScaleText, OlderLayoutGivesFourAndTwoColours) {
  PseudoSectionData s;
  // Image colours in fields 0, 4, 5, 1; isoline colours in fields 2, 3; then the level
  // count, margins and flags.
  s.ColorScaleFromString("10 40 50 60 20 30 7 1 2 3 4 1 1 0 1 1 500 5 0 0");
  EXPECT_TRUE(SameValues(s.ImagePalette.TickColors, arofintM{10, 20, 30, 40}));
  EXPECT_TRUE(SameValues(s.IsolinePalette.TickColors, arofintM{50, 60}));
  EXPECT_EQ(s.LevelCount, 7);
  EXPECT_EQ(s.Frame().Bottom, 4);
  EXPECT_EQ(s.UserMax, 500);
  EXPECT_EQ(s.UserMin, 5);
  EXPECT_FALSE(s.FixedLevels);
}

// The checks compare the full text, so a refused line must leave no earlier field behind, not even
// a complete palette. 400 and 99999999 promise more entries than the line holds.
TEST(PseudoColorScaleText, DamagedLinesChangeNothing) {
  PseudoSectionData s;
  const std::string before = s.ColorScaleToString();
  for (const char* line : {
           "",
           "-999 4 1 2 3 4 0 33 66 100",                             // too few fields
           "-999 400 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18",  // count past the end
           "-999 2 1 2 0 100 2 3 4 0 100 99999999 1 2 3 4 1 1 0 1 1 10 1 0 0 0",  // levels
           "-999 2 1 2 0 100 2 3 4 0 100 5 1 2",                                  // no margins
       }) {
    s.ColorScaleFromString(line);
    EXPECT_EQ(s.ColorScaleToString(), before) << line;
  }
}

// The blank-separated fields of a line, one of them replaced.
std::string WithField(const std::string& line, size_t index, const std::string& field) {
  std::istringstream in(line);
  std::string word, out;
  for (size_t i = 0; in >> word; ++i) out += (i ? " " : "") + (i == index ? field : word);
  return out;
}

TEST(PseudoColorScaleText, ATickAtTheNoValueMarkRefusesTheLineRatherThanShiftingIt) {
  // "-999", 4 image ticks (fields 1..9), 2 isoline ticks (10..14), then the level count.
  PseudoSectionData a;
  const std::string line = a.ColorScaleToString();
  // Replacing field 14 by its own value confirms that it is the last isoline position and that the
  // line uses single blanks, as WithField writes.
  ASSERT_EQ(WithField(line, 14, "100"), line);
  // If such a tick were skipped, the level count 15 would be taken as the position and the later
  // fields would move by one. 5555555555 does not fit 32 bits.
  for (const char* tick : {"*", "123456789", "5555555555"}) {
    PseudoSectionData s;
    const std::string before = s.ColorScaleToString();
    s.ColorScaleFromString(WithField(line, 14, tick));
    EXPECT_EQ(s.ColorScaleToString(), before) << tick;
    EXPECT_EQ(s.IsolinePalette.TickColors.Length(), 2);
    EXPECT_EQ(s.LevelCount, 15);
    EXPECT_EQ(s.Frame().Left, 25);
  }
  // A section that holds such a tick writes its positions repaired, and that line
  // reads back as written.
  a.IsolinePalette.TickPositions[1] = NoValue;
  const std::string written = a.ColorScaleToString();
  EXPECT_EQ(written, line);
  PseudoSectionData b;
  // Margins unlike the defaults make a refusal visible: b would keep 1, 2, 3, 4 and write a
  // different line.
  b.SetFrame({1, 2, 3, 4, true});
  b.ColorScaleFromString(written);
  EXPECT_EQ(b.ColorScaleToString(), written);
}

TEST(PseudoColorScaleText, MarginsAreTakenWithinZeroToAThousandPixels) {
  // Doubles such as 1e300 have to be limited before conversion, as C++ leaves their conversion to
  // int undefined. NoValue is an ordinary large number here and gives 1000.
  const struct {
    const char* field;
    int margin;
  } cases[] = {{"-1000000", 0},     {"2147483647", 1000}, {"-2147483648", 0}, {"1e300", 1000},
               {"123456789", 1000}, {"55", 55},           {"-0.4", 0}};
  PseudoSectionData a;
  const std::string line = a.ColorScaleToString();  // margins in fields 16..19
  for (const auto& c : cases) {
    for (size_t field = 16; field <= 19; ++field) {
      PseudoSectionData s;
      s.ColorScaleFromString(WithField(line, field, c.field));
      const SectionFrame f = s.Frame();
      const int got[] = {f.Left, f.Right, f.Top, f.Bottom};
      // Fields 16 to 19 are left, right, top and bottom, hence the offset. The defaults 25, 70, 1
      // and 20 match no expected margin, so a refused line would fail.
      EXPECT_EQ(got[field - 16], c.margin) << c.field << " in field " << field;
      EXPECT_EQ(s.LevelCount, 15);
    }
  }
}

TEST(PseudoColorScaleText, ExtremeLimitsLevelsAndColoursRoundTripExactly) {
  PseudoSectionData a;
  MakeUnusual(a);
  a.LogScale = false;
  a.UserMin = -2147483648.0;
  a.UserMax = 1e300;
  // NoValue is here a level like the others, between -1e300 and 1e300, and must come back as that
  // number; as a limit it would mean unset.
  a.Levels = {-1e300, NoValue, 1e300};
  a.IsolineColors = {INT_MIN, 123456789, 7};  // (INT_MAX would count as white)
  a.IntervalColors = {INT_MAX, 0, INT_MIN, 5};
  a.SetFrame({0, 1000, 0, 1000, true});
  const std::string line = a.ColorScaleToString();
  EXPECT_EQ(line.find('*'), std::string::npos) << line;

  PseudoSectionData b;
  FillLattice(b);
  b.RebuildGeometry(true);
  b.ColorScaleFromString(line);
  EXPECT_EQ(b.Levels[1], NoValue);
  EXPECT_EQ(b.UserMax, 1e300);
  EXPECT_EQ(b.ColorScaleToString(), line);
}

class ColorScaleSettingsFile : public ::testing::Test {
 protected:
  // The folder name joins the test seed and this fixture's address to keep folders apart. The
  // settings name is set before the test body runs, so saving and loading use the temporary file.
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    platform::SetProgramSettingsFileName((dir_ / "Quarvelin.in").string());
  }
  // Runs after a failed assertion too. The name is cleared because it outlives the fixture, and
  // later tests would otherwise point into a deleted folder.
  void TearDown() override {
    platform::SetProgramSettingsFileName({});
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(ColorScaleSettingsFile, SavedLineIsLoadedBackAndOtherSettingsStay) {
  {
    std::ofstream in(platform::ProgramSettingsFileName());
    in << "[common]\nspath=/opt/scripter\n\n[quarvelin_ps_colorbar]\nparams=old\nother=1\n";
  }
  PseudoSectionData a;
  MakeUnusual(a);
  a.SaveColorScaleSettings("Quarvelin_ps");
  EXPECT_EQ(platform::ReadSettingsValue(platform::ProgramSettingsFileName(),
                                        "Quarvelin_ps_colorbar", "params"),
            a.ColorScaleToString());
  EXPECT_EQ(platform::ReadSettingsValue(platform::ProgramSettingsFileName(), "common", "spath"),
            "/opt/scripter");
  // The file spells the section in lower case, so finding other=1 under the capital spelling shows
  // that section names match regardless of case, and that saving replaced one key and kept its
  // neighbour.
  EXPECT_EQ(platform::ReadSettingsValue(platform::ProgramSettingsFileName(),
                                        "Quarvelin_ps_colorbar", "other"),
            "1");

  PseudoSectionData b;
  FillLattice(b);
  b.RebuildGeometry(true);
  b.LoadColorScaleSettings("Quarvelin_ps");
  EXPECT_EQ(b.ColorScaleToString(), a.ColorScaleToString());

  // A name that was never saved leaves the section as it is.
  PseudoSectionData c;
  const std::string before = c.ColorScaleToString();
  c.LoadColorScaleSettings("Other_view");
  EXPECT_EQ(c.ColorScaleToString(), before);
  platform::WriteSettingsValue(platform::ProgramSettingsFileName(), "Other_view_colorbar", "params",
                               "x");
  EXPECT_EQ(platform::ReadSettingsValue(platform::ProgramSettingsFileName(),
                                        "Quarvelin_ps_colorbar", "params"),
            a.ColorScaleToString());
}

}  // namespace
}  // namespace qv
