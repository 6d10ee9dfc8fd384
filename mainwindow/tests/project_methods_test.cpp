// The block of the other methods' stores: old layouts behind the tags and versions, the
// MT reading rules, the file that ends before the MT block, the TDEM list written as its
// highest index, and save mode 1.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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

std::vector<double> MethodsBlock(const MainState& st, int mode = 0) {
  RealWriter out;
  ProjectWriteContext context;
  context.mode = mode;
  WriteMethodsBlock(out, st, context);
  return ToReals(out.Buffer());
}

// Reads the block as a file of `version` holds it; the whole block must be taken.
void ReadMethods(const std::vector<double>& reals, MainState& st, int version) {
  const std::vector<unsigned char> bytes = ToBytes(reals);
  RealReader in(bytes.data(), bytes.size());
  ProjectReadContext context;
  context.version = version;
  ReadMethodsBlock(in, st, context);
  EXPECT_EQ(in.RealsLeft(), 0u);
}

// Where a run of values begins.
std::size_t Find(const std::vector<double>& reals, std::initializer_list<double> run) {
  const auto it = std::search(reals.begin(), reals.end(), run.begin(), run.end());
  EXPECT_NE(it, reals.end());
  return static_cast<std::size_t>(it - reals.begin());
}

void Erase(std::vector<double>& reals, std::size_t first, std::size_t count) {
  reals.erase(reals.begin() + static_cast<std::ptrdiff_t>(first),
              reals.begin() + static_cast<std::ptrdiff_t>(first + count));
}

// The methods block of FilledState as `version` writes it (back to 130): without the
// MT ticks (138), the refraction records' second real and array (143), the tipper
// (133) and the TDEM receiver items' gates (131).
std::vector<double> FilledMethodsBlockOfVersion(int version) {
  std::vector<double> block = MethodsBlock(FilledState("old"));
  if (version < 138) Erase(block, Find(block, {4.0, 77.0, 84.0, 45.0, 49.0}) + 5 + 6, 5);
  if (version < 143) Erase(block, Find(block, {8.25, 1.0, 2.5}), 3);
  if (version < 133) Erase(block, Find(block, {3.0, 0.1, 0.2, 0.3, 0.4}), 7 + 7 + 4);
  if (version < 131) {
    Erase(block, Find(block, {60.5, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0}) + 6, 1);
    Erase(block, Find(block, {1.0, 0.25, 0.5, 3.0, 0.75, 1.25, 1.5, 4.0, 1.75}), 9);
  }
  return block;
}

class ProjectMethods : public testing::ProjectFileTest {};

// The stores of the other methods come back field for field, the TDEM stations by the
// names their positions stand for, and the cross-gradient settings with the project.
TEST_F(ProjectMethods, StoresComeBackFieldForField) {
  const MainState full = FilledState("fields");
  MainState read;
  ReadMethods(MethodsBlock(full), read, 157);

  const tem::ProfileData& profile = read.methods.tdem.Data.TEMProfile;
  EXPECT_EQ(profile.ChannelList.ToVector(), std::vector<double>{3.125});
  EXPECT_EQ(profile.SecondChannelList.ToVector(), (std::vector<double>{5.125, 6.125}));
  ASSERT_EQ(profile.TEMStations.Length(), 1);
  const tem::StationData& s = profile.TEMStations[0];
  EXPECT_EQ(s.Position, 9.125);
  EXPECT_EQ(s.ModelColumn, 4);
  EXPECT_EQ(s.StationName, "TEM-1");
  EXPECT_EQ(s.Easting, 10.125);
  EXPECT_EQ(s.Northing, 11.125);
  EXPECT_EQ(s.ObservedValues[0][0][1], 2e-3);
  EXPECT_EQ(s.CalculatedValues[0][0][0], 1.1e-3);
  EXPECT_EQ(s.DataWeights[1][0][0], 7.0);
  const tem::multireceiver& c = s.Configuration;
  EXPECT_EQ(c.OutputType, 1);
  EXPECT_EQ(c.SourceKind, 2);
  EXPECT_EQ(c.SourceCode, 3);
  EXPECT_EQ(c.SourceVertices[0].im, 0.75);
  EXPECT_EQ(c.SourceHeight, 12.125);
  EXPECT_EQ(c.ReceiverHeight, 13.125);
  ASSERT_EQ(c.Items.Length(), 2);
  const tem::ABCDMNOPrecords& item = c.Items[0];
  EXPECT_EQ(item.Scale, 50.5);
  EXPECT_EQ(item.ReceiverKind, tem::kReceiverLoop);
  EXPECT_TRUE(item.DbDt);
  EXPECT_EQ(item.OwnSourceVertices[1].re, 25.0);
  EXPECT_TRUE(item.ReceiverPoints.IsEmpty());
  ASSERT_EQ(item.Waveforms.Length(), 1);
  const tem::timerecord& w = item.Waveforms[0];
  EXPECT_EQ(w.WaveKind, tem::kTrapezoidWave);
  EXPECT_EQ(w.OnTime, 0.5);
  EXPECT_EQ(w.OffTime, 1.5);
  EXPECT_EQ(w.PulseCount, 2);
  EXPECT_EQ(w.RampOn, 2.5);
  EXPECT_EQ(w.RampOff, 3.5);
  EXPECT_EQ(w.Impulses[0].re, 1.0);
  EXPECT_TRUE(w.CurrentPoints.IsEmpty());
  ASSERT_EQ(item.Gates.Length(), 2);
  EXPECT_EQ(item.Gates[1].Time, 1.25);
  EXPECT_EQ(item.Gates[1].Key, 1.5);
  EXPECT_EQ(item.Gates[1].Width, 1.75);
  EXPECT_EQ(item.Gates[1].WaveformIndex, 4);

  const obs& g = read.methods.gravityMagnetic.GMPoints[0];
  const obs& g0 = full.methods.gravityMagnetic.GMPoints[0];
  EXPECT_EQ(g.Pos, g0.Pos);
  EXPECT_EQ(g.GravObs, g0.GravObs);
  EXPECT_EQ(g.MagCalc, g0.MagCalc);
  EXPECT_EQ(g.Reserved12, g0.Reserved12);
  EXPECT_EQ(g.MagHeightType, g0.MagHeightType);
  const sppoint& sp = read.methods.SPPoints[0];
  EXPECT_EQ(sp.mX, 1.5);
  EXPECT_EQ(sp.nX, 2.5);
  EXPECT_EQ(sp.position, 2.0);
  EXPECT_EQ(sp.observed, -0.0125);
  EXPECT_EQ(sp.calculated, -0.0115);
  const RedoxSettings& redox = read.methods.redox;
  EXPECT_EQ(redox.RedoxKind, 6);
  EXPECT_EQ(redox.RedoxA, 0.3125);
  EXPECT_EQ(redox.RedoxB, 0.6875);
  EXPECT_EQ(redox.RedoxC, 1.3125);

  MainState opened;
  ASSERT_EQ(OpenProjectB(opened, Write("fields.qvd", Project(full))), readresult::Project);
  EXPECT_EQ(opened.kept.CrossGradientPushing, full.kept.CrossGradientPushing);
  EXPECT_EQ(opened.kept.CrossGradientOffLayers, full.kept.CrossGradientOffLayers);
  EXPECT_EQ(opened.kept.display.terms.CrossGradientDownOffLayers, 3);
  EXPECT_EQ(opened.kept.display.terms.CorrelationCC, 2);
  EXPECT_EQ(opened.methods.tdem.Data.TEMProfile.TEMStations[0].StationName, "TEM-1");
}

// A frequency-domain TEM sounding (a 10 m square loop around a 2 m receiver loop, moduli
// and phases at two frequencies) reopens as frequency-domain data, its loop areas and the
// numbering of its data built again; time-domain soundings reopen as such.
TEST_F(ProjectMethods, TEMSoundingsReopenInTheirDomainWithTheirSizes) {
  for (bool timeDomain : {false, true}) {
    MainState st = FilledState("tem-domain");
    tem::TEMData& data = st.methods.tdem.Data;
    data.TEMTimeDomain = timeDomain;
    data.TEMProfile.ChannelList = arofdoubleM{10.0, 100.0};
    data.TEMProfile.SecondChannelList = arofdoubleM{1.0, 1.0};
    tem::StationData s;
    s.StationName = "F1";
    s.Position = 5.0;
    s.Configuration.SourceKind = s.Configuration.SourceCode = tem::kLoopSource;
    s.Configuration.SourceVertices = arofcomplexM{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    tem::ABCDMNOPrecords receiver;
    receiver.ReceiverKind = tem::kReceiverLoop;
    receiver.ReceiverPoints = arofcomplexM{{4, 4}, {6, 4}, {6, 6}, {4, 6}};
    s.Configuration.Items = tem::ABCDMNOParray{receiver};
    const double nv = NoValue;
    s.ObservedValues[0] =
        ararofdoubleM{arofdoubleM{timeDomain ? nv : 1e-3, timeDomain ? nv : 2e-3}};
    s.ObservedValues[1] = ararofdoubleM{arofdoubleM{-10.0, -20.0}};
    s.DataWeights[0] = s.DataWeights[1] = ararofdoubleM{arofdoubleM{1.0, 1.0}};
    data.TEMProfile.TEMStations = tem::arStationData{s};
    const std::string name = std::string("tem-domain-") + (timeDomain ? "time" : "freq") + ".qvd";
    MainState opened;
    ASSERT_EQ(OpenProjectB(opened, Write(name, Project(st))), readresult::Project);
    const tem::TEMData& back = opened.methods.tdem.Data;
    EXPECT_EQ(back.TEMTimeDomain, timeDomain);
    ASSERT_EQ(back.TEMProfile.TEMStations.Length(), 1);
    const tem::ABCDMNOPrecords& item = back.TEMProfile.TEMStations[0].Configuration.Items[0];
    EXPECT_DOUBLE_EQ(item.SourceSize, 100.0);
    EXPECT_DOUBLE_EQ(item.ReceiverSize, 4.0);
    // The phases first, then (frequency domain only) the moduli.
    EXPECT_EQ(back.TEMDataCount, timeDomain ? 2 : 4);
    const tem::StationData& b = back.TEMProfile.TEMStations[0];
    EXPECT_EQ(b.DataIndex[1][0][1], 1);
    EXPECT_EQ(b.DataIndex[0][0][0], timeDomain ? -1 : 2);
  }
}

// Before 133 the stations have no tipper: each gets (no value, no value) pairs and the
// weight 1.0 per frequency. Before 138 the MT ticks follow the mode. Both MT objects
// work on the same lists.
TEST_F(ProjectMethods, MTStationsOfVersion132) {
  const MainState full = FilledState("mt");
  const std::vector<double> block = FilledMethodsBlockOfVersion(132);
  MainState st;
  st.methods.mt.ipper1 = true;  // not in the file: kept
  ReadMethods(block, st, 132);
  const MTStore& mt = st.methods.mt;
  ASSERT_EQ(mt.Stations.Length(), 1);
  const MTStation& s = mt.Stations[0];
  EXPECT_EQ(s.name, "MT-1");
  EXPECT_EQ(s.phaseObserved[1].ToVector(), full.methods.mt.Stations[0].phaseObserved[1].ToVector());
  ASSERT_EQ(s.tipperObserved.Length(), 3);
  ASSERT_EQ(s.tipperCalculated.Length(), 3);
  for (const arofcomplexM* tipper : {&s.tipperObserved, &s.tipperCalculated})
    for (const complex& t : *tipper) {
      EXPECT_EQ(t.re, NoValue);
      EXPECT_EQ(t.im, NoValue);
    }
  EXPECT_EQ(s.tipperWeights.ToVector(), (std::vector<double>{1.0, 1.0, 1.0}));
  EXPECT_EQ(s.staticShift[1], 19.25);  // the items after the tipper stay in place

  EXPECT_TRUE(mt.Stations2.SharesWith(mt.Stations));
  EXPECT_TRUE(mt.Frequencies2.SharesWith(mt.Frequencies));
  EXPECT_EQ(mt.Frequencies.ToVector(), (std::vector<double>{1.0, 10.0, 100.0}));
  // Mode 1 (TE); "Eff inversion" possible (observed values in both modes) but off.
  EXPECT_FALSE(mt.Mmode1);
  EXPECT_TRUE(mt.Emode1);
  EXPECT_FALSE(mt.DETinversion1);
  EXPECT_TRUE(mt.DETinversionEnabled);
  EXPECT_FALSE(st.flags.MTEffInversion);
  EXPECT_TRUE(mt.ipper1);
  // From 138 the file's ticks decide.
  MainState now;
  ReadMethods(MethodsBlock(full), now, 157);
  EXPECT_TRUE(now.methods.mt.DETinversion1);
  EXPECT_TRUE(now.flags.MTEffInversion);

  // "Eff inversion" needs observed values of the second mode somewhere.
  MainState oneMode = FilledState("mt");
  oneMode.methods.mt.Stations[0].rhoObserved[1] = arofdoubleM(3, NoValue);
  MainState read;
  ReadMethods(MethodsBlock(oneMode), read, 157);
  EXPECT_FALSE(read.methods.mt.DETinversionEnabled);
}

// A file of the oldest layout ends after the redox block: the MT store stays as it was,
// and everything later takes its old-file default. A later version that ends there was
// cut short and is refused.
TEST_F(ProjectMethods, FileEndingAfterTheRedoxBlock) {
  const std::vector<double> empty = ToReals(Project(MainState{}));
  for (const int version : {123, 124, 157}) {
    SCOPED_TRACE(version);
    std::vector<double> file = testing::OldLayout(empty, version);
    file.resize(static_cast<std::size_t>(IndexOfUnique(file, 200.0)));  // up to the MT tag
    MainState st = FilledState("before");
    const MTStationList stations = st.methods.mt.Stations;
    const std::vector<unsigned char> before = Project(st);
    const int code = OpenProjectB(st, Write("old.qvd", ToBytes(file)));
    if (version >= 124) {
      EXPECT_EQ(code, readresult::Failed);
      EXPECT_EQ(Project(st), before);
      continue;
    }
    ASSERT_EQ(code, readresult::Project);
    EXPECT_TRUE(st.methods.mt.Stations.SharesWith(stations));
    EXPECT_EQ(st.methods.mt.Mode, 1);
    EXPECT_EQ(st.ModelSlots[2].name, "Slot 3");
    EXPECT_TRUE(st.scripts.ParamSettings[0].IsEmpty());
    EXPECT_TRUE(st.scripts.ParamSettings[1].IsEmpty());
    EXPECT_EQ(st.crossline.CrosslineOffsets.ToVector(), std::vector<double>{0.0});
    EXPECT_FALSE(st.flags.HasSRT);
    EXPECT_EQ(st.prep.RecordFilterIndex, -1);
    EXPECT_TRUE(st.cut.UserCuttingPolygon.IsEmpty());
  }
}

// Refraction comes with 127, the layered switch with 128, TDEM with 129; HasSRT is
// cleared for every older file.
TEST_F(ProjectMethods, RefractionAndTDEMOfOldVersions) {
  const testing::BlockStarts blocks = testing::BlocksOf(MainState{});
  std::vector<double> reals = ToReals(Project(MainState{}));
  const std::size_t o = blocks.methods;
  reals[o + 66] = 1.0;    // HasSRT
  reals[o + 69] = 0.125;  // the refraction weight
  reals[o + 71] = 1.0;    // the layered switch
  reals[o + 72] = 1.0;    // HasTDEM
  reals[o + 74] = 0.375;  // the TDEM weight
  struct Case {
    int version;
    bool hasSRT;
    double weightSRT;
    bool layered, hasTDEM;
    double weightTDEM;
  };
  for (const Case& c :
       {Case{126, false, 0.9, false, true, 0.8}, Case{127, true, 0.125, false, true, 0.8},
        Case{128, true, 0.125, true, true, 0.8}, Case{129, true, 0.125, true, true, 0.375}}) {
    SCOPED_TRACE(c.version);
    MainState st;
    st.flags.HasSRT = st.flags.HasTDEM = true;
    st.joint.WeightSRT = 0.9;
    st.joint.WeightTDEM = 0.8;
    ASSERT_EQ(OpenProjectB(st, Write("o.qvd", ToBytes(testing::OldLayout(reals, c.version)))),
              readresult::Project);
    EXPECT_EQ(st.flags.HasSRT, c.hasSRT);
    EXPECT_EQ(st.joint.WeightSRT, c.weightSRT);
    EXPECT_EQ(st.kept.models.layered.LayeredSwitch, c.layered);
    EXPECT_EQ(st.flags.HasTDEM, c.hasTDEM);
    EXPECT_EQ(st.joint.WeightTDEM, c.weightTDEM);
  }
}

// The gates of a TDEM receiver item are written as the list's highest index:
// -1.0 when empty. Files before 131 have no gates; before 143 a refraction record
// has no second real and array.
TEST_F(ProjectMethods, TDEMGeometryAndRefractionRecords) {
  const MainState full = FilledState("tem");
  const std::vector<double> block = MethodsBlock(full);
  Find(block, {60.5, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0});  // the record without elements
  MainState read;
  ReadMethods(block, read, 157);
  const tem::ABCDMNOParray& items =
      read.methods.tdem.Data.TEMProfile.TEMStations[0].Configuration.Items;
  ASSERT_EQ(items.Length(), 2);
  EXPECT_EQ(items[0].Gates.Length(), 2);
  EXPECT_EQ(items[0].Gates[1].WaveformIndex, 4);
  EXPECT_TRUE(items[1].Gates.IsEmpty());

  // A file of 130: no gates.
  const std::vector<double> old = FilledMethodsBlockOfVersion(130);
  MainState v130;
  ReadMethods(old, v130, 130);
  const tem::StationData& station = v130.methods.tdem.Data.TEMProfile.TEMStations[0];
  EXPECT_TRUE(station.Configuration.Items[0].Gates.IsEmpty());
  EXPECT_EQ(station.Configuration.Items[0].Waveforms[0].Impulses[0].im, 2.0);
  EXPECT_EQ(station.Configuration.Items[1].Scale, 60.5);
  const aasource& record = v130.methods.refraction.SeismicSurvey[0];
  EXPECT_EQ(record.Depth, 0.0);
  EXPECT_TRUE(record.RecDepth.IsEmpty());
  EXPECT_EQ(record.Calculated[1], 0.0207);
  EXPECT_EQ(v130.methods.refraction.SeismicDataCount, 2);
}

// The tags of old layouts: without 999 the gravity items are not in the file, without
// 9991 neither the time-domain nor the redox items, without 565 no redox items; 199 is
// the MT block without its frequencies, and another value leaves out the MT block up to
// the transverse offsets. Files of the version written here carry every tag.
TEST_F(ProjectMethods, OldLayoutsBehindTheTags) {
  const MainState full = FilledState("tags");
  const std::vector<double> block = MethodsBlock(full);
  const std::size_t info = Find(block, {0.0, 2.0, 10.0, 108.0});  // project texts, viewer list
  const std::size_t timeDomain = Find(block, {9991.0});
  const std::size_t redox = Find(block, {565.0});
  const std::size_t mt = Find(block, {200.0});
  const std::size_t srt = Find(block, {1.0, 1.0, 4.25});  // HasSRT, one record

  // A state whose stores differ from the file's everywhere.
  auto before = [] {
    MainState st;
    st.methods.gravityMagnetic.GMFieldSettings = arofdoubleM{9.0};
    st.methods.timeDomain.int1 = 99;
    st.methods.redox.RedoxKind = 98;
    st.methods.SPPoints = SPPointList(4);
    st.methods.mt.Frequencies = arofdoubleM{0.5};
    st.scripts.ParamSettings[0] = arofdoubleM{7.0};
    st.cut.Mode = CutMode::ByAngle;
    return st;
  };
  struct Case {
    const char* what;
    std::size_t tag, first, last;  // the tag's place and the run [first, last) left out
    double value;
    std::function<void(const MainState&)> check;
  };
  const Case cases[] = {
      {"no gravity tag", 0, 1, info, 998.0,
       [](const MainState& st) {
         EXPECT_EQ(st.methods.gravityMagnetic.GMFieldSettings[0], 9.0);
         EXPECT_EQ(st.kept.display.viewer3d.SectionNames.Length(), 2);
         EXPECT_EQ(st.methods.timeDomain.int1, 17);
       }},
      {"no time-domain tag", timeDomain, timeDomain + 1, mt, 0.0,
       [](const MainState& st) {
         EXPECT_EQ(st.methods.timeDomain.int1, 99);
         EXPECT_EQ(st.methods.redox.RedoxKind, 98);
         EXPECT_EQ(st.methods.SPPoints.Length(), 4);
         EXPECT_EQ(st.cut.Mode, CutMode::ByAngle);
         EXPECT_EQ(st.methods.mt.Stations[0].name, "MT-1");
       }},
      {"no redox tag", redox, redox + 1, mt, 564.0,
       [](const MainState& st) {
         EXPECT_EQ(st.methods.timeDomain.int1, 17);
         EXPECT_EQ(st.methods.redox.RedoxKind, 98);
         EXPECT_EQ(st.methods.SPPoints.Length(), 4);
       }},
      {"MT block without frequencies", mt, mt + 1, mt + 5, 199.0,
       [](const MainState& st) {
         EXPECT_EQ(st.methods.mt.Frequencies.ToVector(), std::vector<double>{0.5});
         EXPECT_TRUE(st.methods.mt.Frequencies2.SharesWith(st.methods.mt.Frequencies));
         EXPECT_EQ(st.methods.mt.Stations[0].name, "MT-1");
         EXPECT_EQ(st.scripts.ParamSettings[0].Length(), 200);
       }},
      {"unknown MT layout", mt, mt + 1, srt, 201.0,
       [](const MainState& st) {
         EXPECT_EQ(st.methods.mt.Frequencies.ToVector(), std::vector<double>{0.5});
         EXPECT_TRUE(st.methods.mt.Stations.IsEmpty());
         EXPECT_EQ(st.scripts.ParamSettings[0].ToVector(), std::vector<double>{7.0});
         EXPECT_TRUE(st.flags.HasSRT);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> old = block;
    old[c.tag] = c.value;
    Erase(old, c.first, c.last - c.first);
    MainState st = before();
    ReadMethods(old, st, 156);
    c.check(st);
    // The version written here carries every tag: without one the layout is not its own.
    MainState refused = before();
    EXPECT_THROW(ReadMethods(old, refused, 157), ProjectFormatError);
  }
}

// The gravity point count is a real read to the nearest integer; the third real of a
// point turns from the no-value mark into 0.
TEST_F(ProjectMethods, GravityPoints) {
  MainState full = FilledState("gm");
  full.methods.gravityMagnetic.GMPoints[1].Z = NoValue;
  std::vector<double> block = MethodsBlock(full);
  const std::size_t count = Find(block, {2.0, 5.125, 6.125});
  for (const double written : {1.5, 2.4999}) {
    block[count] = written;
    MainState st;
    ReadMethods(block, st, 157);
    ASSERT_EQ(st.methods.gravityMagnetic.GMPoints.Length(), 2);
    EXPECT_EQ(st.methods.gravityMagnetic.GMPoints[0].Z, 3.5);
    EXPECT_EQ(st.methods.gravityMagnetic.GMPoints[1].Z, 0.0);
    EXPECT_EQ(st.methods.gravityMagnetic.GMPoints[0].MagHeightType, 36);
  }
}

// Save mode 1 writes every calculated value in the place of the observed one.
TEST_F(ProjectMethods, ModelWithCalculatedDataWritesCalculatedValues) {
  const MainState full = FilledState("synthetic");
  MainState st;
  ReadMethods(MethodsBlock(full, 1), st, 157);
  const obs& p = st.methods.gravityMagnetic.GMPoints[0];
  EXPECT_EQ(p.GravObs, 0.0215);
  EXPECT_EQ(p.GravObsRaw, 0.0215);
  EXPECT_EQ(p.MagObs, 48300.5);
  EXPECT_EQ(p.MagObsRaw, 48300.5);
  EXPECT_EQ(p.GravCalc, 0.0215);
  EXPECT_EQ(st.methods.SPPoints[0].observed, -0.0115);
  const MTStation& s = st.methods.mt.Stations[0];
  const MTStation& f = full.methods.mt.Stations[0];
  for (int mode = 0; mode < 2; ++mode) {
    EXPECT_EQ(s.rhoObserved[mode].ToVector(), f.rhoCalculated[mode].ToVector());
    EXPECT_EQ(s.phaseObserved[mode].ToVector(), f.phaseCalculated[mode].ToVector());
  }
  EXPECT_EQ(s.tipperObserved[2].im, 0.65);
  EXPECT_EQ(st.methods.refraction.SeismicSurvey[0].Observed.ToVector(),
            (std::vector<double>{0.0107, 0.0207}));
  EXPECT_EQ(st.methods.tdem.Data.TEMProfile.TEMStations[0].ObservedValues[0][0][1], 2.1e-3);
  // The state itself is written unchanged in mode 0.
  EXPECT_EQ(full.methods.gravityMagnetic.GMPoints[0].GravObs, 0.0155);
}

// The three cutting ticks of this block and "User defined" of the display block are one
// choice.
TEST_F(ProjectMethods, CuttingTicksAreOneChoice) {
  const testing::BlockStarts blocks = testing::BlocksOf(MainState{});
  const std::size_t ticks = blocks.methods + 37;  // sensitivity, angle, none
  const std::size_t user = blocks.display + 108;
  std::vector<double> reals = ToReals(Project(MainState{}));
  ASSERT_EQ(reals[ticks + 1], 1.0);  // a new state cuts by angle
  struct Case {
    double sensitivity, angle, none, userDefined;
    CutMode before, read;
  };
  const Case cases[] = {
      {1, 0, 0, 0, CutMode::ByAngle, CutMode::BySensitivity},
      {0, 1, 0, 0, CutMode::NoCutting, CutMode::ByAngle},
      {0, 0, 1, 0, CutMode::UserDefined, CutMode::NoCutting},
      {0, 0, 0, 1, CutMode::ByAngle, CutMode::UserDefined},
      {0, 0, 0, 0, CutMode::BySensitivity, CutMode::NoCutting},
  };
  for (const Case& c : cases) {
    reals[ticks] = c.sensitivity;
    reals[ticks + 1] = c.angle;
    reals[ticks + 2] = c.none;
    reals[user] = c.userDefined;
    MainState st;
    st.cut.Mode = c.before;
    ASSERT_EQ(OpenProjectB(st, Write("cut.qvd", ToBytes(reals))), readresult::Project);
    EXPECT_EQ(st.cut.Mode, c.read) << c.sensitivity << c.angle << c.none << c.userDefined;
  }
}

}  // namespace
}  // namespace qv
