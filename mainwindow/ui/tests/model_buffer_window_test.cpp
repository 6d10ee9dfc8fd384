/*
 * Drives the model buffer commands of a real main form and checks what reaches the slots, the
 * buffer window's panes and the model itself. The fixture registers and creates the program's
 * windows before the form, then gives the form a small model of known cell values. Tests store
 * that model in slots, change it, and restore or draw it, so a mix-up of slot, pane or model shows
 * as a wrong number. Dialogs are replaced through static function pointers that outlive a test, so
 * each replacement has to be put back.
 */
#include "platform/tests/test_paths.h"
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "engine/res_forward_invers.h"
#include "mainwindow/ui/buffer_menus.h"
#include "mainwindow/ui/viewer3d_menus.h"
#include "viewer3d/ui/sect3d_window.h"
#include "numeric/array_helpers.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "platform/chart/chart_text.h"
#include "presentation/ui/buffer_sections.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

// Answer of the scripted chooser. It lives outside the fixture because the hook is a plain
// function pointer, whose lambda can capture nothing. It keeps its value between tests, so set it
// before triggering a filled slot.
int scriptedChoice = BufferChoice::None;

class ModelBufferCommands : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterBufferWindows();
    CreateProgramWindows();
    previousChoose_ = TBufferMenus::ChooseBufferAction;
    TBufferMenus::ChooseBufferAction = [](TMainForm&, const std::string&) { return scriptedChoice; };
    Create();
    window = form->BufferMenus1->BufferWindow();
    ASSERT_NE(window, nullptr);
    // Starts hidden, so a window found visible later was shown by the command under test.
    window->hide();
    TTModelSection2d& model = *form->TModelSection2d1;
    // Eleven x nodes and five depth nodes bound 10 columns of 4 cells.
    model.SetMesh(arofdoubleM{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, arofdoubleM{0, 1, 2, 4, 6},
                  {}, 100.0);
    SetModel(0.0);
  }
  // Undoes SetUp: the form goes in the base TearDown, before the program windows and their
  // factories are dropped.
  void TearDown() override {
    TBufferMenus::ChooseBufferAction = previousChoose_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // A model growing to the right and downward, `shift` along x.
  void SetModel(double shift) {
    // Cell (3, 1) is 20 + 120 + 30 = 170 with shift 0 and 20 + 80 + 30 = 130 with shift 5, so two
    // shifts give models that can be told apart.
    TTModelSection2d& model = *form->TModelSection2d1;
    for (int c = 0; c <= model.LastColumn; ++c)
      for (int r = 0; r <= model.LastRow; ++r)
        model.ValueLayers[0][c][r] = 20.0 + 40.0 * std::abs(c - shift) + 30.0 * r;
  }
  // Stores the current model in an empty slot, counted from 0. The name is queued first because
  // the triggered action asks for it before it returns. An empty slot stores without needing a
  // scripted choice.
  void Store(int slot, const char* name) {
    messages.InputNext(name);
    form->BufferMenus1->BufferSlotItems[slot]->trigger();
  }

  // Borrowed from the buffer menus; the fixture never deletes it.
  Tbufffrm* window = nullptr;

 private:
  int (*previousChoose_)(TMainForm&, const std::string&) = nullptr;
};

TEST_F(ModelBufferCommands, TheMenuShowsSlotNamesAndChecksFilledSlots) {
  // The menu is opened only this once, so the caption and tick checked after Store must be updated
  // by the storing itself.
  form->BufferMenus1->Buffer1Click();
  EXPECT_EQ(form->BufferMenus1->BufferSlotItems[0]->text(), "Model 1");
  EXPECT_FALSE(form->BufferMenus1->BufferSlotItems[1]->isChecked());
  Store(1, "Smooth run");
  EXPECT_EQ(form->ModelSlots[1].name, "Smooth run");
  EXPECT_EQ(form->BufferMenus1->BufferSlotItems[1]->text(), "Smooth run");
  EXPECT_TRUE(form->BufferMenus1->BufferSlotItems[1]->isChecked());
  EXPECT_FALSE(form->BufferMenus1->BufferSlotItems[0]->isChecked());
  // Only one "Buffer" menu on the bar.
  int menus = 0;
  for (QAction* a : form->menuBar()->actions())
    if (a->text() == "Buffer") ++menus;
  EXPECT_EQ(menus, 1);
}

TEST_F(ModelBufferCommands, AFilledSlotAsksWhetherToStoreOrToRestore) {
  Store(0, "First");
  const double stored = form->ModelSlots[0].rho[3][1];
  // The model's cell (3, 1) drops from 170 to 130 while the slot keeps 170, so a store or a
  // restore that should not happen would be noticed.
  SetModel(5.0);
  scriptedChoice = BufferChoice::None;  // the dialog closed otherwise
  form->BufferMenus1->BufferSlotItems[0]->trigger();
  EXPECT_EQ(form->ModelSlots[0].rho[3][1], stored);
  scriptedChoice = BufferChoice::FromBuffer;
  form->BufferMenus1->BufferSlotItems[0]->trigger();
  EXPECT_EQ(form->TModelSection2d1->ValueLayers[0][3][1], stored);
  // After the restore the model equals the slot again. It is changed once more, or the comparison
  // below would hold even if nothing were stored.
  SetModel(5.0);
  scriptedChoice = BufferChoice::ToBuffer;
  messages.InputNext("Second");
  form->BufferMenus1->BufferSlotItems[0]->trigger();
  EXPECT_EQ(form->ModelSlots[0].rho[3][1], form->TModelSection2d1->ValueLayers[0][3][1]);
  EXPECT_EQ(form->ModelSlots[0].name, "Second");
}

TEST_F(ModelBufferCommands, OpenFillsThePanesFromTheFirstWithOneColourScale) {
  form->resize(1000, 800);
  form->show();
  Store(1, "Two");
  SetModel(9.0);
  Store(3, "Four");
  Store(4, "Five");  // kept, never shown
  // Returns the number of panes filled: slots 1 and 3 count, slot 4 does not. Panes fill without
  // gaps, so slot 3 lands in the second pane.
  EXPECT_EQ(form->BufferMenus1->Drawbuff(), 2);
  ASSERT_TRUE(window->isVisible());
  EXPECT_EQ(window->windowTitle(), "Sections from buffer");
  EXPECT_TRUE(window->PseudoSection2d1->isVisible());
  EXPECT_TRUE(window->PseudoSection2d2->isVisible());
  EXPECT_FALSE(window->PseudoSection2d3->isVisible());
  EXPECT_FALSE(window->PseudoSection2d4->isVisible());
  EXPECT_EQ(window->PseudoSection2d1->Title.text, "Resistivity contour-section Two");
  EXPECT_EQ(window->PseudoSection2d2->Title.text, "Resistivity contour-section Four");
  for (TPseudoSection2d* pane : {window->PseudoSection2d1, window->PseudoSection2d2}) {
    EXPECT_TRUE(pane->LogScale);
    EXPECT_FALSE(pane->PointSeries->Active);
    // Both panes must have the first one's limits, or the same colour would mean different
    // resistivities side by side.
    EXPECT_EQ(pane->ScaleMin, window->PseudoSection2d1->ScaleMin);
    EXPECT_EQ(pane->ScaleMax, window->PseudoSection2d1->ScaleMax);
    // One grid column for each x node, hence 11 and not the 10 cell columns.
    EXPECT_EQ(pane->GridValues.Length(), 11);
  }
  // The corner node repeats its cell, geometric means inside.
  EXPECT_NEAR(window->PseudoSection2d1->GridValues[0][0], form->ModelSlots[1].rho[0][0], 1e-9);
  MarkupTextDrawer markup;  // the program's tagged captions, as at start
  // The drawer is shared by all charts and markup is a local, so the previous one must be back
  // before this test ends.
  const platform::ChartTextDrawer* previousDrawer = platform::SetChartTextDrawer(&markup);
  window->resize(900, 600);
  QTest::qWait(20);
  window->grab().save(QString(QV_BINARY_DIR) + "/buffer-sections.png", "PNG");
  platform::SetChartTextDrawer(previousDrawer);

  // Slot 5 restores though never shown.
  SetModel(2.0);
  scriptedChoice = BufferChoice::FromBuffer;
  // Slot index 4 was stored with shift 9, so its corner cell is 20 + 360 = 380, against 100 in the
  // model just set with shift 2.
  form->BufferMenus1->BufferSlotItems[4]->trigger();
  EXPECT_EQ(form->TModelSection2d1->ValueLayers[0][0][0], form->ModelSlots[4].rho[0][0]);
}

TEST_F(ModelBufferCommands, OneModelPreparesItsPaneWithoutShowingTheWindow) {
  Store(4, "Five");
  // A model in slot index 4 alone fills no pane. With one more in slot 2 a pane is prepared, but
  // the window opens by itself only when there are two to compare.
  EXPECT_EQ(form->BufferMenus1->Drawbuff(), 0);
  EXPECT_FALSE(window->isVisible());
  Store(2, "Three");
  EXPECT_EQ(form->BufferMenus1->Drawbuff(), 1);
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->PseudoSection2d1->Title.text, "Resistivity contour-section Three");
}

TEST_F(ModelBufferCommands, ChargeabilityPanesAreLinearInTheIPUnit) {
  Store(0, "A");
  Store(1, "B");
  for (int k = 0; k < 2; ++k) {
    buffrec& slot = form->ModelSlots[k];
    // The copy only supplies a grid of the right shape; the two cells that matter are overwritten
    // next.
    slot.eta = CopyDoubleMatrix(slot.rho);
    slot.eta[0][0] = 1.0;
    slot.eta[1][0] = 3.0;
  }
  form->view.ParamMode = 1;
  form->display.IPUnitFactor = 10.0;
  EXPECT_EQ(form->BufferMenus1->Drawbuff(), 2);
  TPseudoSection2d& pane = *window->PseudoSection2d2;
  EXPECT_EQ(pane.Title.text, "Polarizability contour-section B");
  EXPECT_FALSE(pane.LogScale);
  // The unit factor is kept beside the grid, not multiplied in: the node checked below stays 2.0,
  // not 20. A geometric mean would give about 1.73.
  EXPECT_EQ(pane.ValueFactor, 10.0);
  // Arithmetic means: the top-edge node between 1 and 3.
  EXPECT_NEAR(pane.GridValues[1][0], 2.0, 1e-9);
}

TEST_F(ModelBufferCommands, TheOtherViewsOpenTheWindowModallyInTheirModes) {
  static int shownMode = -1;
  auto previous = TMainForm::ShowModalWindow;
  // Takes the place of the modal loop, so the trigger returns at once. The mode is read at the
  // moment of showing, into a static because the lambda cannot capture.
  TMainForm::ShowModalWindow = [](QWidget& w) {
    shownMode = qobject_cast<Tbufffrm*>(&w)->DisplayMode;
  };
  form->BufferMenus1->Multisectionresults1->trigger();
  EXPECT_EQ(shownMode, buffermode::TimeLapse);
  EXPECT_FALSE(window->PseudoSection2d1->isVisible());
  form->BufferMenus1->Viewiterations1->trigger();
  EXPECT_EQ(shownMode, buffermode::Iterations);
  EXPECT_EQ(window->StartIndex, 0);
  TMainForm::ShowModalWindow = previous;
}

TEST_F(ModelBufferCommands, IterationsPageTheHistoryAndADoubleClickTakesAModel) {
  auto previous = TMainForm::ShowModalWindow;
  TMainForm::ShowModalWindow = [](QWidget&) {};
  TTModelSection2d& model = *form->TModelSection2d1;
  ASSERT_TRUE(form->ForwardInvers);
  alliter& history = form->ForwardInvers->IterHistory;
  history.paramMode = 0;
  history.partner = 3;  // a joint chargeability inversion
  history.lists[0].SetLength(5);
  history.lists[1].SetLength(2);  // shorter than the first
  for (int i = 0; i < 5; ++i) {
    // Each grid holds one value, 10 times the iteration number, so a model value of 30 later
    // proves that iteration 3 was taken. Its RMS of 3.31 appears as 3.3 in the title.
    history.lists[0][i].grid = CopyDoubleMatrix(model.ValueLayers[0]);
    for (arofdoubleM& column : history.lists[0][i].grid)
      for (double& v : column) v = 10.0 * (i + 1);
    history.lists[0][i].rms = 1.31 + i;
  }
  for (int i = 0; i < 2; ++i) {
    history.lists[1][i].grid = CopyDoubleMatrix(model.ValueLayers[0]);
    for (arofdoubleM& column : history.lists[1][i].grid)
      for (double& v : column) v = 0.5 + i;
  }
  model.OtherValues = CopyDoubleMatrix(model.ValueLayers[0]);
  form->view.ParamMode = 0;
  form->BufferMenus1->Viewiterations1->trigger();
  EXPECT_EQ(window->ComboBox1->count(), 2);
  EXPECT_EQ(window->ComboBox1->itemText(1), "Chargeability");
  EXPECT_EQ(window->PseudoSection2d3->Title.text,
            "Resistivity contour-section, iter = 3, RMS= 3.3");
  // Pages forward by one. Five iterations in four panes leave 1 as the last start index, so the
  // second click changes nothing.
  window->SpeedButton13Click();
  EXPECT_EQ(window->StartIndex, 1);
  window->SpeedButton13Click();
  EXPECT_EQ(window->StartIndex, 1);
  // Pane 2 shows iteration 3 (index 2): its grid becomes the model; the second list has
  // no iteration 3, so the other parameter is kept.
  window->show();
  const double otherBefore = model.OtherValues[0][0];
  QTest::mouseDClick(window->PseudoSection2d2, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_DOUBLE_EQ(model.ValueLayers[0][0][0], 30.0);
  EXPECT_DOUBLE_EQ(model.OtherValues[0][0], otherBefore);
  // "Chargeability" of a joint inversion shows the second list: two iterations.
  window->ComboBox1->setCurrentIndex(1);
  // The first 30 characters are the caption without its iteration and RMS part.
  EXPECT_EQ(window->PseudoSection2d1->Title.text.left(30), "Polarizability contour-section");
  EXPECT_TRUE(window->PseudoSection2d3->isHidden());
  // Pages back to the first iteration; a click at the start is harmless. Both lists have that
  // iteration, so the double click takes 10 for the model and 0.5 for the other parameter.
  window->SpeedButton12Click();
  window->SpeedButton12Click();
  QTest::mouseDClick(window->PseudoSection2d1, Qt::LeftButton, {}, QPoint(100, 100));
  EXPECT_DOUBLE_EQ(model.ValueLayers[0][0][0], 10.0);
  EXPECT_DOUBLE_EQ(model.OtherValues[0][0], 0.5);
  window->hide();
  TMainForm::ShowModalWindow = previous;
}

TEST_F(ModelBufferCommands, TheViewersLineSectionsShowWithoutTheVeil) {
  // Starts as true, so the test also fails if the window is never shown.
  static bool veiledWhileShown = true;
  static TMainForm* shownBy = nullptr;
  shownBy = form.get();
  auto previous = TMainForm::ShowModalWindow;
  TMainForm::ShowModalWindow = [](QWidget&) {};
  form->cut.SemitransparentCutting = true;
  Tsect3dfrm& viewer = form->Viewer3DMenus1->Viewer();
  ASSERT_EQ(viewer.BufferWindow(), window);
  // Reads the setting during the call, since it is already restored once ShowBufferWindow returns.
  TMainForm::ShowModalWindow = [](QWidget&) {
    veiledWhileShown = shownBy->cut.SemitransparentCutting;
  };
  viewer.ShowBufferWindow(*window);
  TMainForm::ShowModalWindow = previous;
  EXPECT_FALSE(veiledWhileShown);
  EXPECT_TRUE(form->cut.SemitransparentCutting);  // put back afterwards
  ASSERT_TRUE(window->PrintPreview);
}

}  // namespace
}  // namespace qv
