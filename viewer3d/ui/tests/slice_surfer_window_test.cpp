// "Build XY slices in surfer" of the 3D viewer with its settings window, driven to a
// fake script runner that records its arguments.

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "platform/messages.h"
#include "platform/private_folder.h"
#include "state/kept_display.h"
#include "viewer3d/tests/viewer_fixture.h"
#include "viewer3d/ui/sect3d_window.h"
#include "viewer3d/ui/slice_surfer_form.h"
#include "viewer3d/viewer_main_link.h"

namespace qv {
namespace {

using testing_viewer::SmallModel;
using testing_viewer::TestFolder;
using testing_viewer::WriteModel;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SliceSurferForm, DefaultDepthsNumberedFromZeroAndTypedDepthsChecked) {
  Tsrffrm form;
  form.DMin = 0;
  form.DMax = 40;
  // QSpinBox signals only a real change, so passing through 4 makes 3 trigger the refill even if
  // the box already held 3. Three depths split the range 0 to 40 into four steps of 10, giving 10,
  // 20 and 30.
  form.SpinEdit3->setValue(4);
  form.SpinEdit3->setValue(3);  // the change sets the defaults
  ASSERT_EQ(form.AdvStringGrid1->rowCount(), 3);
  EXPECT_EQ(form.AdvStringGrid1->item(0, 0)->text(), "0");
  EXPECT_EQ(form.AdvStringGrid1->item(1, 1)->text(), "20");
  EXPECT_EQ(form.SliceDepths, (std::vector<double>{10, 20, 30}));
  // One cell for each case of the check: the decimal comma is read as 12.5, 55 lies beyond DMax of
  // 40, and x is no number. The two bad rows are dropped without blocking acceptance.
  form.AdvStringGrid1->item(0, 1)->setText("12,5");
  form.AdvStringGrid1->item(1, 1)->setText("55");
  form.AdvStringGrid1->item(2, 1)->setText("x");
  form.Button1Click();
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.SliceDepths, (std::vector<double>{12.5}));
}

// Member order matters: window is constructed from kept and handler from messages, so each comes
// after what it needs and is destroyed before it. The scene holds one line whose three nodes each
// way bound 2 by 2 cells.
struct SliceExportFixture : ::testing::Test {
  Viewer3DState kept;
  Tsect3dfrm window{kept};
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler handler{messages};
  std::string scripter;
  int asked = 0;
  QTemporaryDir dir;
  std::string folder = platform::PrivateFolder();

  SliceExportFixture() {
    const auto models = TestFolder();
    Mod2dModel a = SmallModel();
    a.GeoCoords = arofcomplexM{{0.0, 15.0}, {25.0, 30.0}};
    CurrentLineInput input;
    input.XNodes = {0, 10, 20};
    input.ZNodes = {0, 5, 15};
    input.Values = {CellGrid{{10, 100}, {1000, 10}}};
    input.GeoCoords = {{0, 0}, {20, 0}};
    input.ModelFiles = {WriteModel(models / "a.mod2d", a)};
    std::vector<std::string> notes;
    FillCurrentLine(window.Scene, input, notes);
    window.FillTable();
    // The window gets the address, so a test can still set scripter after this constructor. Left
    // empty, it leads to AskScripterPath, whose empty answer stands for a cancelled dialog.
    window.ScripterPath = &scripter;
    window.AskScripterPath = [this] {
      ++asked;
      return std::string();
    };
    // The output goes to the private folder, not to the temporary dir, so leftovers of an earlier
    // run would mislead Exists.
    for (const char* name : {"tmp.bas", "cont.lvl", "data0.dat1"})
      QFile::remove(QString::fromStdString(folder + name));
  }
  // Makes a shell script that records its arguments, one per line. It fills a .part file and
  // renames it last, so a record that exists is complete and the polling test cannot read half of
  // it.
  std::string FakeRunner(const QString& record) {
    const QString runner = dir.filePath("Scripter");
    {
      // The inner block closes the stream before the script is run: the text must be flushed, and
      // Linux refuses to execute a file still open for writing.
      std::ofstream script(runner.toStdString());
      script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.toStdString() << ".part'\nmv '"
             << record.toStdString() << ".part' '" << record.toStdString() << "'\n";
    }
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runner.toStdString();
  }
  bool Exists(const char* name) const {
    return QFile::exists(QString::fromStdString(folder + name));
  }
};

TEST_F(SliceExportFixture, TheButtonSendsTheSheetToTheRunner) {
  const QString record = dir.filePath("arguments.txt");
  scripter = FakeRunner(record);
  std::vector<double> offered;
  window.ShowSliceSettings = [&offered](Tsrffrm& settings) {
    offered = settings.SliceDepths;
    settings.CheckBox1->setChecked(false);  // the sheet
    settings.AdvStringGrid1->item(0, 1)->setText("2");
    settings.AdvStringGrid1->item(1, 1)->setText("6");
    // 400 is far beyond the deepest ZNodes value of 15, so this row is dropped and 6 is the last
    // depth left for Edit1.
    settings.AdvStringGrid1->item(2, 1)->setText("400");
    settings.Button1Click();
    return true;
  };
  QAction* button = window.findChild<QAction*>("SpeedButton14");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->text(), "Build XY slices in surfer");
  button->trigger();
  ASSERT_EQ(offered.size(), 3u);
  EXPECT_EQ(window.srffrm->windowTitle(), "Depths from surface");
  // The runner is a separate process, so its record may appear after trigger returns. The wait
  // ends after 200 times 25 ms, or 5 seconds, and the comparison then fails.
  for (int i = 0; i < 200 && !QFile::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(ReadAll(record.toStdString()), "-x\n" + folder + "tmp.bas\n");
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(asked, 0);
  EXPECT_TRUE(Exists("cont.lvl"));
  EXPECT_TRUE(Exists("data0.dat1"));
  const std::string script = ReadAll(folder + "tmp.bas");
  EXPECT_NE(script.find("map.Name=\"Slice 2\""), std::string::npos);
  EXPECT_NE(script.find("map.Name=\"Slice 6\""), std::string::npos);
  EXPECT_LT(script.find("Slice 2"), script.find("Slice 6"));  // the sheet from the top down
  EXPECT_EQ(window.Edit1->text(), "6");
}

TEST_F(SliceExportFixture, WithoutARunnerOneMessageAndNoFiles) {
  window.ShowSliceSettings = [](Tsrffrm& settings) {
    settings.Button1Click();
    return true;
  };
  window.SpeedButton14Click();  // the dialog is cancelled
  EXPECT_EQ(messages.Count("Surfer not found !"), 1);
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Exists("tmp.bas"));
  EXPECT_FALSE(Exists("cont.lvl"));
  // Cancelled settings, or under three rows: nothing at all.
  messages.Reset();
  window.ShowSliceSettings = [](Tsrffrm&) { return false; };
  window.SpeedButton14Click();
  window.Scene.Rows.resize(2);
  // These settings are accepted, so only the row count can stop the run. With scripter still
  // empty, a run that got further would raise asked to 2.
  window.ShowSliceSettings = [](Tsrffrm& settings) {
    settings.Button1Click();
    return true;
  };
  window.SpeedButton14Click();
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Exists("cont.lvl"));
}

}  // namespace
}  // namespace qv
