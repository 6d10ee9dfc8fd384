// Hints of the main menu on a right click, and the model editor's tool window.

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <functional>

#include "mainwindow/ui/display_option_menus.h"
#include "mainwindow/ui/message_window.h"
#include "mainwindow/ui/model_edit_tools.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

using testing::MainFormTest;

// Fixture that puts a help window beside the main form. The window exists before Create() makes
// the form, and teardown runs the other way round: the base class's TearDown first, then the
// program windows and their factories.
class MenuHintsWindow : public MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterWindowFactory("Thlpfrm", [] { return new Thlpfrm; });
    CreateProgramWindows();
    Create();
    form->show();
  }
  void TearDown() override {
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // Dereferences the cast unchecked, so it may be called only while the program windows exist,
  // between SetUp and TearDown.
  Thlpfrm& Help() { return *qobject_cast<Thlpfrm*>(ProgramWindow("Thlpfrm")); }
  QString HelpText() { return Help().RichEdit1->toPlainText(); }
  // A right click on `item` of the open `menu`.
  void RightClick(QMenu* menu, QAction* item) {
    // popup() returns at once where exec() would block, so the test can go on to click. The wait
    // comes before the click because the item's position is taken from the menu as shown.
    menu->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseClick(menu, Qt::RightButton, {}, menu->actionGeometry(item).center());
  }
  QMenu* Options() { return form->menuBar()->findChild<QMenu*>("Options1"); }
};

TEST_F(MenuHintsWindow, ARightClickShowsTheItemsHintInTheHelpWindow) {
  // The spy counts runs of the command, so a right click that also triggered the item would show
  // up as a count above 0.
  QSignalSpy ran(form->DisplayOptionMenus1->ModelEditortoolbar1, &QAction::triggered);
  RightClick(Options(), form->DisplayOptionMenus1->ModelEditortoolbar1);
  EXPECT_EQ(HelpText(), "Shows set of tools for model and mesh editing.");
  EXPECT_TRUE(Help().isVisible());
  EXPECT_EQ(ran.count(), 0);  // the hint, not the command
  EXPECT_FALSE(form->DisplayOptionMenus1->modtools->isVisible());

  // The bar turns into a space, and the exclamation mark with the two spaces after it shrinks to
  // one, which gives "a b c".
  form->DisplayOptionMenus1->ModelEditortoolbar1->setStatusTip("a|b!  c");
  RightClick(Options(), form->DisplayOptionMenus1->ModelEditortoolbar1);
  EXPECT_EQ(HelpText(), "a b c");

  // A separator has nothing to say: the help window keeps its text.
  QAction* separator = Options()->addSeparator();
  // Called directly, without a click; the text left by the step before, "a b c", is what must
  // survive.
  form->ShowMenuHint(separator);
  EXPECT_EQ(HelpText(), "a b c");
  Options()->hide();
}

TEST_F(MenuHintsWindow, EveryItemOfTheMainMenuHasAHint) {
  // A std::function, because the lambda has to call itself for submenus. An item that opens a
  // submenu needs a hint of its own too.
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* item : menu->actions()) {
      if (item->isSeparator()) continue;
      EXPECT_FALSE(TMainForm::MenuItemHint(*item).empty()) << item->text().toStdString();
      if (item->menu()) walk(item->menu());
    }
  };
  // Counts the titles that have a menu, so that the test cannot pass on an empty menu bar; at
  // least five are required.
  int menus = 0;
  for (QAction* top : form->menuBar()->actions())
    if (top->menu()) {
      ++menus;
      EXPECT_FALSE(TMainForm::MenuItemHint(*top).empty()) << top->text().toStdString();
      walk(top->menu());
    }
  EXPECT_GT(menus, 4);
}

TEST_F(MenuHintsWindow, TheToolButtonsFollowTheSectionsMode) {
  form->DisplayOptionMenus1->ModelEditortoolbar1->trigger();
  Tmodtools& tools = *form->DisplayOptionMenus1->modtools;
  ASSERT_TRUE(tools.isVisible());
  TTModelSection2d& section = *form->TModelSection2d1;
  tools.b[0]->click();  // "Edit mode"
  // Run by hand after the click, so that the buttons' checked states can be compared without
  // waiting for the timer.
  tools.Timer1Timer();
  EXPECT_EQ(section.EditMode, 1);
  EXPECT_TRUE(tools.b[0]->isChecked());
  tools.b[1]->click();  // "Rectangular selection mode"
  tools.Timer1Timer();
  EXPECT_EQ(section.EditMode, 5);
  EXPECT_FALSE(tools.b[0]->isChecked());
  // Clicking the pressed mode switches it off.
  tools.b[1]->click();
  tools.Timer1Timer();
  EXPECT_EQ(section.EditMode, 0);
  for (QToolButton* b : tools.b) EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();

  tools.b[5]->click();  // "Zoom mode"
  // Checked straight after the click, with no timer call between: zooming and panning switch
  // together, to Both when on and to None when off.
  EXPECT_TRUE(section.ZoomEnabled);
  EXPECT_EQ(section.Panning, platform::PanMode::Both);
  tools.b[5]->click();
  tools.Timer1Timer();
  EXPECT_FALSE(section.ZoomEnabled);
  EXPECT_EQ(section.Panning, platform::PanMode::None);
  EXPECT_FALSE(tools.b[5]->isChecked());
}

}  // namespace
}  // namespace qv
