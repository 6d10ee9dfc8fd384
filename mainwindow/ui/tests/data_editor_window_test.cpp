/*
 * Works with the topography editor, the data editor and the potential isolines on a survey opened
 * in the real main window. ShowModalWindow is replaced by lambdas without captures that play the
 * user, so what they see goes into topoSeen and fieldSeen, which are cleared before each use and
 * checked after the trigger returns. SetUp creates the tool windows before the main window opens
 * its survey, and TearDown undoes the steps in reverse order.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/data_editor_form.h"
#include "modeltools/ui/topo_graph_editor.h"
#include "platform/chart/chart_export.h"
#include "presentation/cutting_polygon.h"
#include "presentation/ui/section_clipping.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

// The program's window on the bundled survey with topography, with the data editor and
// the topography editor.
class DataEditorWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    plain_ = platform::SetChartTextDrawer(&markup_);
    ClearWindowFactories();
    RegisterModelToolWindows();
    CreateProgramWindows();
    previous_ = TMainForm::ShowModalWindow;
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasData);
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previous_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    platform::SetChartTextDrawer(plain_);
  }
  // The cast is dereferenced unchecked, so this may be called only while the program windows
  // exist, from SetUp to TearDown.
  TEditForm& Editor() { return *qobject_cast<TEditForm*>(ProgramWindow("TEditForm")); }
  // A record is one receiver of one source: sources with 4, 4 and 2 receivers make 10 rows in the
  // editor.
  int RecordCount() const {
    int n = 0;
    for (const source& s : form->data.Sources) n += s.receivers.Length();
    return n;
  }
  QAction* Action(const char* name) { return form->findChild<QAction*>(name); }

 private:
  void (*previous_)(QWidget&) = nullptr;
  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

struct TopoSeen {
  int points = 0;
  double dragged = 0;
};
TopoSeen topoSeen;

TEST_F(DataEditorWindow, TheGraphicTopographyEditorGivesTheDraggedElevationToTheElectrode) {
  const int e = 5;
  const double before = form->data.Electrodes[e].topoAtX;
  topoSeen = {};
  TMainForm::ShowModalWindow = [](QWidget& shown) {
    auto& editor = dynamic_cast<Ttpedit&>(shown);
    editor.resize(700, 500);
    editor.show();
    // The pixel position below is needed at once, before the event loop has had a turn, so the
    // layout is brought up to date for the new size by hand.
    editor.Chart1->UpdateLayout();
    topoSeen.points = editor.Series1->Count();
    const QPoint at = editor.Series1->ToPixel(editor.Series1->X(5), editor.Series1->Y(5)).toPoint();
    QTest::mousePress(editor.Chart1, Qt::LeftButton, {}, at);
    // Pixel rows grow downwards, so letting go 60 pixels higher up raises the elevation.
    QTest::mouseRelease(editor.Chart1, Qt::LeftButton, {}, at - QPoint(0, 60));
    topoSeen.dragged = editor.Series1->Y(5);
    QTest::mouseClick(editor.ApplyButton, Qt::LeftButton);
  };
  Action("Grapheditor1")->trigger();
  EXPECT_EQ(topoSeen.points, form->data.Electrodes.Length());
  EXPECT_GT(topoSeen.dragged, before + 0.5);
  // The editor has one point per electrode in the same order, so point 5 must arrive at electrode
  // 5.
  EXPECT_NEAR(form->data.Electrodes[e].topoAtX, topoSeen.dragged, 1e-6);

  // Closed without "Apply and close": nothing changes.
  const double kept = form->data.Electrodes[e].topoAtX;
  TMainForm::ShowModalWindow = [](QWidget& shown) {
    auto& editor = dynamic_cast<Ttpedit&>(shown);
    // The points are swapped for a fresh list of the same length, so that a write-back after
    // reject() would show as a changed elevation.
    editor.SetPoints(arofcomplexM(editor.Series1->Count()));
    editor.reject();
  };
  Action("Grapheditor1")->trigger();
  EXPECT_EQ(form->data.Electrodes[e].topoAtX, kept);
}

TEST_F(DataEditorWindow, TheDataEditorListsTheRecordsAndFollowsChangesOfTheDataSet) {
  Action("Electrodeeditor1")->trigger();
  TEditForm& editor = Editor();
  ASSERT_TRUE(editor.isVisible());
  ASSERT_EQ(editor.Cells->rowCount(), RecordCount());
  // The tick acts on the data at once; the receiver is checked below while the editor is still
  // open.
  editor.Cells->item(0, editcol::Used)->setCheckState(Qt::Unchecked);
  int s = -1, r = -1;
  // Translates a table row into the indexes of its source and receiver.
  ASSERT_TRUE(editor.RecordOfRow(0, s, r));
  EXPECT_FALSE(form->data.Sources[s].receivers[r].activeRes);

  // Records removed elsewhere: the open editor is filled anew when the data are drawn.
  form->data.Sources.SetLength(form->data.Sources.Length() - 1);
  form->DrawData(true);
  EXPECT_EQ(editor.Cells->rowCount(), RecordCount());
  editor.close();
}

// The pixel counts start at -1 so that a comparison that was skipped for want of a field tool
// cannot pass for zero changed pixels.
struct FieldSeen {
  int pictures = 0;
  bool drawn = false;
  bool readOnly = false;
  // Pixels the field picture changes inside the cut-off area and inside the model.
  int changedCutOff = -1;
  int changedKept = -1;
};
FieldSeen fieldSeen;

TEST_F(DataEditorWindow, PotentialIsolinesDrawThePickedSourceOverTheModelSection) {
  fieldSeen = {};
  static TMainForm* shownOver = nullptr;
  // The lambda cannot capture, but it can use a static local. It is set again on each run because
  // the form is a new one each time.
  shownOver = form.get();
  TMainForm::ShowModalWindow = [](QWidget& shown) {
    auto& editor = dynamic_cast<TEditForm&>(shown);
    editor.show();
    fieldSeen.readOnly = !editor.CellEditable(0, editcol::Weight);
    // The first two rows share their current pair.
    editor.PickRow(0);
    editor.PickRow(1);
    // Two picks within one current pair must give one picture: the field depends on the source, so
    // the second row has to reuse it.
    fieldSeen.pictures = editor.FieldPictures;
    fieldSeen.drawn = editor.FieldTool() && !editor.FieldTool()->Picture().isNull();
    TTModelSection2d& section = *shownOver->TModelSection2d1;
    const QImage with = platform::RenderChartImage(section);
    with.save(QString(QV_BINARY_DIR) + "/field-display-window.png", "PNG");
    if (platform::ChartImageTool* tool = editor.FieldTool()) {
      // The field shows only where the model does: nothing of it past the cut.
      tool->Active = false;
      const QImage without = platform::RenderChartImage(section);
      tool->Active = true;
      const QPolygon cutOff =
          ToScreenPolygon(section, Getintpol2(*shownOver, section, shownOver->Hosts()), 0);
      // The margin of two pixels keeps the probes below, which reach two pixels to each side,
      // inside the plot.
      const QRect plot = section.PlotRect().adjusted(2, 2, -2, -2);
      fieldSeen.changedCutOff = fieldSeen.changedKept = 0;
      for (int y = plot.top(); y <= plot.bottom(); ++y)
        for (int x = plot.left(); x <= plot.right(); ++x) {
          // Only pixels that differ between the two renderings belong to the field picture; the
          // rest is model, axes or background.
          if (with.pixel(x, y) == without.pixel(x, y)) continue;
          // A pixel off the cut line by two in every direction lies clearly on one side.
          bool inside = true, outside = true;
          for (const QPoint d :
               {QPoint(0, 0), QPoint(2, 0), QPoint(-2, 0), QPoint(0, 2), QPoint(0, -2)}) {
            // Five probes decide: inside survives only if all are in the cut-off polygon, outside
            // only if none is. With three in and two out both are cleared, and the pixel next to
            // the cut line is counted on neither side.
            const bool in = cutOff.containsPoint(QPoint(x, y) + d, Qt::OddEvenFill);
            inside &= in;
            outside &= !in;
          }
          fieldSeen.changedCutOff += inside;
          fieldSeen.changedKept += outside;
        }
    }
    editor.close();
  };
  Action("Potentialdistribution1")->trigger();
  EXPECT_TRUE(fieldSeen.readOnly);
  EXPECT_EQ(fieldSeen.pictures, 1);
  EXPECT_TRUE(fieldSeen.drawn);
  EXPECT_EQ(fieldSeen.changedCutOff, 0);
  EXPECT_GT(fieldSeen.changedKept, 100);
  // Closing the editor ends the field display, though the editor window itself lives on in the
  // registry.
  EXPECT_FALSE(Editor().FieldDisplayActive);
  EXPECT_EQ(Editor().FieldTool(), nullptr);
  EXPECT_EQ(form->display.ModelType, 1);  // the block view
}

}  // namespace
}  // namespace qv
