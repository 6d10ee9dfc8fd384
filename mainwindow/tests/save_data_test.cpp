/*
 * Checks saving at four levels: the rules for file names and filters, writing through
 * SaveWithFilter, the whole SaveDataCommand with its dialog and replace question, and the question
 * ConfirmSaveChanges puts before work is dropped. The fixture loads an example into st_ through
 * OpenData, saves into a temporary folder of its own, then looks at which files exist, what they
 * contain or what they read back as. RecordingSaveHost plays the window and logs requests, while
 * ScriptedMessages supplies the answers and keeps the questions. Data must be opened, or the flags
 * set by hand, before a save, because the filters depend on those flags.
 */
#include "platform/tests/test_paths.h"
#include "mainwindow/save_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataprep/prepare_context.h"
#include "dataprep/prepare_host.h"
#include "mainwindow/script.h"
#include "mainwindow/synthetic_survey_command.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"
#include "state/main_state.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using platform::Answer;

// Records what the save command asked of the window.
class RecordingSaveHost : public SaveHost {
 public:
  explicit RecordingSaveHost(MainState& state) : state_(state) {}
  // Requests in the order they came. Only the dialog, the parameter switch, the noise settings and
  // the pictures are logged, so a test can compare the whole list without naming captions or
  // folders.
  std::vector<std::string> calls;
  // What ShowSaveDialog returns; false plays a user who cancels.
  bool dialogAccepted = true;
  std::string caption;

  // Leaves the dialog state untouched, so the filter and name a test put there beforehand count as
  // the user's choice.
  bool ShowSaveDialog(SaveDialogState&) override {
    calls.push_back("ShowSaveDialog");
    return dialogAccepted;
  }
  // Also changes the mode in the shared state, as a window would, so a test can check that the
  // mode really came back and not only that a switch was requested.
  void SwitchParameter(int mode) override {
    calls.push_back("SwitchParameter " + std::to_string(mode));
    state_.view.ParamMode = mode;
  }
  // Accepts without changing a setting, so noise settings that were unusable before the dialog are
  // still unusable after it.
  bool ShowNoiseSettings() override {
    calls.push_back("ShowNoiseSettings");
    return true;
  }
  // Only logs the request and writes no picture, so none appears in Files().
  bool SaveSectionPicture(const std::string& name, bool modelOnly) override {
    calls.push_back(std::string(modelOnly ? "Model " : "Worksheet ") + name);
    return true;
  }
  void SetCaption(std::string_view text) override { caption = std::string(text); }
  int ScriptRunMode() const override { return 0; }
  void StoreSectionScales() override {}
  // Section and grid files report failure here. The tests cover those filters through functions
  // that take no host, such as SaveFileName and UnseenFilesReplaced.
  bool SaveSectionFile(const std::string&) override { return false; }
  std::string SectionPictureExtension() const override { return ".bmp"; }
  bool SaveGridFiles(const std::string&) override { return false; }
  void NormaliseScaleTexts(SectionScales&) const override {}
  void SaveModelTextFile(const std::string&) override {}
  void SetOpenFolder(const std::string&) override {}

 private:
  // Not owned, so the state must outlive the host. The fixture declares st_ before host_ for this
  // reason.
  MainState& state_;
};

std::string Example(const std::string& name) {
  return std::string(QV_SOURCE_DIR) + "/examples/" + name;
}

// Reads in binary mode so that "\r\n" line ends reach the comparison unchanged. A file that cannot
// be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A working state loaded through the open path, saved through the save command.
class SaveDataTest : public ::testing::Test {
 protected:
  // The folder carries the test's name, so tests of this fixture do not see each other's files.
  // Removing it first clears what an aborted run left behind.
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        (std::string("qv_save_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The read-only test takes the write permission away; without giving it back, an ordinary user
    // could not delete entries from the folder. The call throws if the folder is gone, so a test
    // that removes dir_ has to create it again.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // Takes the state as a parameter so that a saved file can be opened into a second, fresh
  // MainState and compared with st_. The context and the session's raw data must belong to that
  // same state.
  int Open(MainState& state, const std::string& file) {
    HeadlessPrepareContext context(state, prepareHost_);
    OpenFileList dialog;
    dialog.files = {file};
    ImportSession session{state.raw, dialog, context};
    return OpenData(session, StandardReaders(), file);
  }
  // Goes straight to SaveWithFilter, so no ShowSaveDialog entry appears in the host's calls. Each
  // call starts from a new dialog state, and nothing carries over from an earlier save.
  bool Save(int filter, const std::string& name) {
    SaveDialogState dialog;
    dialog.filterIndex = filter;
    dialog.fileName = PathOf(name);
    return SaveWithFilter(st_, section_, host_, dialog);
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_))
      names.push_back(e.path().filename().string());
    // A directory iterator promises no order; sorting lets the tests compare with a fixed list,
    // for example "saved.cfg" before "saved.qvd".
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
  // Must stay above scope_, which is built from it: members are destroyed in reverse order, so the
  // scope ends while the handler still exists.
  platform::ScriptedMessages messages_;
  platform::ScopedMessageHandler scope_{messages_};
  HeadlessPrepareHost prepareHost_;
  MainState st_;
  ModelSectionData section_;
  RecordingSaveHost host_{st_};
};

TEST(SaveFileNameTest, FiltersForceTheirExtensions) {
  struct Case {
    int filter;
    const char* chosen;
    const char* saved;
  };
  // Three rules meet here. Data filters replace whatever extension was chosen, pictures keep a
  // known one in either case of letters ("sheet.png", "Model.BMP") but turn "sheet.jpg" into
  // "sheet.bmp", and a configuration gets ".cfg" only when the name has no extension. The dot in
  // the folder "/d.x" must not be taken for one.
  const Case cases[] = {
      {savefilter::Project, "/d/line.txt", "/d/line.qvd"},
      {savefilter::ObservedData, "/d/line", "/d/line.qvd"},
      {savefilter::ProfileRCalculated, "/d.x/line", "/d.x/line.in"},
      {savefilter::Res2dInvObserved, "line.qvd", "line.dat"},
      {savefilter::Worksheet, "/d/sheet", "/d/sheet.bmp"},
      {savefilter::Worksheet, "/d/sheet.jpg", "/d/sheet.bmp"},
      {savefilter::Worksheet, "/d/sheet.png", "/d/sheet.png"},
      {savefilter::ModelPicture, "/d/Model.BMP", "/d/Model.BMP"},
      {savefilter::Configuration, "/d/setup", "/d/setup.cfg"},
      {savefilter::Configuration, "/d/setup.txt", "/d/setup.txt"},
      {savefilter::Grid, "/d/grid", "/d/grid.dat"},
      {savefilter::SectionFile, "/d/back.bmp", "/d/back.sec"},
  };
  for (const Case& c : cases) EXPECT_EQ(SaveFileName(c.filter, c.chosen), c.saved) << c.chosen;
}

TEST(SaveFilterTest, ConditionsFollowDataModelAndSurvey) {
  StateFlags none;
  StateFlags synthetic;
  synthetic.HasModel = synthetic.SurveyReady = true;
  StateFlags observed;
  observed.HasData = observed.SurveyReady = true;
  for (int filter = 1; filter <= SaveFilterCount; ++filter) {
    SCOPED_TRACE(filter);
    // Filters from Worksheet upwards apply even to an empty state. The lower ones need data or a
    // model, and filter 1 is content with either. Filter 3 in the synthetic state, for example, is
    // neither in this group nor one that needs a model, so it must not apply.
    const bool always = filter >= savefilter::Worksheet;
    const bool needsData = filter == 3 || filter == 5 || filter == 7;
    const bool needsModel = filter == 2 || filter == 4 || filter == 6 || filter == 8;
    EXPECT_EQ(SaveFilterApplies(filter, none), always);
    EXPECT_EQ(SaveFilterApplies(filter, synthetic), always || needsModel || filter == 1);
    EXPECT_EQ(SaveFilterApplies(filter, observed), always || needsData || filter == 1);
  }
}

// The example with three IP windows: saved as observed data it reads back with the same
// electrodes, values and windows, and its configuration file lies beside it.
TEST_F(SaveDataTest, ObservedDataReadBackThroughTheOpenPath) {
  ASSERT_EQ(Open(st_, Example("wenner_ip_flat.qvd")), readresult::Data);
  ASSERT_TRUE(Save(savefilter::ObservedData, "saved.txt"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"saved.cfg", "saved.qvd"}));
  // rfind with position 0 can only match at the very start, so a result of 0 means "begins with".
  EXPECT_EQ(ReadText(PathOf("saved.cfg")).rfind("quarvelin1.01\r\n", 0), 0u);
  const std::string text = ReadText(PathOf("saved.qvd"));
  EXPECT_EQ(text.rfind("#chan_time ", 0), 0u);
  // The leading line break pins the column header to the start of a line. The three ipi columns
  // stand for the example's three windows.
  EXPECT_NE(text.find("\nC1  C2  P1  P2 ro_a res eta_a weight ipi1 ipi2 ipi3 \n"),
            std::string::npos);

  MainState again;
  ASSERT_EQ(Open(again, PathOf("saved.qvd")), readresult::Data);
  // The lengths are asserted before the loops because the loops index both states by the count of
  // the first.
  ASSERT_EQ(again.data.Electrodes.Length(), st_.data.Electrodes.Length());
  for (int e = 0; e < st_.data.Electrodes.Length(); ++e)
    EXPECT_EQ(again.data.Electrodes[e].x, st_.data.Electrodes[e].x);
  ASSERT_EQ(again.data.Sources.Length(), st_.data.Sources.Length());
  for (int i = 0; i < st_.data.Sources.Length(); ++i) {
    const source& a = st_.data.Sources[i];
    const source& b = again.data.Sources[i];
    EXPECT_TRUE(SameValues(b.mIndex, a.mIndex));
    EXPECT_TRUE(SameValues(b.nIndex, a.nIndex));
    EXPECT_TRUE(SameValues(b.appObs, a.appObs));
    EXPECT_TRUE(SameValues(b.resObs, a.resObs));
    EXPECT_TRUE(SameValues(b.appObsAlt, a.appObsAlt));
    EXPECT_TRUE(SameValues(b.receivers[0].channels, a.receivers[0].channels));
  }
  ASSERT_EQ(again.raw.ChannelList.Length(), st_.raw.ChannelList.Length());
  for (int k = 0; k < st_.raw.ChannelList.Length(); ++k)
    EXPECT_EQ(again.raw.ChannelList[k].Time, st_.raw.ChannelList[k].Time);
}

// A dipole-dipole line over a hill saved for Res2dInv opens again through the open path
// with its readings and its surface.
TEST_F(SaveDataTest, Res2dInvFileOpensAgain) {
  ASSERT_EQ(Open(st_, Example("dipole_dipole_topography.qvd")), readresult::Data);
  ASSERT_TRUE(Save(savefilter::Res2dInvObserved, "line"));
  // Unlike the own format, this one puts no configuration file beside the data.
  EXPECT_EQ(Files(), (std::vector<std::string>{"line.dat"}));

  MainState again;
  ASSERT_EQ(Open(again, PathOf("line.dat")), readresult::Data);
  ASSERT_EQ(again.data.Electrodes.Length(), st_.data.Electrodes.Length());
  for (int e = 0; e < st_.data.Electrodes.Length(); ++e) {
    SCOPED_TRACE(e);
    // Positions must survive exactly; only the heights get a tolerance, half a unit of the last
    // decimal written.
    EXPECT_EQ(again.data.Electrodes[e].x, st_.data.Electrodes[e].x);
    // The surface as written: 3 decimals.
    EXPECT_NEAR(again.data.Electrodes[e].surfaceZ, st_.data.Electrodes[e].surfaceZ, 5e-4);
  }
  // Every reading comes back by its electrodes' positions with its resistance (the
  // quantity measured; the apparent resistivity is derived anew from the geometry).
  auto readings = [](const MainState& st) {
    // One row per reading: the positions for aIndex and bIndex, the smaller and the larger
    // position of the m and n pair, then the resistance. Flattening and sorting make the
    // comparison independent of how readings are grouped into sources, of their order and of which
    // of m and n comes first.
    std::vector<std::array<double, 5>> list;
    for (const source& s : st.data.Sources)
      for (int k = 0; k < ReceiverCount(s); ++k) {
        // A negative index means there is no such electrode. NoValue takes its place, so the row
        // can still be sorted and compared and the array is not indexed below zero.
        auto x = [&st](std::int32_t e) { return e >= 0 ? st.data.Electrodes[e].x : NoValue; };
        list.push_back({x(s.aIndex), x(s.bIndex), std::min(x(s.mIndex[k]), x(s.nIndex[k])),
                        std::max(x(s.mIndex[k]), x(s.nIndex[k])), s.resObs[k]});
      }
    std::sort(list.begin(), list.end());
    return list;
  };
  const std::vector<std::array<double, 5>> written = readings(st_);
  const std::vector<std::array<double, 5>> read = readings(again);
  ASSERT_EQ(read.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    SCOPED_TRACE(i);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(read[i][c], written[i][c]);
    // The tolerance is a thousandth of the written value: 50 may come back as anything from 49.95
    // to 50.05. A negative resistance would make the bound negative and the check fail.
    EXPECT_NEAR(read[i][4], written[i][4], 1e-3 * written[i][4]);
  }
}

TEST_F(SaveDataTest, SyntheticSurveyHasNoObservedDataToSave) {
  HeadlessPrepareContext context(st_, prepareHost_);
  SurveyDesign design;
  design.electrodeSpacing = 2;
  design.cableShift = 1;
  design.numberOfShifts = 9;
  design.patterns = {{0, 3, 1, 2}};
  CreateSyntheticSurvey(st_, context, SurveyDesignResult::FromArrays, design);
  ASSERT_TRUE(st_.flags.HasModel);
  ASSERT_FALSE(st_.flags.HasData);
  EXPECT_TRUE(st_.flags.SurveyReady);
  EXPECT_TRUE(st_.raw.HasIP);
  // The single pattern, read at its first position and after each of the 9 shifts, gives 1 + 9 =
  // 10 readings.
  EXPECT_EQ(DatumCount(st_.data.Sources), 10);

  // Starts a fresh log, so the check below that it is empty speaks only for the three refused
  // saves.
  messages_.Reset();
  // A filter that does not apply is refused quietly: the save returns false, with no file and no
  // message.
  for (int filter :
       {savefilter::ObservedData, savefilter::ProfileRObserved, savefilter::Res2dInvObserved})
    EXPECT_FALSE(Save(filter, "observed"));
  EXPECT_TRUE(Files().empty());
  EXPECT_TRUE(messages_.Log().empty());

  // The calculated data (not computed here) and the project do get written.
  EXPECT_TRUE(Save(savefilter::CalculatedData, "calculated"));
  EXPECT_TRUE(Save(savefilter::Project, "project"));
  EXPECT_EQ(Files(), (std::vector<std::string>{"calculated.cfg", "calculated.qvd", "project.qvd"}));
  // Saving the project makes its full path the state's data file name, while the caption shows the
  // name without the folder.
  EXPECT_EQ(st_.raw.DataFileName, PathOf("project.qvd"));
  EXPECT_EQ(host_.caption, "Quarvelin [project.qvd]");
}

TEST_F(SaveDataTest, CancelledSurveyDesignOnlyShowsTheCounts) {
  HeadlessPrepareContext context(st_, prepareHost_);
  CreateSyntheticSurvey(st_, context, SurveyDesignResult::Cancelled, {});
  EXPECT_FALSE(st_.flags.HasModel);
  EXPECT_FALSE(st_.flags.SurveyReady);
}

// IP mode: the data writers run in resistivity mode and IP mode comes back; pictures
// keep the mode.
TEST_F(SaveDataTest, DataAreSavedInResistivityModeAndPicturesInTheModeShown) {
  ASSERT_EQ(Open(st_, Example("wenner_ip_flat.qvd")), readresult::Data);
  // Set by hand, since opening observed data computes no model and the calculated data depend on
  // this flag.
  st_.flags.HasModel = true;
  st_.view.ParamMode = 1;
  ASSERT_TRUE(Save(savefilter::CalculatedData, "calc"));
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"SwitchParameter 0", "SwitchParameter 1"}));
  EXPECT_EQ(st_.view.ParamMode, 1);

  // The list is compared as a whole, so the two switches of the first save have to go. What
  // remains shows that a picture is saved without any switch.
  host_.calls.clear();
  ASSERT_TRUE(Save(savefilter::Worksheet, "sheet.png"));
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"Worksheet " + PathOf("sheet.png")}));
}

TEST_F(SaveDataTest, UnusableNoiseSettingsSaveNothing) {
  ASSERT_EQ(Open(st_, Example("wenner_ip_flat.qvd")), readresult::Data);
  st_.flags.HasModel = true;
  st_.noise.SaveWithNoise = true;
  // This text is refused as a noise setting, and the host's dialog accepts without correcting it.
  // Each of the two saves therefore shows the settings once, gives one message and stops before
  // writing.
  st_.noise.CurrentText = "0";
  EXPECT_FALSE(Save(savefilter::CalculatedData, "calc"));
  EXPECT_FALSE(Save(savefilter::ModelWithCalculated, "model"));
  EXPECT_EQ(host_.calls, (std::vector<std::string>{"ShowNoiseSettings", "ShowNoiseSettings"}));
  EXPECT_EQ(messages_.Messages().size(), 2u);
  EXPECT_TRUE(Files().empty());
}

TEST_F(SaveDataTest, ReadOnlyFolderGivesAMessageAndNoFile) {
  ASSERT_EQ(Open(st_, Example("wenner_ip_flat.qvd")), readresult::Data);
  // Only the write permission goes. Reading and searching stay, for the owner so that Files() can
  // still list the folder, and for others because the child process may run as another user.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                            fs::perms::others_exec);
  // In a child process, as "nobody" when run by root (whom permissions do not bind): one
  // message per filter, nothing written.
  EXPECT_EXIT(
      {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(2);
        int failures = 0;
        for (int filter :
             {savefilter::Project, savefilter::ObservedData, savefilter::ProfileRObserved,
              savefilter::Res2dInvObserved, savefilter::Configuration}) {
          // Reset for each filter, so that the count below belongs to this save alone.
          messages_.Reset();
          // Adds 1 if the save reports success or gives any number of messages but one; the || is
          // evaluated before the +=. The sum becomes the exit code, so 0 means that every filter
          // in the list behaved.
          failures += Save(filter, "line") || messages_.Messages().size() != 1;
        }
        std::_Exit(failures);
      },
      ::testing::ExitedWithCode(0), "");
  // Checked in the parent process: the child's messages_ and state vanish with it, but a file it
  // had written would be on the disk.
  EXPECT_TRUE(Files().empty());
}

TEST_F(SaveDataTest, CommandNeedsDataOrModelAndGoesThroughTheDialog) {
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::Configuration;
  dialog.fileName = PathOf("setup");
  // With neither data nor a model the command gives up before the dialog, which is why the host
  // has logged nothing.
  EXPECT_FALSE(SaveDataCommand(st_, section_, host_, dialog));
  EXPECT_TRUE(host_.calls.empty());

  ASSERT_EQ(Open(st_, Example("wenner_ip_flat.qvd")), readresult::Data);
  dialog.filterIndex = savefilter::ObservedData;
  host_.dialogAccepted = false;
  st_.inversion.IterNumb = 7;
  EXPECT_FALSE(SaveDataCommand(st_, section_, host_, dialog));
  // An empty initial folder becomes the data file's folder.
  EXPECT_EQ(dialog.initialFolder, fs::path(Example("x")).parent_path().string());
  // The settings of the parameter shown are in its store, also when the dialog is
  // cancelled.
  EXPECT_TRUE(SameValues(st_.scripts.ParamSettings[0], BuildSettingsRecord(st_)));
  // The store for the other parameter is not filled along with the one shown.
  EXPECT_TRUE(st_.scripts.ParamSettings[1].IsEmpty());
  host_.dialogAccepted = true;
  // The same dialog state is used again with its name still "setup"; the observed data filter
  // turns that into "setup.qvd".
  EXPECT_TRUE(SaveDataCommand(st_, section_, host_, dialog));
  EXPECT_TRUE(fs::exists(PathOf("setup.qvd")));
}

// The dialog asks only about the name it shows: a file the save writes under another
// name (the forced extension, the zipped form, the configuration beside own-format
// data) is asked about before it is replaced.
TEST_F(SaveDataTest, FilesUnderNamesTheDialogDidNotShowAreAskedAbout) {
  struct Case {
    int filter;
    bool zipped;
    const char* chosen;
    std::vector<const char*> existing;
    // The names that must be reported, in this order; the folder is put in front before comparing.
    std::vector<const char*> unseen;
  };
  // A file is reported if the save would replace it and the dialog cannot have asked about it. For
  // "line.txt" the save writes "line.qvd" and "line.cfg", so both are reported, while "line.txt"
  // itself is not written. Files beside the main one are left out only when the chosen name is the
  // file written and already exists: "line.qvd" with "line.cfg" reports nothing, but "line.cfg"
  // alone is reported, because the dialog saw a new name.
  const Case cases[] = {
      {savefilter::ObservedData, false, "line", {"line.qvd"}, {"line.qvd"}},
      {savefilter::ObservedData, false, "line", {"line.cfg"}, {"line.cfg"}},
      {savefilter::CalculatedData,
       false,
       "line.txt",
       {"line.qvd", "line.cfg", "line.txt"},
       {"line.qvd", "line.cfg"}},
      // The chosen file exists: the dialog asked, and its configuration goes with it.
      {savefilter::ObservedData, false, "line.qvd", {"line.qvd", "line.cfg"}, {}},
      {savefilter::ObservedData, false, "line.qvd", {"line.cfg"}, {"line.cfg"}},
      {savefilter::Project, true, "proj.qvd", {"proj.qvd", "proj.qqvd"}, {"proj.qqvd"}},
      {savefilter::ModelWithCalculated, false, "proj", {"proj.qvd"}, {"proj.qvd"}},
      {savefilter::Project, false, "proj.qvd", {"proj.qvd", "proj.qqvd", "proj.cfg"}, {}},
      // The model file the save writes beside a project or data file.
      {savefilter::Project, false, "proj.qvd", {"proj.mod2d"}, {"proj.mod2d"}},
      {savefilter::CalculatedData, false, "line.qvd", {"line.mod2d"}, {"line.mod2d"}},
      {savefilter::Res2dInvObserved, false, "line.qvd", {"line.qvd", "line.dat"}, {"line.dat"}},
      {savefilter::Configuration, false, "setup", {"setup.cfg"}, {"setup.cfg"}},
      {savefilter::Worksheet, false, "sheet.png", {"sheet.png", "sheet.bmp"}, {}},
      // The picture a section file names beside it.
      {savefilter::SectionFile, false, "model.sec", {"model.bmp"}, {"model.bmp"}},
      {savefilter::SectionFile,
       false,
       "model",
       {"model.sec", "model.bmp"},
       {"model.sec", "model.bmp"}},
      {savefilter::SectionFile, false, "model.sec", {"model.sec", "model.bmp"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen + std::string(" with filter ") + std::to_string(c.filter));
    // Each case gets an empty folder, or files of an earlier case would count as existing.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const char* name : c.existing) std::ofstream(PathOf(name)) << "x";
    SaveDialogState dialog;
    dialog.filterIndex = c.filter;
    dialog.zipped = c.zipped;
    dialog.fileName = PathOf(c.chosen);
    std::vector<std::string> expected;
    for (const char* name : c.unseen) expected.push_back(PathOf(name));
    EXPECT_EQ(UnseenFilesReplaced(dialog), expected);
  }
  // A drawing is saved beside the section file as ".svg".
  fs::remove_all(dir_);
  fs::create_directories(dir_);
  std::ofstream(PathOf("model.svg")) << "x";
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::SectionFile;
  dialog.fileName = PathOf("model.sec");
  // The second argument is the extension of the picture beside the section file. The cases above
  // leave it out and find "model.bmp"; here only "model.svg" exists, so ".bmp" finds nothing.
  EXPECT_EQ(UnseenFilesReplaced(dialog, ".svg"), std::vector<std::string>{PathOf("model.svg")});
  EXPECT_TRUE(UnseenFilesReplaced(dialog, ".bmp").empty());
}

TEST_F(SaveDataTest, ReplacingAFileUnderAForcedNameWaitsForAYes) {
  ASSERT_EQ(Open(st_, Example("wenner_ip_flat.qvd")), readresult::Data);
  // The text marks the old file, so comparing contents later tells whether it was replaced.
  std::ofstream(PathOf("line.qvd")) << "a project";
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::ObservedData;
  dialog.fileName = PathOf("line");
  // The answer has to be queued before the command runs, since the question is asked inside it.
  messages_.AnswerNext(Answer::No);
  EXPECT_FALSE(SaveDataCommand(st_, section_, host_, dialog));
  ASSERT_EQ(messages_.Log().size(), 1u);
  EXPECT_EQ(messages_.Log()[0].text,
            "Saving as \"line\" writes \"line.qvd\", which already exists. Replace it?");
  EXPECT_EQ(ReadText(PathOf("line.qvd")), "a project");
  // A "no" stops the whole save: "line.cfg", which did not exist and was not asked about, is not
  // written either.
  EXPECT_EQ(Files(), std::vector<std::string>{"line.qvd"});

  messages_.AnswerNext(Answer::Yes);
  EXPECT_TRUE(SaveDataCommand(st_, section_, host_, dialog));
  EXPECT_NE(ReadText(PathOf("line.qvd")), "a project");
  EXPECT_EQ(Files(), (std::vector<std::string>{"line.cfg", "line.qvd"}));

  // Zipped: the compressed form is not the name chosen; two files at once.
  std::ofstream(PathOf("proj.qqvd")) << "an older project";
  std::ofstream(PathOf("other.cfg")) << "a configuration";
  messages_.Reset();
  messages_.AnswerNext(Answer::No);
  dialog.filterIndex = savefilter::Project;
  dialog.zipped = true;
  dialog.fileName = PathOf("proj.qvd");
  EXPECT_FALSE(SaveDataCommand(st_, section_, host_, dialog));
  EXPECT_EQ(ReadText(PathOf("proj.qqvd")), "an older project");
  dialog.filterIndex = savefilter::CalculatedData;
  dialog.zipped = false;
  // The filter turns "other.dat" into "other.qvd" with "other.cfg" beside it. Both exist, so a
  // single question names them together, and one "no" keeps both.
  dialog.fileName = PathOf("other.dat");
  std::ofstream(PathOf("other.qvd")) << "data";
  messages_.AnswerNext(Answer::No);
  st_.flags.HasModel = true;
  EXPECT_FALSE(SaveDataCommand(st_, section_, host_, dialog));
  EXPECT_EQ(messages_.Log().back().text,
            "Saving as \"other.dat\" writes \"other.qvd\" and \"other.cfg\", which already "
            "exist. Replace them?");
  EXPECT_EQ(ReadText(PathOf("other.cfg")), "a configuration");
}

TEST(ConfirmSaveChangesTest, AsksOnlyWithDataAndModelAndKeepsTheFilter) {
  // None leaves the callback empty, Saves runs it and reports success, and SavesNothing runs it
  // but reports that nothing was written.
  enum class Path { None, Saves, SavesNothing };
  struct Case {
    bool data, model;
    int runMode;
    Path path;
    Answer answer;
    bool asked, saved, result;
  };
  // A result of true lets the caller go on. With only data or only a model, or in run mode 2, it
  // goes on without asking or saving. Cancel holds it back, and so does a "yes" that has no
  // callback to save with.
  const Case cases[] = {
      {true, false, 0, Path::Saves, Answer::Yes, false, false, true},
      {false, true, 0, Path::Saves, Answer::Yes, false, false, true},
      {true, true, 2, Path::Saves, Answer::Yes, false, false, true},
      {true, true, 0, Path::Saves, Answer::Yes, true, true, true},
      {true, true, 0, Path::Saves, Answer::No, true, false, true},
      {true, true, 0, Path::Saves, Answer::Cancel, true, false, false},
      // A "yes" that saved nothing keeps the work.
      {true, true, 0, Path::SavesNothing, Answer::Yes, true, true, false},
      {true, true, 0, Path::None, Answer::Yes, true, false, false},
  };
  for (const Case& c : cases) {
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scope(messages);
    // Queued even for the cases that must not ask. The handler is made anew for each case, so an
    // unused answer cannot reach the next one.
    messages.AnswerNext(c.answer);
    StateFlags flags;
    flags.HasData = c.data;
    flags.HasModel = c.model;
    SaveDialogState dialog;
    // Deliberately not Project, so that both the change for the save and the return afterwards can
    // be seen.
    dialog.filterIndex = savefilter::Res2dInvObserved;
    int filterWhenSaved = 0;
    bool saved = false;
    std::function<bool()> save;
    if (c.path != Path::None) {
      // The outcome is captured by value under its own name; the rest is captured by reference so
      // that the callback can report back. It notes the filter while it runs, because afterwards
      // the dialog has its old filter again.
      save = [&, writes = c.path == Path::Saves] {
        saved = true;
        filterWhenSaved = dialog.filterIndex;
        return writes;
      };
    }
    EXPECT_EQ(ConfirmSaveChanges(flags, c.runMode, dialog, save), c.result);
    EXPECT_EQ(messages.Count("Save changes to project?"), c.asked ? 1 : 0);
    EXPECT_EQ(saved, c.saved);
    if (saved) {
      EXPECT_EQ(filterWhenSaved, savefilter::Project);
    }
    EXPECT_EQ(dialog.filterIndex, savefilter::Res2dInvObserved);
  }
}

// Without a save path "no" is the default: a run answering by default loses nothing it
// was not asked about and still goes on.
TEST(ConfirmSaveChangesTest, DefaultAnswerIsYesOnlyWithASavePath) {
  StateFlags flags;
  flags.HasData = flags.HasModel = true;
  SaveDialogState dialog;
  for (const bool withPath : {false, true}) {
    platform::ScriptedMessages messages;
    platform::ScopedMessageHandler scope(messages);
    int saves = 0;
    std::function<bool()> save;
    // Returns true from the first call on, so this path counts as a save that worked.
    if (withPath) save = [&saves] { return ++saves > 0; };
    // No answer is queued, so the handler gives the question's default. Both rounds go on: without
    // a path the default "no" saves nothing, with one the default "yes" saves exactly once.
    EXPECT_TRUE(ConfirmSaveChanges(flags, 0, dialog, save));
    EXPECT_EQ(saves, withPath ? 1 : 0);
  }
}

}  // namespace
}  // namespace qv
