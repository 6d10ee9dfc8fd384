/*
 * Checks what the projection function taken from a live main form answers for imported points when
 * the survey line has two coordinates or just one. Modal windows go to a hook that counts them
 * and, while the shared flag is set, triggers the projection window's apply button.
 */
#include "mainwindow/ui/gm_import_link.h"

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "methods/ui/gm_import_window.h"
#include "survey/ui/line_settings_window.h"
#include "survey/ui/projection_window.h"

namespace qv {
namespace {

int projections = 0, plans = 0;
bool apply = false;

class GMImportLink : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterSurveyDesignWindow();
    CreateProgramWindows();
    previousShow_ = TMainForm::ShowModalWindow;
    projections = plans = 0;
    TMainForm::ShowModalWindow = [](QWidget& window) {
      if (auto* projection = qobject_cast<Tprfrm1*>(&window)) {
        ++projections;
        if (apply) projection->ApplyButton->trigger();
      }
      if (qobject_cast<TFormsurv*>(&window)) ++plans;
    };
    Create();
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }

 private:
  void (*previousShow_)(QWidget&) = nullptr;
};

TEST_F(GMImportLink, RowsGoOnTheLineByProjectionOrByTheLinePlan) {
  EXPECT_NE(qobject_cast<Texpdfrm1*>(ProgramWindow("Texpdfrm1")), nullptr);
  const GMProjection project = GMImportProjection(*form);
  // Against a line from (0, 0) to (100, 0) the first point drops its offset of 10 and lands at 50;
  // the second lies past the end and stays at 130, so positions are not clamped to the line.
  const std::vector<GMGridPoint> points{{50, 10, 2}, {130, 0, 3}};

  form->raw.GeoCoords = arofcomplexM{{0, 0}, {100, 0}};
  apply = true;
  EXPECT_EQ(project(points), (std::vector<double>{50, 130}));
  apply = false;  // not applied: no positions, no line plan
  EXPECT_FALSE(project(points));
  EXPECT_EQ(projections, 2);
  EXPECT_EQ(plans, 0);

  // A line the projection cannot use: the line plan is shown; it projects nothing.
  form->raw.GeoCoords = arofcomplexM{{0, 0}};
  // An engaged result filled with NoValue is not the same as the empty one above, which stands for
  // a projection that was not applied.
  const auto positions = project(points);
  EXPECT_EQ(plans, 1);
  ASSERT_TRUE(positions);
  EXPECT_EQ(*positions, (std::vector<double>{NoValue, NoValue}));
}

}  // namespace
}  // namespace qv
