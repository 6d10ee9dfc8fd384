/*
 * Turns project bytes into reals and back, and builds a state with distinct contents in every
 * block, so that tests can write a project file, patch or cut single reals and check what reading
 * gives. A state goes through Project to bytes, through ToReals to a vector that can be edited,
 * and back through ToBytes to the fixture's Write, whose path a test then opens. FilledState
 * appends electrodes before the records that refer to them by index, and estimates the
 * pseudo-depths last.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dataprep/pseudo_depths.h"
#include "mainwindow/project_file.h"
#include "mainwindow/tests/project_full_state.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv::testing {

// The reals of project bytes and back.
inline std::vector<double> ToReals(const std::vector<unsigned char>& bytes) {
  // Whole reals only: 20 bytes give 2 reals, and the last 4 bytes are dropped.
  std::vector<double> reals(bytes.size() / 8);
  // The data pointer of an empty vector may be null, which memcpy must not be given even for a
  // length of zero.
  if (!reals.empty()) std::memcpy(reals.data(), bytes.data(), reals.size() * 8);
  return reals;
}

// Copies bit patterns without any conversion, so a real that no test touched returns to the file
// exactly as it was, including special values.
inline std::vector<unsigned char> ToBytes(const std::vector<double>& reals) {
  std::vector<unsigned char> bytes(reals.size() * 8);
  if (!bytes.empty()) std::memcpy(bytes.data(), reals.data(), bytes.size());
  return bytes;
}

// The index of the only real of this value; -1 (and a failure) when it is not unique.
inline long IndexOfUnique(const std::vector<double>& reals, double value) {
  // Signed, so that -1 can stand for "no usable index".
  long found = -1;
  for (std::size_t i = 0; i < reals.size(); ++i) {
    // Exact comparison without tolerance: search for the same double that was stored, not for a
    // rounded result. A NaN is never found.
    if (reals[i] != value) continue;
    if (found >= 0) {
      // ADD_FAILURE marks the test as failed but does not stop it, so the caller still receives -1
      // and must not use it as an index.
      ADD_FAILURE() << value << " occurs more than once";
      return -1;
    }
    found = static_cast<long>(i);
  }
  if (found < 0) ADD_FAILURE() << value << " does not occur";
  return found;
}

// Only the mode is set here; the other fields of the write context keep their defaults.
inline std::vector<unsigned char> Project(const MainState& state, int mode = 0) {
  ProjectWriteContext context;
  context.mode = mode;
  return WriteProject(state, context);
}

// A folder of its own for each test, removed afterwards; messages are scripted.
class ProjectFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id, suite and test name together keep tests apart when several processes run at
    // once, for example qv_project_4711_ProjectModel_EmptySlots.
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("qv_project_") + std::to_string(::getpid()) + "_" + info->test_suite_name() + "_" + info->name());
    // A run that was killed never reached TearDown, and process ids are reused, so a folder of
    // this name may still hold old files that Files() would list.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Only joins the names; the file need not exist, so this also serves for paths the program is to
  // write itself.
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  // Replaces a file of the same name. The stream is closed when the function returns, so the bytes
  // are flushed before the caller opens the returned path.
  std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = PathOf(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
  }
  // The empty braces are the end-of-stream iterator. A file that cannot be opened gives an empty
  // vector, not an error.
  std::vector<unsigned char> Read(const std::string& path) const {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
  }
  // Names of the files of the test's folder.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_))
      names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order; sorting lets tests compare against a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path dir_;
  // Must stay declared before scope_, which holds on to it: members are built in order and
  // destroyed in reverse, so the messages outlive the scope that uses them.
  platform::ScriptedMessages messages_;
  platform::ScopedMessageHandler scope_{messages_};
};

// A receiver whose every field the file carries holds its own value.
inline grpar FilledReceiver(int s, int r) {
  // Receivers lie 100 apart and records 1000 apart, while the offsets added below stay under 18,
  // so no two receivers share a base-derived value. Record 1, receiver 2 has base 2000 + 300 =
  // 2300 and spacing 2302.5.
  const double base = 1000.0 * (s + 1) + 100.0 * (r + 1);
  grpar g;
  g.offsetAM = 0;
  g.offsetBM = 1;
  g.offsetAN = 0;
  g.offsetBN = 1;
  g.receiverDipole = base + 0.5;
  g.sourceDipole = base + 1.5;
  g.spacing = base + 2.5;
  g.pseudoDepth = base + 3.5;
  g.pseudoX = base + 4.5;
  g.secondX = base + 5.5;
  g.geomFactor = base + 6.5;
  g.receiverPair = complex{base + 7.5, base + 8.5};
  g.spacingLevel = r;
  g.arrayKind = -3;
  g.receiverPairIndex = r + 1;
  g.coefficientLevel = r + 2;
  // With activeIP below, receiver 0 has both flags on, receiver 1 only IP and receiver 2 only
  // resistivity, so swapping the two flags on reading would show.
  g.activeRes = r != 1;
  g.keptPair = IntPoint{s, -r};
  // Two entries, one for each channel that FilledState lists; the second is a missing reading, so
  // NoValue has to survive inside an array as well.
  g.channels = arofdoubleM{base + 10.25, NoValue};
  g.channelsCalc = arofdoubleM{base + 11.25, base + 12.25};
  g.channelWeights = arofdoubleM{1.0, 0.5};
  g.current = base + 13.5;
  g.selfPotential = NoValue;
  g.channelsRead = arofdoubleM{base + 14.25, 0.0};
  g.resRead = base + 15.5;
  g.etaRead = base + 16.5;
  g.activeIP = r != 2;
  g.ipWeight = base + 17.5;
  return g;
}

// A state that fills every item of every block with a value of its own (each within
// the rules of reading): 2 records of 3 receivers over 6 electrodes (the first at
// x = 3.0), 2 boreholes, 2 boundary lines and 2 channels, polygon models, model slots,
// the model section, the other methods' stores and the display state. The records'
// pseudo-depths are those the program estimates for them, as after every read.
inline MainState FilledState(const std::string& dataFileName) {
  MainState st;
  // The references k, m and inv are aliases into st, so what is set through them is already part
  // of the returned state.
  KeptState& k = st.kept;
  st.display.IPUnitFactor = 10.0;
  st.frame.Strike = 12.5;
  MeshConstructorState& m = st.meshConstructor;
  m.MeshSettingsText = "1 2 3 mesh";
  m.Exists = true;
  m.HorizontalEdited = true;
  m.StartResistivity = 55.5;
  m.StartPolarizability = 2.25;
  m.ThicknessFactor = 1.125;
  m.FirstLayerHeight = 0.375;
  m.MaxDepth = 42.0;
  m.LayerCount = 17;
  m.DoubledLayerCount = 34;
  m.MinCellsBetweenElectrodes = 3;
  m.ElectrodeX = {0.0, 3.0};
  m.XNodes = {-1.0, 0.0, 1.5};
  m.ZNodes = {0.0, 0.25};
  m.ElectrodeNodeFlags = {true, false, true};
  m.ReservedFlag = true;
  m.RegularByCount = false;
  m.RegularNodeCount = 77;
  m.XStep = 0.625;
  m.SettingsFileName = "nodes.txt";
  m.InElec = true;
  m.RegularVertical = false;
  m.FileInUse = true;
  m.RegularHorizontal = false;
  m.NodesNumberField = 66;
  m.MinimumText = "0.5";
  m.MaximumText = "99";
  st.prep.DataXMode = 2;
  st.display.GraphSmoothness = 4;
  k.MaxIterNext = 9;
  k.UtmZone = -33;
  st.channels.NextFromPrevious = true;
  // An empty row beside a filled one, and a filled grid after untouched ones: row lengths and grid
  // positions must both come back right.
  k.JointGrids[0] = ararofdoubleM{arofdoubleM{1.0, 2.0}, arofdoubleM{}};
  k.JointGrids[3] = ararofdoubleM{arofdoubleM{3.5}};
  st.joint.WeightGravity = 0.75;
  st.joint.WeightMagnetic = 0.625;
  k.menus = MenuTicks{true, false, true, false, true, true, false, true, true, false, true};
  st.inversionMenus.Wholemodelinv1 = true;
  st.inversionMenus.Limbasedinv1 = false;
  st.inversion.NaturalSmoothness = true;
  k.CrossGradientPushing = 7.5;
  k.CrossGradientOffLayers = 5;
  st.flags.HasData = true;
  k.StoredNumber = 4.0;
  st.raw.GeoCoords = arofcomplexM{{500000.5, 6000000.25}, {500100.5, 6000010.25}};
  st.raw.TopoPoints = arofcomplexM{{0.0, 10.0}, {15.0, 12.5}};
  st.raw.TopoSlopeDistances = true;
  st.view.DisplayEveryN = 3;
  st.raw.HasYCoordinates = true;
  st.lists.ElectrodeSpacing = 3.0;
  st.raw.WaterLevel = 1.75;
  k.WaterLevelShift = 0.125;
  st.water.WaterResistivity = 12.0;
  st.water.InvertWater = true;
  st.water.WaterSublayers = 6;
  k.ReservedSwitch = true;
  st.raw.DataFileName = dataFileName;
  k.SectionSetValue = 321.0;
  st.startModel.ResistivityScaleMin = 2.0;
  st.startModel.ResistivityScaleMax = 2000.0;
  st.startModel.ChargeabilityScaleMin = 0.5;
  st.startModel.ChargeabilityScaleMax = 9.5;
  st.startModel.StartResistivity = 150.0;
  st.startModel.StartChargeability = 3.0;
  // Differs from the kept reference in the next line, so that mixing up the two pairs would be
  // noticed.
  st.raw.TopoReferencePoint = TopoReference{4.0, 5.5};
  k.TopoReferenceKept = TopoReference{4.5, 6.0};
  st.raw.FlatApparentResistivity = true;
  k.TopoAsLoaded = arofcomplexM{{0.0, 9.0}};
  st.raw.SignedResistance = true;
  st.raw.TopoTrendRotation = true;
  InversionSettings& inv = st.inversion;
  inv.minRMS = 2.5;
  inv.useRms = true;
  inv.RMSred = 0.75;
  inv.UseRMSred = true;
  inv.IterNumb = 13;
  inv.FlatnessFilterSource = 2;
  inv.UseIterNumb = false;
  inv.robustweights = false;
  st.startModel.minres0 = 0.3;
  st.startModel.maxres1 = 33.3;
  inv.SecondaryPotential = true;
  inv.DampingFac = 0.02;
  inv.FlatnessRatio = 2.0;
  inv.InversionStyle = 3;
  st.raw.HasIP = true;
  inv.StartModelAsApriori = 2;
  k.ReservedReals = {0.25, -0.25};
  k.ReservedInt = 8;
  k.ReservedSwitch2 = true;
  k.ReservedList = arofdoubleM{1.0, 2.0, 3.0};
  st.raw.ExtraElectrodePositions = arofdoubleM{21.0};
  st.flags.BoreholeSurvey = true;
  st.raw.ElectrodeYColumns = {8, 9, -1, 11};
  st.raw.ElectrodeZColumns = {-1, 13, 14, -1};
  inv.AverageWindowX = 6;
  inv.AverageWindowZ = 2;
  st.inversionMenus.l2smooth1 = 1;
  k.ArrayDirectionFilter = arofboolM{true, false, true, true};
  st.inversionMenus.StaticShiftFactor = 2.5;
  k.createSurvey = CreateSurveySettings{7, 24, 2, 0.5, 4};
  st.lists.PseudoMinX = -1.5;
  st.lists.PseudoMaxX = 16.5;
  inv.LayerGroups = Points{{1, 0}, {2, 1}, {2, 2}};
  inv.GroupCells = true;
  st.prep.CorrectPolarity = true;
  st.crossline.PairDistances = arofdoubleM{3.0, 6.0, 9.0};
  st.flags.GeometryChanged = true;
  st.cut.CuttingAngle = 35.0;
  st.cut.CutSlopeLeft = 1.25;
  st.cut.CutSlopeRight = -1.25;
  inv.es = 0.03;
  inv.alfa = 0.4;
  inv.esOther = 0.05;
  st.raw.NTermSign = -1;
  st.inversionMenus.StaticShiftMode = 2;
  st.view.AbsoluteCoordinates = true;
  st.inversionMenus.ResolutionLevel = 3;
  st.cut.PseudosectionBounded = true;
  inv.StoredSwitch = true;
  st.lists.MeshElectrodePositions = arofdoubleM{0.0, 3.0, 6.0};
  st.lists.ElectrodeXPositions = arofdoubleM{3.0, 6.0, 9.0};
  st.lists.CurrentElectrodeIndexes = arofintM{0, 1, 4};
  st.lists.SpacingLevels = arofdoubleM{3.0, 6.0};
  k.PseudoLevelDepths = arofdoubleM{1.5, 3.1};
  st.lists.DipoleLengths = arofdoubleM{3.0};
  st.lists.ReceiverPairs = arofcomplexM{{6.0, 9.0}};
  st.lists.ArrayKindsPresent[3] = true;
  st.lists.ArrayKindsPresent[20] = true;
  // One row of two values here, two rows of one value in PolygonEta: the totals are equal, so only
  // the row lengths tell the shapes apart.
  k.PolygonRho = ararofdoubleM{arofdoubleM{100.0, 200.0}};
  k.PolygonEta = ararofdoubleM{arofdoubleM{1.0}, arofdoubleM{2.0}};
  k.calc.WavenumberCount = 7;
  k.calc.Wavenumbers = arofdoubleM{0.01, 0.1, 1.0};
  k.calc.TransformTable = arofdoubleM{0.5};
  k.calc.WavenumberWeights = ararofdoubleM{arofdoubleM{0.3, 0.2}, arofdoubleM{0.1}};
  st.frame.TrendSlope = 0.05;
  st.frame.TrendIntercept = 11.0;
  st.frame.TrendShift = 7.5;

  // The data set block.
  carotagedata b;
  b.caption = "BH-1";
  b.displayKind = 1;
  b.logScale = true;
  b.position = 4.5;
  b.x = 4.5;
  b.y = -2.0;
  b.z = 10.5;
  b.columnSpan = complex{4.0, 5.0};
  b.columnWidth = 2.5;
  b.curve = arofcomplexM{{0.5, 100.0}, {1.5, 120.0}};
  b.layerPatterns = arofintM{1, 2};
  b.layerColors = arofintM{0xFF00, 0xFF};
  // Spans the values of the curve above, 100 and 120.
  b.valueRange = complex{100.0, 120.0};
  b.text2 = "loam";
  b.ints = {1, -2, 3};
  b.real1 = 0.125;
  b.layerTexts = arofstrM{"clay", "sand"};
  b.layerThicknesses = arofdoubleM{1.0, 2.0};
  // Running sums of the thicknesses: 1, then 1 + 2 = 3. Change both lists together.
  b.layerDepths = arofdoubleM{1.0, 3.0};
  b.inclination = 15.0;
  carotagedata b2;
  // Everything else keeps its defaults, so a borehole with unset fields follows a full one and
  // must not inherit from it.
  b2.caption = "BH-2";
  k.Boreholes = DynArray<carotagedata>{b, b2};
  st.boundaries.Lines =
      DynArray<BoundaryLine>{BoundaryLine{"color=red", arofcomplexM{{1.0, 2.0}, {3.0, 4.0}}},
                             BoundaryLine{"", arofcomplexM{{5.0, 6.5}}}};

  for (int i = 0; i < 6; ++i) {
    elecrec e;
    // The last electrode is the remote one; record 0 uses it as its B electrode, at index 5 and x
    // = 18.
    e.kind = i == 5 ? RemoteElectrodeKind : 0;
    e.xRead = 3.0 * (i + 1);
    e.x = e.xRead;
    e.y = 0.25 * i;
    e.depth = i == 2 ? 1.5 : 0.0;
    e.topoAtX = 10.0 + 0.5 * i;
    // Only electrode 2 is buried: its topography is 11.0 and its depth 1.5, which gives 12.5. For
    // the others this equals topoAtX.
    e.surfaceZ = 10.0 + 0.5 * i + e.depth;
    e.zModel = 2.5 - 0.5 * i;
    e.zImage = -e.zModel;
    e.keptInt = i * 7;
    e.nearestNode = 40 + i;
    // Pairs of a node and its weight: the weights add up to 1, and the heavier one belongs to
    // nearestNode, 40 + i.
    e.nodeWeights = arofcomplexM{{40.0 + i, 0.75}, {41.0 + i, 0.25}};
    e.onSurface = i != 2;
    // The copies are taken after x and depth have been set above.
    e.x0 = e.x;
    e.depth0 = e.depth;
    e.keptReal = 0.5 * i;
    e.keptText = "e" + std::to_string(i);
    st.data.Electrodes.Append(e);
  }
  for (int c = 0; c < 2; ++c) {
    timelapsrec channel;
    channel.Time = 0.25 * (c + 1);
    channel.Aux1 = 1.5 + c;
    channel.Aux2 = -1.5 - c;
    channel.Kind = c == 0 ? 3 : 2;
    channel.Name = c == 0 ? "chargeability" : "w1";
    st.raw.ChannelList.Append(channel);
  }
  for (int s = 0; s < 2; ++s) {
    source rec;
    // The number of receivers in the records before this one, 0 and then 3. It has to follow if a
    // record gets another number of receivers.
    rec.firstDatum = 3 * s;
    rec.aIndex = s;
    // Record 1 has no B electrode, and its bX is NoValue to match. The third receiver of each
    // record lacks its N electrode in the same way, in nIndex and nX.
    rec.bIndex = s == 0 ? 5 : NoElectrode;
    rec.mIndex = arofintM{2, 3, 4};
    rec.nIndex = arofintM{3, 4, NoElectrode};
    rec.aX = 3.0 * (s + 1);
    rec.bX = s == 0 ? 18.0 : NoValue;
    // Positions of the electrodes in mIndex: index 2 lies at 3 * (2 + 1) = 9. Index and position
    // must be changed together.
    rec.mX = arofdoubleM{9.0, 12.0, 15.0};
    rec.nX = arofdoubleM{12.0, 15.0, NoValue};
    rec.aY = 0.25 * s;
    rec.bY = 1.25;
    rec.mY = arofdoubleM{0.5, 0.75, 1.0};
    rec.nY = arofdoubleM{0.75, 1.0, 0.0};
    rec.aZ = 0.0;
    rec.bZ = 0.5;
    rec.mZ = arofdoubleM{1.5, 0.0, 0.0};
    rec.nZ = arofdoubleM{0.0, 0.0, 0.0};
    const double base = 10.0 * (s + 1);
    // Record 0 gets 10.1, -10.2 and a gap. The calculated value at the gap is present, so a
    // missing observation must not wipe its neighbour array.
    rec.resObs = arofdoubleM{base + 0.1, -(base + 0.2), NoValue};
    rec.dvCalc = arofdoubleM{base + 0.11, -(base + 0.21), base + 0.31};
    rec.resObsAlt = arofdoubleM{base + 0.4, base + 0.5, base + 0.6};
    rec.dvCalcAlt = arofdoubleM{base + 0.41, base + 0.51, NoValue};
    rec.appObs = arofdoubleM{base + 1.1, base + 1.2, base + 1.3};
    rec.appCalc = arofdoubleM{base + 1.11, base + 1.21, NoValue};
    rec.appObsAlt = arofdoubleM{base + 2.1, NoValue, base + 2.3};
    rec.appCalcAlt = arofdoubleM{base + 2.11, base + 2.21, base + 2.31};
    rec.weight = arofdoubleM{1.0, 0.5, 0.25};
    // Receivers and RecordIndex grow in step, so entry firstDatum + r points to {s, r}: entry 5 is
    // record 1, receiver 2. The bound must equal the length of the arrays above.
    for (int r = 0; r < 3; ++r) {
      rec.receivers.Append(FilledReceiver(s, r));
      st.lists.RecordIndex.Append(RecordRef{s, r});
    }
    st.data.Sources.Append(rec);
  }
  // The EmptySlots test asserts that model slot 1 of this state is not empty, and nothing above
  // fills a slot.
  FillModelBlock(st);
  FillMethods(st);
  FillDisplay(st);
  // Needs the finished electrodes and records. Reading estimates these depths anew, so the made-up
  // ones from FilledReceiver would not match a state read back.
  ComputePseudoDepths(st);
  return st;
}

}  // namespace qv::testing
