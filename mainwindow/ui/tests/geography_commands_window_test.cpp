#include "platform/tests/test_paths.h"
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/line_plan_link.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/interpolation.h"
#include "survey/ui/coordinates_window.h"
#include "survey/ui/line_settings_window.h"
#include "survey/ui/utm_zone_window.h"

// The "Coordinates" window, the "UTM zone" dialog and the "Line settings" plan, reached
// from the main window's "Topography" menu as a user reaches them.
namespace qv {
namespace {

namespace fs = std::filesystem;

std::string chosen;
// The handlers are plain function pointers, so their lambdas cannot capture; a test's state
// reaches them through these two variables.
std::function<void(QWidget&)> whileShown;

class GeographyCommands : public testing::MainFormTest {
 protected:
  // Factories are registered before the program windows are created, and the form comes last. A
  // failed assertion here skips the test body, but TearDown still runs.
  void SetUp() override {
    previousModal_ = TMainForm::ShowModalWindow;
    previousFile_ = TMainForm::RunModelFileDialog;
    previousTopographyFile_ = TMainForm::ChooseTopographyFile;
    TMainForm::ChooseTopographyFile = [](TMainForm&) { return chosen; };
    TMainForm::ShowModalWindow = [](QWidget& w) {
      if (whileShown) whileShown(w);
    };
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosen;
      // An empty path counts as a cancelled dialog.
      return !chosen.empty();
    };
    whileShown = nullptr;
    ClearWindowFactories();
    RegisterWindowFactory("Tutmfrm", [] { return new Tutmfrm; });
    RegisterCoordinatesWindow();
    RegisterLinePlanWindows();
    CreateProgramWindows();
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    // wait() runs the event loop and succeeds only on a signal sent meanwhile, so opening has to
    // finish after show() returns.
    ASSERT_TRUE(opened.wait(60000));
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousModal_;
    TMainForm::RunModelFileDialog = previousFile_;
    TMainForm::ChooseTopographyFile = previousTopographyFile_;
    // The callbacks capture locals of the test body by reference, which are gone by now.
    whileShown = nullptr;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  // The assertion leaves only this helper, so after a missing action the caller goes on.
  void Trigger(const char* name) {
    QAction* item = form->menuBar()->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
  }

 private:
  void (*previousModal_)(QWidget&) = nullptr;
  bool (*previousFile_)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
  std::string (*previousTopographyFile_)(TMainForm&) = nullptr;
};

// The commands stand in the "Topography" menu.
TEST_F(GeographyCommands, TheMenuHoldsTheCommands) {
  auto* topo = form->menuBar()->findChild<QMenu*>("opography1");
  ASSERT_NE(topo, nullptr);
  QStringList captions;
  for (QAction* a : topo->actions()) captions << a->text();
  // Whole strings are compared: a caption with an ampersand or trailing dots would not match.
  EXPECT_TRUE(captions.contains("Import topography"));
  EXPECT_TRUE(captions.contains("UTM zone"));
  EXPECT_TRUE(captions.contains("Line settings"));
}

// "Import topography": a file of distances and altitudes, its columns named in the
// "Coordinates" window, "Insert topography": the line takes the file's relief.
TEST_F(GeographyCommands, ImportTopographyGoesThroughTheCoordinatesWindow) {
  const fs::path file = fs::path(QV_BINARY_DIR) / "geography_topography.txt";
  {
    // The inner block closes the stream, so the rows are on disk before the command reads them.
    std::ofstream out(file);
    for (int d = -10; d <= 90; d += 10) out << d << "," << 100 + 0.05 * d << "\n";
  }
  chosen = file.string();
  bool shown = false;
  whileShown = [&shown](QWidget& w) {
    auto* coordinates = qobject_cast<Tcrdfrm*>(&w);
    if (!coordinates) return;
    shown = true;
    ASSERT_NE(coordinates->RoleBox(3), nullptr);
    coordinates->RoleBox(3)->setCurrentIndex(1);  // "Distance"
    coordinates->RoleBox(4)->setCurrentIndex(3);  // "Alt"
    coordinates->InsertButton->trigger();
  };
  Trigger("Importtopography1");
  ASSERT_TRUE(shown);
  ASSERT_GE(form->raw.TopoPoints.Length(), 2);
  // A plane ground rising 5 cm per metre: 100 m at 0, 103.75 m at 75 m along it.
  const double first = form->raw.TopoPoints[0].im, last = form->raw.TopoPoints.back().im;
  // Compares the rise with the slope: 75 m of line must climb 3.75 m, give or take 0.05.
  EXPECT_NEAR(last - first, 0.05 * (form->raw.TopoPoints.back().re - form->raw.TopoPoints[0].re),
              0.05);
  EXPECT_NEAR(InterpolatePairs(form->raw.TopoPoints, form->raw.TopoPoints[0].re), first, 1e-9);
  // The lowest altitude written is 99.5, so a relief shifted to start at zero fails here.
  EXPECT_GT(first, 99.0);
}

TEST_F(GeographyCommands, UtmZoneSetsTheProgramsZone) {
  form->kept.UtmZone = 30;
  // Stays 0 if the dialog never appears, which the check for 30 then catches.
  int proposed = 0;
  whileShown = [&proposed](QWidget& w) {
    if (auto* zone = qobject_cast<Tutmfrm*>(&w)) {
      proposed = zone->Zone();
      zone->SetZone(-23);
    }
  };
  Trigger("UTMzone1");
  EXPECT_EQ(proposed, 30);
  EXPECT_EQ(form->kept.UtmZone, -23);
}

TEST_F(GeographyCommands, LineSettingsShowsTheLineOnThePlan) {
  // Without map coordinates the user hears why nothing opens.
  form->raw.GeoCoords = arofcomplexM();
  // Drops earlier messages so that the count below belongs to this command alone.
  messages.Reset();
  bool shown = false;
  whileShown = [&shown](QWidget& w) {
    if (qobject_cast<TFormsurv*>(&w)) shown = true;
  };
  Trigger("Linesettings1");
  EXPECT_FALSE(shown);
  ASSERT_EQ(messages.Messages().size(), 1u);

  form->raw.GeoCoords = arofcomplexM{{500010.0, 6200000.0}, {500070.0, 6200030.0}};
  int points = 0;
  whileShown = [&points](QWidget& w) {
    auto* plan = qobject_cast<TFormsurv*>(&w);
    if (!plan) return;
    points = static_cast<int>(plan->Plan().points.size());
    plan->resize(700, 500);
    plan->grab().save(QString(QV_BINARY_DIR) + "/geography_line_settings.png");
    // The line drawn anew through the same nodes, the plan left to interpretation.
    plan->InvertLine();
    plan->GotoInterpretation();
  };
  Trigger("Linesettings1");
  // Also proves that the plan opened, since the count starts at 0.
  EXPECT_EQ(points, 2);
  ASSERT_EQ(form->raw.GeoCoords.Length(), 2);
  // The east end, entered second, now comes first.
  EXPECT_DOUBLE_EQ(form->raw.GeoCoords[0].re, 500070.0);  // the inverted line
}

}  // namespace
}  // namespace qv
