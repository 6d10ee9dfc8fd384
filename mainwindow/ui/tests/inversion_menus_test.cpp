/*
 * Drives the inversion menus on a real main form and checks what the form stores, what the ticks
 * and captions show, and what reaches the engine. A test triggers an action or emits a submenu's
 * aboutToShow, then reads form->inversionMenus or form->inversion; several go on through
 * HandOverSurvey or EngineSettings to see the value arrive in the run. Prompts are answered in
 * advance with messages.InputNext, so the answer has to be queued before the trigger. File choice
 * and dialogs go through replaceable static functions that a test swaps for its own.
 */
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>
#include <string>

#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/language.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/layered_term_dialog.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "presentation/ui/histogram_form.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

class InversionMenusTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // Saved before Create and the assertion: TearDown runs even when SetUp fails and would
    // otherwise write null pointers back.
    chooseFile_ = TInversionMenus::ChooseFlatnessFilterFile;
    layeredDialog_ = TInversionMenus::RunLayeredTermDialog;
    Create();
    menus = form->InversionMenus1;
    ASSERT_NE(menus, nullptr);
  }
  void TearDown() override {
    TInversionMenus::ChooseFlatnessFilterFile = chooseFile_;
    TInversionMenus::RunLayeredTermDialog = layeredDialog_;
    MainFormTest::TearDown();
  }
  // Emits the signal Qt sends just before a menu pops up, so the refresh of ticks, captions and
  // enabled states runs without a menu on screen. It hides the base class's Open(), which
  // therefore has to be called by its qualified name.
  void Open(QMenu* menu) { emit menu->aboutToShow(); }
  TInversionMenus* menus = nullptr;

 private:
  std::string (*chooseFile_)() = nullptr;
  void (*layeredDialog_)(TMainForm&) = nullptr;
};

TEST_F(InversionMenusTest, AFreshProgramTicksL0AndTheTicksFollowTheNorm) {
  Open(menus->Norm1);
  EXPECT_TRUE(menus->L01->isChecked());
  EXPECT_FALSE(menus->L11->isChecked());
  EXPECT_FALSE(menus->L21->isChecked());
  // No Open follows: the ticks must move with the trigger itself, not just when the menu is next
  // shown.
  menus->L11->trigger();
  EXPECT_EQ(form->inversionMenus.l2smooth1, 0);
  EXPECT_TRUE(menus->L11->isChecked());
  EXPECT_FALSE(menus->L01->isChecked());
  // The run takes it.
  HandOverSurvey(*form, *form->TModelSection2d1, CalcRunOptions{}, *form->ForwardInvers);
  EXPECT_EQ(form->ForwardInvers->modelNorm, 0);
}

TEST_F(InversionMenusTest, MethodItemsChangeOnlyTheirTicks) {
  // A copy, so the comparisons below still hold the values from before the trigger.
  const InversionSettings before = form->inversion;
  menus->NLPCG1->trigger();
  EXPECT_EQ(form->inversionMenus.Method, 3);
  EXPECT_TRUE(menus->NLPCG1->isChecked());
  EXPECT_FALSE(menus->GaussNewton1->isChecked());
  EXPECT_EQ(form->inversion.InternalIterations, before.InternalIterations);
  EXPECT_EQ(form->inversion.InversionStyle, before.InversionStyle);
  menus->GaussNewton1->trigger();
  EXPECT_TRUE(menus->GaussNewton1->isChecked());
  EXPECT_FALSE(menus->NLPCG1->isChecked());
}

TEST_F(InversionMenusTest, ResolutionLevelGoesToTheRun) {
  menus->x81->trigger();  // "x 8"
  // The stored level is 3, not the 8 of the caption, and the same 3 must arrive in ResolutionMode.
  EXPECT_EQ(form->inversionMenus.ResolutionLevel, 3);
  EXPECT_TRUE(menus->x81->isChecked());
  EXPECT_FALSE(menus->x51->isChecked());
  // Item 66 of the engine's task is the settings' resolution mode.
  EXPECT_EQ(EngineSettings(*form, *form->TModelSection2d1, CalcRunOptions{}).ResolutionMode, 3);
}

TEST_F(InversionMenusTest, SeidelSurvivesARestart) {
  Open(menus->Soover1);
  EXPECT_TRUE(menus->CG1->isChecked());
  menus->Seidel1->trigger();
  form->show();
  ASSERT_TRUE(form->close());
  // From here the items are reached through form->InversionMenus1, because menus still holds the
  // pointer taken in SetUp, before the restart.
  MainFormTest::Open();
  EXPECT_EQ(form->inversionMenus.msolver, 1);
  Open(form->InversionMenus1->Soover1);
  EXPECT_TRUE(form->InversionMenus1->Seidel1->isChecked());
  EXPECT_FALSE(form->InversionMenus1->CG1->isChecked());
}

TEST_F(InversionMenusTest, StaticShiftsAskTheFactorAndGoToTheRun) {
  // The 7 is not stored as typed: the factor reads 3.0 afterwards, whereas the -1 entered next is
  // kept unchanged.
  messages.InputNext("7");
  menus->SuppressPshift1->trigger();
  EXPECT_EQ(form->inversionMenus.StaticShiftMode, 1);
  EXPECT_EQ(form->inversionMenus.StaticShiftFactor, 3.0);
  messages.InputNext("-1");
  menus->SuppressCstaticshift1->trigger();
  EXPECT_EQ(form->inversionMenus.StaticShiftFactor, -1.0);
  EXPECT_TRUE(menus->SuppressCstaticshift1->isChecked());
  EXPECT_FALSE(menus->SuppressPshift1->isChecked());
  HandOverSurvey(*form, *form->TModelSection2d1, CalcRunOptions{}, *form->ForwardInvers);
  EXPECT_EQ(form->ForwardInvers->staticShiftMode, 2);
  EXPECT_EQ(form->ForwardInvers->staticShiftBound, -1.0);
}

TEST_F(InversionMenusTest, OptimizationShowsTheFactorAndTheLineSearch) {
  // Set before Open, since the caption with its 1.1 is checked right after the menu's refresh.
  form->inversionMenus.facdec = 1.1;
  Open(menus->Optimization1);
  EXPECT_TRUE(menus->Factor1->isEnabled());
  EXPECT_EQ(menus->Factor1->text(), "Factor 1.1");
  menus->Linesearch1->trigger();
  EXPECT_TRUE(form->inversionMenus.optimdf);
  EXPECT_TRUE(menus->Linesearch1->isChecked());
  EXPECT_FALSE(menus->Factor1->isEnabled());
}

TEST_F(InversionMenusTest, IPScaleCaptionFollowsTheCoefficient) {
  form->view.ParamMode = 1;
  Open(menus->Norms1);
  EXPECT_TRUE(menus->Automaticethascale1->isEnabled());
  EXPECT_EQ(menus->Automaticethascale1->text(), "Automatic IP pseudolog scale");
  // The word "none" is a valid answer and is stored as NoValue; the caption is checked after the
  // menu is opened again.
  messages.InputNext("none");
  menus->Automaticethascale1->trigger();
  EXPECT_EQ(form->inversionMenus.IPPseudoLogCoefficient, NoValue);
  Open(menus->Norms1);
  EXPECT_EQ(menus->Automaticethascale1->text(), "Linear IP scale");
  EXPECT_FALSE(menus->Automaticsresscale1->isEnabled());  // no signed resistances
}

TEST_F(InversionMenusTest, LoadFlatnessFilterSetsTheFocusedStyleAndNamesAFileItCannotRead) {
  TInversionMenus::ChooseFlatnessFilterFile = [] { return std::string("/data/ref.mod2d"); };
  menus->Loadflatnessfilter1->trigger();
  // The style and the filter source are set even though reading the file fails; the failure shows
  // only as one message containing the path.
  EXPECT_EQ(form->inversion.InversionStyle, 4);
  EXPECT_EQ(form->inversion.FlatnessFilterSource, 2);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("/data/ref.mod2d"), std::string::npos);
  // No file chosen: the style all the same, and nothing said.
  messages.Reset();
  // Moved away from 4 so that the check after the second trigger cannot pass on the value left by
  // the first.
  form->inversion.InversionStyle = 1;
  TInversionMenus::ChooseFlatnessFilterFile = [] { return std::string(); };
  menus->Loadflatnessfilter1->trigger();
  EXPECT_EQ(form->inversion.InversionStyle, 4);
  EXPECT_TRUE(messages.Messages().empty());
}

TEST_F(InversionMenusTest, LayeredTermDialogTakesItsValuesWhateverTheButton) {
  // Works the dialog without a modal loop: Show fills it from the settings, the edits follow, and
  // Take writes them back.
  TInversionMenus::RunLayeredTermDialog = [](TMainForm& f) {
    Thrzsm dialog;
    dialog.Show(f.inversionMenus);
    EXPECT_EQ(dialog.SpinEdit1->value(), 3);
    dialog.CheckBox1->setChecked(true);
    dialog.SpinEdit1->setValue(5);
    dialog.SpinEdit2->setValue(4);
    dialog.Edit6->setText("2000");  // above 1000: the factor stays
    // Rejecting before Take shows that the result code plays no part: the values 5 and 4 are still
    // taken over.
    dialog.reject();
    dialog.Take(f.inversionMenus);
  };
  menus->Layeredterm1->trigger();
  const InversionMenus& m = form->inversionMenus;
  EXPECT_TRUE(m.LayeredTerm);
  EXPECT_EQ(m.LayeredTopOffRows, 5);
  EXPECT_EQ(m.LayeredWindow, 4);
  // The refused 2000 must leave the weight of a default-constructed InversionMenus.
  EXPECT_EQ(m.LayeredTermWeight, InversionMenus{}.LayeredTermWeight);
  EXPECT_TRUE(menus->Layeredterm1->isChecked());
  const CalcSettings s = EngineSettings(*form, *form->TModelSection2d1, CalcRunOptions{});
  EXPECT_TRUE(s.LayeredTerm);
  EXPECT_EQ(s.LayeredTopOffRows, 5);
}

TEST_F(InversionMenusTest, SmoothnessReferenceItemsOnlyForOccamAndFocused) {
  form->inversion.InversionStyle = 0;
  Open(menus->Smoothness2);
  EXPECT_FALSE(menus->m0startmodel1->isEnabled());
  EXPECT_FALSE(menus->Averagewindow1->isEnabled());
  // The items are checked again only after a second Open, which refreshes their enabled state for
  // the new style.
  form->inversion.InversionStyle = 4;
  Open(menus->Smoothness2);
  EXPECT_TRUE(menus->m0startmodel1->isEnabled());
  EXPECT_TRUE(menus->m0medianmodel1->isChecked());
  menus->m0startmodel1->trigger();
  EXPECT_EQ(form->inversion.StartModelAsApriori, 2);
}

TEST_F(InversionMenusTest, PresetsDoNothingOutsideMeshMode) {
  form->PolygonChartVisible = true;
  form->inversion.InversionStyle = 4;
  menus->PCsuppress1->trigger();
  menus->stable11->trigger();
  EXPECT_EQ(form->inversion.InversionStyle, 4);
  // GroupCells is not set in this test, so the check relies on a fresh form having it off.
  EXPECT_FALSE(form->inversion.GroupCells);
  EXPECT_TRUE(messages.Log().empty());
}

TEST_F(InversionMenusTest, UndoButtonGoesBackWithTheLeftButtonAndForwardWithTheRight) {
  TTModelSection2d& section = *form->TModelSection2d1;
  // Three nodes each way give 2 x 2 cells.
  section.SetMesh(arofdoubleM{0, 1, 2}, arofdoubleM{0, 1, 2}, arofcomplexM(), 10.0);
  form->flags.HasModel = true;
  // Leaves just the two states saved below, 5 and then 7, so one step back from 7 must land on 5.
  section.ClearHistory();
  section.SetCellValue(0, 0, 5.0);
  section.SaveHistoryState();
  section.SetCellValue(0, 0, 7.0);
  section.SaveHistoryState();
  menus->SpeedButton8MouseDown(Qt::LeftButton);
  EXPECT_EQ(section.CellValue(0, 0), 5.0);
  EXPECT_TRUE(form->flags.ModelChanged);
  menus->SpeedButton8MouseDown(Qt::RightButton);
  EXPECT_EQ(section.CellValue(0, 0), 7.0);
  // The polygon model keeps its own history.
  form->PolygonChartVisible = true;
  // With the mesh history in use this click would bring back 5; the cell staying at 7 shows that
  // it was left alone.
  menus->SpeedButton8MouseDown(Qt::LeftButton);
  EXPECT_EQ(section.CellValue(0, 0), 7.0);
}

TEST_F(InversionMenusTest, ErrorGatesShowOnTheObservedCurves) {
  // Curves must exist first: over an empty Series the loop below would check nothing, and
  // Series[0] would be out of range.
  form->ObsGraphs.CurveCount = 2;
  form->ObsGraphs.SetCurveCount();
  menus->Errorgates1->trigger();
  EXPECT_TRUE(form->display.Errorgates1);
  for (const platform::LineSeries* curve : form->ObsGraphs.Series) EXPECT_TRUE(curve->ErrorGates);
  menus->Errorgates1->trigger();
  EXPECT_FALSE(form->ObsGraphs.Series[0]->ErrorGates);
  EXPECT_FALSE(menus->Errorgates1->isChecked());
}

TEST_F(InversionMenusTest, LanguageItemsSetTheLanguageAndAskForARestart) {
  menus->N22->trigger();
  EXPECT_EQ(Language, 1);
  // Language does not belong to the form, so ending on English also leaves it at 0 for later tests
  // in the same process.
  menus->English1->trigger();
  EXPECT_EQ(Language, 0);
  EXPECT_EQ(messages.Messages().back(), "Reload application");
  EXPECT_FALSE(menus->N22->isVisible());
}

TEST_F(InversionMenusTest, HistogramsShowTheCellsAndHandTheDraggedLimitsBack) {
  TTModelSection2d& section = *form->TModelSection2d1;
  section.SetMesh(arofdoubleM{0, 1, 2}, arofdoubleM{0, 1, 2}, arofcomplexM(), 10.0);
  section.SetCellValue(1, 1, 1000.0);
  section.ScaleMin = 10;
  section.ScaleMax = 1000;
  form->flags.HasModel = true;
  form->flags.HasData = true;
  // Registered before CreateProgramWindows, which can only build windows whose factories it
  // already knows.
  RegisterWindowFactory("Tdistrfrm", [] { return new Tdistrfrm; });
  CreateProgramWindows();
  // Static, so the lambda below can set it without a capture.
  static Tdistrfrm* shown = nullptr;
  const auto previous = TMainForm::ShowModalWindow;
  TMainForm::ShowModalWindow = [](QWidget& window) {
    shown = qobject_cast<Tdistrfrm*>(&window);
    if (!shown) return;
    shown->LowerLine->Value = 20;
    shown->UpperLine->Value = 500;
    shown->accept();
  };
  menus->Hipsogram1Click();
  // Put back before the assertion, which would otherwise leave the test and keep the replacement
  // in place for later tests.
  TMainForm::ShowModalWindow = previous;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->ModelValues.Length(), 4);
  EXPECT_TRUE(shown->Chart1->BottomAxis().Logarithmic);  // resistivity mode
  // The accepted lines at 20 and 500 replace the section's limits of 10 and 1000.
  EXPECT_EQ(section.ScaleMin, 20);
  EXPECT_EQ(section.ScaleMax, 500);
  // Comes after the last use of shown, which points at one of the windows destroyed here.
  DestroyProgramWindows();
  ClearWindowFactories();
}

}  // namespace
}  // namespace qv
