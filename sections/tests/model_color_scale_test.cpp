#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "numeric/file_table.h"
#include "platform/settings_file.h"
#include "sections/model_section_data.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// A section with the scale lo..hi in `mode`, the zone from the limits.
void UseScale(ModelSectionData& s, double lo, double hi, int mode) {
  s.ScaleMin = lo;
  s.ScaleMax = hi;
  s.ScaleMode = static_cast<std::uint8_t>(mode);
  s.UpdateSignedLogZone();
}

TEST(ModelColorScale, ColorOfValueTakesTheNearestEntryAndClampsToTheEnds) {
  struct Case {
    int mode;
    double lo, hi, value;
    int entry;
  } cases[] = {
      {1, 1, 1000, 10, 341},    // 1023 / 3 rounded
      {1, 1, 1000, 100, 682},   // 2046 / 3 rounded
      {1, 1, 1000, 0.5, 0},     // below the scale: the low end
      {1, 1, 1000, 1e6, 1023},  // above it: the high end
      {0, 0, 100, 50, 512},     // 511.5 rounds half to even
      {0, 0, 100, 25, 256},     // 255.75
      {0, 0, 100, -7, 0},
      {2, -50, 2000, 0, 258},  // zone 10: 1023 · log10(6) / log10(6 · 201) = 258.3
      {2, -50, 2000, 2000, 1023},
      {2, -50, 2000, -50, 0},
  };
  for (const Case& c : cases) {
    ModelSectionData s;
    for (int i = 0; i <= 1023; ++i) s.Palette.ColorTable[i] = i;  // the entry is the colour
    UseScale(s, c.lo, c.hi, c.mode);
    EXPECT_EQ(s.ColorOfValue(c.value), c.entry) << c.mode << " " << c.value;
  }
}

TEST(ModelColorScale, ScalePositionKeepsClearOfTheEndsOfTheTable) {
  ModelSectionData s;
  UseScale(s, 1, 1000, 1);
  EXPECT_DOUBLE_EQ(s.ScalePosition(1), 0.01);
  EXPECT_DOUBLE_EQ(s.ScalePosition(1000), 0.99);
  EXPECT_NEAR(s.ScalePosition(std::sqrt(1000.0)), 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(s.ScalePosition(-3), 0.01);  // no logarithm: the low end
  s.ScaleMode = 7;                              // no scale of ours
  EXPECT_DOUBLE_EQ(s.ScalePosition(500), 0.01);
  UseScale(s, 0, 10, 0);
  EXPECT_DOUBLE_EQ(s.ScalePosition(4), 0.4);
  EXPECT_DOUBLE_EQ(s.ScalePosition(40), 0.99);  // not clamped to the limits first
}

TEST(ModelColorScale, SignedLogZoneFollowsTheLargerDecadeOfTheLimits) {
  struct Case {
    double lo, hi, zone;
  } cases[] = {
      {-50, 2000, 10},  // 10^(4 - 3)
      {1, 1000, 1},     // 10^(3 - 3)
      {0, 5, 0.01},     // 0 counts as decade -100
      {-0.02, 0.3, 1e-3},
  };
  for (const Case& c : cases) {
    ModelSectionData s;
    UseScale(s, c.lo, c.hi, 2);
    EXPECT_NEAR(s.SignedLogZone, c.zone, c.zone * 1e-12) << c.lo << " " << c.hi;
  }
}

TEST(ModelColorScale, DifferenceAndValueAtFractionMatchTheFractionInEveryMode) {
  for (int mode : {0, 1, 2}) {
    ModelSectionData s;
    UseScale(s, mode == 2 ? -50.0 : 2.0, 2000, mode);
    for (double t : {0.0, 0.1, 0.5, 0.93, 1.0}) {
      const double v = s.ScaleValueAt(t);
      EXPECT_NEAR(s.ScaleFraction(v), t, 1e-12) << mode << " " << t;
    }
    const double a = s.ScaleValueAt(0.2), b = s.ScaleValueAt(0.65);
    EXPECT_NEAR(s.ValueDifference(a, b), 45.0, 1e-9) << mode;
    EXPECT_NEAR(s.ValueDifference(b, a), 45.0, 1e-9) << mode;
    // Values beyond the limits count as the limits.
    EXPECT_NEAR(s.ValueDifference(-1e6, 1e6), 100.0, 1e-9) << mode;
  }
  ModelSectionData s;
  UseScale(s, 5, 5, 0);  // no range: the difference stays finite
  EXPECT_EQ(s.ValueDifference(5, 5), 0.0);
}

// A section whose every item of the colour-scale line differs from the defaults.
void MakeUnusual(ModelSectionData& s) {
  s.Palette.TickColors = {0x102030, 0x405060, 0x708090};
  s.Palette.TickPositions = {0, 20, 100};
  s.Palette.StepCount = 12;
  s.Palette.Stepped = true;
  s.SetMargins({31, 80, 4, 22});
  s.MeshColor = 0x111111;
  s.BorderColor = 0x222222;
  s.SelectionColor = 0x333333;
  s.FixedColor = 0x444444;
  s.BorderThreshold = 17;
  s.WandTolerance = 23;
  s.AlterationPercent = 7;
  s.SelectionInverted = false;
  s.BordersVisible = true;
  s.MeshVisible = false;
  s.ColorBarVisible = false;
  s.ScaleMode = 2;
  s.SignedLogZone = 0.01;
  s.ScaleMin = -3;
  s.ScaleMax = 300;
}

TEST(ModelColorScaleLine, RoundTripRestoresEverythingButTheLimits) {
  ModelSectionData a;
  MakeUnusual(a);
  const std::string line = a.ColorScaleToString();
  EXPECT_EQ(line.rfind("-999 ", 0), 0u) << line;

  ModelSectionData b;
  b.HistogramColors = true;
  b.ColorScaleFromString(line);
  EXPECT_EQ(b.Palette.TickColors.ToVector(), a.Palette.TickColors.ToVector());
  EXPECT_EQ(b.Palette.TickPositions.ToVector(), a.Palette.TickPositions.ToVector());
  EXPECT_EQ(b.Palette.StepCount, 12);
  EXPECT_TRUE(b.Palette.Stepped);
  const SectionMargins m = b.Margins();
  EXPECT_EQ(m.Left, 31);
  EXPECT_EQ(m.Right, 80);
  EXPECT_EQ(m.Top, 4);
  EXPECT_EQ(m.Bottom, 22);
  EXPECT_EQ(b.MeshColor, 0x111111);
  EXPECT_EQ(b.BorderColor, 0x222222);
  EXPECT_EQ(b.SelectionColor, 0x333333);
  EXPECT_EQ(b.FixedColor, 0x444444);
  EXPECT_EQ(b.BorderThreshold, 17);
  EXPECT_EQ(b.WandTolerance, 23);
  EXPECT_EQ(b.AlterationPercent, 7);
  EXPECT_FALSE(b.SelectionInverted);
  EXPECT_TRUE(b.BordersVisible);
  EXPECT_FALSE(b.MeshVisible);
  EXPECT_FALSE(b.ColorBarVisible);
  EXPECT_EQ(b.ScaleMode, 2);
  EXPECT_EQ(b.SignedLogZone, 0.01);
  // The limits stay; the colour table follows the palette read.
  EXPECT_EQ(b.ScaleMin, 0);
  EXPECT_EQ(b.ScaleMax, 0);
  EXPECT_FALSE(b.HistogramColors);
  EXPECT_EQ(b.Palette.ColorTable.ToVector(), a.Palette.BuildColorTable(1023).ToVector());
  EXPECT_EQ(b.ColorScaleToString(), line);
}

TEST(ModelColorScaleLine, AMarginAbove100ChangesOnlyThePalette) {
  ModelSectionData a;
  MakeUnusual(a);
  a.SetMargins({31, 101, 4, 22});
  ModelSectionData b;
  const std::string before = b.ColorScaleToString();
  b.ColorScaleFromString(a.ColorScaleToString());
  EXPECT_EQ(b.Palette.TickColors.ToVector(), a.Palette.TickColors.ToVector());
  EXPECT_EQ(b.Palette.TickPositions.ToVector(), a.Palette.TickPositions.ToVector());
  EXPECT_EQ(b.Palette.ColorTable[0], 0x102030);
  // Everything after the palette is as it was, the steps included.
  ModelSectionData c;
  c.Palette.TickColors = a.Palette.TickColors.Clone();
  c.Palette.TickPositions = a.Palette.TickPositions.Clone();
  EXPECT_EQ(b.ColorScaleToString(), c.ColorScaleToString());
  EXPECT_NE(b.ColorScaleToString(), before);
}

TEST(ModelColorScaleLine, ShortDamagedAndOlderLines) {
  ModelSectionData fresh;
  const std::string defaults = fresh.ColorScaleToString();

  struct Case {
    const char* name;
    std::string line;
    bool changes;
  } cases[] = {
      {"empty", "", false},
      {"20 fields", "-999 0 25 70 1 20 1 2 3 4 10 10 10 1 0 1 1 1 1 16", false},
      // The line of an empty palette still carries its count and has 21 fields.
      {"empty palette", "-999 0 25 70 1 20 1 2 3 4 10 10 10 1 0 1 1 1 1 16 0", true},
      {"count beyond the line", "-999 50 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
       false},
      {"negative count", "-999 -2 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20", false},
  };
  for (const Case& c : cases) {
    ModelSectionData s;
    s.ColorScaleFromString(c.line);
    EXPECT_EQ(s.ColorScaleToString() != defaults, c.changes) << c.name;
  }

  // The empty palette: no ticks, and the items after it taken over.
  ModelSectionData e;
  e.ColorScaleFromString(cases[2].line);
  EXPECT_EQ(e.Palette.TickColors.Length(), 0);
  EXPECT_EQ(e.MeshColor, 1);
  EXPECT_EQ(e.BorderThreshold, 10);
  EXPECT_EQ(e.Palette.StepCount, 16);
  EXPECT_EQ(e.ColorScaleToString().rfind("-999  0 25 70", 0), 0u);

  // The older layout: four colours (low end, high end, second, third), then the margins.
  ModelSectionData o;
  o.ColorScaleFromString("11 44 22 33 30 60 2 10 5 6 7 8 15 20 25 1 1 0 1 0 0.5");
  EXPECT_EQ(o.Palette.TickColors.ToVector(), (std::vector<std::int32_t>{11, 22, 33, 44}));
  EXPECT_EQ(o.Margins().Left, 30);
  EXPECT_EQ(o.MeshColor, 5);
  EXPECT_EQ(o.BorderThreshold, 15);
  EXPECT_TRUE(o.BordersVisible);
  EXPECT_FALSE(o.MeshVisible);
  EXPECT_TRUE(o.ColorBarVisible);
  EXPECT_EQ(o.ScaleMode, 0);
  EXPECT_EQ(o.SignedLogZone, 0.5);
  EXPECT_EQ(o.Palette.StepCount, 16);  // not in the line: kept

  // Damaged items are left as they were: a mode that is none of ours, a zone that
  // would divide by zero, a step count asking for gigabytes.
  ModelSectionData d;
  d.ColorScaleFromString("-999 0 25 70 1 20 1 2 3 4 10 10 10 1 0 1 1 9 0 999999999 1");
  EXPECT_EQ(d.ScaleMode, 1);
  EXPECT_EQ(d.SignedLogZone, 1.0);
  EXPECT_EQ(d.Palette.StepCount, 16);
  EXPECT_TRUE(d.Palette.Stepped);
}

struct ModelScaleSettingsFile : ::testing::Test {
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() /
        ("qv_model_settings_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
         "_" + std::to_string(reinterpret_cast<std::uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    platform::SetProgramSettingsFileName((dir_ / "Quarvelin.in").string());
  }
  void TearDown() override {
    platform::SetProgramSettingsFileName({});
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(ModelScaleSettingsFile, TheLineIsKeptUnderParamsOfTheGivenSection) {
  const std::string section = "\\Software\\Quarvelin\\ModelSection";
  ModelSectionData a;
  MakeUnusual(a);
  a.SaveColorScaleSettings(section);
  EXPECT_EQ(platform::ReadSettingsValue(platform::ProgramSettingsFileName(), section, "params"),
            a.ColorScaleToString());
  ModelSectionData b;
  b.LoadColorScaleSettings(section);
  EXPECT_EQ(b.ColorScaleToString(), a.ColorScaleToString());
  // A section never saved gives an empty line, which changes nothing.
  ModelSectionData c;
  const std::string before = c.ColorScaleToString();
  c.LoadColorScaleSettings("Elsewhere");
  EXPECT_EQ(c.ColorScaleToString(), before);
}

}  // namespace
}  // namespace qv
