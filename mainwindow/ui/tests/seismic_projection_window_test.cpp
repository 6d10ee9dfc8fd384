#include <QAction>
#include <filesystem>
#include <fstream>

#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "sections/ui/model_section.h"
#include "survey/ui/projection_window.h"

// First arrivals whose spread lies on the map ("gcoord") loaded from "Seismic data" >
// "Load SRT data": the spread's points go onto the profile through the "Data projection"
// window, and where the user does not apply it, through the shift box.
namespace qv {
namespace {

namespace fs = std::filesystem;

int projectionsShown = 0;
std::size_t pointsShown = 0;
bool applyProjection = true;

class SeismicProjectionWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterLinePlanWindows();
    CreateProgramWindows();
    projectionsShown = 0;
    pointsShown = 0;
    applyProjection = true;
    previousShow_ = TMainForm::ShowModalWindow;
    TMainForm::ShowModalWindow = [](QWidget& window) {
      if (auto* projection = qobject_cast<Tprfrm1*>(&window)) {
        ++projectionsShown;
        pointsShown = projection->Points.size();
        if (applyProjection) projection->ApplyButton->trigger();
      }
    };
    previousDialog_ = TMainForm::RunModelFileDialog;
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosen_;
      return true;
    };
    Create();
    form->flags.HasData = true;
    form->TModelSection2d1->XNodes = arofdoubleM{0.0, 50.0, 100.0, 150.0, 200.0};
    // The profile runs east from (1000, 1990) on the map.
    form->raw.GeoCoords = arofcomplexM{{1000, 1990}, {1200, 1990}};
    const fs::path file = fs::path(QV_BINARY_DIR) / "seismic_projection_picks.txt";
    // One shot at 0 and receivers at 10, 30, 40 m along a spread laid from (1000, 2000)
    // to (1100, 2000): on the profile 0, 25, 75 and 100 m.
    std::ofstream(file) << "sx rx t0\ngcoord 1000 2000 1100 2000\n0 10 1\n0 30 2\n0 40 3\n";
    chosen_ = file.string();
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    TMainForm::RunModelFileDialog = previousDialog_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }

 private:
  static inline std::string chosen_;
  void (*previousShow_)(QWidget&) = nullptr;
  bool (*previousDialog_)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
};

TEST_F(SeismicProjectionWindow, TheSpreadGoesOnTheProfileAsTheProjectionPutsIt) {
  form->LayeredMenus1->Loaddata2->trigger();  // "Seismic data" > "Load SRT data"
  ASSERT_TRUE(form->flags.HasSRT) << ::testing::PrintToString(messages.Messages());
  EXPECT_EQ(projectionsShown, 1);
  EXPECT_EQ(pointsShown, 4u);  // the shot position and the three receivers
  const adatasurv& survey = form->methods.refraction.SeismicSurvey;
  ASSERT_EQ(survey.Length(), 1);
  EXPECT_NEAR(survey[0].X, 0.0, 1e-9);
  ASSERT_EQ(survey[0].RecX.Length(), 3);
  const double along[] = {25.0, 75.0, 100.0};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(survey[0].RecX[k], along[k], 1e-9) << k;
}

TEST_F(SeismicProjectionWindow, WithoutApplyTheShiftBoxPlacesTheSpread) {
  applyProjection = false;
  messages.InputNext("5");
  form->LayeredMenus1->Loaddata2->trigger();  // "Seismic data" > "Load SRT data"
  ASSERT_TRUE(form->flags.HasSRT) << ::testing::PrintToString(messages.Messages());
  EXPECT_EQ(projectionsShown, 1);
  const adatasurv& survey = form->methods.refraction.SeismicSurvey;
  ASSERT_EQ(survey.Length(), 1);
  EXPECT_EQ(survey[0].X, 5.0);
  EXPECT_EQ(survey[0].RecX.ToVector(), (std::vector<double>{15.0, 35.0, 45.0}));
}

}  // namespace
}  // namespace qv
