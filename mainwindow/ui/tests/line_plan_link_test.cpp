/*
 * Checks how the main window works with two survey windows: the line plan, which shares the
 * program's zone and reports a map place to the project, and the projection window, which puts
 * points on the profile. The modal hook is replaced so that nothing blocks; it counts windows in
 * shown and presses "Apply" while apply is set.
 */
#include "mainwindow/ui/line_plan_link.h"

#include <QAction>

#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "survey/ui/line_settings_window.h"
#include "survey/ui/projection_window.h"

namespace qv {
namespace {

int shown = 0;
// SetUp resets shown but not this flag, so a test sets it before opening the window.
bool apply = false;

class LinePlanLink : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterSurveyDesignWindow();
    CreateProgramWindows();
    previousShow_ = TMainForm::ShowModalWindow;
    shown = 0;
    TMainForm::ShowModalWindow = [](QWidget& window) {
      ++shown;
      if (auto* projection = qobject_cast<Tprfrm1*>(&window); projection && apply)
        projection->ApplyButton->trigger();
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

TEST_F(LinePlanLink, TheLinePlanTakesTheProgramsZoneAndItsMapsPlaceGoesToTheProject) {
  auto* window = dynamic_cast<TFormsurv*>(form->Hosts().LineSettings());
  ASSERT_NE(window, nullptr);
  // The same address, not just an equal number: a zone changed in either place is seen in both.
  EXPECT_EQ(window->UtmZone, &form->kept.UtmZone);
  EXPECT_NE(window->ZoneDialog, nullptr);
  form->ProjectInfo[2] = "typed by the user";
  ASSERT_TRUE(window->OnMapPlace);
  // No place name came: the user's text stays, the centre is written.
  window->OnMapPlace("", "55.7500,37.6200");
  EXPECT_EQ(form->ProjectInfo[2], "typed by the user");
  EXPECT_EQ(form->ProjectInfo[5], "55.7500,37.6200");
  window->OnMapPlace("Moscow, Russia", "55.7500,37.6201");
  EXPECT_EQ(form->ProjectInfo[2], "Moscow, Russia");
  EXPECT_EQ(form->ProjectInfo[5], "55.7500,37.6201");
  // A short information list grows to hold them.
  arofstrM info;
  StoreMapPlace(info, "X", "1,2");
  // The centre goes to index 5, so six entries are needed.
  EXPECT_EQ(info.Length(), 6);
}

TEST_F(LinePlanLink, PointsGoOnTheProfileOnlyWhenTheUserAppliesIt) {
  form->raw.GeoCoords = arofcomplexM{{0, 0}, {100, 0}};
  const std::vector<PlanPoint> points{{50, 10}, {-20, 5}, {130, 0}};
  apply = true;
  const auto positions = ProjectOnProfileByWindow(*form, points);
  ASSERT_TRUE(positions);
  // The profile runs along the x axis, so (50, 10) lands at 50. Points beyond its ends are not
  // clamped: -20 and 130 stay.
  EXPECT_EQ(*positions, (std::vector<double>{50, -20, 130}));
  EXPECT_EQ(shown, 1);

  apply = false;  // closed without "Apply"
  EXPECT_FALSE(ProjectOnProfileByWindow(*form, points));
  EXPECT_EQ(shown, 2);
  // Points the line cannot take are refused without showing the window.
  apply = true;
  EXPECT_FALSE(ProjectOnProfileByWindow(*form, {{50, 10}, {NoValue, 0}}));
  form->raw.GeoCoords = arofcomplexM{{0, 0}};
  EXPECT_FALSE(ProjectOnProfileByWindow(*form, points));
  EXPECT_EQ(shown, 2);
}

}  // namespace
}  // namespace qv
