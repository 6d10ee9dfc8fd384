/*
 * Pins down how inversion settings travel between the program state, a recorded script step, the
 * script's byte form and a batch run. Steps are recorded from a MainState, then loaded into the
 * same or another state through a host that only counts or logs the commands it is asked to run.
 * The file tests share one recorded script, encode it to a run of 8-byte reals and decode it
 * again, intact or damaged. The batch test replays that same script over several input names.
 */
#include "mainwindow/script.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/main_state.h"
#include "state/mesh_constructor_state.h"

#include <gtest/gtest.h>

namespace qv {
namespace {

// Counts commands instead of carrying them out, so a test can tell a step that only loads settings
// from one that also runs something. The counts are not reset between calls: a later expectation
// includes what earlier loads on the same host did.
struct CountingHost : HeadlessScriptHost {
  int inversions = 0;
  int timeLapses = 0;
  int modeSwitches = 0;
  int fits = 0;
  void PressInversion() override { ++inversions; }
  void RunTimeLapse() override { ++timeLapses; }
  void PressParameterMode(int) override { ++modeSwitches; }
  void FitColourRange() override { ++fits; }
};

// Kind 0 with no channel list. The recorded step follows the state's ParamMode, so with mode 1 the
// same call gives a polarizability step, which the replay test below relies on.
invrec ResistivityStep(const MainState& st) {
  invrec step;
  Saveinvtoscript(st, step, 0, true, nullptr);
  return step;
}

TEST(SettingsRecord, LimitsAreOnlyWidenedAndOutOfRangeFactorsReset) {
  MainState st;
  st.startModel.minres0 = 0.1;
  invrec step = ResistivityStep(st);
  // Asserted rather than expected, because the lines below index fixed slots of the record.
  ASSERT_EQ(step.settings.Length(), kSettingsRecordLength);
  EXPECT_EQ(step.settings[48], NoValue);
  CountingHost host;

  step.settings[12] = 0.5;  // a narrower lower limit: kept out
  Loadinvfromscript(st, host, step, nullptr, false);
  EXPECT_EQ(st.startModel.minres0, 0.1);
  step.settings[12] = 0.05;  // a wider one: taken
  Loadinvfromscript(st, host, step, nullptr, false);
  EXPECT_EQ(st.startModel.minres0, 0.05);

  // Both factors lie outside their accepted ranges. The state is first given 0.7 and 0.9, so the
  // 0.1 and 0.5 found afterwards show a reset to fixed values, not a factor that was merely left
  // alone.
  step.settings[14] = 0.0;
  step.settings[15] = 20.0;
  st.inversion.DampingFac = 0.7;
  st.inversion.FlatnessRatio = 0.9;
  Loadinvfromscript(st, host, step, nullptr, false);
  EXPECT_EQ(st.inversion.DampingFac, 0.1);
  EXPECT_EQ(st.inversion.FlatnessRatio, 0.5);
  EXPECT_EQ(host.inversions, 0);  // without the apply flag nothing is pressed
}

TEST(SettingsRecord, RecordGivesTheSettingsBackAndSkipsWhatItCannotApply) {
  MainState st;
  st.inversion.IterNumb = 17;
  st.inversion.AverageWindowX = 12;
  st.inversionMenus.Limbasedinv1 = true;
  st.kept.MaxIterNext = 3;
  st.water.WaterResistivity = 0.3;
  const invrec step = ResistivityStep(st);
  EXPECT_EQ(step.settings[45], 0.0);  // the record keeps the opposite of the tick

  MainState other;
  other.water.WaterResistivity = 5.0;
  CountingHost host;
  Loadinvfromscript(other, host, step, nullptr, false);
  EXPECT_EQ(other.inversion.IterNumb, 17);
  EXPECT_EQ(other.inversion.AverageWindowX, 12);
  EXPECT_TRUE(other.inversionMenus.Limbasedinv1);
  EXPECT_EQ(other.kept.MaxIterNext, 3);
  EXPECT_EQ(other.water.WaterResistivity, 5.0);  // slot 0 is not applied

  // Outside a control's range, or beyond a short record: left as it is.
  arofdoubleM shortRecord = step.settings.Clone();
  shortRecord[19] = 99;   // window cells 1..30
  shortRecord[22] = 2.5;  // norm 0..2 after rounding
  // Nine values leave slots 0 to 8, so slot 8, the iteration count, is the last one this record
  // can supply. The edits are made on a clone and step.settings keeps its 17.
  shortRecord.SetLength(9);
  shortRecord[8] = 4;
  MainState third;
  // A record passed by pointer takes the place of the step's own settings: the count comes out as
  // 4, not 17.
  Loadinvfromscript(third, host, step, &shortRecord, false);
  EXPECT_EQ(third.inversion.IterNumb, 4);
  EXPECT_EQ(third.inversion.AverageWindowX, MainState{}.inversion.AverageWindowX);
}

TEST(ReplayStep, PolarizabilityStepOnDataWithoutIPDoesNothing) {
  MainState st;
  st.view.ParamMode = 1;
  invrec step = ResistivityStep(st);
  // 33 serves as a marker: finding it in the state later means that the settings were applied.
  step.settings[8] = 33;
  // The step was recorded in mode 1 and is replayed from mode 0, so a replay that goes ahead has
  // to ask for a mode switch first.
  st.view.ParamMode = 0;
  st.raw.HasIP = false;
  CountingHost host;
  Loadinvfromscript(st, host, step, nullptr, true);
  // Neither count can be negative, so a zero sum means that both are zero.
  EXPECT_EQ(host.inversions + host.modeSwitches, 0);
  EXPECT_NE(st.inversion.IterNumb, 33);

  st.raw.HasIP = true;
  step.settings[17] = 1;  // the record also carries HasIP
  Loadinvfromscript(st, host, step, nullptr, true);
  // The host still carries its counts from the refused replay, so exactly one here also confirms
  // that the first call added nothing.
  EXPECT_EQ(host.modeSwitches, 1);
  EXPECT_EQ(host.inversions, 1);
  EXPECT_EQ(st.inversion.IterNumb, 33);
}

TEST(ReplayStep, CommandKindsRunTheirCommandOnly) {
  MainState st;
  invrec step;
  // Kind 5 is a bare command: its step stores no settings, and replaying it asks only for the
  // colour range fit.
  Saveinvtoscript(st, step, 5, true, nullptr);
  EXPECT_TRUE(step.settings.IsEmpty());
  CountingHost host;
  Loadinvfromscript(st, host, step, nullptr, true);
  EXPECT_EQ(host.fits, 1);
  EXPECT_EQ(host.inversions, 0);
  // Kind 1 without the channel list is the plain inversion.
  Saveinvtoscript(st, step, 1, true, nullptr);
  Loadinvfromscript(st, host, step, nullptr, true);
  EXPECT_EQ(host.inversions, 1);
  EXPECT_EQ(host.timeLapses, 0);
}

// Builds the script the file and batch tests share: a kind 0 step without a channel, then a kind 7
// step for channel 2, plus a mesh, a filter index and spare values. The byte positions in the
// damaged-file test depend on this content, so a change here has to be followed there.
script RecordedScript() {
  MainState st;
  // Must be set before recording: in mode 0 RecordScriptStep appends nothing.
  st.flags.ScriptMode = 1;
  // Each pair is a width and a layer: one cell wide on layer 0, then two groups of width 2 on
  // layer 1.
  st.inversion.LayerGroups = Points{{1, 0}, {2, 1}, {2, 1}};
  RecordScriptStep(st, 0, -1);
  st.view.ParamMode = 1;
  RecordScriptStep(st, 7, 2);
  st.scripts.CurrentScript.dataFilterIndex = 3;
  st.scripts.CurrentScript.spareValues = arofdoubleM{1.5, -2.0};
  MeshConstructorState mesh;
  script s = st.scripts.CurrentScript;
  Savemeshtoscript(mesh, s, true);
  // Saving the mesh can empty the step list, as the mesh constructor test below shows, so the
  // steps are put back afterwards.
  s.ScriptSteps = st.scripts.CurrentScript.ScriptSteps;
  return s;
}

// Comparing the encoded bytes covers whatever the format writes. The single fields are checked as
// well, because a field that both directions dropped would still give equal bytes.
TEST(ScriptFile, WriteReadWriteGivesTheSameBytes) {
  const script s = RecordedScript();
  ASSERT_EQ(s.ScriptSteps.Length(), 2);
  const auto bytes = EncodeScript(s);
  const script back = DecodeScript(bytes.data(), bytes.size(), kMaxScriptChannels);
  EXPECT_EQ(EncodeScript(back), bytes);
  EXPECT_EQ(back.dataFilterIndex, 3);
  EXPECT_TRUE(back.keepMesh);
  EXPECT_EQ(back.meshSettings.Length(), kMeshRecordLength);
  EXPECT_EQ(back.ScriptSteps[1].kind, 7);
  EXPECT_EQ(back.ScriptSteps[1].channel, 2);
  EXPECT_EQ(back.ScriptSteps[0].groups.Length(), 3);
  EXPECT_EQ(back.spareValues.ToVector(), (std::vector<double>{1.5, -2.0}));
}

// A mesh saved while recording starts the script anew: the step recorded before it goes, and the
// one recorded after it becomes the first. The script keeps the mesh itself, and another
// constructor state can take it over.
TEST(ScriptFile, ClosingTheMeshConstructorWhileRecordingDropsEarlierSteps) {
  MainState st;
  st.flags.ScriptMode = 1;
  RecordScriptStep(st, 0, -1);
  st.meshConstructor.LayerCount = 21;
  Savemeshtoscript(st.meshConstructor, st.scripts.CurrentScript, false);
  EXPECT_TRUE(st.scripts.CurrentScript.ScriptSteps.IsEmpty());
  RecordScriptStep(st, 0, -1);
  EXPECT_EQ(st.scripts.CurrentScript.ScriptSteps.Length(), 1);

  MeshConstructorState other;
  loadmeshfromscript(st.scripts.CurrentScript, other);
  EXPECT_EQ(other.LayerCount, 21);
  // Not recording: nothing is appended.
  st.flags.ScriptMode = 0;
  RecordScriptStep(st, 0, -1);
  EXPECT_EQ(st.scripts.CurrentScript.ScriptSteps.Length(), 1);
}

// Byte offset of the n-th real.
void PutReal(std::vector<unsigned char>& b, std::size_t real, double v) {
  // Copied bytewise, since the buffer holds plain bytes and not doubles. Nothing checks the range:
  // the caller must keep real below b.size() / 8. Real 37, for example, starts at byte 296.
  std::memcpy(b.data() + real * 8, &v, 8);
}

// Each damaged variant is tried twice: the decoder must throw, and the file loader must turn the
// same bytes into a false return, an error naming the file and an untouched script.
TEST(ScriptFile, DamagedFilesAreRefusedWithTheFileNamedAndTheScriptUnchanged) {
  const script s = RecordedScript();
  const auto good = EncodeScript(s);
  // Layout: 0 filter, 1 mesh count, 2..31 mesh, 32 spare count, 33..34 spare, 35 keep,
  // 36 plot, 37 step count, 38 parameter, 39 channel, 40 kind, 41 settings count.
  const std::size_t kStepCount = 37, kChannel = 39, kKind = 40, kSettings = 41;
  // Skips the first step's settings count and its values to reach the group count. Width and layer
  // pairs follow, so +1 is the first width and +4 the second group's layer.
  const std::size_t kGroups = kSettings + 1 + kSettingsRecordLength;
  std::vector<std::vector<unsigned char>> damaged;
  // Starts at 0, so the empty file is among the cases.
  for (std::size_t cut = 0; cut < good.size(); cut += 8)  // every truncation point
    damaged.emplace_back(good.begin(), good.begin() + static_cast<long>(cut));
  damaged.emplace_back(good.begin(), good.end() - 3);  // a partial last real
  // Starts from the good bytes each time, so every such case differs from a valid file in one real
  // only.
  auto with = [&](std::size_t real, double v) {
    auto b = good;
    PutReal(b, real, v);
    damaged.push_back(b);
  };
  // 2147483648 is 2^31, one more than a 32-bit int can hold, so this count must be refused before
  // it is converted or used as a length.
  with(kStepCount, 2147483648.0);
  with(1, 2147483648.0);
  with(kSettings + 5, std::nan(""));
  with(kKind, 9);
  with(kChannel, 99);
  with(kGroups + 1, 0);  // the first group's width
  with(kGroups + 4, 5);  // second group jumps from layer 0 to 5

  const std::string path = testing::TempDir() + "/damaged.qsp";
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    // The truncations come first, so a low case number i means a file cut after i * 8 bytes.
    SCOPED_TRACE("case " + std::to_string(i));
    const auto& b = damaged[i];
    EXPECT_THROW(DecodeScript(b.data(), b.size(), kMaxScriptChannels), ScriptFormatError);
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before it is loaded. Opening it again truncates what the previous case left.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    // Begins as a valid script, so the comparison at the end would show a load that failed halfway
    // and left part of the file behind.
    script current = s;
    std::string error;
    EXPECT_FALSE(LoadScriptFile(path, kMaxScriptChannels, current, error));
    EXPECT_NE(error.find("damaged.qsp"), std::string::npos) << error;
    EXPECT_EQ(EncodeScript(current), good);
  }
}

TEST(ScriptFile, SavedFileLoadsBack) {
  const std::string path = testing::TempDir() + "/saved.qsp";
  const script s = RecordedScript();
  std::string error;
  ASSERT_TRUE(SaveScriptFile(path, s, error)) << error;
  script back;
  ASSERT_TRUE(LoadScriptFile(path, kMaxScriptChannels, back, error)) << error;
  EXPECT_EQ(EncodeScript(back), EncodeScript(s));
  EXPECT_FALSE(LoadScriptFile(path + ".none", kMaxScriptChannels, back, error));
}

// Stands in for the window during a batch run. It refuses any path containing c.qvd and notes
// ScriptMode at each opening, so st must be set before the run starts.
struct FakeBatch : BatchHost {
  std::vector<std::string> opened, saved;
  int inversions = 0;
  int modeDuringRun = -1;
  MainState* st = nullptr;
  bool OpenData(const std::string& p, int) override {
    opened.push_back(p);
    modeDuringRun = st->flags.ScriptMode;
    return p.find("c.qvd") == std::string::npos;
  }
  void PressInversion() override { ++inversions; }
  bool SaveProject(const std::string& p) override {
    saved.push_back(p);
    return true;
  }
  bool SaveGrid(const std::string&) override { return false; }
  bool CrossBoreholeSurvey() const override { return false; }
  void ShowPseudoSection() override {}
  void RefreshModelView() override {}
  void PressParameterMode(int) override {}
  bool ChannelListVisible() const override { return false; }
  int ChannelCount() const override { return 0; }
  void SelectChannel(int) override {}
  void RunTimeLapse() override {}
  void FitColourRange() override {}
  void DirectDrawing() override {}
  void RemoveBigMisfit() override {}
};

// A refused input does not end the run: b.dat comes after c.qvd and is still processed. Its
// project is saved as b_.qvd, the old extension replaced. ScriptMode is 2 while inputs are opened
// and back at 0 afterwards.
TEST(Batch, UnreadableInputIsSkippedAndNamedInTheSummary) {
  MainState st;
  st.scripts.CurrentScript = RecordedScript();
  FakeBatch host;
  host.st = &st;
  const BatchSummary sum = RunPacketProcessing(st, host, {"/d/a.qvd", "/d/c.qvd", "/d/b.dat"});
  EXPECT_EQ(host.modeDuringRun, 2);
  EXPECT_EQ(st.flags.ScriptMode, 0);
  EXPECT_EQ(host.saved, (std::vector<std::string>{"/d/a_.qvd", "/d/b_.qvd"}));
  EXPECT_EQ(host.inversions, 2);  // the one recorded inversion, per readable input
  EXPECT_EQ(sum.skipped, std::vector<std::string>{"/d/c.qvd"});
  EXPECT_NE(sum.Text().find("c.qvd"), std::string::npos);
  // The dot in the directory name must not be taken for an extension, or the name would be cut at
  // /d.
  EXPECT_EQ(BatchOutputName("/d.x/name", ".xyz"), "/d.x/name_.xyz");
}

}  // namespace
}  // namespace qv
