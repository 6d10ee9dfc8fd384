#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include "platform/tests/test_paths.h"

#include "mainwindow/ui/geology_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/geological_section.h"
#include "modeltools/ui/borehole_chart.h"
#include "modeltools/ui/geological_editor_form.h"
#include "modeltools/ui/polygon_chart.h"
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

// A red lithological column of the main window's boreholes under a blue body drawn in
// the geological editor: the editor paints its borehole columns over the bodies, so the
// column is as red under the body as above and below it.
TEST_F(GeologyMenusWindow, BoreholeColumnsStandOverTheBodies) {
  const TTModelSection2d& section = *form->TModelSection2d1;
  carotagedata hole;
  hole.caption = "BH-1";
  hole.displayKind = 2;
  hole.position = 0.5 * (section.XMin + section.XMax);
  hole.columnWidth = 3;
  const double depth = 0.6 * (section.ZMax - section.ZMin);
  hole.curve = arofcomplexM{{0.0, 0.0}, {depth, 0.0}};  // one layer, two points
  hole.layerDepths = {depth};
  hole.layerThicknesses = {depth};
  hole.layerColors = {255, 255};  // red
  hole.layerPatterns = {0, 0};    // solid
  hole.layerTexts = {"clay", "clay"};
  form->kept.Boreholes = BoreholeList{hole};
  Trigger("Geologicaleditor1");
  Teditboundfrm* editor = Editor();
  ASSERT_NE(editor, nullptr);
  editor->resize(900, 600);
  QApplication::processEvents();
  TPolygonChart& chart = *editor->PolygonChart1;
  editor->DrawBoreholes();
  ASSERT_EQ(editor->BoreholeObjects.Count(), 1);
  const platform::LineSeries& corners = *editor->BoreholeObjects.Series(0);
  ASSERT_EQ(corners.Count(), 2);
  const double left = corners.X(0), right = corners.X(1);
  const double top = std::min(corners.Y(0), corners.Y(1));
  const double bottom = std::max(corners.Y(0), corners.Y(1));
  // A blue body across the column's middle third.
  const double z0 = top + (bottom - top) / 3, z1 = top + 2 * (bottom - top) / 3;
  const double margin = right - left;
  PolygonChartModel& m = chart.Model;
  Polygon body;
  body.params = EditorDefaultPolygonParams();
  body.params[polyparam::Brush] = std::string("16711680#0");  // solid blue
  for (const complex& c : {complex{left - margin, z0}, complex{left - margin, z1},
                           complex{right + margin, z1}, complex{right + margin, z0}}) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    m.nodes.Append(n);
    body.ring.Append(m.nodes.High());
  }
  SPolygon group;
  group.Append(body);
  m.polygons.Append(group);
  chart.DrawPolygons();
  editor->DrawBoreholes();
  QApplication::processEvents();
  const QImage picture = chart.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/geological_editor_borehole.png", "PNG"));

  // Pure red pixels per pixel row of the column, under the body and beside it.
  const platform::ChartAxis& x = chart.BottomAxis();
  const platform::ChartAxis& z = chart.LeftAxis();
  const int x0 = qRound(std::min(x.ValueToPixel(left), x.ValueToPixel(right))) + 2;
  const int x1 = qRound(std::max(x.ValueToPixel(left), x.ValueToPixel(right))) - 2;
  ASSERT_GT(x1 - x0, 4);
  auto redPerRow = [&](double from, double to) {
    const int y0 = qRound(std::min(z.ValueToPixel(from), z.ValueToPixel(to))) + 2;
    const int y1 = qRound(std::max(z.ValueToPixel(from), z.ValueToPixel(to))) - 2;
    int red = 0;
    for (int y = y0; y <= y1; ++y)
      for (int px = x0; px <= x1; ++px) red += picture.pixel(px, y) == qRgb(255, 0, 0);
    return y1 >= y0 ? static_cast<double>(red) / (y1 - y0 + 1) : 0.0;
  };
  const double under = redPerRow(z0, z1);
  const double beside = 0.5 * (redPerRow(top, z0) + redPerRow(z1, bottom));
  EXPECT_GT(beside, 0.8 * (x1 - x0 + 1));
  EXPECT_GT(under, 0.95 * beside) << "under the body " << under << ", beside it " << beside;
}

// Files chosen in the editor's dialogs: the filter index and the name.
int chosenFilter = 1;
std::string chosenName;

// A body drawn in the editor over the line with topography goes out to a section file
// and to a polygon file and comes back from each, where it was drawn.
TEST_F(GeologyMenusWindow, ADrawnBodyComesBackFromItsSectionAndPolygonFiles) {
  const auto previous = TMainForm::RunModelFileDialog;
  TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
    d.filterIndex = chosenFilter;
    d.fileName = chosenName;
    return true;
  };
  const std::filesystem::path dir = std::filesystem::path(QV_BINARY_DIR) / "geology_files";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  Trigger("Geologicaleditor1");
  Teditboundfrm* editor = Editor();
  ASSERT_NE(editor, nullptr);
  // Beside the main window: the pointer's moves reach the window under it.
  editor->setGeometry(1200, 0, 900, 500);
  QApplication::processEvents();
  const auto run = [editor](const char* name) {
    QAction* item = editor->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
  };
  TPolygonChart& chart = *editor->PolygonChart1;
  chart.UpdateScales();
  const ModelBox box = chart.Model.box;
  const double w = box.right - box.left, d = box.bottom - box.top;
  const auto pixel = [&](double x, double z) {
    return QPoint(qRound(chart.BottomAxis().ValueToPixel(box.left + x * w)),
                  qRound(chart.LeftAxis().ValueToPixel(box.top + z * d)));
  };
  const auto click = [&](double x, double z, Qt::MouseButton button) {
    QTest::mouseMove(&chart, pixel(x, z));
    QTest::mousePress(&chart, button, Qt::NoModifier, pixel(x, z));
    QTest::mouseRelease(&chart, button, Qt::NoModifier, pixel(x, z));
  };
  editor->ModeButtons[0]->click();  // "Add polygon"
  click(0.3, 0.55, Qt::LeftButton);
  click(0.5, 0.55, Qt::LeftButton);
  click(0.5, 0.8, Qt::LeftButton);
  click(0.3, 0.8, Qt::RightButton);
  editor->ModeButtons[0]->click();
  ASSERT_EQ(chart.Model.polygons.Length(), 2);
  const PolygonChartModel drawn = chart.Model;
  const auto sameBody = [&](const char* file) {
    SCOPED_TRACE(file);
    const PolygonChartModel& m = chart.Model;
    ASSERT_EQ(m.polygons.Length(), 2);
    const arofintM &ring = m.polygons[1][0].ring, &was = drawn.polygons[1][0].ring;
    ASSERT_EQ(ring.Length(), was.Length());
    for (int k = 0; k < ring.Length(); ++k) {
      EXPECT_NEAR(m.nodes[ring[k]].x, drawn.nodes[was[k]].x, 1e-6 * w);
      EXPECT_NEAR(m.nodes[ring[k]].z, drawn.nodes[was[k]].z, 1e-6 * d);
    }
    EXPECT_TRUE(chart.ModelReady);
  };

  chosenFilter = 1;  // File > "Save polygons", "Section files"
  chosenName = (dir / "drawing.sec").string();
  run("Savefile1");
  editor->Removeallpolygons1Click();
  ASSERT_EQ(chart.Model.polygons.Length(), 1);
  run("Openfile1");
  sameBody("drawing.sec");

  chosenFilter = 1;  // Model > "Save polygons" / "Load polygons"
  chosenName = (dir / "drawing.plg").string();
  run("Savepolygons1");
  editor->Removeallpolygons1Click();
  run("Loadpolygons1");
  sameBody("drawing.plg");
  // The file names the program without its folder.
  std::ifstream plg(chosenName);
  std::string header;
  std::getline(plg, header);
  EXPECT_EQ(header.rfind("VeskPolyModelDescription2.0 ", 0), 0u) << header;
  EXPECT_EQ(header.find('/'), std::string::npos) << header;
  // The editor as the user sees it: the section behind the reloaded body.
  EXPECT_TRUE(editor->grab().save(QString(QV_BINARY_DIR) + "/geological_editor_reloaded.png"));
  TMainForm::RunModelFileDialog = previous;
}

TEST(DialogFilters, PairsBecomeQtFilters) {
  EXPECT_EQ(DialogFilters("Section files [*.sec]|*.sec|Picture|*.svg;*.bmp"),
            "Section files [*.sec] (*.sec);;Picture (*.svg *.bmp)");
}

}  // namespace
}  // namespace qv
