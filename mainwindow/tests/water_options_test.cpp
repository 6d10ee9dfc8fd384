/*
 * Exercises the water level, the tide correction and the water resistivity profile. The first two
 * are driven through scripted answers to the input prompt on a small prepared line, and the tests
 * compare electrode depths, model depths and host calls before and after. A level change moves
 * floating electrodes against the ground, while a tide correction shifts ground and water
 * together. The profile tests feed text and files to the parser and loader, including unreadable
 * and random input.
 */
#include "platform/tests/test_paths.h"
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>

#include "dataprep/tests/data_edit_test_support.h"
#include "mainwindow/water_options.h"
#include "platform/messages.h"

namespace qv::testing {
namespace {

// The window, also recording the resets of the model state a full preparation makes.
class WaterHost : public FakeDataEditHost {
 public:
  // Stays empty as long as an option updates the geometry without a full preparation.
  std::vector<std::string> resets;
  void LeaveSpecialModes(bool) override { resets.push_back("LeaveSpecialModes"); }
  void ResetCalculationState() override { resets.push_back("ResetCalculationState"); }
  void ResetModelState(bool) override { resets.push_back("ResetModelState"); }
};

// A line of eleven electrodes 5 m apart over ground at 100 m that drops to 90 m from
// x = 25 on, with its model section; optionally with water, on which the electrodes
// over the deep ground float.
class WaterOptions : public DataEditTest {
 protected:
  WaterOptions() { water.section = &section; }
  // Adds eight four-electrode readings, the last one reaching x = 50, and prepares the data with a
  // mesh. At level 95 the electrodes from x = 25 on get a depth of 90 - 95 = -5, so they sit 5 m
  // above the ground, on the water. Rows are added to those already in the table, so a second call
  // needs the table emptied first.
  void Build(double waterLevel) {
    for (int i = 0; i + 3 <= 10; ++i) {
      arofdoubleM& row = Add(5.0 * i, 5.0 * (i + 3), 5.0 * (i + 1), 5.0 * (i + 2), 100);
      // With water, the electrodes over the deep ground float on its surface.
      for (int k = 0; k < 4; ++k)
        if (waterLevel != NoValue && row[k] >= 25) row[rawcol::FirstZ + k] = 90 - waterLevel;
    }
    st.raw.TopoPoints = arofcomplexM{{0, 100}, {15, 100}, {25, 90}, {50, 90}};
    st.raw.WaterLevel = waterLevel;
    PrepareWithMesh(0, 50, 5);
    st.flags.HasModel = true;
    // Drops the calls made by the preparation, so a test sees only those of the option it runs.
    water.calls.clear();
  }
  // The reference points into the electrode table, so the tests copy the numbers they need before
  // an option changes that table. Throwing makes a wrong position fail at once instead of
  // comparing some other electrode.
  const elecrec& At(double x) const {
    for (const elecrec& e : st.data.Electrodes)
      if (std::abs(e.x - x) < 1e-9) return e;
    throw std::runtime_error("no electrode");
  }
  std::vector<double> Depths() const {
    std::vector<double> d;
    for (const elecrec& e : st.data.Electrodes) d.push_back(e.depth);
    return d;
  }
  WaterHost water;
  // Declared before the handler that refers to it, so it is also destroyed after it.
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
};

// From 95 to 97 the water rises by 2. Depth counts downwards, so a floating electrode's depth
// drops by 2 and it still lies on the surface, while the one on land at x = 5 does not move.
TEST_F(WaterOptions, RaisedLevelLiftsTheFloatingElectrodesAndKeepsTheModel) {
  Build(95);
  ASSERT_NEAR(At(40).zModel, st.frame.WaterSurfaceDepth, 1e-9);  // floating
  const double floatingDepth = At(40).depth, groundDepth = At(5).depth;
  const double floatingZ = At(40).zModel, groundZ = At(5).zModel;
  const double cell = section.ValueLayers[0][3][1];
  // Build clears the call list but not this one, and the preparation may have filled it.
  water.resets.clear();

  messages.InputNext("97");
  Waterlevel1Click(st, water);
  EXPECT_EQ(st.raw.WaterLevel, 97);
  EXPECT_NEAR(At(40).depth, floatingDepth - 2, 1e-9);
  EXPECT_NEAR(At(40).zModel, floatingZ - 2, 1e-9);
  EXPECT_NEAR(At(40).zModel, st.frame.WaterSurfaceDepth, 1e-9);
  EXPECT_DOUBLE_EQ(At(5).depth, groundDepth);
  EXPECT_DOUBLE_EQ(At(5).zModel, groundZ);
  // Only the geometry: the model and the model state stay.
  EXPECT_DOUBLE_EQ(section.ValueLayers[0][3][1], cell);
  EXPECT_TRUE(st.flags.HasModel);
  EXPECT_TRUE(st.flags.GeometryChanged);
  EXPECT_TRUE(st.flags.ModelChanged);
  EXPECT_TRUE(water.resets.empty());
  EXPECT_EQ(water.Count("ClearElectrodeMarkers"), 1);
  EXPECT_EQ(water.Count("RefreshModelView"), 1);
}

// Three answers must leave all as it was, with and without water: the value already in force, a
// cancelled prompt and a text that is no number.
TEST_F(WaterOptions, AnUnchangedOrCancelledLevelDoesNothing) {
  for (double level : {95.0, NoValue}) {
    Build(level);
    const std::string shown = level == NoValue ? "*" : "95";
    for (std::optional<std::string> answer :
         std::vector<std::optional<std::string>>{shown, std::nullopt, "deep"}) {
      messages.InputNext(answer);
      Waterlevel1Click(st, water);
      EXPECT_EQ(st.raw.WaterLevel, level);
      EXPECT_TRUE(water.calls.empty()) << shown;
    }
    // Build appends its rows, so without this the second round would still hold the floating
    // electrodes of the first.
    st.raw.RawDataTable = {};
  }
}

// Without water there is no surface an electrode could float on: the first level moves
// none of them, even when the stored surface depth happens to meet one.
TEST_F(WaterOptions, AFirstLevelMovesNoElectrode) {
  for (int i = 0; i + 3 <= 10; ++i)
    Add(5.0 * i, 5.0 * (i + 3), 5.0 * (i + 1), 5.0 * (i + 2), 100)[rawcol::FirstZ] = 2.0;
  st.raw.TopoPoints = arofcomplexM{{0, 100}, {50, 100}};
  PrepareWithMesh(0, 50, 5);
  // Makes the electrode at 0 look as if it were floating; only the missing water level says that
  // it is not.
  st.frame.WaterSurfaceDepth = At(0).zModel;  // as a stored project may leave it
  const std::vector<double> before = Depths();

  messages.InputNext("80");
  Waterlevel1Click(st, water);
  EXPECT_EQ(st.raw.WaterLevel, 80);
  EXPECT_EQ(Depths(), before);
  // Ground at 100 and water at 80 put the surface 20 below the top.
  EXPECT_NEAR(st.frame.WaterSurfaceDepth, 20, 1e-9);
}

// The ground heights and the water level get the same shift: with 1.5 added, 95 becomes 96.5, 100
// becomes 101.5 and 90 becomes 91.5. Depths are measured from the ground and model depths from the
// shifted line, so neither changes.
TEST_F(WaterOptions, TideCorrectionShiftsGroundAndWater) {
  Build(95);
  const double floatingZ = At(40).zModel, surface = st.frame.WaterSurfaceDepth;
  const std::vector<double> depths = Depths();

  // The text "0" is taken as no correction and returns early, unlike "0.0" below, which is an
  // equally zero shift but runs the rebuild.
  messages.InputNext("0");
  tidecorrection1Click(st, water);
  EXPECT_TRUE(water.calls.empty());

  messages.InputNext("0.0");
  tidecorrection1Click(st, water);
  EXPECT_EQ(water.Count("ClearElectrodeMarkers"), 1);  // a zero shift still rebuilds
  EXPECT_EQ(st.raw.WaterLevel, 95);

  // A comma is accepted as the decimal point.
  messages.InputNext("1,5");
  tidecorrection1Click(st, water);
  EXPECT_EQ(st.raw.WaterLevel, 96.5);
  EXPECT_DOUBLE_EQ(st.raw.TopoPoints[0].im, 101.5);
  EXPECT_DOUBLE_EQ(st.raw.TopoPoints[3].im, 91.5);
  EXPECT_EQ(Depths(), depths);  // the electrodes ride with the line
  EXPECT_NEAR(At(40).zModel, floatingZ, 1e-9);
  EXPECT_NEAR(st.frame.WaterSurfaceDepth, surface, 1e-9);
}

// NoValue marks a line without water. Adding the shift to it would turn the mark into a level, so
// it must come back unchanged while the ground still moves by 2.
TEST_F(WaterOptions, TideCorrectionWithoutWaterKeepsTheMark) {
  Build(NoValue);
  messages.InputNext("2");
  tidecorrection1Click(st, water);
  EXPECT_EQ(st.raw.WaterLevel, NoValue);
  EXPECT_DOUBLE_EQ(st.raw.TopoPoints[0].im, 102);
  for (const elecrec& e : st.data.Electrodes) EXPECT_LT(std::abs(e.zModel), 20);
}

// ---- The water resistivity profile

std::string WriteFile(const std::string& name, const std::string& text) {
  // Binary mode keeps line ends such as \r\n exactly as given. The temporary stream closes with
  // its statement, so the file is complete when the path is returned.
  const std::string file = std::string(QV_BINARY_DIR) + "/" + name;
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  return file;
}

// The file lists distance 10 before 0, so the order checked here comes from sorting. The single
// resistivity becomes the square root of 8 * 2, which is 4, where an arithmetic mean would give 5.
// Loading a profile also switches off the inversion for water.
TEST(WaterProfile, PairsSortedByDistanceGiveTheGeometricMean) {
  MainState st;
  st.water.InvertWater = true;
  ASSERT_TRUE(LoadWaterProfile(st, WriteFile("water_profile_two.txt", "10 2\r\n0\t8\r\n")));
  const arofcomplexM& p = st.water.WaterResistivityProfile;
  ASSERT_EQ(p.Length(), 2);
  EXPECT_EQ(p[0].re, 0);
  EXPECT_EQ(p[0].im, 8);
  EXPECT_EQ(p[1].re, 10);
  EXPECT_EQ(p[1].im, 2);
  EXPECT_DOUBLE_EQ(st.water.WaterResistivity, 4);
  EXPECT_FALSE(st.water.InvertWater);
  EXPECT_TRUE(st.water.ResistivityProfileLoaded);
}

TEST(WaterProfile, LinesWithoutAPositiveResistivityOrWithNonFiniteNumbersArePassedOver) {
  // Equal distances keep their order; a comma is the decimal point; words are dropped.
  const arofcomplexM p = ParseWaterProfile(
      "dist rho\n5 3\n5 1,5\n1 nan\n2 NaN 7\n3 inf\n4 1e999 2\n6 -1\n7 0\n8\n9 2 extra\n"
      "123456789 4\n");
  // What remains is "5 3", "5 1,5" and "9 2 extra". The line "2 NaN 7" does not become the pair 2
  // and 7: a number that is not finite spoils its line, while a plain word is just dropped.
  ASSERT_EQ(p.Length(), 3);
  EXPECT_EQ(p[0].re, 5);
  EXPECT_EQ(p[0].im, 3);
  EXPECT_EQ(p[1].im, 1.5);
  EXPECT_EQ(p[2].re, 9);

  MainState st;
  st.water.WaterResistivity = 0.3;
  st.water.WaterResistivityProfile = arofcomplexM{{0, 1}};
  // A readable file without one valid pair still counts as loaded. It clears the old profile, but
  // with nothing to average the single resistivity keeps its 0.3.
  ASSERT_TRUE(LoadWaterProfile(st, WriteFile("water_profile_none.txt", "1\n2\n3 0\n4 -2\n")));
  EXPECT_TRUE(st.water.WaterResistivityProfile.IsEmpty());
  EXPECT_EQ(st.water.WaterResistivity, 0.3);
}

TEST(WaterProfile, AFileThatCannotBeReadChangesNothingAndIsNamed) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
  MainState st;
  st.water.WaterResistivityProfile = arofcomplexM{{0, 1}, {5, 2}};
  const std::string missing = std::string(QV_BINARY_DIR) + "/no_such_profile.txt";
  EXPECT_FALSE(LoadWaterProfile(st, missing));

  const std::string huge = WriteFile("water_profile_huge.txt", "");
  // One byte above the limit is enough for a refusal.
  std::filesystem::resize_file(huge, MaxWaterProfileBytes + 1);  // sparse
  EXPECT_FALSE(LoadWaterProfile(st, huge));
  // Removed before the checks, so a failing one does not leave the large file behind.
  std::filesystem::remove(huge);

  EXPECT_EQ(st.water.WaterResistivityProfile.Length(), 2);
  ASSERT_EQ(messages.Messages().size(), 2u);
  EXPECT_NE(messages.Messages()[0].find(missing), std::string::npos);
  EXPECT_NE(messages.Messages()[1].find(huge), std::string::npos);
}

// The fixed seed gives the same bytes on each run, so a failure can be repeated. Whatever the
// text, the parser may return only finite pairs with a positive resistivity, sorted by distance,
// where equal distances are allowed.
TEST(WaterProfile, RandomBytesGiveOnlyValidPairs) {
  std::mt19937 random(65);
  for (int round = 0; round < 200; ++round) {
    std::string text(static_cast<std::size_t>(random() % 2000), '\0');
    for (char& c : text) c = static_cast<char>(random() % 256);
    // Some rounds are mostly digits and separators, as a damaged profile would be.
    if (round % 2)
      for (char& c : text) c = "0123456789.,-+eE \t\r\n"[random() % 20];
    const arofcomplexM p = ParseWaterProfile(text);
    for (int i = 0; i < p.Length(); ++i) {
      EXPECT_TRUE(std::isfinite(p[i].re) && std::isfinite(p[i].im));
      EXPECT_GT(p[i].im, 0);
      if (i > 0) {
        EXPECT_LE(p[i - 1].re, p[i].re);
      }
    }
  }
}

}  // namespace
}  // namespace qv::testing
