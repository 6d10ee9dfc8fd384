#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "dataio/data_table_reader.h"
#include "mainwindow/tests/project_old_layout.h"
#include "mainwindow/tests/project_test_support.h"

namespace qv {
namespace {

using testing::FilledState;
using testing::IndexOfUnique;
using testing::Project;
using testing::ToBytes;
using testing::ToReals;

// The header's items (157, 1, 2001 zeros, five empty containers, 1, 993 zeros) add up to
// 3002 reals.
constexpr std::size_t kHeaderReals = 3002;

class ProjectFile : public testing::ProjectFileTest {};

TEST_F(ProjectFile, EmptyStateStartsWithTheHeader) {
  const std::vector<double> reals = ToReals(Project(MainState{}));
  ASSERT_GT(reals.size(), kHeaderReals + 6);
  std::vector<double> header(kHeaderReals, 0.0);
  header[0] = 157.0;
  header[1] = 1.0;
  header[2 + 2001 + 5] = 1.0;
  EXPECT_EQ(kHeaderReals, 2 + 2001 + 5 + 1 + 993);
  EXPECT_EQ(std::vector<double>(reals.begin(), reals.begin() + kHeaderReals), header);
  // The settings block: the chargeability unit, the strike tag and the strike, an empty
  // mesh text, no mesh constructor, the "Data X" tag.
  const std::vector<double> settings(reals.begin() + kHeaderReals,
                                     reals.begin() + kHeaderReals + 6);
  EXPECT_EQ(settings, (std::vector<double>{1.0, 555.0, 0.0, 0.0, 0.0, 33.0}));
  // Without boreholes, lines, electrodes, channels and records the data set block is
  // five counts 0.0; the methods block begins with its tag.
  const testing::BlockStarts blocks = testing::BlocksOf(MainState{});
  EXPECT_EQ(std::vector<double>(reals.begin() + blocks.dataSet, reals.begin() + blocks.methods),
            std::vector<double>(5, 0.0));
  EXPECT_EQ(reals[blocks.methods], 999.0);
  EXPECT_EQ(blocks.end, reals.size());
}

// A file whose first real is no project version goes to the text reader, whose result
// is the result; 156.6 is version 157 and 147.4 version 147.
TEST_F(ProjectFile, FilesThatAreNoProjectGoToTheTextReader) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double first : {100.0, 122.9, 1000.6, 1001.0, nan, -157.0}) {
    SCOPED_TRACE(first);
    std::vector<double> reals = ToReals(Project(FilledState("x")));
    reals[0] = first;
    const std::string path = Write("a.qvd", ToBytes(reals));
    MainState state = FilledState("before");
    const std::vector<unsigned char> before = Project(state);
    EXPECT_EQ(OpenProjectB(state, path), readresult::Failed);
    EXPECT_EQ(Project(state), before);
    EXPECT_EQ(messages_.Count("Error in data file!"), 0);
    for (const std::string& m : messages_.Messages())
      EXPECT_EQ(m.find("could not be read"), std::string::npos) << m;
    messages_.Reset();
  }
  // A measurement text file with the project extension is read as one.
  const std::string text = "c1 c2 p1 p2 ro_a\n0 3 1 2 100\n";
  const std::string path = Write("line.qvd", std::vector<unsigned char>(text.begin(), text.end()));
  MainState state;
  ASSERT_EQ(OpenProjectB(state, path), readresult::Data);
  ASSERT_EQ(state.raw.RawDataTable.Length(), 1);
  EXPECT_EQ(state.raw.RawDataTable[0][rawcol::ApparentResistivity], 100.0);
  // A file too short to hold one real is text as well.
  const std::string tiny = Write("tiny.qvd", {'c', '1'});
  EXPECT_EQ(OpenProjectB(state, tiny), readresult::Failed);
  EXPECT_EQ(OpenProjectB(state, PathOf("missing.qvd")), readresult::Failed);

  const std::vector<std::pair<double, int>> versions{
      {156.6, 157}, {147.4, 147}, {123.0, 123}, {1000.0, 1000}, {156.5, 156}};
  for (const auto& [first, version] : versions) {
    EXPECT_EQ(ProjectVersionOf(first), version) << first;
  }
  // The range is checked before rounding.
  EXPECT_FALSE(ProjectVersionOf(122.6));
  EXPECT_FALSE(ProjectVersionOf(1000.4));
  std::vector<double> reals = ToReals(Project(FilledState("x")));
  reals[0] = 156.6;
  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, Write("v.qvd", ToBytes(reals))), readresult::Project);
  EXPECT_EQ(opened.kept.Boreholes[0].x, 4.5);  // read with the layout of 157
}

// Everything the two blocks carry comes back: saving the reopened state gives the same
// bytes, and the file name becomes the opened file's.
TEST_F(ProjectFile, RoundTripReproducesEveryField) {
  const std::string path = PathOf("survey.qvd");
  const MainState original = FilledState(path);
  ASSERT_TRUE(SaveProjectB(original, path));
  const std::vector<unsigned char> saved = Read(path);
  EXPECT_EQ(saved, Project(original));

  MainState opened;
  opened.startModel.maxres0 = 777.0;  // from the stored settings records
  opened.startModel.minres1 = 0.07;
  ASSERT_EQ(OpenProjectB(opened, path), readresult::Project);
  EXPECT_EQ(Project(opened), saved);
  EXPECT_TRUE(messages_.Log().empty());

  EXPECT_EQ(opened.raw.DataFileName, path);
  EXPECT_EQ(opened.startModel.minres0, 0.3);
  EXPECT_EQ(opened.startModel.maxres1, 33.3);
  EXPECT_EQ(opened.startModel.maxres0, 5000.5);
  EXPECT_EQ(opened.startModel.minres1, 0.0625);
  EXPECT_TRUE(opened.flags.ModelChanged);
  ASSERT_EQ(opened.data.Sources.Length(), 2);
  ASSERT_EQ(opened.data.Sources[1].receivers.Length(), 3);
  const grpar& g = opened.data.Sources[1].receivers[2];
  EXPECT_EQ(g.pseudoX, 2304.5);
  EXPECT_EQ(g.keptPair.y, -2);
  EXPECT_EQ(g.selfPotential, NoValue);
  EXPECT_EQ(opened.data.Sources[1].bIndex, NoElectrode);
  EXPECT_EQ(opened.data.Electrodes[5].kind, RemoteElectrodeKind);
  EXPECT_EQ(opened.data.Electrodes[3].keptText, "e3");
  EXPECT_EQ(opened.kept.Boreholes[0].layerTexts[1], "sand");
  EXPECT_EQ(opened.kept.Boreholes[0].inclination, 15.0);
  EXPECT_EQ(opened.boundaries.Lines[0].seriesText, "color=red");
  EXPECT_EQ(opened.boundaries.Lines[1].points[0].im, 6.5);
  EXPECT_EQ(opened.raw.ChannelList[0].Name, "chargeability");
  EXPECT_EQ(opened.meshConstructor.MaximumText, "99");
  EXPECT_TRUE(opened.meshConstructor.MeshSettingsKept);

  // The electrode at x = 3.0 is stored as 2.0: the count 6, then xRead 3.0, then x / 1.5.
  const std::vector<double> reals = ToReals(saved);
  const double stored[] = {6.0, 3.0, 2.0};
  const auto it = std::search(reals.begin(), reals.end(), std::begin(stored), std::end(stored));
  EXPECT_NE(it, reals.end());
  EXPECT_EQ(opened.data.Electrodes[0].x, 3.0);

  // A few fields of the later blocks (the bytes above hold them all).
  EXPECT_EQ(opened.kept.models.polygonChart.groups[0][0].params, "100 0.5 frame");
  EXPECT_EQ(opened.ModelSlots[1].xNodeFixed.ToVector(), (std::vector<bool>{true, false, true}));
  EXPECT_EQ(opened.ModelSlots[4].name, "Slot 5");
  EXPECT_EQ(opened.modelSection.Layers[1].Values[5][0], 70.0 + 50.0 + 0.0625);
  EXPECT_EQ(opened.frame.TopographyShift, 12.5);
  EXPECT_EQ(opened.raw.ChannelList[0].ChannelGrid[0][1], 2.375);
  EXPECT_EQ(opened.raw.ChannelList[0].Name, "chargeability");
  EXPECT_EQ(opened.methods.gravityMagnetic.GMPoints[0].Reserved12, "g1");
  EXPECT_EQ(opened.methods.mt.Stations[0].name, "MT-1");
  EXPECT_EQ(
      opened.methods.tdem.Data.TEMProfile.TEMStations[0].Configuration.Items[1].Gates.Length(), 0);
  EXPECT_EQ(opened.kept.display.viewer3d.SectionNames[1],
            "\xd0\xbb\xd0\xb8\xd0\xbd\xd0\xb8\xd1\x8f.sec");
  EXPECT_EQ(opened.cut.Mode, CutMode::UserDefined);
  EXPECT_EQ(opened.prep.RecordFilterIndex, 3);
}

TEST_F(ProjectFile, ReadingRulesOfTheSettingsBlock) {
  const std::size_t k = kHeaderReals;  // the chargeability unit: only 1 and 10 are units
  // DampingFac, FlatnessRatio, the resistivity range and the start resistivity.
  MainState probe;
  probe.inversion.DampingFac = 0.0123;
  probe.inversion.FlatnessRatio = 0.0456;
  probe.startModel.ResistivityScaleMin = 0.0789;
  probe.startModel.StartResistivity = 0.0321;
  const std::vector<double> marked = ToReals(Project(probe));
  const long damping = IndexOfUnique(marked, 0.0123);
  const long flatness = IndexOfUnique(marked, 0.0456);
  const long range = IndexOfUnique(marked, 0.0789);
  const long start = IndexOfUnique(marked, 0.0321);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double damping, flatness, rangeLow, rangeHigh, start;
    double dampingRead, flatnessRead, rangeLowRead, rangeHighRead, startRead;
  };
  const Case cases[] = {
      {0.0, 20.0, 0.0, 500.0, 0.0, 0.1, 0.5, 1.0, 1000.0, 10.0},
      {1000.0, 0.001, -3.0, 5.0, -1.0, 0.1, 0.5, 1.0, 1000.0, 10.0},
      {nan, nan, 2.0, 500.0, 5.0, 0.1, 0.5, 2.0, 500.0, 5.0},
      {0.5, 5.0, nan, 500.0, nan, 0.5, 5.0, 1.0, 1000.0, 10.0},
      {1e-5, 10.0, 1e-9, 1.0, 1e-9, 0.1, 10.0, 1e-9, 1.0, 1e-9},
      {100.0, 0.0011, 1.0, 2.0, 77.0, 100.0, 0.0011, 1.0, 2.0, 77.0},
  };
  for (const Case& c : cases) {
    std::vector<double> file = marked;
    file[static_cast<std::size_t>(damping)] = c.damping;
    file[static_cast<std::size_t>(flatness)] = c.flatness;
    file[static_cast<std::size_t>(range)] = c.rangeLow;
    file[static_cast<std::size_t>(range) + 1] = c.rangeHigh;
    file[static_cast<std::size_t>(start)] = c.start;
    file[k] = 5.0;
    MainState opened;
    ASSERT_EQ(OpenProjectB(opened, Write("c.qvd", ToBytes(file))), readresult::Project);
    EXPECT_EQ(opened.inversion.DampingFac, c.dampingRead) << c.damping;
    EXPECT_EQ(opened.inversion.FlatnessRatio, c.flatnessRead) << c.flatness;
    EXPECT_EQ(opened.startModel.ResistivityScaleMin, c.rangeLowRead) << c.rangeLow;
    EXPECT_EQ(opened.startModel.ResistivityScaleMax, c.rangeHighRead) << c.rangeLow;
    EXPECT_EQ(opened.startModel.StartResistivity, c.startRead) << c.start;
    EXPECT_EQ(opened.display.IPUnitFactor, 1.0);
  }

  // MaxIterNext 0 reads as 5; the background picture is never shown from this block:
  // the display block decides.
  MainState pictured;
  pictured.kept.MaxIterNext = 0;
  pictured.kept.BackgroundPictureShown = true;
  std::vector<double> file = ToReals(Project(pictured));
  const std::size_t shown = testing::BlocksOf(pictured).display + 1;
  ASSERT_EQ(file[shown], 1.0);
  file[shown] = 0.0;
  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, Write("p.qvd", ToBytes(file))), readresult::Project);
  EXPECT_EQ(opened.kept.MaxIterNext, 5);
  EXPECT_FALSE(opened.kept.BackgroundPictureShown);
}

// Files of older versions: the items their version lacks are not read and take the
// stated defaults. An empty state writes one real per item, so the settings block's
// items stand at fixed places.
class OldVersions : public testing::ProjectFileTest {
 protected:
  // Settings-block positions of the version-gated items of an empty state.
  static constexpr std::size_t kMeshText = kHeaderReals + 3;     // from 140
  static constexpr std::size_t kUtmZone = kHeaderReals + 9;      // from 139
  static constexpr std::size_t kJointGrid1 = kHeaderReals + 11;  // from 134
  static constexpr std::size_t kJointGrids2 =
      kHeaderReals + 12;                                        // 3 grids, 2 weights, 4 ticks: 135
  static constexpr std::size_t kTicks141 = kHeaderReals + 21;   // 4 ticks from 141
  static constexpr std::size_t kPushing = kHeaderReals + 25;    // from 136
  static constexpr std::size_t kOffLayers = kHeaderReals + 26;  // from 137

  static std::vector<double> FileOfVersion(const std::vector<double>& reals, int version) {
    return testing::OldLayout(reals, version);
  }
};

TEST_F(OldVersions, ItemsAbsentFromOldFilesTakeTheirDefaults) {
  std::vector<double> reals = ToReals(Project(MainState{}));
  // Mark the gated items of the empty layout with values of their own.
  reals[kMeshText] = 0.0;
  reals[kUtmZone] = 31.0;
  reals[kJointGrid1 + 4] = 0.625;  // the first weight after the grids
  for (std::size_t i = kJointGrids2 + 5; i < kJointGrids2 + 9; ++i) reals[i] = 1.0;
  for (std::size_t i = kTicks141; i < kTicks141 + 4; ++i) reals[i] = 1.0;
  reals[kPushing] = 4.5;
  reals[kOffLayers] = 6.0;

  struct Expect {
    int version;
    int utmZone;
    double gravityWeight;
    bool methodTicks;
    bool ticks141;
    double pushing;
    int offLayers;
  };
  const Expect cases[] = {
      {157, 31, 0.625, true, true, 4.5, 6},  {141, 31, 0.625, true, true, 4.5, 6},
      {139, 31, 0.625, true, false, 4.5, 6}, {137, 0, 0.625, true, false, 4.5, 6},
      {136, 0, 0.625, true, false, 4.5, 2},  {135, 0, 0.625, true, false, 1.0, 2},
      {134, 0, 1.0, false, false, 1.0, 2},   {124, 0, 1.0, false, false, 1.0, 2},
  };
  for (const Expect& e : cases) {
    SCOPED_TRACE(e.version);
    const std::vector<double> file = FileOfVersion(reals, e.version);
    MainState opened;
    opened.meshConstructor.MeshSettingsText = "from before";
    opened.kept.menus.Gravitydata1 = opened.kept.menus.IPdata1 = true;
    ASSERT_EQ(OpenProjectB(opened, Write("old.qvd", ToBytes(file))), readresult::Project);
    EXPECT_EQ(opened.meshConstructor.MeshSettingsText, "");
    EXPECT_EQ(opened.kept.UtmZone, e.utmZone);
    EXPECT_EQ(opened.joint.WeightGravity, e.gravityWeight);
    EXPECT_EQ(opened.kept.menus.Gravitydata1, e.methodTicks);
    EXPECT_EQ(opened.kept.menus.BackgroundVoff1, e.methodTicks);
    EXPECT_EQ(opened.kept.menus.IPdata1, e.ticks141);
    EXPECT_EQ(opened.inversionMenus.Limbasedinv1, e.ticks141);
    EXPECT_EQ(opened.kept.CrossGradientPushing, e.pushing);
    EXPECT_EQ(opened.kept.CrossGradientOffLayers, e.offLayers);
    EXPECT_TRUE(messages_.Log().empty());
  }
}

// The tags of old layouts: no strike tag leaves the strike 0 and drops that real; no
// mesh constructor block keeps the window's settings; no "Data X" tag drops two reals.
// (A file of the version written here carries every tag: this is an older one.)
TEST_F(OldVersions, OldLayoutsBehindTheTags) {
  MainState st;
  st.frame.Strike = 20.0;
  st.prep.DataXMode = 1;
  st.display.GraphSmoothness = 3;
  std::vector<double> reals = FileOfVersion(ToReals(Project(st)), 156);
  // No strike tag: another real stands in its place and no strike follows.
  reals[kHeaderReals + 1] = 554.0;
  reals.erase(reals.begin() + kHeaderReals + 2);
  reals[kHeaderReals + 4] = 32.0;  // no "Data X" tag: two reals follow that are dropped
  MainState opened;
  opened.prep.DataXMode = 2;
  opened.display.GraphSmoothness = 7;
  opened.meshConstructor.Exists = true;
  opened.meshConstructor.LayerCount = 12;
  ASSERT_EQ(OpenProjectB(opened, Write("tags.qvd", ToBytes(reals))), readresult::Project);
  EXPECT_EQ(opened.frame.Strike, 0.0);
  EXPECT_EQ(opened.prep.DataXMode, 2);
  EXPECT_EQ(opened.display.GraphSmoothness, 7);
  EXPECT_TRUE(opened.meshConstructor.Exists);
  EXPECT_EQ(opened.meshConstructor.LayerCount, 12);
  EXPECT_FALSE(opened.meshConstructor.MeshSettingsKept);

  // With the block the window comes into being with the file's settings.
  MainState withWindow;
  withWindow.meshConstructor.Exists = true;
  withWindow.meshConstructor.LayerCount = 9;
  MainState fresh;
  ASSERT_EQ(OpenProjectB(fresh, Write("mesh.qvd", Project(withWindow))), readresult::Project);
  EXPECT_TRUE(fresh.meshConstructor.Exists);
  EXPECT_TRUE(fresh.meshConstructor.MeshSettingsKept);
  EXPECT_EQ(fresh.meshConstructor.LayerCount, 9);

  // A damaged block: every setting back within its control's range.
  MeshConstructorState& m = withWindow.meshConstructor;
  m.FirstLayerHeight = std::numeric_limits<double>::quiet_NaN();
  m.ThicknessFactor = 0.0;
  m.LayerCount = -4;
  m.RegularNodeCount = 1000000000;
  m.MinCellsBetweenElectrodes = 1;
  m.XStep = 1e-9;
  m.ZStep = 1e9;
  m.StartResistivity = -1.0;
  m.MaxAdditionalNumber = 1000000;
  MainState damaged;
  ASSERT_EQ(OpenProjectB(damaged, Write("damaged.qvd", Project(withWindow))), readresult::Project);
  const MeshConstructorState& d = damaged.meshConstructor;
  const MeshConstructorState defaults;
  EXPECT_EQ(d.FirstLayerHeight, defaults.FirstLayerHeight);
  EXPECT_EQ(d.ThicknessFactor, defaults.ThicknessFactor);
  EXPECT_EQ(d.LayerCount, defaults.LayerCount);
  EXPECT_EQ(d.RegularNodeCount, defaults.RegularNodeCount);
  EXPECT_EQ(d.MinCellsBetweenElectrodes, 1);
  EXPECT_EQ(d.XStep, NoValue);
  EXPECT_EQ(d.ZStep, NoValue);
  EXPECT_EQ(d.StartResistivity, defaults.StartResistivity);
  EXPECT_EQ(d.MaxAdditionalNumber, 5);
}

// Boreholes before version 156 have no x, y, z; a borehole without the presence tag has
// no inclination and no trailing 4.0 values; boundary lines before 150 have no series
// text; electrodes before 147 hold x itself, later ones x / 1.5.
TEST_F(OldVersions, DataSetItemsOfOldVersions) {
  MainState st;
  carotagedata b;
  b.x = 0.5125;
  b.inclination = 0.8125;
  st.kept.Boreholes = DynArray<carotagedata>{b};
  st.boundaries.Lines = DynArray<BoundaryLine>{BoundaryLine{"a", arofcomplexM{{0.5, 0.75}}}};
  elecrec e;
  e.x = e.xRead = e.x0 = 4.5;
  st.data.Electrodes = elecarray{e};
  const std::vector<double> file = ToReals(Project(st));

  struct Case {
    int version;
    const char* seriesText;
    double electrodeX;
  };
  for (const Case& c : {Case{155, "a", 4.5}, Case{149, "", 4.5}, Case{146, "", 3.0}}) {
    SCOPED_TRACE(c.version);
    // The other blocks as the version writes them, then the data set items it lacks.
    const std::vector<double> reals = testing::OldLayout(file, c.version, st);
    const std::size_t x = static_cast<std::size_t>(IndexOfUnique(reals, 0.5125));
    const std::size_t tag = static_cast<std::size_t>(IndexOfUnique(reals, 0.8125)) - 2;
    ASSERT_EQ(reals[tag], 1.0);  // the presence tag: one element 0.0
    const std::size_t text = static_cast<std::size_t>(IndexOfUnique(reals, 0.75)) - 3;
    ASSERT_EQ(reals[text], 1.0);      // the text "a": one character
    ASSERT_EQ(reals[text + 6], 3.0);  // the electrode's x: 4.5 / 1.5
    std::vector<double> old;
    for (std::size_t i = 0; i < reals.size(); ++i) {
      if (i >= x && i < x + 3) continue;          // x, y, z
      if (i >= tag + 1 && i < tag + 6) continue;  // the tag's element, inclination, 3 x 4.0
      if (c.version < 150 && (i == text || i == text + 1)) continue;  // the series text
      old.push_back(i == tag ? 0.0 : reals[i]);
    }
    old[0] = c.version;
    MainState opened;
    ASSERT_EQ(OpenProjectB(opened, Write("old.qvd", ToBytes(old))), readresult::Project);
    ASSERT_EQ(opened.kept.Boreholes.Length(), 1);
    const carotagedata& read = opened.kept.Boreholes[0];
    EXPECT_EQ(read.x, NoValue);
    EXPECT_EQ(read.y, NoValue);
    EXPECT_EQ(read.z, NoValue);
    EXPECT_EQ(read.inclination, 0.0);
    ASSERT_EQ(opened.boundaries.Lines.Length(), 1);
    EXPECT_EQ(opened.boundaries.Lines[0].seriesText, c.seriesText);
    EXPECT_EQ(opened.boundaries.Lines[0].points[0].im, 0.75);
    ASSERT_EQ(opened.data.Electrodes.Length(), 1);
    EXPECT_EQ(opened.data.Electrodes[0].x, c.electrodeX);
  }
}

// x / 1.5 * 1.5 is not always x; a plain copy with the same quotient gives it back.
TEST_F(ProjectFile, ElectrodePositionsComeBackExactly) {
  std::vector<double> lossy;
  for (int i = 1; lossy.size() < 20 && i < 100000; ++i) {
    const double x = i * 0.37;
    if (x / 1.5 * 1.5 != x) lossy.push_back(x);
  }
  ASSERT_EQ(lossy.size(), 20u);
  MainState st;
  for (const double x : lossy) {
    elecrec e;
    e.x = e.x0 = x;
    e.xRead = x + 2.0;  // along the surface: longer
    st.data.Electrodes.Append(e);
  }
  elecrec moved;  // neither copy agrees: the stored quotient decides
  moved.x = lossy[0];
  moved.x0 = moved.xRead = lossy[0] + 1.0;
  st.data.Electrodes.Append(moved);
  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, Write("x.qvd", Project(st))), readresult::Project);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(opened.data.Electrodes[i].x, lossy[static_cast<std::size_t>(i)]);
  EXPECT_EQ(opened.data.Electrodes[20].x, lossy[0] / 1.5 * 1.5);
}

// The limits the settings block lacks come from the stored settings records: each from
// its own parameter's record, else from the other one; a missing slot changes nothing.
TEST(ProjectLimits, RestoredFromTheStoredSettingsRecords) {
  auto record = [](double minres1, double maxres0) {
    arofdoubleM r(200, NoValue);
    r[42] = minres1;
    r[43] = maxres0;
    return r;
  };
  struct Case {
    arofdoubleM resistivity, polarizability;
    double maxres0, minres1;
  };
  const Case cases[] = {
      {record(0.5, 5000.0), record(0.25, 3000.0), 5000.0, 0.25},
      {record(0.5, 5000.0), arofdoubleM{}, 5000.0, 0.5},
      {arofdoubleM{}, record(0.25, 3000.0), 3000.0, 0.25},
      {record(NoValue, NoValue), arofdoubleM(43, 1.0), 10000.0, 1.0},
      {arofdoubleM{}, arofdoubleM{}, 10000.0, 0.0},
  };
  for (const Case& c : cases) {
    MainState st;
    st.scripts.ParamSettings = {c.resistivity, c.polarizability};
    RestoreLimitsFromParamSettings(st);
    EXPECT_EQ(st.startModel.maxres0, c.maxres0);
    EXPECT_EQ(st.startModel.minres1, c.minres1);
    EXPECT_EQ(st.startModel.minres0, 1.0);
    EXPECT_EQ(st.startModel.maxres1, 20.0);
  }
}

// A project opens showing resistivity with the settings its record keeps for it: saved
// with polarisability shown, the settings block holds those of polarisability, and the
// "Automatic initial smoothing" lives only in the records. The parameter shown at the
// save comes back in the header's first reserved real (0 in older files).
TEST_F(ProjectFile, ReadingAppliesTheResistivityRecordAndTellsTheParameterShown) {
  MainState st = FilledState(PathOf("ip.qvd"));
  st.inversion.IterNumb = 7;  // polarisability's, in the settings block
  st.setup.CheckBox4 = false;
  st.scripts.ParamSettings[0][8] = 12.0;  // resistivity's iteration count
  st.scripts.ParamSettings[0][47] = 1.0;  // its automatic initial smoothing
  ProjectWriteContext ip;
  ip.shownParameter = 1;
  const std::vector<unsigned char> bytes = WriteProject(st, ip);
  EXPECT_EQ(ToReals(bytes).at(2), 1.0);
  EXPECT_EQ(ToReals(Project(st)).at(2), 0.0);

  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, Write("ip.qvd", bytes)), readresult::Project);
  EXPECT_EQ(opened.view.ProjectParamMode, 1);
  EXPECT_EQ(opened.inversion.IterNumb, 12);
  EXPECT_TRUE(opened.setup.CheckBox4);
  MainState plain;
  ASSERT_EQ(OpenProjectB(plain, Write("res.qvd", Project(st))), readresult::Project);
  EXPECT_EQ(plain.view.ProjectParamMode, 0);
}

TEST_F(ProjectFile, ZippedSavesTheCompressedFormOnly) {
  const MainState st = FilledState("z");
  ProjectSaveOptions zipped;
  zipped.zipped = true;
  ASSERT_TRUE(SaveProjectB(st, PathOf("a.qvd"), zipped));
  EXPECT_EQ(Files(), std::vector<std::string>{"a.qqvd"});
  const std::vector<unsigned char> compressed = Read(PathOf("a.qqvd"));
  std::vector<unsigned char> plain;
  std::string reason;
  ASSERT_TRUE(InflateBytes(compressed.data(), compressed.size(), kMaxProjectBytes, plain, reason));
  EXPECT_EQ(plain, Project(st));
  EXPECT_LT(compressed.size(), plain.size() / 10);

  // Any letter case of "qqvd" in the name is inflated; a ".qvd" is taken as it is.
  std::filesystem::rename(PathOf("a.qqvd"), PathOf("B.QqVd"));
  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, PathOf("B.QqVd")), readresult::Project);
  EXPECT_EQ(opened.raw.DataFileName, PathOf("B.QqVd"));
  EXPECT_EQ(opened.kept.Boreholes[0].caption, "BH-1");
  std::filesystem::rename(PathOf("B.QqVd"), PathOf("c.qvd"));
  EXPECT_EQ(OpenProjectB(opened, PathOf("c.qvd")), readresult::Failed);  // not inflated
  messages_.Reset();

  // A damaged or cut compressed stream is refused with a message.
  std::vector<unsigned char> cut(compressed.begin(), compressed.begin() + compressed.size() / 2);
  MainState kept = FilledState("kept");
  const std::vector<unsigned char> before = Project(kept);
  EXPECT_EQ(OpenProjectB(kept, Write("cut.qqvd", cut)), readresult::Failed);
  EXPECT_EQ(Project(kept), before);
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_NE(messages_.Messages()[0].find("damaged or incomplete"), std::string::npos);
}

// An inflated size that is a whole number of 4096-byte chunks is read to its end.
TEST_F(ProjectFile, InflatedSizeOfWholeChunksIsReadCompletely) {
  MainState st = FilledState("chunks");
  st.kept.ReservedList = arofdoubleM();
  const std::size_t size = Project(st).size();
  const std::size_t padding = (4096 - size % 4096) % 4096 / 8 + 4096 / 8 * 3;
  st.kept.ReservedList = arofdoubleM(static_cast<int>(padding), 0.5);
  st.kept.ReservedList[static_cast<int>(padding) - 1] = 9.75;
  const std::vector<unsigned char> plain = Project(st);
  ASSERT_EQ(plain.size() % 4096, 0u);
  const std::vector<unsigned char> compressed = DeflateBytes(plain);
  std::vector<unsigned char> inflated;
  std::string reason;
  ASSERT_TRUE(
      InflateBytes(compressed.data(), compressed.size(), kMaxProjectBytes, inflated, reason));
  EXPECT_EQ(inflated, plain);
  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, Write("whole.qqvd", compressed)), readresult::Project);
  EXPECT_EQ(opened.kept.ReservedList[static_cast<int>(padding) - 1], 9.75);
  EXPECT_EQ(opened.data.Sources.Length(), 2);
  // An empty stream and a limit below the size are refused.
  EXPECT_FALSE(InflateBytes(compressed.data(), 0, kMaxProjectBytes, inflated, reason));
  EXPECT_FALSE(
      InflateBytes(compressed.data(), compressed.size(), plain.size() - 1, inflated, reason));
  EXPECT_EQ(reason.rfind("it inflates to more than " + std::to_string(plain.size() - 1), 0), 0u);
}

// A save goes into a new file beside the target that replaces it when complete: the
// previous file is never half overwritten, and a failed save leaves nothing behind.
TEST_F(ProjectFile, SaveReplacesTheTargetOnlyWhenComplete) {
  const std::string path = PathOf("p.qvd");
  ASSERT_TRUE(SaveProjectB(FilledState("one"), path));
  const std::vector<unsigned char> first = Read(path);
  MainState second = FilledState("two");
  second.kept.UtmZone = 5;
  ASSERT_TRUE(SaveProjectB(second, path));
  EXPECT_NE(Read(path), first);
  EXPECT_EQ(Read(path), Project(second));
  EXPECT_EQ(Files(), std::vector<std::string>{"p.qvd"});

  // A target that cannot be replaced (a folder) fails with a message; nothing is left.
  std::filesystem::create_directory(PathOf("folder.qvd"));
  std::ofstream(PathOf("folder.qvd/inside.txt")) << "kept";
  EXPECT_FALSE(SaveProjectB(second, PathOf("folder.qvd")));
  ASSERT_EQ(messages_.Messages().size(), 1u);
  EXPECT_NE(messages_.Messages()[0].find("could not be saved to"), std::string::npos);
  EXPECT_EQ(Files(), (std::vector<std::string>{"folder.qvd", "p.qvd"}));
  EXPECT_TRUE(std::filesystem::exists(PathOf("folder.qvd/inside.txt")));
  // So does a folder that does not exist.
  EXPECT_FALSE(SaveProjectB(second, PathOf("none/p.qvd")));
  EXPECT_EQ(Read(path), Project(second));
}

TEST_F(ProjectFile, CompressingAFileReplacesIt) {
  const std::vector<unsigned char> bytes = Project(FilledState("c"));
  const std::string path = Write("d.qvd", bytes);
  ASSERT_TRUE(SaveCompressedFile(path));
  EXPECT_EQ(Files(), std::vector<std::string>{"d.qqvd"});
  MainState opened;
  EXPECT_EQ(OpenProjectB(opened, PathOf("d.qqvd")), readresult::Project);
  // A compressed file is not compressed again (nor deleted).
  EXPECT_FALSE(SaveCompressedFile(PathOf("d.qqvd")));
  EXPECT_EQ(Files(), std::vector<std::string>{"d.qqvd"});
  EXPECT_FALSE(SaveCompressedFile(PathOf("missing.qvd")));
}

TEST(ProjectNoise, AmplitudeFromTheNoiseDialog) {
  EXPECT_EQ(SyntheticNoiseAmplitude("5", "100"), 0.1);  // the dialog's defaults
  EXPECT_EQ(SyntheticNoiseAmplitude("2,5", "50"), 0.1);
  EXPECT_EQ(SyntheticNoiseAmplitude("0", "10"), 0.0);
  for (const auto& [level, current] : std::vector<std::pair<const char*, const char*>>{
           {"5", "0"}, {"5", "-3"}, {"x", "100"}, {"5", ""}, {"1e308", "1e-308"}})
    EXPECT_FALSE(SyntheticNoiseAmplitude(level, current)) << level << " / " << current;
}

TEST(ProjectNoise, RandomNoiseIsClusteredNearZero) {
  // Two draws: the first decides the sign, the second the magnitude ln(1 - b)/ln(1e-5).
  auto draws = [](int a, int b) {
    int n = 0;
    return [=]() mutable { return n++ == 0 ? a : b; };
  };
  EXPECT_EQ(RandomNoise(2.0, draws(50000, 0)), 0.0);
  EXPECT_NEAR(RandomNoise(2.0, draws(50000, 99999)), 2.0, 1e-9);
  EXPECT_NEAR(RandomNoise(1.0, draws(49999, 99999)), -1.0, 1e-9);
  EXPECT_NEAR(RandomNoise(1.0, draws(70000, 90000)), std::log(0.1) / std::log(0.00001), 1e-12);
}

}  // namespace
}  // namespace qv
