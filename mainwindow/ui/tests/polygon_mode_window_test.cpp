#include "platform/tests/test_paths.h"
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/res_forward_invers.h"
#include "mainwindow/project_blocks.h"
#include "mainwindow/project_file.h"
#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/polygon_mode_menus.h"
#include "mainwindow/ui/setup_form.h"
#include "mainwindow/ui/sp_menus.h"
#include "mainwindow/ui/table_export_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/body_parameters.h"
#include "modeltools/polygon_model_file.h"
#include "modeltools/ui/element_toolbox_form.h"
#include "modeltools/ui/mesh_constructor_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "presentation/ui/cad_output_form.h"
#include "sections/grad_palette.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

// Polygon modelling in the main window, driven as the user does: the mode button, the
// "Modeling" menu, clicks on the chart, the files and the calculation.
namespace qv {
namespace {

namespace fs = std::filesystem;

std::string chosenFile;
std::function<void(QWidget&)> whileShown;

class PolygonModeWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    previousModal_ = TMainForm::ShowModalWindow;
    previousFile_ = TMainForm::RunModelFileDialog;
    dir_ = fs::path(QV_BINARY_DIR) /
           ("polygon_mode_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    chosenFile.clear();
    whileShown = nullptr;
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosenFile;
      return !chosenFile.empty();
    };
    TMainForm::ShowModalWindow = [](QWidget& window) {
      if (whileShown) whileShown(window);
    };
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + ExampleName()});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    polygons = form->PolygonModeMenus1;
    ASSERT_NE(polygons, nullptr);
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousModal_;
    TMainForm::RunModelFileDialog = previousFile_;
    MainFormTest::TearDown();
  }
  virtual std::string ExampleName() const { return "wenner_ip_flat.qvd"; }

  void Trigger(const char* name) {
    QAction* item = form->menuBar()->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
  }
  TTModelSection2d& Section() { return *form->TModelSection2d1; }
  TPolygonChart& Chart() { return *polygons->PolygonChart1; }
  void Enter() {
    polygons->SpeedButton9->click();
    ASSERT_TRUE(form->PolygonChartVisible);
    QApplication::processEvents();
  }
  // A body in a group of its own: the rectangle x0..x1, z0..z1.
  void AddBody(double x0, double z0, double x1, double z1, double rho) {
    PolygonChartModel& m = Chart().Model;
    Polygon p;
    p.params = EditorDefaultPolygonParams();
    p.params[polyparam::Resistivity] = rho;
    for (const complex& c : {complex{x0, z0}, complex{x0, z1}, complex{x1, z1}, complex{x1, z0}}) {
      Tnode n;
      n.x = c.re;
      n.z = c.im;
      m.nodes.Append(n);
      p.ring.Append(m.nodes.High());
    }
    SPolygon g;
    g.Append(p);
    m.polygons.Append(g);
    Chart().PushUndo();
    Chart().DrawPolygons();
  }
  // A body in the middle of the model, a few cells across.
  void AddMiddleBody(double rho) {
    const TTModelSection2d& s = Section();
    const double x0 = s.XNodes[s.XNodes.Length() / 3], x1 = s.XNodes[2 * s.XNodes.Length() / 3];
    const double z0 = s.ZNodes[1], z1 = s.ZNodes[s.ZNodes.Length() / 2];
    AddBody(x0, z0, x1, z1, rho);
  }
  void Press(Qt::MouseButton button, QPoint at) {
    QTest::mousePress(&Chart(), button, Qt::NoModifier, at);
    QTest::mouseRelease(&Chart(), button, Qt::NoModifier, at);
  }

  // Draws a body with the mouse, saves, removes and loads it, and checks it came back.
  void DrawSaveRemoveLoad(const std::string& picture);

  TPolygonModeMenus* polygons = nullptr;
  fs::path dir_;

 private:
  void (*previousModal_)(QWidget&) = nullptr;
  bool (*previousFile_)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
};

TEST_F(PolygonModeWindow, EnteringTakesTheViewAndLeavingGivesBothGridsBack) {
  const platform::Chart& view = Section();
  form->RefreshModelView();
  const double left = view.BottomAxis().Minimum(), right = view.BottomAxis().Maximum();
  const double top = view.LeftAxis().Minimum(), bottom = view.LeftAxis().Maximum();
  const ararofdoubleM rho = CopyDoubleMatrix(Section().ValueLayers[0]);
  const ararofdoubleM eta = CopyDoubleMatrix(Section().OtherValues);
  ASSERT_FALSE(eta.IsEmpty());

  Enter();
  EXPECT_EQ(form->ModelPane->currentWidget(), &Chart());
  EXPECT_TRUE(polygons->Modeling1->menuAction()->isVisible());
  EXPECT_FALSE(form->InversionMenus1->Inverseprocedure1->menuAction()->isEnabled());
  EXPECT_TRUE(polygons->abcToolWindow2->isVisible());
  const ModelBox& box = Chart().Model.box;
  EXPECT_DOUBLE_EQ(box.left, left);
  EXPECT_DOUBLE_EQ(box.right, right);
  EXPECT_DOUBLE_EQ(box.bottom, bottom);
  EXPECT_EQ(box.top, 0.0);  // the box starts at the surface; the axis shows the view's range
  EXPECT_DOUBLE_EQ(Chart().LeftAxis().Minimum(), top);
  EXPECT_DOUBLE_EQ(Chart().LeftAxis().Maximum(), bottom);
  const aaa& frame = Chart().Model.polygons[0][0].params;
  EXPECT_EQ(BodyParamValue(frame[polyparam::Resistivity]), form->startModel.StartResistivity);
  EXPECT_EQ(BodyParamValue(frame[polyparam::Polarizability]), form->startModel.StartChargeability);

  // The polygons overwrite the cells; a parameter switch exchanges the grids.
  AddMiddleBody(3);
  Trigger("Setvaluestobackground1");
  form->view.ParamMode = 1;
  std::swap(Section().ValueLayers[0], Section().OtherValues);
  Section().ValueLayers[0][0][0] = 77;
  Trigger("Exitfrommodelingmode1");
  EXPECT_FALSE(form->PolygonChartVisible);
  EXPECT_FALSE(polygons->Modeling1->menuAction()->isVisible());
  EXPECT_TRUE(form->InversionMenus1->Inverseprocedure1->menuAction()->isEnabled());
  // Each grid is back in its own parameter: the polarizability shown, the
  // resistivity kept, both as the polygon values gave them.
  for (int c = 0; c < rho.Length(); ++c)
    for (int r = 0; r < rho[c].Length(); ++r) {
      ASSERT_EQ(Section().ValueLayers[0][c][r], eta[c][r]);
      ASSERT_NE(Section().OtherValues[c][r], 77);
    }
  form->view.ParamMode = 0;
  std::swap(Section().ValueLayers[0], Section().OtherValues);

  // Entering again keeps the polygons.
  const int groups = Chart().Model.polygons.Length();
  Enter();
  EXPECT_EQ(Chart().Model.polygons.Length(), groups);
}

TEST_F(PolygonModeWindow, ForwardMatchesMeshModeAndOneInversionStepGivesEachPolygonOneValue) {
  Enter();
  AddMiddleBody(5);
  Trigger("Setvaluestobackground1");
  const ararofdoubleM cells = CopyDoubleMatrix(Section().ValueLayers[0]);
  form->SpeedButton6Click();
  std::vector<double> polygonRun;
  for (const source& record : form->data.Sources)
    for (double v : record.appCalc) polygonRun.push_back(v);
  ASSERT_FALSE(polygonRun.empty());

  Trigger("Exitfrommodelingmode1");
  Section().ValueLayers[0] = CopyDoubleMatrix(cells);
  form->flags.ModelChanged = true;
  form->SpeedButton6Click();
  std::vector<double> meshRun;
  for (const source& record : form->data.Sources)
    for (double v : record.appCalc) meshRun.push_back(v);
  ASSERT_EQ(meshRun.size(), polygonRun.size());
  for (size_t i = 0; i < meshRun.size(); ++i)
    EXPECT_NEAR(meshRun[i], polygonRun[i], 1e-9 * std::fabs(meshRun[i]));

  // One step of the inversion of the polygon values.
  Enter();
  form->inversion.IterNumb = 1;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1Click();
  const TTModelSection2d& s = Section();
  const ararofintM numbers = polygons->RasterizePolygonsToMesh();
  std::map<int, double> valueOf;
  for (int r = 0; r < numbers.Length(); ++r)
    for (int c = 0; c < numbers[r].Length(); ++c) {
      const double v = s.ValueLayers[0][c][r];
      const auto [it, first] = valueOf.try_emplace(numbers[r][c], v);
      if (!first) {
        ASSERT_NEAR(it->second, v, 1e-9 * std::fabs(v)) << "cell " << c << " " << r;
      }
    }
  ASSERT_EQ(valueOf.size(), 2u);  // the background and the body
  EXPECT_NE(valueOf[1], 5.0);     // the step moved the body's value
  // ... and the polygons took the cells' values back.
  EXPECT_NEAR(BodyParamValue(Chart().Model.polygons[1][0].params[polyparam::Resistivity]),
              valueOf[1], 1e-9 * valueOf[1]);
}

std::vector<double> CalculatedApparentValues(const Asource& sources) {
  std::vector<double> values;
  for (const source& record : sources)
    for (int j = 0; j < ReceiverCount(record); ++j) values.push_back(record.appCalc[j]);
  return values;
}

// In polarizability mode the polygons' resistivity response comes first, and the
// chargeability response is taken against it: a uniform chargeability m gives m at every
// reading whatever the bodies' resistivities, and the forward equals the mesh mode's
// forward of the same polygons put into the cells ("Set values to mesh").
TEST_F(PolygonModeWindow, AnIPForwardTakesThePolygonsResistivityFirst) {
  form->SpeedButton7->click();
  ASSERT_EQ(form->view.ParamMode, 1);
  Enter();
  AddMiddleBody(5);  // far below the mesh's resistivity
  constexpr double m = 6.0;
  Chart().Model.polygons[0][0].params[polyparam::Polarizability] = m;
  Chart().Model.polygons[1][0].params[polyparam::Polarizability] = m;
  form->SpeedButton6Click();
  const std::vector<double> uniform = CalculatedApparentValues(form->data.Sources);
  ASSERT_FALSE(uniform.empty());
  for (const double eta : uniform) ASSERT_NEAR(eta, m, 1e-9 * m);

  Chart().Model.polygons[1][0].params[polyparam::Polarizability] = 15.0;
  form->SpeedButton6Click();
  const std::vector<double> polygonRun = CalculatedApparentValues(form->data.Sources);
  EXPECT_TRUE(form->PolygonChartVisible);
  EXPECT_EQ(form->view.ParamMode, 1);

  // Both parameters of the polygons into the cells, and the mesh mode's run of them.
  Trigger("Setvaluestobackground1");
  form->SpeedButton3->click();
  ASSERT_EQ(form->view.ParamMode, 0);
  Trigger("Setvaluestobackground1");
  Trigger("Exitfrommodelingmode1");
  form->flags.ModelChanged = true;
  form->SpeedButton6Click();
  form->SpeedButton7->click();
  form->SpeedButton6Click();
  const std::vector<double> meshRun = CalculatedApparentValues(form->data.Sources);
  ASSERT_EQ(meshRun.size(), polygonRun.size());
  double largest = 0;
  for (size_t i = 0; i < meshRun.size(); ++i) {
    EXPECT_NEAR(meshRun[i], polygonRun[i], 1e-9 * std::fabs(meshRun[i])) << "reading " << i;
    largest = std::max(largest, std::fabs(meshRun[i] - m));
  }
  EXPECT_GT(largest, 0.1);  // the body shows in the response
}

// The topography commands and a MOD2D model with its mesh replace the surface the
// polygons were drawn on: the polygons go, in one undo state that brings them back.
TEST_F(PolygonModeWindow, ANewSurfaceOrMeshRemovesThePolygonsInOneUndoState) {
  Enter();
  AddMiddleBody(5);
  ASSERT_EQ(Chart().Model.polygons.Length(), 2);
  Trigger("Exitfrommodelingmode1");
  Trigger("Smoothtopo2");  // Topography > "Smooth topo"
  EXPECT_EQ(Chart().Model.polygons.Length(), 1);
  Chart().Undo();
  EXPECT_EQ(Chart().Model.polygons.Length(), 2);

  // Export the model as a MOD2D file and load it back with its mesh.
  chosenFile = (dir_ / "model.mod2d").string();
  form->SaveMOD2Dfile1Click();
  ASSERT_TRUE(fs::exists(chosenFile));
  static int filter = 0;
  filter = 3;  // "MOD2D mod&mesh"
  TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
    d.fileName = chosenFile;
    d.filterIndex = filter;
    return true;
  };
  Trigger("N1DmodelTollimar1");
  EXPECT_TRUE(messages.Messages().empty()) << messages.Messages().front();
  EXPECT_EQ(Chart().Model.polygons.Length(), 1);
  Chart().Undo();
  EXPECT_EQ(Chart().Model.polygons.Length(), 2);
}

// A new mesh from the mesh constructor: the polygon box takes its range and depth when
// the polygons fit in it, and the polygons go (in one undo state) when they do not.
TEST_F(PolygonModeWindow, ANewMeshKeepsThePolygonsThatFitIt) {
  Enter();
  const TTModelSection2d& s = Section();
  const double deep = s.ZNodes[s.ZNodes.Length() - 3];
  AddBody(s.XNodes[4], s.ZNodes[2], s.XNodes[8], deep, 5);
  Trigger("Exitfrommodelingmode1");
  static int layers = 0;
  struct KeepTool {
    bool (*kept)(QDialog&) = TMainForm::RunModelToolDialog;
    ~KeepTool() { TMainForm::RunModelToolDialog = kept; }
  } keep;
  TMainForm::RunModelToolDialog = [](QDialog& d) {
    auto* mesh = qobject_cast<TModConstr*>(&d);
    if (!mesh) return false;
    d.show();
    mesh->SpinEdit3->setValue(layers);                    // "Layers number"
    QTest::mouseClick(mesh->abcPicBtn1, Qt::LeftButton);  // "Apply"
    return d.result() == QDialog::Accepted;
  };
  const int before = s.ZNodes.Length() - 1;
  layers = before + 4;  // deeper: the body fits
  form->Newmodel2->trigger();
  ASSERT_EQ(s.ZNodes.Length(), layers + 1);
  EXPECT_EQ(Chart().Model.polygons.Length(), 2);
  double bottom = -1e300;
  for (int i = 0; i < s.XNodes.Length(); ++i) bottom = std::max(bottom, s.NodeZ(i, layers));
  EXPECT_DOUBLE_EQ(Chart().Model.box.bottom, bottom);
  EXPECT_DOUBLE_EQ(Chart().Model.box.right, s.XNodes[s.XNodes.Length() - 1]);

  layers = 3;  // far shallower than the body's bottom
  form->Newmodel2->trigger();
  ASSERT_EQ(s.ZNodes.Length(), 4);
  ASSERT_LT(s.ZNodes[3], deep);
  EXPECT_EQ(Chart().Model.polygons.Length(), 1);
  Chart().Undo();
  EXPECT_EQ(Chart().Model.polygons.Length(), 2);
}

// "Program setup" in polygon modelling counts the polygons (the frame left out).
// The menus opened as the user opens them, outer first.
void OpenMenus(QMenuBar& bar, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    QMenu* menu = bar.findChild<QMenu*>(name);
    ASSERT_NE(menu, nullptr) << name;
    emit menu->aboutToShow();
  }
}

// In polygon modelling: "Direct drawing in Surfer" is greyed with the reason (it contours
// the mesh model); "Remove all polygons" is greyed while there is no body and removes one
// that is there; "Copy pseudo colors to model" shows the data's colours in the bodies
// coloured from the scale and says how to see them when neither of its ticks is on.
TEST_F(PolygonModeWindow, ItsCommandsActOrSayWhyNot) {
  Enter();
  QMenuBar& bar = *form->menuBar();
  OpenMenus(bar, {"Options1", "ImportExport1"});
  QAction* surfer = bar.findChild<QAction*>("DrawinSurfer1");
  EXPECT_FALSE(surfer->isEnabled());
  EXPECT_NE(DisabledItemHint(*surfer).find("mesh mode"), std::string::npos);

  OpenMenus(bar, {"Modeling1"});
  QAction* remove = bar.findChild<QAction*>("Removeallpolygons1");
  EXPECT_FALSE(remove->isEnabled());
  EXPECT_NE(DisabledItemHint(*remove).find("no bodies"), std::string::npos);
  AddMiddleBody(30.0);
  OpenMenus(bar, {"Modeling1"});
  ASSERT_TRUE(remove->isEnabled());
  remove->trigger();
  EXPECT_EQ(Chart().Model.polygons.Length(), 1);
  EXPECT_TRUE(form->StatusText(7).startsWith("The polygons were removed"));

  AddMiddleBody(30.0);
  TPseudoSection2d& data = *form->PseudoSection2d1;
  ApplyPalettePreset(data.ImagePalette, 2);
  ASSERT_NE(Section().Palette.PaletteToString(), data.ImagePalette.PaletteToString());
  OpenMenus(bar, {"Options1", "Graphics1"});
  QAction* copy = bar.findChild<QAction*>("Copypseudocolorstomodel1");
  ASSERT_TRUE(copy->isEnabled()) << DisabledItemHint(*copy);
  messages.Reset();
  copy->trigger();
  EXPECT_EQ(Section().Palette.PaletteToString(), data.ImagePalette.PaletteToString());
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("Colors from ColorScale"), std::string::npos);
  // With the scale's colours the body takes the data's colour of its 30 ohm m.
  Trigger("ColorsfromColorScale1");
  ApplyPalettePreset(data.ImagePalette, 3);
  messages.Reset();
  copy->trigger();
  EXPECT_TRUE(messages.Messages().empty());
  const Polygon& body = Chart().Model.polygons[1][0];
  EXPECT_EQ(std::get<std::int32_t>(body.params[polyparam::FillColor]),
            std::int32_t{Section().ColorOfValue(30.0)});
  EXPECT_EQ(Section().Palette.PaletteToString(), data.ImagePalette.PaletteToString());
}

TEST_F(PolygonModeWindow, ProgramSetupCountsThePolygons) {
  Enter();
  AddMiddleBody(5);
  AddBody(Section().XNodes[1], Section().ZNodes[1], Section().XNodes[3], Section().ZNodes[3], 50);
  TSetupForm setup(form.get());
  setup.LoadSettings();
  setup.show();
  QTest::qWait(20);
  int points = 0;
  for (const source& s : form->data.Sources) points += ReceiverCount(s);
  EXPECT_EQ(form->StatusText(7).toStdString(), std::to_string(points) + " points,  2 polygons");
  setup.hide();
}

// "Use polygons resistivity" of the Topography menu and of the self-potential menu is
// one setting: each shows the other's tick.
TEST_F(PolygonModeWindow, UsePolygonsResistivityIsOneTickInBothMenus) {
  QAction* topography = form->DataEditMenus1->Usebackgroundresistivity1;
  QAction* selfPotential = form->SPMenus1->Usepolygonsresistivity1;
  QMenu* topographyMenu = form->menuBar()->findChild<QMenu*>("opography1");
  ASSERT_NE(topographyMenu, nullptr);
  for (const bool on : {true, false}) {
    topography->trigger();
    EXPECT_EQ(form->kept.display.ticks.Usebackgroundresistivity1, on);
    emit form->SPMenus1->Selfpotential1->aboutToShow();
    EXPECT_EQ(selfPotential->isChecked(), on);
  }
  selfPotential->trigger();
  EXPECT_TRUE(form->kept.display.ticks.Usebackgroundresistivity1);
  emit topographyMenu->aboutToShow();
  EXPECT_TRUE(topography->isChecked());
}

TEST_F(PolygonModeWindow, ToolButtonsSetTheEditModeAndZoomTogglesBack) {
  Enter();
  QToolButton* addPolygon = polygons->EditButtons[0];  // SpeedButton10, code 0
  QToolButton* moveNode = polygons->EditButtons[9];    // SpeedButton19, code 5
  addPolygon->click();
  EXPECT_EQ(Chart().EditMode, 0);
  moveNode->click();  // the first is released on the way
  EXPECT_FALSE(addPolygon->isChecked());
  EXPECT_EQ(Chart().EditMode, 5);
  moveNode->click();
  EXPECT_EQ(Chart().EditMode, -1);

  const bool zoom = Chart().ZoomEnabled;
  const platform::PanMode pan = Chart().Panning;
  const bool look = polygons->abcToolbarButton7->isChecked();
  polygons->abcToolbarButton7->click();
  EXPECT_NE(Chart().ZoomEnabled, zoom);
  EXPECT_EQ(Chart().Panning,
            Chart().ZoomEnabled ? platform::PanMode::Both : platform::PanMode::None);
  polygons->abcToolbarButton7->click();
  EXPECT_EQ(Chart().ZoomEnabled, zoom);
  EXPECT_EQ(polygons->abcToolbarButton7->isChecked(), look);
  EXPECT_EQ(Chart().Panning, pan);
}

TEST_F(PolygonModeWindow, NewDataLeaveTheModeAndTheNextEntryStartsAfresh) {
  Enter();
  AddBody(10, 2, 20, 6, 40);
  // The status bar follows the pointer in the axes' numbers.
  Chart().MouseX = 12.5;
  Chart().MouseZ = 3;
  Chart().MouseMoveModel();
  EXPECT_EQ(form->StatusText(1).toStdString(),
            FormatValue(12.5, 0, true) + " " +
                FormatValue((3 + Chart().LeftAxis().LabelOffset) * Chart().LeftAxis().LabelFactor,
                            0, true));

  form->Hosts().LeaveSpecialModes(true);
  form->Hosts().ResetModelState(true);
  EXPECT_FALSE(form->PolygonChartVisible);
  EXPECT_FALSE(polygons->abcToolWindow2->isVisible());
  Enter();
  EXPECT_EQ(Chart().Model.polygons.Length(), 1);  // the frame alone
}

TEST_F(PolygonModeWindow, TheElementToolboxMovesOntoThePolygonChart) {
  ClearWindowFactories();
  RegisterWindowFactory("Tmrkfrm", [] { return new Tmrkfrm; });
  CreateProgramWindows();
  auto* marks = qobject_cast<Tmrkfrm*>(ProgramWindow("Tmrkfrm"));
  ASSERT_NE(marks, nullptr);
  Enter();
  EXPECT_EQ(marks->BoundChart(), &Chart());
  DestroyProgramWindows();
  ClearWindowFactories();
}

TEST_F(PolygonModeWindow, AClickOnTheColourBarPicksItsValue) {
  Enter();
  TTModelSection2d& s = Section();
  s.ScaleMode = 1;
  s.ScaleMin = 1;
  s.ScaleMax = 100;
  Chart().UpdateLayout();
  const QRect plot = Chart().PlotRect();
  const int x = plot.right() + s.ColorBarOffset + s.ColorBarWidth / 2;
  // Halfway up (to the pixel): 10 on a scale from 1 to 100.
  const int middle = (plot.top() + plot.bottom()) / 2;
  Press(Qt::LeftButton, QPoint(x, middle));
  const double f = double(plot.bottom() - middle) / (plot.bottom() - plot.top());
  EXPECT_NEAR(s.CursorValue, std::pow(100.0, f), 1e-9);
  EXPECT_NEAR(s.CursorValue, 10, 10 * std::log(100.0) / plot.height());
  Press(Qt::LeftButton, QPoint(x, plot.bottom()));
  EXPECT_NEAR(s.CursorValue, 1, 1e-9);
  // Equal limits place nothing: the value stays.
  s.ScaleMax = 1;
  Press(Qt::LeftButton, QPoint(x, plot.top()));
  EXPECT_NEAR(s.CursorValue, 1, 1e-9);

  // A right click far right of the plot opens the bar's menu without four entries.
  Press(Qt::RightButton, QPoint(plot.right() + 12, plot.top() + 5));
  ASSERT_EQ(s.OpenedMenu, s.ColorBarMenu);
  EXPECT_FALSE(s.ColorBarMenu->actions()[0]->isVisible());
  EXPECT_FALSE(s.ColorBarMenu->actions()[7]->isVisible());
  s.ColorBarMenu->hide();
  EXPECT_TRUE(s.ColorBarMenu->actions()[0]->isVisible());
}

TEST_F(PolygonModeWindow, LoadPolygonsKeepsTheFileColoursUnlessTheScaleGivesThem) {
  Enter();
  AddBody(10, 2, 20, 6, 40);
  Chart().Model.polygons[1][0].params[polyparam::FillColor] = std::int32_t{0x123456};
  chosenFile = (dir_ / "model.txt").string();
  Trigger("Savepolygons1");
  const std::string saved = (dir_ / "model.plg").string();
  ASSERT_TRUE(fs::exists(saved));
  Trigger("Removeallpolygons1");
  ASSERT_EQ(Chart().Model.polygons.Length(), 1);

  for (bool fromScale : {false, true}) {
    SCOPED_TRACE(fromScale);
    form->kept.display.ticks.ColorsfromColorScale1 = fromScale;
    const int stamp = Chart().UndoRing.CurrentStamp();
    chosenFile = saved;
    Trigger("Loadpolygons1");
    ASSERT_EQ(Chart().Model.polygons.Length(), 2);
    const std::int32_t colour =
        std::get<std::int32_t>(Chart().Model.polygons[1][0].params[polyparam::FillColor]);
    EXPECT_EQ(colour, fromScale ? Section().ColorOfValue(40) : 0x123456);
    EXPECT_EQ(Chart().UndoRing.CurrentStamp(), stamp + 1);
  }
}

// Drawn with the mouse, given its values in "Body parameters", saved, removed and loaded:
// the same body comes back on its frame and the chart goes on drawing.
void PolygonModeWindow::DrawSaveRemoveLoad(const std::string& picture) {
  Enter();
  TPolygonChart& chart = Chart();
  chart.UpdateLayout();
  const auto pixel = [&](double x, double z) {
    return QPoint(qRound(chart.BottomAxis().ValueToPixel(x)),
                  qRound(chart.LeftAxis().ValueToPixel(z)));
  };
  const auto click = [&](double x, double z, Qt::MouseButton button) {
    QTest::mouseMove(&chart, pixel(x, z));
    QTest::mousePress(&chart, button, Qt::NoModifier, pixel(x, z));
    QTest::mouseRelease(&chart, button, Qt::NoModifier, pixel(x, z));
  };
  const ModelBox box = chart.Model.box;
  const double w = box.right - box.left, d = box.bottom - box.top;
  const double x0 = box.left + 0.3 * w, x1 = box.left + 0.5 * w;
  const double z0 = box.top + 0.55 * d, z1 = box.top + 0.8 * d;  // under any hill
  const auto drawBody = [&](double shift) {
    polygons->EditButtons[0]->click();  // "Add polygon"
    click(x0 + shift, z0, Qt::LeftButton);
    click(x1 + shift, z0, Qt::LeftButton);
    click(x1 + shift, z1, Qt::LeftButton);
    click(x0 + shift, z1, Qt::RightButton);
    polygons->EditButtons[0]->click();
  };
  drawBody(0);
  ASSERT_EQ(chart.Model.polygons.Length(), 2);
  aaa& drawn = chart.Model.polygons[1][0].params;
  drawn[polyparam::Resistivity] = 10.0;
  drawn[polyparam::Caption] = std::string("Clay lens");
  const PolygonChartModel before = chart.Model;

  chosenFile = (dir_ / "drawn.plg").string();
  Trigger("Savepolygons1");
  Trigger("Removeallpolygons1");
  ASSERT_EQ(chart.Model.polygons.Length(), 1);
  messages.InputNext("0");
  Trigger("Loadpolygons1");
  const PolygonChartModel& after = chart.Model;
  ASSERT_EQ(after.polygons.Length(), 2);
  ASSERT_EQ(after.polygons[1].Length(), 1);
  EXPECT_TRUE(chart.ModelReady);
  EXPECT_EQ(after.box.left, before.box.left);
  EXPECT_EQ(after.box.right, before.box.right);
  EXPECT_EQ(after.box.bottom, before.box.bottom);
  const Polygon& body = after.polygons[1][0];
  ASSERT_EQ(body.ring.Length(), before.polygons[1][0].ring.Length());
  for (int k = 0; k < body.ring.Length(); ++k) {
    const Tnode& a = after.nodes[body.ring[k]];
    const Tnode& b = before.nodes[before.polygons[1][0].ring[k]];
    EXPECT_NEAR(a.x, b.x, 1e-9 * w);
    EXPECT_NEAR(a.z, b.z, 1e-9 * d);
  }
  EXPECT_EQ(BodyParamValue(body.params[polyparam::Resistivity]), 10.0);
  EXPECT_EQ(std::get<std::string>(body.params[polyparam::Caption]), "Clay lens");
  // The frame keeps the background's values.
  EXPECT_EQ(BodyParamValue(after.polygons[0][0].params[polyparam::Resistivity]),
            BodyParamValue(before.polygons[0][0].params[polyparam::Resistivity]));
  // The chart draws the body (the frame is the background).
  EXPECT_EQ(chart.ShapeSeries->Count(), 1);
  // ... and the mouse draws a second body beside the first.
  drawBody(0.3 * w);
  EXPECT_EQ(chart.Model.polygons.Length(), 3);
  const QImage drawing = platform::RenderChartImage(chart, QSize(800, 360));
  ASSERT_TRUE(drawing.save(QString(QV_BINARY_DIR) + "/" + QString::fromStdString(picture), "PNG"));
}

TEST_F(PolygonModeWindow, ADrawnBodySavedRemovedAndLoadedComesBackEditable) {
  DrawSaveRemoveLoad("polygon_mode_reloaded.png");
}

// The same over a line with topography.
class PolygonModeOnTopography : public PolygonModeWindow {
  std::string ExampleName() const override { return "dipole_dipole_topography.qvd"; }
};

TEST_F(PolygonModeOnTopography, ADrawnBodySavedRemovedAndLoadedComesBackEditable) {
  DrawSaveRemoveLoad("polygon_mode_reloaded_topography.png");
}

// With "Colors from ColorScale" a body shows the colour bar's colour of its value, not a
// blend with the picture under it; with colours of their own the bodies let it show.
TEST_F(PolygonModeWindow, BodiesColouredFromTheScaleShowTheScalesColour) {
  TTModelSection2d& s = Section();
  for (arofdoubleM& column : s.ValueLayers[0])
    for (double& v : column) v = 1000.0;
  s.ScaleMin = 1;
  s.ScaleMax = 1000;
  form->RefreshModelView();
  Enter();
  AddMiddleBody(10);
  Trigger("ColorsfromColorScale1");
  ASSERT_TRUE(form->kept.display.ticks.ColorsfromColorScale1);
  const QSize size(800, 360);
  const QImage picture = platform::RenderChartImage(Chart(), size);
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/polygon_mode_scale_colours.png", "PNG"));
  Chart().UpdateLayout(QRect(QPoint(0, 0), size));
  const ModelBox& box = Chart().Model.box;
  const Polygon& body = Chart().Model.polygons[1][0];
  double x = 0, z = 0;
  for (int node : body.ring) {
    x += Chart().Model.nodes[node].x / body.ring.Length();
    z += Chart().Model.nodes[node].z / body.ring.Length();
  }
  ASSERT_GT(x, box.left);
  const QColor shown = picture.pixelColor(qRound(Chart().BottomAxis().ValueToPixel(x)),
                                          qRound(Chart().LeftAxis().ValueToPixel(z)) + 6);
  const std::int32_t expected = s.ColorOfValue(10);
  EXPECT_NEAR(shown.red(), expected & 0xFF, 2);
  EXPECT_NEAR(shown.green(), (expected >> 8) & 0xFF, 2);
  EXPECT_NEAR(shown.blue(), (expected >> 16) & 0xFF, 2);
  EXPECT_EQ(Chart().ShapeSeries->Transparency, 0);
  Trigger("ColorsfromColorScale1");
  EXPECT_GT(Chart().ShapeSeries->Transparency, 0);
  EXPECT_EQ(Chart().BackgroundTool->Transparency, 0);
}

TEST_F(PolygonModeWindow, TheDxfExportWritesOnlyWithUsableScales) {
  Enter();
  AddBody(10, 2, 20, 6, 40);
  const std::string dxf = (dir_ / "model.dxf").string();
  whileShown = [](QWidget& w) {
    if (auto* d = dynamic_cast<Tcadoutp*>(&w)) {
      d->Edit1->setText("0");
      d->Buttons->button(QDialogButtonBox::Ok)->click();
    }
  };
  chosenFile = dxf;
  form->TableExportMenus1->ExportmodeltoCAD1Click();
  EXPECT_FALSE(fs::exists(dxf));
  whileShown = [](QWidget& w) {
    if (auto* d = dynamic_cast<Tcadoutp*>(&w)) {
      d->Edit1->setText("1");
      d->Buttons->button(QDialogButtonBox::Ok)->click();
    }
  };
  form->TableExportMenus1->ExportmodeltoCAD1Click();
  ASSERT_TRUE(fs::exists(dxf));
  std::ifstream in(dxf);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("\npolygons\n"), std::string::npos);
  EXPECT_NE(text.str().find("\naxises\n"), std::string::npos);
}

TEST_F(PolygonModeWindow, AProjectKeepsNodesRingsAndParameters) {
  Enter();
  AddBody(10, 2, 20, 6, 40);
  AddBody(30, 3, 40, 8, 400);
  Chart().Model.polygons[2][0].params[polyparam::Caption] = std::string("clay lens");
  polygons->StoreIntoState();
  const std::vector<unsigned char> bytes = WriteProject(*form, ProjectWriteContext{});
  MainState opened;
  ProjectReadContext context;
  ReadProject(bytes.data(), bytes.size(), opened, context);
  const PolygonChartModel before = Chart().Model;
  Trigger("Removeallpolygons1");

  ASSERT_TRUE(polygons->RestorePolygonModel(opened.kept.models.polygonChart));
  const PolygonChartModel& after = Chart().Model;
  ASSERT_EQ(after.nodes.Length(), before.nodes.Length());
  for (int i = 0; i < after.nodes.Length(); ++i) {
    EXPECT_EQ(after.nodes[i].x, before.nodes[i].x);
    EXPECT_EQ(after.nodes[i].z, before.nodes[i].z);
    EXPECT_EQ(after.nodes[i].kind, before.nodes[i].kind);
  }
  ASSERT_EQ(after.polygons.Length(), 3);
  for (int g = 0; g < 3; ++g) {
    ASSERT_EQ(after.polygons[g].Length(), before.polygons[g].Length());
    const arofintM &ringAfter = after.polygons[g][0].ring, &ringBefore = before.polygons[g][0].ring;
    ASSERT_EQ(ringAfter.Length(), ringBefore.Length());
    for (int k = 0; k < ringAfter.Length(); ++k) EXPECT_EQ(ringAfter[k], ringBefore[k]);
    // Parameter 0 names the polygon's shape on the chart, which a redraw renumbers.
    aaa a = after.polygons[g][0].params, b = before.polygons[g][0].params;
    a[polyparam::Identifier] = b[polyparam::Identifier] = std::int32_t{0};
    EXPECT_EQ(PolygonParamsToText(a), PolygonParamsToText(b));
  }
  EXPECT_EQ(BodyParamValue(after.polygons[2][0].params[polyparam::Resistivity]), 400);

  // A model without its frame: the reset frame stays and the user hears why.
  PolygonModel damaged = opened.kept.models.polygonChart;
  damaged.groups[0] = PolygonGroup{};
  messages.Reset();
  EXPECT_FALSE(polygons->RestorePolygonModel(damaged));
  EXPECT_EQ(Chart().Model.polygons.Length(), 1);
  EXPECT_EQ(Chart().Model.polygons[0].Length(), 1);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("frame"), std::string::npos);
}

TEST_F(PolygonModeWindow, ThePictureShowsBodiesOverTheModelWithColourBarAndTools) {
  const MarkupTextDrawer markup;
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
  // A model that grows more resistive with depth lies under the polygons.
  TTModelSection2d& s = Section();
  for (int c = 0; c < s.ValueLayers[0].Length(); ++c)
    for (int r = 0; r < s.ValueLayers[0][c].Length(); ++r)
      s.ValueLayers[0][c][r] = 20.0 * std::pow(1.4, r) * (1 + 0.3 * std::sin(c / 3.0));
  s.ScaleMin = 10;
  s.ScaleMax = 1000;
  form->display.ModelType = 1;
  form->RefreshModelView();
  s.DrawCells();
  Enter();
  AddMiddleBody(3);
  AddBody(s.XNodes[2], s.ZNodes[2], s.XNodes[6], s.ZNodes[s.ZNodes.Length() - 3], 600);
  form->kept.display.ticks.DisplayColorScale1 = true;
  // The bodies take the scale's colours; the ground shows the model picture.
  form->kept.display.ticks.ColorsfromColorScale1 = true;
  polygons->RecolorPolygonsFromScale();
  form->kept.display.ticks.ColorsfromColorScale1 = false;
  s.CursorValue = 100;
  const QSize size(800, 360);
  const QImage chart = platform::RenderChartImage(Chart(), size);
  const QImage tools = polygons->abcToolWindow2->grab().toImage();
  QImage picture(size.width() + tools.width() + 10, std::max(size.height(), tools.height()),
                 QImage::Format_RGB32);
  picture.fill(Qt::lightGray);
  {
    QPainter p(&picture);
    p.drawImage(0, 0, chart);
    p.drawImage(size.width() + 10, 0, tools);
  }
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/polygon_mode.png", "PNG"));
  // The colour bar stands right of the plot.
  Chart().UpdateLayout(QRect(QPoint(0, 0), size));
  const QRect plot = Chart().PlotRect();
  const QColor bar = chart.pixelColor(plot.right() + s.ColorBarOffset + s.ColorBarWidth / 2,
                                      (plot.top() + plot.bottom()) / 2);
  EXPECT_NE(bar, QColor(Qt::white));
  platform::SetChartTextDrawer(plain);
}

}  // namespace
}  // namespace qv
