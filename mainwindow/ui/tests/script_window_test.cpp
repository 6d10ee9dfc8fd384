/*
 * Drives the window's script menu through recording, saving, loading and a batch run, with real
 * files in the temporary folder. The fixture replaces two dialogs: the script one answers with
 * chosenFiles, the save one counts its calls and cancels. OpenExample must come first, as it
 * creates the window and waits until the file given to it is open. The tests then trigger menu
 * actions and judge them by ScriptMode, the checked items and the files on disk.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QSignalSpy>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/script_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Global because the dialog hooks are lambdas without captures; a test sets the files before the
// menu action that asks for them.
std::vector<std::string> chosenFiles;
int saveDialogs = 0;

class ScriptWindowTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    TScriptMenus::RunScriptDialog = [](TMainForm&, int) { return chosenFiles; };
    keptSaveDialog_ = TMainForm::RunSaveDialog;
    TMainForm::RunSaveDialog = [](TMainForm&, SaveDialogState&) {
      ++saveDialogs;
      return false;
    };
  }
  void TearDown() override {
    TMainForm::RunSaveDialog = keptSaveDialog_;
    MainFormTest::TearDown();
  }
  void OpenExample(const std::string& path) {
    Create({}, {path});
    form->resize(1100, 800);
    form->show();
    // The spy is connected before wait runs the event loop, so the signal is not missed; no signal
    // within 60 seconds fails the test.
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  }
  bool (*keptSaveDialog_)(TMainForm&, SaveDialogState&) = nullptr;
};

// One recorded inversion replayed over two copies of an example and a broken file.
TEST_F(ScriptWindowTest, BatchInvertsEveryReadableInputAndNamesTheBrokenOne) {
  const fs::path dir = fs::path(::testing::TempDir()) / "script_batch";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path example = fs::path(QV_SOURCE_DIR) / "examples" / "wenner_ip_flat.qvd";
  fs::copy_file(example, dir / "a.qvd");
  fs::copy_file(example, dir / "b.qvd");
  std::ofstream(dir / "c.qvd") << "not a project";
  OpenExample((dir / "a.qvd").string());

  form->inversion.IterNumb = 1;
  form->ScriptMenus1->Recordscript1->trigger();
  EXPECT_EQ(form->flags.ScriptMode, 1);
  EXPECT_TRUE(form->ScriptMenus1->Recordscript1->isChecked());
  form->abcToolbarButton1Click();
  form->ScriptMenus1->Stoprecordingscript1->trigger();
  EXPECT_EQ(form->flags.ScriptMode, 0);
  EXPECT_TRUE(form->ScriptMenus1->Stoprecordingscript1->isChecked());
  // The one button press between start and stop must give exactly one step, checked before that
  // step is indexed.
  ASSERT_EQ(form->scripts.CurrentScript.ScriptSteps.Length(), 1);
  EXPECT_EQ(form->scripts.CurrentScript.ScriptSteps[0].kind, 0);

  // The broken file stands between the good ones, so b_.qvd shows that the batch goes on after a
  // failure.
  chosenFiles = {(dir / "a.qvd").string(), (dir / "c.qvd").string(), (dir / "b.qvd").string()};
  saveDialogs = 0;
  form->ScriptMenus1->Runpacketprocessing1->trigger();
  EXPECT_EQ(form->flags.ScriptMode, 0);
  EXPECT_EQ(saveDialogs, 0);
  // Results are expected beside the input under its name plus an underscore: a.qvd gives a_.qvd
  // and a_.xyz.
  EXPECT_TRUE(fs::exists(dir / "a_.qvd"));
  EXPECT_TRUE(fs::exists(dir / "b_.qvd"));
  EXPECT_FALSE(fs::exists(dir / "c_.qvd"));
  EXPECT_TRUE(fs::exists(dir / "a_.xyz"));
  EXPECT_TRUE(fs::exists(dir / "b_.xyz"));
  EXPECT_FALSE(fs::exists(dir / "c_.xyz"));
  {
    std::ifstream grid(dir / "a_.xyz");
    std::string header;
    ASSERT_TRUE(std::getline(grid, header));
    EXPECT_EQ(header.rfind("#X\tZ", 0), 0u) << header;
  }
  EXPECT_NE(form->ScriptMenus1->LastBatchSummary.find("c.qvd"), std::string::npos) << form->ScriptMenus1->LastBatchSummary;

  // A result reopens with its model.
  EXPECT_EQ(form->OpenData((dir / "b_.qvd").string()), readresult::Project);
  EXPECT_TRUE(form->flags.HasModel);
}

// Saving a script while recording does nothing; a saved script loads back.
TEST_F(ScriptWindowTest, ScriptFileRoundTripThroughTheMenu) {
  OpenExample((fs::path(QV_SOURCE_DIR) / "examples" / "wenner_ip_flat.qvd").string());
  const fs::path file = fs::path(::testing::TempDir()) / "menu_script";
  // The temporary folder can outlive a run, and a script left there would fail the check that
  // nothing is saved while recording.
  fs::remove(fs::path(file.string() + ".qsp"));
  chosenFiles = {file.string()};
  form->ScriptMenus1->Recordscript1->trigger();
  form->ScriptMenus1->Savescripffile1->trigger();
  EXPECT_FALSE(fs::exists(file.string() + ".qsp"));
  form->ScriptMenus1->Stoprecordingscript1->trigger();
  form->ScriptMenus1->Savescripffile1->trigger();
  ASSERT_TRUE(fs::exists(file.string() + ".qsp"));
  // Recording is on again, so the checks below show that loading a script ends it.
  form->ScriptMenus1->Recordscript1->trigger();
  form->ScriptMenus1->Loadscriptfile1->trigger();
  EXPECT_EQ(form->flags.ScriptMode, 0);
  EXPECT_FALSE(form->ScriptMenus1->Recordscript1->isChecked());
  EXPECT_TRUE(form->ScriptMenus1->Stoprecordingscript1->isChecked());
}

}  // namespace
}  // namespace qv
