/*
 * Drives the elements toolbox together with the main form to check which chart it is bound to and
 * where its elements are kept. The toolbox is a program window, so it outlives a single form and
 * carries its state over a restart. Elements drawn on a chart are mirrored in the form's kept
 * display settings; saving a project writes them out and opening it brings them back. Binding
 * follows the visible model view or the activated window of another method, and opening plain data
 * empties both lists.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QMenuBar>
#include <QTest>
#include <filesystem>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/element_toolbox_link.h"
#include "mainwindow/ui/gravimag_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/gm_window.h"
#include "modeltools/ui/element_toolbox_form.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// "Elements toolbox" on the main window: the chart it draws on and the project.
class ElementToolboxWindow : public testing::MainFormTest {
 protected:
  // The scratch directory carries the name of the running test, so tests do not share files, and
  // it is emptied first in case an earlier run stopped before TearDown. Only the toolbox is
  // registered, and that must precede CreateProgramWindows.
  void SetUp() override {
    dir_ = std::filesystem::path(QV_BINARY_DIR) /
           ("element_toolbox_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ClearWindowFactories();
    RegisterWindowFactory("Tmrkfrm", [] { return new Tmrkfrm; });
    CreateProgramWindows();
  }
  // The form is taken down before the program windows, the reverse of their creation; the files go
  // last, when nothing is using them.
  void TearDown() override {
    testing::MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    std::filesystem::remove_all(dir_);
  }
  void Trigger() {
    // The item is looked up by object name through the menu bar, so renaming the action breaks
    // this helper at the assertion rather than silently doing nothing.
    auto* item = form->menuBar()->findChild<QAction*>("Elementstoolbox1");
    ASSERT_NE(item, nullptr);
    item->trigger();
  }
  // Takes axis values and turns them into whole pixels. Rounding means the point the chart reads
  // back may differ slightly from x and z, so callers should compare with what was drawn, not with
  // what they passed in.
  static void Click(platform::Chart& chart, double x, double z, Qt::MouseButton button) {
    const QPoint p(qRound(chart.BottomAxis().ValueToPixel(x)),
                   qRound(chart.LeftAxis().ValueToPixel(z)));
    QTest::mouseMove(&chart, p);
    QTest::mousePress(&chart, button, {}, p);
    QTest::mouseRelease(&chart, button, {}, p);
  }
  std::filesystem::path dir_;
};

TEST_F(ElementToolboxWindow, FollowsTheShownSectionAndTheProjectKeepsItsElements) {
  Create();
  Tmrkfrm* toolbox = ProgramElementToolbox();
  ASSERT_NE(toolbox, nullptr);
  // No section chart shown: the toolbox only shows.
  Trigger();
  EXPECT_TRUE(toolbox->isVisible());
  EXPECT_EQ(toolbox->BoundChart(), nullptr);

  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  form->resize(1100, 800);
  form->show();
  Trigger();
  platform::Chart* shown = toolbox->BoundChart();
  ASSERT_NE(shown, nullptr);
  // Which of the two model views is shown is left open; the test only needs to know it so that it
  // can switch to the other one later.
  EXPECT_TRUE(shown == form->TModelSection2d1 || shown == form->PseudoSection2d3);
  EXPECT_TRUE(shown->isVisible());

  const double x0 = shown->BottomAxis().Minimum(), x1 = shown->BottomAxis().Maximum();
  const double z0 = shown->LeftAxis().Minimum(), z1 = shown->LeftAxis().Maximum();
  // Points are set as fractions of the axis ranges so that they fall inside the plot whatever the
  // survey's size. On an axis from 0 to 100, for example, the two x values would be 25 and 75.
  const complex a{x0 + 0.25 * (x1 - x0), z0 + 0.25 * (z1 - z0)};
  const complex b{x0 + 0.75 * (x1 - x0), z0 + 0.5 * (z1 - z0)};
  toolbox->StartAdding(elementkind::Line);
  // A left click followed by a right click must leave exactly one finished line.
  Click(*shown, a.re, a.im, Qt::LeftButton);
  Click(*shown, b.re, b.im, Qt::RightButton);
  ASSERT_EQ(toolbox->Toolbox.Elements.Length(), 1);
  toolbox->NoActions();
  ASSERT_EQ(form->kept.display.Toolbox.Length(), 1);
  // Cloned to keep the points apart from the toolbox's own array, whose elements are replaced when
  // the project is opened.
  const arofcomplexM drawn = toolbox->Toolbox.Elements[0].points.Clone();

  // The other model view takes the elements along.
  if (shown == form->TModelSection2d1)
    form->Contoursection1Click();
  else
    form->Blocksection1Click();
  platform::Chart* other = toolbox->BoundChart();
  EXPECT_NE(other, shown);
  EXPECT_TRUE(other == form->TModelSection2d1 || other == form->PseudoSection2d3);

  // Filled in by hand in place of the save dialog; the filter index selects the project format,
  // which is what carries the elements.
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::Project;
  dialog.fileName = (dir_ / "marks.qvd").string();
  ASSERT_TRUE(form->SaveWithFilter(dialog));

  // A restart; the project brings the line back, where it was drawn.
  Open();
  // The result must be Project, not Data, although the file has the same extension as the plain
  // surveys.
  ASSERT_EQ(form->OpenData(dialog.fileName), readresult::Project);
  ASSERT_EQ(toolbox->Toolbox.Elements.Length(), 1);
  const comments& line = toolbox->Toolbox.Elements[0];
  EXPECT_EQ(line.kind, elementkind::Line);
  ASSERT_EQ(line.points.Length(), drawn.Length());
  for (int i = 0; i < drawn.Length(); ++i) {
    EXPECT_DOUBLE_EQ(line.points[i].re, drawn[i].re);
    EXPECT_DOUBLE_EQ(line.points[i].im, drawn[i].im);
  }
  EXPECT_FALSE(line.style.empty());
}

// The windows of the other methods take the toolbox to their section when they become
// the active window; a view switch of the main window takes it back.
TEST_F(ElementToolboxWindow, OtherMethodsWindowsTakeTheToolboxToTheirSection) {
  Create();
  Tmrkfrm* toolbox = ProgramElementToolbox();
  ASSERT_NE(toolbox, nullptr);
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  form->resize(1100, 800);
  form->show();
  Trigger();
  platform::Chart* shown = toolbox->BoundChart();
  ASSERT_NE(shown, nullptr);
  Tgmfrm& gm = form->GravimagMenus1->Window();
  gm.show();
  // Sent by hand so that the test does not depend on the window system granting focus. sendEvent
  // returns after the event is handled, so the binding can be checked at once.
  QEvent activate(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&gm, &activate);
  EXPECT_EQ(toolbox->BoundChart(), gm.PseudoSection2d1);
  gm.hide();
  // Switches to whichever view was not shown before, so that a real change of view takes place.
  if (shown == form->TModelSection2d1)
    form->Contoursection1Click();
  else
    form->Blocksection1Click();
  platform::Chart* back = toolbox->BoundChart();
  EXPECT_TRUE(back == form->TModelSection2d1 || back == form->PseudoSection2d3);
}

TEST_F(ElementToolboxWindow, ProjectElementsThatCannotBeDrawnAreLeftOut) {
  Create();
  Tmrkfrm* toolbox = ProgramElementToolbox();
  ASSERT_NE(toolbox, nullptr);
  // Three of the four cannot be drawn: a text without a point, a polygon with only two points, and
  // an element of kind 7. The line with two points is the one that must remain.
  form->kept.display.Toolbox = DynArray<ToolboxElement>{
      ToolboxElement{elementkind::Text, "", arofcomplexM{}, "no place"},
      ToolboxElement{elementkind::Polygon, "", arofcomplexM{{0, 0}, {5, 5}}, ""},
      ToolboxElement{7, "", arofcomplexM{{0, 0}, {5, 5}, {9, 1}}, ""},
      ToolboxElement{elementkind::Line, "", arofcomplexM{{0, 0}, {5, 5}}, ""}};
  ApplyProjectToolboxElements(*form);
  ASSERT_EQ(toolbox->Toolbox.Elements.Length(), 1);
  EXPECT_EQ(toolbox->Toolbox.Elements[0].kind, elementkind::Line);
  // The kept list shrinks from four to one as well, so the rejected elements are not written to
  // the next project.
  EXPECT_EQ(form->kept.display.Toolbox.Length(), 1);

  // New data: the elements of the old sections go.
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  // Both lists have to be emptied: elements left in the kept settings would otherwise come back
  // with the next saved project.
  EXPECT_TRUE(toolbox->Toolbox.Elements.IsEmpty());
  EXPECT_TRUE(form->kept.display.Toolbox.IsEmpty());
}

}  // namespace
}  // namespace qv
