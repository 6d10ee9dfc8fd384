// The main window as a new user meets it: every title of the menu bar opens its menu
// where it is drawn, nothing the window makes lies over the menu bar or the tool bar,
// and the tool bar shows all its buttons, also in polarizability mode.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <string>

#include "mainwindow/ui/tests/main_form_fixture.h"

namespace qv {
namespace {

class MainWindowLayout : public testing::MainFormTest {
 protected:
  void StartWith(const char* example) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + example});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    QTest::qWait(50);
  }
  void SavePicture(const char* name) {
    QTest::qWait(50);
    EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/" + name));
  }

  // The widgets of the window that lie over the menu bar or a tool bar.
  std::vector<std::string> WidgetsOverTheBars() const {
    std::vector<QRect> bars{QRect(form->menuBar()->mapTo(form.get(), QPoint(0, 0)),
                                  form->menuBar()->size())};
    std::vector<const QWidget*> barWidgets{form->menuBar()};
    for (const QToolBar* bar : form->findChildren<QToolBar*>())
      if (bar->isVisible() && bar->parentWidget() == form.get()) {
        bars.emplace_back(bar->mapTo(form.get(), QPoint(0, 0)), bar->size());
        barWidgets.push_back(bar);
      }
    auto insideABar = [&](const QWidget* w) {
      for (const QWidget* bar : barWidgets)
        if (w == bar || bar->isAncestorOf(w)) return true;
      return false;
    };
    std::vector<std::string> over;
    for (const QWidget* w : form->findChildren<QWidget*>()) {
      if (w->isWindow() || !w->isVisible() || insideABar(w)) continue;
      const QRect area(w->mapTo(form.get(), QPoint(0, 0)), w->size());
      for (const QRect& bar : bars)
        if (area.intersects(bar)) {
          over.push_back(std::string(w->metaObject()->className()) + " " +
                         w->objectName().toStdString());
          break;
        }
    }
    return over;
  }
};

// A click on each title of the menu bar gets that title's menu.
TEST_F(MainWindowLayout, EveryMenuTitleOpensItsMenuWhereItIsDrawn) {
  StartWith("dipole_dipole_topography.qvd");
  SavePicture("main_window_layout.png");
  QMenuBar& bar = *form->menuBar();
  int titles = 0;
  for (QAction* title : bar.actions()) {
    if (!title->isVisible() || !title->menu()) continue;
    SCOPED_TRACE(title->text().toStdString());
    const QRect place = bar.actionGeometry(title);
    ASSERT_FALSE(place.isEmpty());
    QWidget* under = form->childAt(bar.mapTo(form.get(), place.center()));
    EXPECT_EQ(under, &bar) << (under ? under->metaObject()->className() : "nothing");
    QTest::mouseClick(&bar, Qt::LeftButton, {}, place.center());
    QTest::qWait(20);
    EXPECT_EQ(QApplication::activePopupWidget(), title->menu());
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    QTest::qWait(10);
    ++titles;
  }
  EXPECT_GE(titles, 10);
}

// Nothing the window made sits over its bars; the tool bar shows every button at the
// window's default size, in both parameter modes.
TEST_F(MainWindowLayout, NoWidgetCoversTheBarsAndTheToolBarShowsAllItsButtons) {
  StartWith("wenner_ip_flat.qvd");
  auto* tools = form->findChild<QToolBar*>("ToolBar1");
  ASSERT_NE(tools, nullptr);
  auto* more = tools->findChild<QToolButton*>("qt_toolbar_ext_button");
  for (const bool ip : {false, true}) {
    SCOPED_TRACE(ip ? "polarizability mode" : "resistivity mode");
    if (ip) form->SpeedButton7->click();
    QTest::qWait(50);
    ASSERT_EQ(form->view.ParamMode, ip ? 1 : 0);
    EXPECT_TRUE(WidgetsOverTheBars().empty()) << WidgetsOverTheBars().front();
    if (more) {
      EXPECT_FALSE(more->isVisible()) << "the tool bar hides some of its buttons";
    }
    SavePicture(ip ? "main_window_layout_ip.png" : "main_window_layout_resistivity.png");
  }
  // The quick 1D inversion is a button of the tool bar.
  auto* oneD = form->findChild<QToolButton*>("SpeedButton20");
  ASSERT_NE(oneD, nullptr);
  EXPECT_EQ(oneD->parentWidget(), tools);
}

}  // namespace
}  // namespace qv
