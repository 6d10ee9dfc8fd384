#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>

#include "mainwindow/ui/geology_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/geological_section.h"
#include "modeltools/ui/geological_editor_form.h"
#include "platform/chart/image_tool.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

class GeologyMenusWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterWindowFactory("Teditboundfrm", [] { return new Teditboundfrm; });
    CreateProgramWindows();
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasModel);
  }
  void TearDown() override {
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  void Trigger(const char* name) {
    QAction* item = form->menuBar()->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
  }
  Teditboundfrm* Editor() { return qobject_cast<Teditboundfrm*>(ProgramWindow("Teditboundfrm")); }
};

TEST_F(GeologyMenusWindow, TheEditorOpensOverTheModelSectionAndKeepsItsDrawingInTheProject) {
  Trigger("Geologicaleditor1");
  Teditboundfrm* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->isVisible());
  const TTModelSection2d& section = *form->TModelSection2d1;
  const ModelBox& box = editor->PolygonChart1->Model.box;
  EXPECT_DOUBLE_EQ(box.left, section.XMin);
  EXPECT_DOUBLE_EQ(box.right, section.XMax);
  EXPECT_FALSE(editor->ChartTool1->Picture().isNull());  // the model's picture
  EXPECT_FALSE(editor->PolygonChart1->ShowParameters);

  // An edit reaches the project's kept drawing; a reopening keeps it.
  editor->Addintermnodes1Click();
  editor->Removeallpolygons1Click();
  EXPECT_EQ(form->kept.models.geologicalEditor.model.groups.Length(), 1);
  Trigger("Geologicaleditor1");
  EXPECT_EQ(editor->PolygonChart1->Model.polygons.Length(), 1);
}

TEST_F(GeologyMenusWindow, ShadedMapGoesUnderTheModelAndTheFilterNeedsABackground) {
  TTModelSection2d& section = *form->TModelSection2d1;
  // Without a background picture the filter does nothing.
  Trigger("Applyrelieffilter1");
  EXPECT_FALSE(section.PictureTool->Active);
  Trigger("Createshadedmap1");
  EXPECT_TRUE(section.PictureTool->Active);
  EXPECT_FALSE(section.PictureTool->Picture().isNull());
  EXPECT_NE(section.Transparency, 0);
  EXPECT_FALSE(form->kept.BackgroundPictureShown);  // the relief is no background picture

  auto* menus = form->GeologyMenus1;
  ASSERT_NE(menus, nullptr);
  menus->ImportExport1Click();
  EXPECT_TRUE(menus->Createshadedmap1->isEnabled());
}

TEST_F(GeologyMenusWindow, AverageDuplicatesUnchecksRemoveDuplicatesAndPerpendicularArrayToggles) {
  form->prep.RemoveDuplicates = true;
  Trigger("Averageduplicates1");
  EXPECT_TRUE(form->prep.AverageDuplicates);
  EXPECT_FALSE(form->prep.RemoveDuplicates);
  const bool before = form->prep.Perpendiculararray1;
  Trigger("Perpendiculararray1");
  EXPECT_NE(form->prep.Perpendiculararray1, before);
}

TEST(DialogFilters, PairsBecomeQtFilters) {
  EXPECT_EQ(DialogFilters("Section files [*.sec]|*.sec|Picture|*.svg;*.bmp"),
            "Section files [*.sec] (*.sec);;Picture (*.svg *.bmp)");
}

}  // namespace
}  // namespace qv
