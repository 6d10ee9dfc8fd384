/*
 * Tests of the main window as a whole: the state it starts with, how it treats settings and the
 * system locale, menus that stay open, keys, and the user guide. Each test calls Create first,
 * which writes a settings file of its own and builds the window on it. Mouse and key events are
 * then sent through QTest, while prompts and messages go through the scripted handler. State
 * shared by the whole process, such as the locale, the program folder and the document opener, is
 * put back by the test that changes it.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>
#include <clocale>

#include "engine/res_forward_invers.h"
#include "mainwindow/language.h"
#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/manual_window.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/resolution_cursor.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/file_table.h"
#include "numeric/number_text.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

using testing::MainFormTest;

// Pins the built-in defaults, as an empty file supplies no values. A default changed in the
// program has to be changed here as well.
TEST_F(MainFormTest, EmptySettingsFileGivesTheFieldsOfTheTable) {
  Create();
  const TMainForm& f = *form;
  EXPECT_EQ(MainForm, form.get());
  EXPECT_EQ(f.windowTitle(), "Quarvelin");
  EXPECT_EQ(f.display.ModelType, 1);
  EXPECT_EQ(f.display.AddDataType, 0);
  EXPECT_EQ(f.display.ParameterType, 0);
  EXPECT_EQ(f.display.DataType, 0);
  EXPECT_EQ(f.display.PsZAxis, 1);
  EXPECT_EQ(f.display.GraphSmoothness, 1);
  EXPECT_EQ(f.display.PseudoSectionRebuild, (std::array<bool, 2>{true, true}));
  EXPECT_EQ(f.view.DataPlotType, 0);
  EXPECT_EQ(f.view.DisplayEveryN, 1);
  EXPECT_EQ(f.view.ParamMode, 0);
  EXPECT_TRUE(f.flags.GeometryChanged);
  EXPECT_FALSE(f.flags.HasData || f.flags.HasModel || f.raw.HasIP || f.flags.ModelChanged);
  EXPECT_EQ(f.water.WaterSublayers, 10);
  EXPECT_EQ(f.water.WaterResistivity, 1.0);
  EXPECT_FALSE(f.water.InvertWater);
  // NoValue marks a water level that was not given, as distinct from a level of 0.
  EXPECT_EQ(f.raw.WaterLevel, NoValue);
  EXPECT_EQ(f.cut.CuttingAngle, 40.0);
  EXPECT_EQ(f.inversion.AverageWindowX, 8);
  EXPECT_EQ(f.inversion.AverageWindowZ, 4);
  EXPECT_EQ(f.inversion.IterNumb, 10);
  EXPECT_TRUE(f.inversion.UseIterNumb);
  EXPECT_EQ(f.inversion.minRMS, 0.1);
  EXPECT_EQ(f.inversion.DampingFac, 0.1);
  EXPECT_EQ(f.inversion.es, 0.01);
  EXPECT_EQ(f.inversion.esOther, 0.01);
  EXPECT_EQ(f.inversion.FlatnessRatio, 0.5);
  EXPECT_EQ(f.inversion.InversionStyle, 1);
  EXPECT_TRUE(f.inversion.robustweights);
  EXPECT_FALSE(f.inversion.GroupCells);
  EXPECT_FALSE(f.inversion.NaturalSmoothness);
  EXPECT_TRUE(f.prep.CorrectPolarity);
  EXPECT_EQ(f.startModel.minres0, 1.0);
  EXPECT_EQ(f.startModel.maxres0, 10000.0);
  EXPECT_EQ(f.startModel.minres1, 0.0);
  EXPECT_EQ(f.startModel.maxres1, 20.0);
  EXPECT_EQ(f.joint.WeightSRT, 1.0);
  EXPECT_EQ(f.frame.Strike, 0.0);
  EXPECT_EQ(f.ProjectInfo.Length(), 100);
  EXPECT_EQ(f.kept.UtmZone, 30);
  for (int i = 0; i < ModelSlotCount; ++i) {
    EXPECT_EQ(f.ModelSlots[i].name, "Model " + std::to_string(i + 1));
    EXPECT_TRUE(f.ModelSlots[i].IsEmpty());
  }
  EXPECT_EQ(f.channels.ActiveChannel, -1);
  EXPECT_EQ(f.services.ServerAddress, "");
  ASSERT_TRUE(f.ForwardInvers);
  EXPECT_EQ(f.inversionMenus.l2smooth1, 2);
  EXPECT_FALSE(f.inversionMenus.optimdf);
  EXPECT_EQ(Language, 0);
  EXPECT_EQ(f.StatusText(3), "Use right click on mainmenu for hints");
}

TEST_F(MainFormTest, ViewsStartTheSameWayWhateverTheSettingsHold) {
  Create(
      "[common]\nModelType=0\nAddDataType=2\nParameterType=1\nInversionStyle=7\nDampingFac=0\n"
      "es=-5\nFlatnessRatio=0\nDataType=1\noptimdf=1\nserver=https://example.org\n"
      "LastPath=/nonexistent/line.qvd\n");
  // The file asks for 0, 2 and 1 in these three fields, yet the window starts with the values it
  // has on an empty file. The inversion numbers 7, 0, -5 and 0 likewise give way to the defaults.
  EXPECT_EQ(form->display.ModelType, 1);
  EXPECT_EQ(form->display.AddDataType, 0);
  EXPECT_EQ(form->display.ParameterType, 0);
  EXPECT_EQ(form->inversion.InversionStyle, 1);
  EXPECT_EQ(form->inversion.DampingFac, 0.1);
  EXPECT_EQ(form->inversion.es, 0.01);
  EXPECT_EQ(form->inversion.FlatnessRatio, 0.5);
  EXPECT_EQ(form->display.DataType, 1);  // read as it is
  EXPECT_TRUE(form->inversionMenus.optimdf);
  EXPECT_EQ(form->services.ServerAddress, "https://example.org");
  // A last file that is gone gives the dialog its folder, not its name.
  EXPECT_EQ(form->OpenFolder, "/nonexistent");
  EXPECT_EQ(form->OpenDialog1.fileName, "");
}

TEST_F(MainFormTest, PointIsTheDecimalSeparatorUnderACommaLocale) {
  // Copied into a string because a later setlocale call may overwrite the text the pointer refers
  // to.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "no de_DE locale";
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  // Proves that the comma is really in force before the window is created; without this the test
  // could pass on a system that ignored the change.
  ASSERT_EQ(QLocale().toString(0.5), "0,5");
  Create();
  double value = 1.0;
  messages.InputNext("0.5");
  // The results are only collected here and checked after the old locale is back, so the comma
  // locale does not reach the checks or later tests.
  const bool asked = AskNumber("Set water resistivity", "om m", "", 10000, 0.01, value, 1);
  const std::string printed = std::to_string(0.5);
  const double qtParsed = QLocale().toDouble("0.5");
  std::setlocale(LC_ALL, previous.c_str());
  QLocale::setDefault(QLocale::c());
  EXPECT_TRUE(asked);
  EXPECT_EQ(value, 0.5);
  EXPECT_EQ(ProgramDecimalSeparator(), '.');
  EXPECT_EQ(printed.substr(0, 3), "0.5");
  EXPECT_EQ(qtParsed, 0.5);
}

// The popup of a menu item, opened as the mouse opens it.
QMenu* OpenMenuOf(QAction* item) {
  // Works only for an item whose parent is the menu itself; for another parent the caller gets
  // null and its ASSERT stops the test.
  auto* menu = qobject_cast<QMenu*>(item->parent());
  if (!menu) return nullptr;
  // popup returns at once, where exec would wait for the menu to close and block the test. The
  // short wait lets the menu appear.
  menu->popup(QPoint(100, 100));
  QTest::qWait(20);
  return menu;
}

void ClickItem(QMenu* menu, QAction* item) {
  // The rectangle is in the menu's own coordinates, which is what the mouse calls below expect.
  // The move comes before the click so that the item is the active one when the button goes down.
  const QRect r = menu->actionGeometry(item);
  QTest::mouseMove(menu, r.center());
  QTest::mouseClick(menu, Qt::LeftButton, {}, r.center());
  QTest::qWait(20);
}

TEST_F(MainFormTest, ItemsTagged999RunAndTheirMenuStaysOpen) {
  Create();
  form->show();
  EXPECT_EQ(ActionTag(form->Resistanse1), StayOpenTag);
  EXPECT_EQ(ActionTag(form->PsZ1), StayOpenTag);
  EXPECT_EQ(ActionTag(form->IsoSource1), 0);

  QMenu* menu = OpenMenuOf(form->Resistanse1);
  ASSERT_TRUE(menu && menu->isVisible());
  ClickItem(menu, form->Resistanse1);
  EXPECT_EQ(form->display.DataType, 1);
  EXPECT_TRUE(form->Resistanse1->isChecked());
  EXPECT_FALSE(form->Apparentresistivity1->isChecked());
  EXPECT_TRUE(menu->isVisible());
  ClickItem(menu, form->Apparentresistivity1);  // a second option in the same opening
  EXPECT_EQ(form->display.DataType, 0);
  EXPECT_TRUE(menu->isVisible());
  // Closed by hand, since the tagged items leave it open and the next menu is to start without
  // another popup.
  menu->close();

  // An item without the tag closes its menu as usual.
  QMenu* graphs = OpenMenuOf(form->IsoSource1);
  ASSERT_TRUE(graphs && graphs->isVisible());
  ClickItem(graphs, form->IsoSource1);
  EXPECT_EQ(form->view.GraphicsType, 1);
  EXPECT_FALSE(graphs->isVisible());
}

TEST_F(MainFormTest, MenuBarDoesNotOpenFromTheKeyboard) {
  Create();
  form->show();
  form->activateWindow();
  QTest::qWait(20);
  // Looks at both signs of an open menu: a highlighted item in the bar and a popup on the screen.
  auto noMenu = [this] {
    return form->menuBar()->activeAction() == nullptr &&
           QApplication::activePopupWidget() == nullptr;
  };
  QTest::keyClick(form.get(), Qt::Key_F10);
  EXPECT_TRUE(noMenu());
  QTest::keyClick(form.get(), Qt::Key_Alt);
  EXPECT_TRUE(noMenu());
  // Alt is pressed on its own before the letter, as on a real keyboard, so the usual route to a
  // menu by its letter is tried too.
  QTest::keyClick(form.get(), Qt::Key_Alt, Qt::AltModifier);
  QTest::keyClick(form.get(), Qt::Key_V, Qt::AltModifier);  // the first letter of "View"
  EXPECT_TRUE(noMenu());
  QTest::keyClick(form.get(), Qt::Key_F, Qt::AltModifier);
  EXPECT_TRUE(noMenu());
}

TEST_F(MainFormTest, KeysOfTheWindow) {
  Create();
  form->show();
  // The keys go to a child with the focus, not to the window, which shows that the window's keys
  // work from inside its panes.
  form->PseudoSection2d1->setFocus();
  QTest::qWait(10);
  QSignalSpy forward(form->Forwardproblem1, &QAction::triggered);
  QTest::keyClick(form->PseudoSection2d1, Qt::Key_Space);
  // Exactly one: the key must not start the calculation twice.
  EXPECT_EQ(forward.count(), 1);

  // "P" with only Ctrl does nothing; with Alt and Ctrl the hidden menu appears.
  QTest::keyClick(form->PseudoSection2d1, Qt::Key_P, Qt::ControlModifier);
  EXPECT_FALSE(form->AdvancedMenu->menuAction()->isVisible());
  QTest::keyClick(form->PseudoSection2d1, Qt::Key_P, Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(form->AdvancedMenu->menuAction()->isVisible());

  // "A" without stored sensitivities leaves the resolution cursor off.
  QTest::keyClick(form->PseudoSection2d1, Qt::Key_A);
  EXPECT_FALSE(form->ResolutionCursor->Active);
}

TEST_F(MainFormTest, ManualOnlyByAbsolutePathInTheProgramFolder) {
  Create();
  // Static because the opener is a plain function pointer and its lambda cannot capture.
  static std::string opened;
  opened.clear();
  auto* previousOpener = TMainForm::OpenDocument;
  TMainForm::OpenDocument = [](const std::string& path) {
    opened = path;
    return true;
  };
  const std::string previousFolder = ProgramFolder();
  const std::filesystem::path folder = std::filesystem::path(QV_BINARY_DIR) / "manual_test";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  SetProgramFolder(folder.string());

  form->Context1Click();
  // With no guide on disk the opener is not called at all; the user gets a message with the full
  // path instead.
  EXPECT_TRUE(opened.empty());
  const std::string guide = (folder / "manual" / "index.html").string();
  EXPECT_EQ(messages.Count("File not found - " + guide), 1);

  std::filesystem::create_directories(folder / "manual");
  std::ofstream(guide) << "<html><body><h1>User guide</h1></body></html>\n";
  form->Context1Click();
  EXPECT_EQ(opened, guide);
  // Still the one message from the first attempt, so opening the guide added none.
  EXPECT_EQ(messages.Messages().size(), 1u);
  EXPECT_EQ(form->ManualWindow, nullptr);

  // A desktop that cannot open HTML: the guide in a window of the program.
  TMainForm::OpenDocument = [](const std::string&) { return false; };
  form->Context1Click();
  EXPECT_EQ(messages.Messages().size(), 1u);
  // A failed opener leads to the program's own window and not to another message.
  ASSERT_NE(form->ManualWindow, nullptr);
  EXPECT_TRUE(form->ManualWindow->isVisible());
  EXPECT_TRUE(form->ManualWindow->Browser->toPlainText().contains("User guide"));

  SetProgramFolder(previousFolder);
  TMainForm::OpenDocument = previousOpener;
}

}  // namespace
}  // namespace qv
