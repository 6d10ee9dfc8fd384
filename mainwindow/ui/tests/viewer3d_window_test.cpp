#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include "platform/tests/test_paths.h"

#include "dataio/data_table_reader.h"
#include "mainwindow/project_file.h"
#include "mainwindow/ui/tests/fake_map_client.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/tests/view3d_pixels.h"
#include "mainwindow/ui/view_option_menus.h"
#include "mainwindow/ui/viewer3d_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/borehole_file.h"
#include "platform/chart/image_tool.h"
#include "platform/http_client.h"
#include "sections/ui/model_section.h"
#include "survey/ui/map_background.h"
#include "survey/ui/utm_zone_window.h"
#include "viewer3d/scene_draw_lists.h"
#include "viewer3d/ui/scene_painter.h"
#include "viewer3d/ui/sect3d_window.h"
#include "viewer3d/ui/view3d_page.h"

namespace qv {
namespace {

// What the viewer held while it was shown.
struct Seen {
  int runs = 0;
  std::size_t rows = 0;
  QString firstName;
  std::vector<PlanPoint> line;
  std::size_t parameters = 0;
  QString picture;  // where the viewer's picture goes; empty: none
  std::int32_t zone = 0;
  std::int32_t zoneChosen = 0;  // the zone the user picks in the viewer; 0: none
  QImage view3d;                // the "3D View" page as the user saw it
};
Seen seen;

void LookAtViewer(Tsect3dfrm& viewer) {
  ++seen.runs;
  seen.rows = viewer.Scene.Rows.size();
  seen.zone = viewer.UtmZone;
  if (seen.zoneChosen != 0) viewer.UtmZone = seen.zoneChosen;
  if (auto* item = viewer.AdvStringGrid1->item(0, 1)) seen.firstName = item->text();
  if (seen.rows > 1) {
    seen.line = viewer.Scene.Rows[1].Line;
    seen.parameters = viewer.Scene.Rows[1].Values.size();
  }
  if (seen.picture.isEmpty()) return;
  viewer.resize(900, 700);
  viewer.show();
  QTest::qWait(50);
  viewer.grab().toImage().save(QString(QV_BINARY_DIR) + "/" + seen.picture);
  // Then the page "3D View".
  viewer.PageControl1->setCurrentWidget(viewer.PageControl1->widget(1));
  QTest::qWait(50);
  seen.view3d = viewer.View3DPage->grab().toImage();
  QString page = seen.picture;
  seen.view3d.save(QString(QV_BINARY_DIR) + "/" + page.replace(".png", "_3d.png"));
  viewer.PageControl1->setCurrentIndex(0);
  viewer.hide();
}

class Viewer3DWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    seen = Seen{};
    saved_ = TViewer3DMenus::RunViewer;
    TViewer3DMenus::RunViewer = &LookAtViewer;
  }
  void TearDown() override {
    TViewer3DMenus::RunViewer = saved_;
    MainFormTest::TearDown();
  }

  void Open(const char* example) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + example});
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(20000));
  }

  QAction* FenceItem() { return form->findChild<QAction*>("N3Dsections1"); }

  void (*saved_)(Tsect3dfrm&) = nullptr;
};

// Without data or a survey the command does nothing.
TEST_F(Viewer3DWindow, NeedsDataOrASurvey) {
  Create();
  ASSERT_NE(FenceItem(), nullptr);
  EXPECT_EQ(FenceItem()->text(), "3D fence diagram");
  FenceItem()->trigger();
  EXPECT_EQ(seen.runs, 0);
}

// The example's model is row 1, along X from its first to its last node; closing
// hands the line back to the main window; new data empty the viewer again.
TEST_F(Viewer3DWindow, CurrentLineIsRowOneAndNewDataClearIt) {
  Open("wenner_ip_flat.qvd");
  ASSERT_TRUE(form->raw.GeoCoords.IsEmpty());
  seen.picture = "mainwindow_viewer3d.png";
  FenceItem()->trigger();
  ASSERT_EQ(seen.runs, 1);
  EXPECT_EQ(seen.rows, 2u);
  EXPECT_EQ(seen.firstName, "Current line");
  const arofdoubleM& x = form->TModelSection2d1->XNodes;
  ASSERT_GE(x.Length(), 2);
  ASSERT_EQ(seen.line.size(), 2u);
  EXPECT_DOUBLE_EQ(seen.line[0].x, x[0]);
  EXPECT_DOUBLE_EQ(seen.line[1].x, x[x.Length() - 1]);
  EXPECT_EQ(seen.line[0].y, 0.0);
  EXPECT_EQ(seen.parameters, form->raw.HasIP ? 2u : 1u);
  // The line comes back as the main window's map line.
  ASSERT_EQ(form->raw.GeoCoords.Length(), 2);
  EXPECT_DOUBLE_EQ(form->raw.GeoCoords[1].re, x[x.Length() - 1]);

  form->ResetViewsForNewData();
  Tsect3dfrm& viewer = form->Viewer3DMenus1->Viewer();
  EXPECT_EQ(viewer.Scene.Rows.size(), 1u);
}

// A ".crt" file opened in the viewer replaces its boreholes; a damaged one is named in
// the message and leaves them as they were.
TEST_F(Viewer3DWindow, BoreholeFilesOpenIntoTheViewersOwnList) {
  Create();
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) / "viewer3d_boreholes";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  carotagedata hole;
  hole.caption = "BH1";
  hole.position = 25;
  hole.displayKind = 2;
  hole.layerDepths = {4};
  hole.layerThicknesses = {4};
  hole.layerColors = {255};
  hole.layerPatterns = {1};
  hole.layerTexts = {"clay"};
  const std::string good = (dir / "good.crt").string();
  BoreholeList two{hole, hole};
  ASSERT_EQ(SaveBoreholeFile(good, two, false, {}), "");

  // Opening the viewer hands it the main window's boreholes.
  form->kept.Boreholes = BoreholeList{hole};
  form->flags.SurveyReady = true;
  form->Viewer3DMenus1->N3Dsections1Click();
  Tsect3dfrm& viewer = form->Viewer3DMenus1->Viewer();
  EXPECT_EQ(viewer.ViewerBoreholes.Length(), 1);
  std::vector<QString> told;
  viewer.Inform = [&](const QString& m) { told.push_back(m); };

  ASSERT_TRUE(viewer.OpenFile(good, 2));
  EXPECT_EQ(viewer.ViewerBoreholes.Length(), 2);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(form->kept.Boreholes.Length(), 1);  // the main window's stay its own

  std::ifstream in(good, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  const std::string damaged = (dir / "damaged.crt").string();
  std::ofstream(damaged, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  viewer.ViewerBoreholes = BoreholeList{hole};
  EXPECT_FALSE(viewer.OpenFile(damaged, 2));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_TRUE(told[0].contains(QString::fromStdString(damaged)));
  EXPECT_EQ(viewer.ViewerBoreholes.Length(), 1);
}

// The viewer works in the program's UTM zone, and a zone chosen for its map becomes the
// program's.
TEST_F(Viewer3DWindow, ViewerSharesTheProgramsUtmZone) {
  Create();
  form->flags.SurveyReady = true;
  form->kept.UtmZone = -33;
  seen.zoneChosen = 35;
  form->Viewer3DMenus1->N3Dsections1Click();
  EXPECT_EQ(seen.zone, -33);
  EXPECT_EQ(form->kept.UtmZone, 35);
  Tsect3dfrm& viewer = form->Viewer3DMenus1->Viewer();
  EXPECT_TRUE(viewer.LoadPlanMap);
  EXPECT_TRUE(viewer.InformationPicture);
}

// What the colour scale of the viewer showed, and the user's hand on it.
struct ScaleSeen {
  bool automatic = true;
  ColorLimit limits;
  ColorLimit automaticLimits;  // before the user typed
};
ScaleSeen scaleSeen;

void LookAtScale(Tsect3dfrm& viewer) {
  ++seen.runs;
  scaleSeen.automatic = viewer.MSuseext->isChecked();
  scaleSeen.limits = viewer.Scene.ColorLimits[0];
}

void UntickAndTypeLimits(Tsect3dfrm& viewer) {
  LookAtScale(viewer);
  scaleSeen.automaticLimits = viewer.Scene.ColorLimits[0];
  viewer.MSuseext->setChecked(false);
  viewer.MSextmin->setText("2");
  viewer.MSextmax->setText("500");
  emit viewer.MSextmax->editingFinished();
}

void TickScale(Tsect3dfrm& viewer) {
  viewer.MSuseext->setChecked(true);
}

// "Automatic color scale" unticked with limits typed goes into the project and comes
// back with it: in the viewer made before the project was read, and in the viewer of a
// program started afresh. A new viewer has the box ticked.
TEST_F(Viewer3DWindow, TheAutomaticColourScaleComesBackWithTheProject) {
  Open("wenner_ip_flat.qvd");
  EXPECT_TRUE(form->Viewer3DMenus1->Viewer().MSuseext->isChecked());
  TViewer3DMenus::RunViewer = &UntickAndTypeLimits;
  FenceItem()->trigger();
  ASSERT_EQ(seen.runs, 1);
  EXPECT_TRUE(scaleSeen.automatic);
  const ColorLimit automatic = scaleSeen.automaticLimits;
  ASSERT_FALSE(automatic.Min == 2.0 && automatic.Max == 500.0);
  ASSERT_FALSE(form->kept.display.viewer3d.MSuseext);
  const std::string project = (std::filesystem::path(QV_BINARY_DIR) / "viewer_scale.qvd").string();
  ASSERT_TRUE(SaveProjectB(*form, project));

  // Ticked again, then the project opened: the viewer takes the project's scale.
  TViewer3DMenus::RunViewer = &TickScale;
  FenceItem()->trigger();
  ASSERT_TRUE(form->kept.display.viewer3d.MSuseext);
  ASSERT_EQ(form->OpenData(project), readresult::Project);
  TViewer3DMenus::RunViewer = &LookAtScale;
  FenceItem()->trigger();
  EXPECT_FALSE(scaleSeen.automatic);
  EXPECT_EQ(scaleSeen.limits.Min, 2.0);
  EXPECT_EQ(scaleSeen.limits.Max, 500.0);

  // A program started afresh on the project.
  Create();
  ASSERT_EQ(form->OpenData(project), readresult::Project);
  scaleSeen = ScaleSeen{};
  FenceItem()->trigger();
  EXPECT_FALSE(scaleSeen.automatic);
  EXPECT_EQ(scaleSeen.limits.Min, 2.0);
  EXPECT_EQ(scaleSeen.limits.Max, 500.0);
}

// The hill line after an inversion stands in the 3D view at its elevations, with the
// "Absolute coordinates" labels of the main window or without them: the section's faces
// are drawn (its cut lies where its ground is), and the Z axis reads the hilltop's
// elevation at the top.
class Viewer3DTopography : public Viewer3DWindow, public ::testing::WithParamInterface<bool> {};

TEST_P(Viewer3DTopography, TheHillLineIsDrawnAtItsElevations) {
  Open("dipole_dipole_topography.qvd");
  if (GetParam()) form->ViewOptionMenus1->Realtopocoordinates1->trigger();
  ASSERT_EQ(form->view.AbsoluteCoordinates, GetParam());
  form->inversion.IterNumb = 2;
  form->abcToolbarButton1->click();
  QTest::qWait(20);
  ASSERT_TRUE(messages.Messages().empty());
  seen.picture =
      GetParam() ? "mainwindow_viewer3d_hill_absolute.png" : "mainwindow_viewer3d_hill.png";
  FenceItem()->trigger();
  ASSERT_EQ(seen.runs, 1);
  Tsect3dfrm& viewer = form->Viewer3DMenus1->Viewer();
  const fdata& row = viewer.Scene.Rows[1];
  const int kept =
      static_cast<int>(std::count(row.CellVisible.begin(), row.CellVisible.end(), true));
  EXPECT_GT(kept, static_cast<int>(row.CellVisible.size()) / 2);
  EXPECT_EQ(EmptySceneReason(viewer.Scene,
                             BuildDrawLists(viewer.Scene, viewer.View3DPage->CurrentAxes())),
            "");
  EXPECT_GT(testing::View3DSectionPixels(seen.view3d, viewer.View3DPage->ColorBarRect), 5000);
  // The hilltop is 105.93 m high, the model 4.1 m deep under the flanks at 100.01 m.
  const std::array<double, 2> z = ZRangeLabels(viewer.View3DPage->CurrentAxes().Left);
  EXPECT_NEAR(z[0], 105.93, 0.01);
  EXPECT_NEAR(z[1], 100.01 - form->TModelSection2d1->ZNodes[form->TModelSection2d1->ZNodes.High()],
              0.01);
}

INSTANTIATE_TEST_SUITE_P(LabelsOfTheMainWindow, Viewer3DTopography, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Absolute" : "Relative"; });

// A line whose only section is unticked shows an empty frame and says why.
TEST_F(Viewer3DWindow, AnEmptyViewSaysWhy) {
  Open("wenner_ip_flat.qvd");
  FenceItem()->trigger();
  Tsect3dfrm& viewer = form->Viewer3DMenus1->Viewer();
  ASSERT_NE(viewer.AdvStringGrid1->item(0, 6), nullptr);
  viewer.AdvStringGrid1->item(0, 6)->setCheckState(Qt::Unchecked);
  ASSERT_FALSE(viewer.Scene.Rows[1].Visible);
  const std::string why = EmptySceneReason(
      viewer.Scene, BuildDrawLists(viewer.Scene, viewer.View3DPage->CurrentAxes()));
  EXPECT_NE(why.find("tick one"), std::string::npos) << why;
  seen.picture = "mainwindow_viewer3d_unticked.png";
  LookAtViewer(viewer);
  EXPECT_EQ(testing::View3DSectionPixels(seen.view3d, viewer.View3DPage->ColorBarRect), 0);
}

int ImageTools(const platform::Chart& chart) {
  int n = 0;
  for (const platform::ChartTool* t : chart.Tools())
    n += dynamic_cast<const platform::ChartImageTool*>(t) != nullptr;
  return n;
}

// New data take the map of the old line off the plan with its tool; the next map is laid
// with a tool of its own.
TEST_F(Viewer3DWindow, NewDataTakeTheMapOffAndTheNextMapIsLaidAgain) {
  FakeMapClient client{QSize(300, 200), QColor(0, 160, 0)};
  platform::HttpClient* previousClient = platform::InstallHttpClient(&client);
  auto previousAsk = MapBackground::AskZone;
  MapBackground::AskZone = [](Tutmfrm& dialog) { dialog.SetZone(37); };
  ClearWindowFactories();
  RegisterWindowFactory("Tutmfrm", [] { return new Tutmfrm; });
  CreateProgramWindows();
  Open("wenner_ip_flat.qvd");
  form->services.MapServiceHost = "maps.test";
  form->services.MapApiKey = "key-1";
  FenceItem()->trigger();
  Tsect3dfrm& viewer = form->Viewer3DMenus1->Viewer();
  viewer.resize(900, 700);
  viewer.show();
  auto lay = [&] {
    std::int32_t zone = 37;
    QImage picture;
    PlanPoint upperLeft, lowerRight;
    return viewer.LoadPlanMap(zone, picture, upperLeft, lowerRight) && !picture.isNull();
  };
  const int before = ImageTools(*viewer.Chart1);
  ASSERT_TRUE(lay());
  EXPECT_EQ(ImageTools(*viewer.Chart1), before + 1);

  form->ResetViewsForNewData();
  EXPECT_EQ(ImageTools(*viewer.Chart1), before);
  EXPECT_TRUE(viewer.View3DPage->MapBitmap.isNull());
  EXPECT_TRUE(lay());
  EXPECT_EQ(ImageTools(*viewer.Chart1), before + 1);
  viewer.hide();

  MapBackground::AskZone = previousAsk;
  platform::InstallHttpClient(previousClient);
  DestroyProgramWindows();
  ClearWindowFactories();
}

}  // namespace
}  // namespace qv
