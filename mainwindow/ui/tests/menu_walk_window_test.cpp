// Every item of every menu, triggered in a state where it cannot act, is disabled or
// says why: in a window without a survey, with a survey of resistivity data only
// (nothing of IP, the other methods, boreholes or pictures), and on an inverted IP line.

#include "platform/tests/test_paths.h"
#include <QDesktopServices>
#include <QDialog>
#include <QSignalSpy>
#include <QToolButton>
#include <QUrl>
#include <set>
#include <string>

#include "mainwindow/ui/display_option_menus.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/program_start.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/tests/menu_walker.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/information_form.h"
#include "presentation/ui/chart_preview.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

// What the items start outside the window: documents, addresses, editors, programs.
int outsideStarts = 0;

// Addresses the walk would hand to the desktop go nowhere (and are counted).
class UrlSink : public QObject {
  Q_OBJECT
 public slots:
  void Open(const QUrl&) { ++outsideStarts; }
};

// The dialogs the tests put a stand-in for appear as a dialog would.
void ShowAStandInDialog() {
  QDialog dialog;
  dialog.setWindowTitle("stand-in");
  dialog.exec();
}

class MenuWalkWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    for (const char* scheme : {"file", "http", "https", "mailto"})
      QDesktopServices::setUrlHandler(scheme, &sink_, "Open");
    previousDocument_ = TMainForm::OpenDocument;
    previousEditor_ = TMainForm::StartTextEditor;
    previousProgram_ = TDisplayOptionMenus::StartProgram;
    previousSave_ = TMainForm::RunSaveDialog;
    previousPreview_ = Tinfofrm::RunPreview;
    previousSingle_ = TChartPreview::RunModal;
    TMainForm::OpenDocument = [](const std::string&) { return ++outsideStarts > 0; };
    TMainForm::StartTextEditor = [](const std::string&) { return ++outsideStarts > 0; };
    TDisplayOptionMenus::StartProgram = [](const std::string&) { return ++outsideStarts > 0; };
    TMainForm::RunSaveDialog = [](TMainForm&, SaveDialogState&) {
      ShowAStandInDialog();
      return false;
    };
    Tinfofrm::RunPreview = [](TChartPreview& preview) { preview.exec(); };
    previousTool_ = TMainForm::RunModelToolDialog;
    TChartPreview::RunModal = [](TChartPreview& preview) { preview.exec(); };
    // The program's windows, as the program makes them at its start.
    ClearWindowFactories();
    RegisterProgramWindowFactories();
    CreateProgramWindows();
  }
  void TearDown() override {
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    TMainForm::OpenDocument = previousDocument_;
    TMainForm::StartTextEditor = previousEditor_;
    TDisplayOptionMenus::StartProgram = previousProgram_;
    TMainForm::RunSaveDialog = previousSave_;
    Tinfofrm::RunPreview = previousPreview_;
    TChartPreview::RunModal = previousSingle_;
    TMainForm::RunModelToolDialog = previousTool_;
    for (const char* scheme : {"file", "http", "https", "mailto"})
      QDesktopServices::unsetUrlHandler(scheme);
  }
  void Walk(const char* state, std::set<QString> menus = {}, size_t leastItems = 200) {
    form->resize(1100, 800);
    form->show();
    QTest::qWait(20);
    // From here the model tools' dialogs wait for the user, as in the program.
    TMainForm::RunModelToolDialog = [](QDialog& dialog) {
      return dialog.exec() == QDialog::Accepted;
    };
    testing::MenuWalker walker(*form, messages);
    walker.outsideStarts = [] { return outsideStarts; };
    walker.beforeEach = beforeEach;
    walker.onlyMenus = std::move(menus);
    const std::vector<testing::MenuItemResponse> responses = walker.Walk();
    EXPECT_GT(responses.size(), leastItems);
    const std::vector<std::string> silent = testing::MenuWalker::Silent(responses);
    std::string list;
    for (const std::string& s : silent) list += "\n  " + s;
    EXPECT_TRUE(silent.empty()) << silent.size() << " silent items " << state << ":" << list;
    // No command leads to a window that only says what it will hold.
    for (const testing::MenuItemResponse& r : responses)
      for (const std::string& shown : r.windows)
        EXPECT_NE(shown, "qv::PlaceholderWindow") << r.path;
  }

  // Run before each item (the state it runs in).
  std::function<void()> beforeEach;
  UrlSink sink_;
  bool (*previousDocument_)(const std::string&) = nullptr;
  bool (*previousEditor_)(const std::string&) = nullptr;
  bool (*previousProgram_)(const std::string&) = nullptr;
  bool (*previousSave_)(TMainForm&, SaveDialogState&) = nullptr;
  void (*previousPreview_)(TChartPreview&) = nullptr;
  void (*previousSingle_)(TChartPreview&) = nullptr;
  bool (*previousTool_)(QDialog&) = nullptr;
};

TEST_F(MenuWalkWindow, WithoutASurveyEveryItemIsDisabledOrSaysWhy) {
  Create();
  Walk("without a survey");
}

TEST_F(MenuWalkWindow, WithResistivityDataOnlyEveryItemActsIsDisabledOrSaysWhy) {
  Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(60000));
  form->inversion.IterNumb = 1;
  // In the block view the contour view's quantities are greyed, and their hints say why.
  ASSERT_EQ(form->display.ModelType, 1);
  form->UpdateDataMenuChecks();
  for (QAction* item : {form->Sensitivity1, form->Quality1, form->DOIindex1}) {
    EXPECT_FALSE(item->isEnabled());
    EXPECT_NE(TMainForm::MenuItemHint(*item).find("Contour-section"), std::string::npos)
        << TMainForm::MenuItemHint(*item);
  }
  // Every item finds a model that its last calculation did not see, so that the
  // calculations show their new result.
  beforeEach = [this] {
    TTModelSection2d& model = *form->TModelSection2d1;
    if (model.LastColumn < 0 || model.ValueLayers.IsEmpty()) return;
    model.ValueLayers[0][model.LastColumn / 2][1] *= 1.5;
    form->flags.ModelChanged = true;
  };
  Walk("with resistivity data only");
}

// An inverted IP line shown in polarizability mode: the IP commands have their data, the
// other methods' still have none.
TEST_F(MenuWalkWindow, WithAnInvertedIPLineEveryItemActsIsDisabledOrSaysWhy) {
  Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(60000));
  form->inversion.IterNumb = 1;
  form->abcToolbarButton1->click();
  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  messages.Reset();
  beforeEach = [this] {
    TTModelSection2d& model = *form->TModelSection2d1;
    if (model.LastColumn < 0 || model.ValueLayers.IsEmpty()) return;
    model.ValueLayers[0][model.LastColumn / 2][1] *= 1.5;
    form->flags.ModelChanged = true;
  };
  Walk("with an inverted IP line");
}

// The "Layered" menu in layered mode, and in polygon modelling its "Modeling" menu, the
// self-potential menu it shows and the Topography menu, on an IP line: every item acts,
// is disabled or says why.
TEST_F(MenuWalkWindow, InLayeredModeAndPolygonModellingEveryItemActsOrSaysWhy) {
  Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
  QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
  ASSERT_TRUE(opened.wait(60000));
  form->resize(1100, 800);
  form->show();
  QTest::qWait(20);
  form->LayeredMenus1->SpeedButton22->click();
  ASSERT_TRUE(form->TModelSection2d1->LayeredMode);
  Walk("in layered mode", {"Layered"}, 10);

  form->LayeredMenus1->SpeedButton21->click();
  ASSERT_FALSE(form->TModelSection2d1->LayeredMode);
  form->PolygonModeMenus1->SpeedButton9->click();
  ASSERT_TRUE(form->PolygonChartVisible);
  Walk("in polygon modelling", {"Modeling", "Options > Self potential", "Topography"}, 25);
}

}  // namespace
}  // namespace qv

#include "menu_walk_window_test.moc"
