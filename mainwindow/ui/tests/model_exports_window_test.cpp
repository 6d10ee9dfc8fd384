// The model exports of the main window driven from its menus and its save command:
// "Grid file [*.dat]", "Direct drawing in Surfer" with a fake script runner recording
// its arguments, "Export model to SEG-Y", and the axis parameters and same scale that
// other windows ask of the window.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/chart.h"
#include "platform/private_folder.h"
#include "presentation/ui/segy_form.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// Reads in binary so that line ends stay countable. A file that cannot be opened gives an empty
// string, which fails the caller's comparison instead of throwing.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Runs the export commands on a shown form with a small model. The question for the script
// runner's path is replaced by one that counts its calls and answers with an empty path, so no
// test waits for a user.
class ModelExportsWindowTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create();
    form->resize(1100, 900);
    form->show();
    testing::FillSurvey(*form);
    // 5 cell columns, 4 layers.
    TTModelSection2d& s = *form->TModelSection2d1;
    s.SetMesh(arofdoubleM{0, 4, 8, 12, 16, 20}, arofdoubleM{0, 1, 2, 4, 6}, {}, 100.0);
    // Values run from 20 in the first cell to 100 + 15 = 115 in the last. They and the model flag
    // are set before the refresh, so the views are drawn from this model.
    for (int c = 0; c <= s.LastColumn; ++c)
      for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = 20.0 * (1 + c) + 5.0 * r;
    form->flags.HasModel = true;
    form->RefreshModelView();
    previousAsk = TModelExportMenus::AskScripterPath;
    TModelExportMenus::AskScripterPath = [](TMainForm&) {
      ++runnerAsked;
      return std::string();
    };
    // The counter is static, so it would otherwise carry over from the test before.
    runnerAsked = 0;
  }
  void TearDown() override {
    TModelExportMenus::AskScripterPath = previousAsk;
    testing::MainFormTest::TearDown();
  }
  // A script runner that writes its arguments, one a line, into `record`.
  std::string FakeRunner(const QString& record) {
    // The runner writes to a .part file and then renames it. The test waits for the final name, so
    // it cannot read a half-written record.
    const QString runner = dir.filePath("Scripter");
    {
      // The inner block closes the stream, so the script is completely on disk before it is made
      // executable and started.
      std::ofstream script(runner.toStdString());
      script << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record.toStdString() << ".part'\nmv '"
             << record.toStdString() << ".part' '" << record.toStdString() << "'\n";
    }
    QFile::setPermissions(runner, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return runner.toStdString();
  }
  // Looks an action up by its object name, not its caption; null if there is none.
  QAction* MenuItem(const char* name) { return form->menuBar()->findChild<QAction*>(name); }

  // Static because the replaced question is a plain function pointer, whose lambda cannot capture
  // the fixture.
  static inline int runnerAsked = 0;
  std::string (*previousAsk)(TMainForm&) = nullptr;
  QTemporaryDir dir;
};

TEST_F(ModelExportsWindowTest, DrawingInSurferFromTheBlockViewComesBackToIt) {
  ASSERT_EQ(form->display.ModelType, 1);
  const QString record = dir.filePath("arguments.txt");
  form->services.ScripterPath = FakeRunner(record);
  // The quotes in the title test the escaping: inside a string of the script each one has to be
  // doubled.
  form->setWindowTitle("Quarvelin [line \"7\".qvd]");
  int recorded = 0;
  form->RecordScriptStep = [&recorded](int code) { recorded = code; };
  const std::string folder = platform::PrivateFolder();
  // A script left by an earlier run would satisfy the checks below, so it is removed first.
  QFile::remove(QString::fromStdString(folder + "tmp.bas"));

  QAction* item = MenuItem("DrawinSurfer1");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "Direct drawing in Surfer");
  item->trigger();
  // The runner is a separate process, so its record is awaited for up to 200 times 25 ms, 5
  // seconds. If it never comes, the comparison below fails on an empty string.
  for (int i = 0; i < 200 && !QFile::exists(record); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  EXPECT_EQ(ReadAll(record.toStdString()), "-x\n" + folder + "tmp.bas\n");
  const std::string script = ReadAll(folder + "tmp.bas");
  EXPECT_EQ(CountOf(script, "NumCols:=20,NumRows:=300,"), 1);
  // Equal counts mean that no line feed stands without its carriage return.
  EXPECT_EQ(CountOf(script, "\r\n"), CountOf(script, "\n"));
  EXPECT_EQ(CountOf(script, "ContourMap.name=\"Quarvelin [line \"\"7\"\".qvd]\"\r\n"), 1);
  EXPECT_EQ(CountOf(script, "DataFile:=\"" + folder + "tmp.dat\""), 1);
  // Searching backwards from position 0 can match only at the start, so a result of 0 means the
  // file begins with this text.
  EXPECT_EQ(ReadAll(folder + "tmp.lvl").rfind("LVL2", 0), 0u);
  EXPECT_EQ(ReadAll(folder + "tmp.dat").rfind("X Y", 0), 0u);
  const std::string bln = ReadAll(folder + "tmp.bln");
  EXPECT_NE(bln.find(",1\r\n"), std::string::npos);
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(runnerAsked, 0);
  // The block view again, and the step for a recorded script.
  EXPECT_EQ(form->display.ModelType, 1);
  EXPECT_EQ(form->ModelPane->currentWidget(), form->TModelSection2d1);
  EXPECT_EQ(recorded, 6);
}

TEST_F(ModelExportsWindowTest, WithoutARunnerOneMessageAndNothingStarted) {
  form->Contoursection1Click();
  form->services.ScripterPath.clear();
  const std::string folder = platform::PrivateFolder();
  // Removed beforehand, so that its absence at the end shows that this command wrote no script.
  QFile::remove(QString::fromStdString(folder + "tmp.bas"));
  MenuItem("DrawinSurfer1")->trigger();
  EXPECT_EQ(messages.Count("Surfer not found !"), 1);
  EXPECT_EQ(messages.Messages().size(), 1u);
  // With no path set the user is asked once; the empty answer leads to the message and is not
  // asked again.
  EXPECT_EQ(runnerAsked, 1);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(folder + "tmp.bas")));
  // Already in the contour view: it stays there.
  EXPECT_EQ(form->display.ModelType, 0);
  EXPECT_EQ(form->ModelPane->currentWidget(), form->PseudoSection2d3);
}

TEST_F(ModelExportsWindowTest, TheSmoothViewComesBackSmooth) {
  // Smooth is a flag on top of the block view, so both the view type and the flag must survive the
  // command, even when it ends with the message.
  form->TModelSection2d1->SmoothMode = true;
  form->RefreshModelView();
  MenuItem("DrawinSurfer1")->trigger();  // no runner: the message, nothing started
  EXPECT_EQ(messages.Count("Surfer not found !"), 1);
  EXPECT_EQ(form->display.ModelType, 1);
  EXPECT_TRUE(form->TModelSection2d1->SmoothMode);
  EXPECT_EQ(form->ModelPane->currentWidget(), form->TModelSection2d1);
}

TEST_F(ModelExportsWindowTest, GridFileOfTheSaveCommand) {
  form->Contoursection1Click();  // the contour view gives the levels
  form->cut.Mode = CutMode::NoCutting;
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::Grid;
  // The extension is replaced: grid.txt is saved as grid.dat, and the companion files take their
  // names from the same stem.
  dialog.fileName = dir.filePath("grid.txt").toStdString();
  ASSERT_TRUE(form->SaveWithFilter(dialog));
  EXPECT_TRUE(messages.Messages().empty());
  const std::string table = ReadAll(dir.filePath("grid.dat").toStdString());
  EXPECT_EQ(table.rfind("#X\tZ\tlog_Rho\tRho\r\n", 0), 0u);
  // One heading line and a line for each node: 6 x nodes times 5 depth nodes, 31 in all.
  EXPECT_EQ(CountOf(table, "\r\n"), 1 + 6 * 5);
  EXPECT_EQ(ReadAll(dir.filePath("gridlin.lvl").toStdString()).rfind("LVL2\r\n", 0), 0u);
  EXPECT_TRUE(QFile::exists(dir.filePath("gridlog.lvl")));
  EXPECT_EQ(CountOf(ReadAll(dir.filePath("grid_elc.txt").toStdString()), "\r\n"), 11);
}

// From the block view the level files still hold the contour view's levels (the same
// as a save from the contour view writes), and the block view stays.
TEST_F(ModelExportsWindowTest, GridLevelFilesFromTheBlockView) {
  form->Blocksection1Click();
  ASSERT_EQ(form->display.ModelType, 1);
  form->cut.Mode = CutMode::NoCutting;
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::Grid;
  dialog.fileName = dir.filePath("block.dat").toStdString();
  ASSERT_TRUE(form->SaveWithFilter(dialog));
  EXPECT_EQ(form->display.ModelType, 1);
  EXPECT_EQ(form->ModelPane->currentWidget(), form->TModelSection2d1);
  EXPECT_FALSE(form->TModelSection2d1->SmoothMode);
  const std::string lin = ReadAll(dir.filePath("blocklin.lvl").toStdString());
  const std::string log = ReadAll(dir.filePath("blocklog.lvl").toStdString());
  const int levels = form->PseudoSection2d3->Levels.Length();
  ASSERT_GT(levels, 2);
  // Two lines come before the levels, then one line for each level.
  EXPECT_EQ(CountOf(lin, "\r\n"), 2 + levels) << lin;
  EXPECT_EQ(CountOf(log, "\r\n"), 2 + levels) << log;

  form->Contoursection1Click();
  dialog.fileName = dir.filePath("contour.dat").toStdString();
  ASSERT_TRUE(form->SaveWithFilter(dialog));
  // Equal text proves that the block view's save used the contour view's levels and not values of
  // its own.
  EXPECT_EQ(ReadAll(dir.filePath("contourlin.lvl").toStdString()), lin);
  EXPECT_EQ(ReadAll(dir.filePath("contourlog.lvl").toStdString()), log);
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ModelExportsWindowTest, SegyExportThroughItsDialog) {
  static std::string target;
  // Given without an extension; the export adds .sgy. Static, like the hooks' other data, because
  // the lambdas cannot capture.
  target = dir.filePath("section").toStdString();
  auto* previousShow = TMainForm::ShowModalWindow;
  auto* previousAsk = Tsgyfrm::AskFileName;
  Tsgyfrm::AskFileName = [](QWidget*) { return target; };
  // Plays the user: the modal call returns only after the button has been clicked, so the export
  // is finished when the trigger returns.
  TMainForm::ShowModalWindow = [](QWidget& window) {
    auto& dialog = dynamic_cast<Tsgyfrm&>(window);
    dialog.show();
    dialog.grab().save(QString(QV_BINARY_DIR) + "/segy_export_dialog.png");
    dialog.Edit1->setText("1");
    dialog.Button1->click();
  };
  QAction* item = MenuItem("ExportmodeltoSEGY1");
  ASSERT_NE(item, nullptr);
  item->trigger();
  TMainForm::ShowModalWindow = previousShow;
  Tsgyfrm::AskFileName = previousAsk;
  // 6 x nodes: 7 traces of 1 + 6 samples.
  EXPECT_EQ(QFileInfo(dir.filePath("section.sgy")).size(), 3600 + 7 * (240 + 4 * 7));
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(ModelExportsWindowTest, AxisParametersAndSameScaleOfAnotherWindow) {
  // The chart and the axis kind are inputs and must be set before the call, which fills in the
  // start and the labels. Kind 0 is the horizontal axis.
  form->ModelExportMenus1->AxisParams.chart = form->TModelSection2d1;
  form->ModelExportMenus1->AxisParams.kind = 0;
  form->ModelExportMenus1->Getaxparams();
  EXPECT_EQ(form->ModelExportMenus1->AxisParams.xStart, form->TModelSection2d1->BottomAxis().Minimum());
  EXPECT_GE(form->ModelExportMenus1->AxisParams.labels.Length(), 2);

  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  platform::Chart chart;
  layout->addWidget(&chart);
  chart.BottomAxis().SetMinMax(0.0, 40.0);
  chart.LeftAxis().SetMinMax(0.0, 12.0);
  window.resize(200, 150);
  window.show();
  // Lets the window take its size and lay out the chart before the height is noted.
  QApplication::processEvents();
  const int height = window.height();
  form->ModelExportMenus1->samescalex(chart);
  const platform::ChartAxis& reference = form->TModelSection2d1->BottomAxis();
  // Axis units per pixel of the model section. At 0.05, for example, the 40 units of the other
  // chart should take 800 pixels.
  const double scale = (reference.Maximum() - reference.Minimum()) / reference.PixelLength();
  // Pixel lengths follow the layout, so it is brought up to date before they are read.
  chart.UpdateLayout();
  EXPECT_NEAR(chart.BottomAxis().PixelLength(), 40.0 / scale, 1.0);
  EXPECT_EQ(window.height(), height);  // the horizontal axis only
  form->ModelExportMenus1->samescale(chart);
  chart.UpdateLayout();
  const platform::ChartAxis& left = form->TModelSection2d1->LeftAxis();
  EXPECT_NEAR(chart.LeftAxis().PixelLength(),
              12.0 / ((left.Maximum() - left.Minimum()) / left.PixelLength()), 1.0);
  // The layout made the window the chart's parent, and a parent deletes its children. The chart is
  // a local, so it is detached first.
  chart.setParent(nullptr);
}

}  // namespace
}  // namespace qv
