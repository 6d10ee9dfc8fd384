/*
 * Runs the main form through what lies over or beside its sections: the water body, a traced
 * isoline, the user's cutting line, imported model windows and the information table. The fixture
 * registers the window factories and creates the program windows before it builds the form, then
 * gives the form a small valley model. Tests of the cutting dialog replace the static hook
 * RunModelToolDialog with a function that works on the dialog, rejects it and leaves its findings
 * in a namespace variable. Hook and factories outlive a test, so the teardown puts them back.
 */
#include "platform/tests/test_paths.h"
#include <QMouseEvent>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

#include "mainwindow/ui/cutting_menus.h"
#include "mainwindow/ui/overlay_menus.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/smooth_polyline.h"
#include "modeltools/ui/imported_model_form.h"
#include "modeltools/ui/information_form.h"
#include "modeltools/ui/user_cutting_form.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/line_series.h"
#include "platform/ui/string_grid.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

class SectionOverlays : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterModelToolWindows();
    CreateProgramWindows();
    // Kept before a test replaces the hook, so that TearDown can restore it for the tests that
    // follow.
    previousRun_ = TMainForm::RunModelToolDialog;
    Create();
    // A valley 4 m deep in the middle of the line, its cells all of one high value.
    TTModelSection2d& model = *form->TModelSection2d1;
    model.ReferenceElevation = 100.0;
    model.SetMesh(arofdoubleM{0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, arofdoubleM{0, 1, 2, 4, 6},
                  arofcomplexM{{0.0, 100.0}, {10.0, 96.0}, {20.0, 100.0}}, 150.0);
    model.ScaleMin = 10.0;
    model.ScaleMax = 200.0;
    form->flags.HasModel = true;
  }
  // Undoes SetUp in reverse: the base fixture is torn down before the program windows, which were
  // created before the form.
  void TearDown() override {
    TMainForm::RunModelToolDialog = previousRun_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // Takes z as depth below the reference elevation. The axes must be laid out for the rendered
  // size, so call RenderModel first.
  QPoint PixelOf(double x, double z) {
    TTModelSection2d& s = *form->TModelSection2d1;
    return QPoint(qRound(s.BottomAxis().ValueToPixel(x)), qRound(s.LeftAxis().ValueToPixel(z)));
  }
  // The image gets the widget's own size, so a pixel from PixelOf can be looked up in it directly.
  QImage RenderModel() {
    TTModelSection2d& model = *form->TModelSection2d1;
    model.resize(800, 330);
    model.UpdateLayout();
    model.DrawCells();
    return platform::RenderChartImage(model, model.size());
  }

 private:
  bool (*previousRun_)(QDialog&) = nullptr;
};

TEST_F(SectionOverlays, WaterIsDrawnBlueOverTheValleyOnlyWhenThereIsWater) {
  form->display.ModelType = 1;
  form->ModelPane->setCurrentWidget(form->TModelSection2d1);
  // The water surface 2 m above the valley floor.
  form->raw.WaterLevel = 98.0;
  // Depth of the surface below the reference: 100 - 98 = 2. At x = 10 the floor is at 96, so depth
  // 3 (elevation 97) is water and depth 5 (elevation 95) is ground.
  form->frame.WaterSurfaceDepth = 2.0;
  const QImage wet = RenderModel();
  wet.save(QString(QV_BINARY_DIR) + "/water-section.png", "PNG");
  const QColor blue(Qt::blue);
  EXPECT_EQ(wet.pixelColor(PixelOf(10.0, 3.0)), blue);  // in the water
  EXPECT_NE(wet.pixelColor(PixelOf(10.0, 5.0)), blue);  // in the ground below
  EXPECT_NE(wet.pixelColor(PixelOf(2.0, 1.0)), blue);   // beside the lake, above ground

  // WaterSurfaceDepth stays at 2, so the missing level alone has to switch the water off.
  form->raw.WaterLevel = NoValue;
  const QImage dry = RenderModel();
  EXPECT_NE(dry.pixelColor(PixelOf(10.0, 3.0)), blue);
}

TEST_F(SectionOverlays, ReleasingTheMouseOverTheContourViewFreesTheTracedIsoline) {
  TPseudoSection2d& contour = *form->PseudoSection2d3;
  // A QPointer turns null when its object is deleted, which tells a freed series from one that was
  // merely let go.
  QPointer<platform::LineSeries> trace = new platform::LineSeries(&contour);
  form->BoundaryMenus1->IsolineSeries = trace;
  contour.MouseHeld = true;
  QTest::mouseRelease(&contour, Qt::LeftButton, {}, QPoint(50, 50));
  EXPECT_TRUE(trace.isNull());
  EXPECT_EQ(form->BoundaryMenus1->IsolineSeries, nullptr);
  EXPECT_FALSE(contour.MouseHeld);
  QTest::mouseRelease(&contour, Qt::LeftButton, {}, QPoint(50, 50));  // none left: fine
}

// A namespace variable because the hook is a plain function pointer and its lambdas cannot
// capture. The value -1 means that no dialog was shown.
int shownPoints = -1;

TEST_F(SectionOverlays, TheCuttingDialogShowsTheLineAndClosingAppliesItRounded) {
  const arofcomplexM line{{0.0, 0.0}, {10.0, 6.0}, {20.0, 0.0}};
  form->cut.UserCuttingPolygon = line.Clone();
  form->cut.Mode = CutMode::UserDefined;
  TMainForm::RunModelToolDialog = [](QDialog& dialog) {
    auto& cutting = static_cast<Tctngfrm&>(dialog);
    shownPoints = cutting.Series1->Count();
    // The dialog is rejected and the hook returns false, yet the line is still applied: closing
    // counts, not the result.
    dialog.reject();
    return false;
  };
  form->OverlayMenus1->ShowUserCuttingDialog();
  EXPECT_EQ(shownPoints, 3);
  const arofcomplexM smoothed = SmoothPolyline(line);
  ASSERT_EQ(form->cut.AppliedUserCuttingPolygon.Length(), smoothed.Length());
  EXPECT_EQ(form->cut.AppliedUserCuttingPolygon[2].im, smoothed[2].im);
  EXPECT_EQ(form->cut.Mode, CutMode::UserDefined);

  // Removed in the dialog: no line, and no cutting.
  TMainForm::RunModelToolDialog = [](QDialog& dialog) {
    // Clears the line inside the dialog, so closing has to empty the applied polygon and take the
    // mode from UserDefined back to NoCutting.
    static_cast<Tctngfrm&>(dialog).SpeedButton3Click();
    dialog.reject();
    return false;
  };
  form->OverlayMenus1->ShowUserCuttingDialog();
  EXPECT_TRUE(form->cut.AppliedUserCuttingPolygon.IsEmpty());
  EXPECT_EQ(form->cut.Mode, CutMode::NoCutting);
}

TEST_F(SectionOverlays, UserDefinedInTheCuttingMenuOpensTheCuttingDialog) {
  form->cut.UserCuttingPolygon = arofcomplexM{{0.0, 0.0}, {10.0, 6.0}, {20.0, 0.0}};
  // Clears the count of an earlier test, so that 3 can come only from the dialog this menu item
  // opens.
  shownPoints = -1;
  TMainForm::RunModelToolDialog = [](QDialog& dialog) {
    shownPoints = static_cast<Tctngfrm&>(dialog).Series1->Count();
    dialog.reject();
    return false;
  };
  form->CuttingMenus1->Userdefined1->trigger();
  EXPECT_EQ(shownPoints, 3);
  EXPECT_EQ(form->cut.Mode, CutMode::UserDefined);
}

TEST_F(SectionOverlays, ImportedModelWindowsCloseOneByOneAndAreFreedWithTheModel) {
  QPointer<TImpform> first = form->NewImportedModelWindow("model.mod2d");
  QPointer<TImpform> second = form->NewImportedModelWindow("model.mod2d");
  EXPECT_EQ(first->windowTitle(), "model.mod2d");
  EXPECT_TRUE(static_cast<bool>(first->SameScale));
  first->show();
  second->show();
  first->close();
  // Closing deletes the window through a deferred delete, and no event loop runs here to carry it
  // out, so it is delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());
  ASSERT_FALSE(second.isNull());
  // Frees at once: the second pointer is null without another round of posted events.
  form->FreeImportedModelWindows();
  EXPECT_TRUE(second.isNull());
  EXPECT_TRUE(form->ImportedModelWindows.empty());
}

TEST_F(SectionOverlays, TheProjectInformationFillsItsCellsOfTheInformationTable) {
  auto* table = qobject_cast<Tinfofrm*>(ProgramWindow("Tinfofrm"));
  ASSERT_NE(table, nullptr);
  platform::SetGridCellText(*table->AdvStringGrid1, 3, 1, "typed by hand");
  // Information cells are indexed in the opposite order to the grid calls: Cells[0][2] appears at
  // (2, 0) and Cells[1][0] at (0, 1). The text at (3, 1) has no counterpart set here and must
  // survive.
  form->Information.Cells[0][2] = "Operator: J. Field";
  form->Information.Cells[1][0] = "Schlumberger";
  form->ShowInformationInTable();
  EXPECT_EQ(platform::GridCellText(*table->AdvStringGrid1, 2, 0), "Operator: J. Field");
  EXPECT_EQ(platform::GridCellText(*table->AdvStringGrid1, 0, 1), "Schlumberger");
  EXPECT_EQ(platform::GridCellText(*table->AdvStringGrid1, 3, 1), "typed by hand");
  EXPECT_TRUE(static_cast<bool>(table->SurveyInfo));
}

}  // namespace
}  // namespace qv
