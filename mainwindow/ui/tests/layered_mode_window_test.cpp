/*
 * Tests that switch a main window between mesh and layered mode and check what passes between the
 * section, the kept mesh grids, the constructor window, the boundary lines, layers files and the
 * velocity plot. The fixture swaps the program's model file dialog for one that hands out
 * dialogFile, so a test assigns that string before it calls a menu handler; number prompts are
 * answered by text queued in messages beforehand. WithSurvey fills the data and the model first,
 * as the way back to the mesh is refused without them. Tests copy layers or grids before changing
 * them, because the section's own arrays are what the commands rewrite.
 */
#include "platform/tests/test_paths.h"
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "dataio/readers/text_lines.h"
#include "engine/res_forward_invers.h"
#include "layered/ui/layered_settings_window.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/layered_menus.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/setup_form.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "methods/ui/srt_plot_window.h"
#include "modeltools/ui/imported_model_form.h"
#include "numeric/array_helpers.h"
#include "numeric/number_text.h"
#include "platform/private_folder.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "sections/ui/model_section.h"

// The layered mode of the main window driven as a user drives it: the two mode
// buttons, the "Layered" menu's commands, layers files through the dialogs, the import
// of a layers file and the "Seismic data" commands.
namespace qv {
namespace {

namespace fs = std::filesystem;

// Compares exactly, without a tolerance: grids that are only put aside and brought back must not
// change at all. Columns may have different lengths, so each pair is measured on its own.
bool SameGrid(const ararofdoubleM& a, const ararofdoubleM& b) {
  if (a.Length() != b.Length()) return false;
  for (int c = 0; c < a.Length(); ++c) {
    if (a[c].Length() != b[c].Length()) return false;
    for (int r = 0; r < a[c].Length(); ++r)
      if (a[c][r] != b[c][r]) return false;
  }
  return true;
}

// Equal to the 15 digits the layers file keeps.
bool Near(double a, double b) {
  // The tolerance is relative above 1 and absolute below: 600 may be off by 6e-10, 0.5 by 1e-12.
  return std::fabs(a - b) <= 1e-12 * std::max(1.0, std::fabs(b));
}

// Compares the boundary nodes and the first value set of each layer. Further sets in Values are
// not looked at, so a difference there goes unnoticed.
bool SameLayers(const alayers& a, const alayers& b) {
  if (a.Length() != b.Length()) return false;
  for (int l = 0; l < a.Length(); ++l) {
    // The sizes come first because the loops below index b with the bounds of a.
    if (a[l].Boundary.Length() != b[l].Boundary.Length() ||
        a[l].Values[0].Length() != b[l].Values[0].Length())
      return false;
    for (int j = 0; j < a[l].Boundary.Length(); ++j)
      if (!Near(a[l].Boundary[j].re, b[l].Boundary[j].re) ||
          !Near(a[l].Boundary[j].im, b[l].Boundary[j].im))
        return false;
    for (int k = 0; k < a[l].Values[0].Length(); ++k)
      if (!Near(a[l].Values[0][k], b[l].Values[0][k])) return false;
  }
  return true;
}

class LayeredModeTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    Create();
    form->resize(1100, 900);
    form->show();
    // The dialog hook is a static of TMainForm shared by the whole test program, so the old one is
    // kept for TearDown.
    previousDialog = TMainForm::RunModelFileDialog;
    // A plain function pointer cannot hold captured state, which is why the path travels through
    // the static dialogFile. An empty path acts as a cancelled dialog.
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = dialogFile;
      return !dialogFile.empty();
    };
    dialogFile.clear();
    // A folder named after the test keeps the tests from meeting in each other's files. TearDown
    // leaves it in place, so the next run has to empty it before use.
    dir = fs::temp_directory_path() /
          (std::string("qv_layered_mode_") +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    TMainForm::RunModelFileDialog = previousDialog;
    MainFormTest::TearDown();
  }
  // Fills the window directly instead of opening a file, so HasModel is set by hand before the
  // views are drawn.
  void WithSurvey() {
    testing::FillSurvey(*form);
    testing::FillModel(*form->TModelSection2d1);
    form->flags.HasModel = true;
    form->DrawData(true);
    form->DrawData(false);
    form->RefreshModelView();
  }
  TLayeredMenus& menus() { return *form->LayeredMenus1; }
  TTModelSection2d& section() { return *form->TModelSection2d1; }
  void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // Exactly one of the mode buttons is down.
  void ExpectFlat(bool layered) {
    // The argument is the mode expected: SpeedButton21 stands for the mesh, SpeedButton22 for the
    // layers. Checking both also catches a state with two buttons down or none.
    EXPECT_EQ(menus().SpeedButton21->isChecked(), !layered);
    EXPECT_EQ(menus().SpeedButton22->isChecked(), layered);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const fs::path p = dir / name;
    // Binary mode keeps "\n" as one byte on every platform. The temporary stream closes at the end
    // of the statement, so the file is complete before its path is returned.
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }

  static inline std::string dialogFile;
  bool (*previousDialog)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
  fs::path dir;
};

// Going to the layers puts both mesh grids aside and going back by the button restores them, while
// a reset of the model state leaves layered mode without restoring anything.
TEST_F(LayeredModeTest, SwitchingKeepsTheMeshGridsOfBothParameters) {
  WithSurvey();
  TTModelSection2d& s = section();
  form->raw.HasIP = true;
  form->view.ParamMode = 1;  // the section shows polarizability, resistivity is the other grid
  s.HasOtherParameter = true;
  s.OtherValues = CopyDoubleMatrix(s.ValueLayers[0]);
  // Makes the second grid differ from the shown one, 100 becoming 7.1 for example, so that mixing
  // up the two parameters would fail the comparisons below.
  for (auto& column : s.OtherValues)
    for (double& v : column) v = 7.0 + v / 1000;
  const ararofdoubleM eta = CopyDoubleMatrix(s.ValueLayers[0]);
  const ararofdoubleM rho = CopyDoubleMatrix(s.OtherValues);
  const int viewKind = form->display.ModelType;
  ExpectFlat(false);

  Click(menus().SpeedButton22);
  ExpectFlat(true);
  EXPECT_TRUE(s.LayeredMode);
  EXPECT_TRUE(menus().Layered1->menuAction()->isVisible());
  EXPECT_FALSE(BarMenu(form->menuBar(), "Model1", "Model")->menuAction()->isEnabled());
  EXPECT_EQ(s.Title.text, "Polarizability layered-section");
  EXPECT_EQ(s.Layers.Length(), 3);
  // With ParamMode 1 the shown grid is kept as PolygonEta and the other one as PolygonRho.
  EXPECT_TRUE(SameGrid(form->kept.PolygonEta, eta));
  EXPECT_TRUE(SameGrid(form->kept.PolygonRho, rho));

  // Marks written to the section while in layered mode. They must be gone after the switch back,
  // which shows that the grids come from the kept copies and not from what the section holds.
  s.ValueLayers[0][0][0] = 999.0;
  s.OtherValues[1][1] = 999.0;
  Click(menus().SpeedButton21);
  ExpectFlat(false);
  EXPECT_FALSE(s.LayeredMode);
  EXPECT_FALSE(menus().Layered1->menuAction()->isVisible());
  EXPECT_TRUE(BarMenu(form->menuBar(), "Model1", "Model")->menuAction()->isEnabled());
  EXPECT_TRUE(SameGrid(s.ValueLayers[0], eta));
  EXPECT_TRUE(SameGrid(s.OtherValues, rho));
  EXPECT_EQ(form->display.ModelType, viewKind);
  EXPECT_EQ(s.Title.text, "Polarizability block-section");

  // Switched off by a new data set: the grids it brought and the view stay.
  Click(menus().SpeedButton22);
  // This mark, unlike the 999 above, has to survive: it plays the part of a value the new data set
  // brought, and restoring the kept grid over it would lose that data.
  s.ValueLayers[0][2][2] = 555.0;
  const int layeredView = form->display.ModelType;
  form->Hosts().ResetModelState(false);
  ExpectFlat(false);
  EXPECT_FALSE(s.LayeredMode);
  EXPECT_TRUE(s.Layers.IsEmpty());
  EXPECT_EQ(s.ValueLayers[0][2][2], 555.0);
  EXPECT_EQ(form->display.ModelType, layeredView);
  EXPECT_TRUE(s.SmoothMode);
}

// Layered > "Model constructor" shows the layered "Settings" window: a thickness factor
// of 1.5 and "Build" there give the section layers each 1.5 times thicker than the one
// above; undo brings back the layers before, in the section and in the window alike;
// "Program setup" counts the layered model's boundary nodes.
TEST_F(LayeredModeTest, TheModelConstructorBuildsLayersAndUndoBringsBackBoth) {
  WithSurvey();
  Click(menus().SpeedButton22);
  const alayers before = CopyLayers(section().Layers);
  ASSERT_EQ(before.Length(), 3);
  // Static because the hook below cannot capture, and cleared separately because the initializer
  // runs only once even if the test is repeated in one process.
  static bool shown = false;
  shown = false;
  // Puts the tool dialog hook back in its destructor, so it is restored even when a failed ASSERT
  // leaves the test early. The member reads the old hook on construction, so the object has to
  // exist before the hook is replaced.
  struct KeepTool {
    bool (*kept)(QDialog&) = TMainForm::RunModelToolDialog;
    ~KeepTool() { TMainForm::RunModelToolDialog = kept; }
  } keep;
  TMainForm::RunModelToolDialog = [](QDialog& dialog) {
    auto* window = qobject_cast<Tkmpvset*>(&dialog);
    // Another tool dialog is turned away as cancelled, and the check of shown then fails.
    if (!window) return false;
    shown = true;
    window->show();
    QTest::qWait(20);
    window->Edit2->setText("1.5");                            // "  Thickness factor"
    QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);  // "Build"
    QTest::qWait(20);
    EXPECT_TRUE(window->grab().save(QString(QV_BINARY_DIR) + "/layered_model_constructor.png"));
    window->hide();  // closed by its close box
    // The answer is the one for a dialog that was not accepted. The new layers must reach the
    // section all the same, since "Build" applies them at once.
    return false;
  };
  menus().Modelconstructor1->trigger();
  EXPECT_TRUE(shown);
  const alayers& built = section().Layers;
  ASSERT_EQ(built.Length(), 3);
  EXPECT_FALSE(SameLayers(built, before));
  // Three boundaries give two thicknesses, as the last layer has no lower boundary. Boundaries at
  // 0, 2 and 5 would pass: the first is 2 thick, the second 3, which is 1.5 times 2.
  for (int j = 0; j < built[0].Boundary.Length(); ++j) {
    const double first = built[1].Boundary[j].im - built[0].Boundary[j].im;
    const double second = built[2].Boundary[j].im - built[1].Boundary[j].im;
    EXPECT_NEAR(second, 1.5 * first, 1e-9 * second) << "node " << j;
  }
  // The constructor holds a model of its own, so it is compared with the section after each step:
  // build, undo and redo.
  EXPECT_TRUE(SameLayers(menus().Constructor().Model.Layers, built));
  QTest::qWait(20);
  EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/layered_model_constructed.png"));

  QTest::mouseClick(form->InversionMenus1->SpeedButton8, Qt::LeftButton);  // undo
  EXPECT_TRUE(SameLayers(section().Layers, before));
  EXPECT_TRUE(SameLayers(menus().Constructor().Model.Layers, section().Layers));
  // The same button serves both ways, the left mouse button for undo and the right one for redo.
  QTest::mouseClick(form->InversionMenus1->SpeedButton8, Qt::RightButton);  // redo
  EXPECT_FALSE(SameLayers(section().Layers, before));
  EXPECT_TRUE(SameLayers(menus().Constructor().Model.Layers, section().Layers));

  TSetupForm setup(form.get());
  setup.LoadSettings();
  setup.show();
  QTest::qWait(20);
  // The expected text is counted afresh from the model: the nodes of every layer's boundary, the
  // top one included, and the receivers of every source.
  int nodes = 0;
  for (const layer& l : section().Layers) nodes += l.Boundary.Length();
  int points = 0;
  for (const source& s : form->data.Sources) points += ReceiverCount(s);
  EXPECT_EQ(form->StatusText(7).toStdString(),
            std::to_string(points) + " points,  " + std::to_string(nodes) + " nodes");
  setup.hide();
}

// Without a survey there is no mesh to go back to. The refused click must also leave the buttons
// as they were, or they would contradict the mode the section is still in.
TEST_F(LayeredModeTest, MeshModeWithoutSurveyDoesNothing) {
  Click(menus().SpeedButton22);
  ExpectFlat(true);
  Click(menus().SpeedButton21);
  ExpectFlat(true);
  EXPECT_TRUE(section().LayeredMode);
  EXPECT_TRUE(menus().Layered1->menuAction()->isVisible());
}

TEST_F(LayeredModeTest, BoundariesBecomeAprioriLinesAndSavedMeshValuesStay) {
  WithSurvey();
  Click(menus().SpeedButton22);
  const alayers& layers = section().Layers;
  ASSERT_EQ(layers.Length(), 3);
  menus().Setboundariesasapriori1Click();
  // Three layers give two lines, as the top boundary of the first layer does not lie between
  // layers. Layer l therefore ends up in line l - 1.
  ASSERT_EQ(form->boundaries.Lines.Length(), 2);
  EXPECT_EQ(form->BoundaryMenus1->BoundaryLines.size(), 2u);
  for (int l = 1; l < 3; ++l) {
    const arofcomplexM& points = form->boundaries.Lines[l - 1].points;
    ASSERT_EQ(points.Length(), layers[l].Boundary.Length());
    for (int j = 0; j < points.Length(); ++j) {
      EXPECT_EQ(points[j].re, layers[l].Boundary[j].re);
      EXPECT_EQ(points[j].im, layers[l].Boundary[j].im);
    }
  }

  // The built layers all carry the start resistivity: so does every cell after "Save to
  // mesh", and leaving layered mode keeps it.
  const double start = menus().Constructor().Model.Context.StartResistivity;
  // Leaving layered mode normally brings back the mesh from before. Values saved to the mesh have
  // to win over that copy, which the checks after the switch show.
  menus().Savetomesh1Click();
  Click(menus().SpeedButton21);
  for (const auto& column : section().ValueLayers[0])
    for (double v : column) EXPECT_DOUBLE_EQ(v, start);
}

TEST_F(LayeredModeTest, LayersFilesRoundTripAndDamagedFilesChangeNothing) {
  WithSurvey();
  Click(menus().SpeedButton22);
  // A model worth keeping: values that differ by layer.
  for (int l = 0; l < section().Layers.Length(); ++l)
    for (double& v : section().Layers[l].Values[0]) v = 10.0 * (l + 1);
  const alayers saved = CopyLayers(section().Layers);
  // The name is given with another extension on purpose: the command writes model.lay, which is
  // the file read back below.
  dialogFile = (dir / "model.txt").string();
  menus().Savelayers1Click();
  const std::string file = (dir / "model.lay").string();
  const auto lines = ReadTextLines(file);
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)[0], "VeskLayers data ver 1.0");

  // Spoils the second layer, whose value was 20, so that the comparison after loading can pass
  // only if the file was really read.
  for (double& v : section().Layers[1].Values[0]) v = 1.0;
  dialogFile = file;
  // Answers the prompt for the shift. It has to be queued before the command runs, since the
  // handler asks while it loads; "0" leaves the positions as saved.
  messages.InputNext("0");
  menus().Loadlayers1Click();
  EXPECT_TRUE(SameLayers(section().Layers, saved));

  const std::string head = "VeskLayers data ver 1.0\nQuarvelin\nunits: m\n";
  const std::string bound1 = "bound1\n0 20 \n0 0 \nrho 5\nMinMax: 1 2\n";
  // In a good file n nodes go with n - 1 values, as "0 10 20" with "300 400" in the import test.
  // These texts break that or another rule: a layer count far beyond the content, three nodes with
  // one value, a parameter without values, a missing parameter, and a single layer.
  const std::string hostile[] = {
      head + "NumLay: 1000000000\nMinMaxX: 0 20\n" + bound1,
      head + "NumLay: 2\nMinMaxX: 0 20\n" + bound1 +
          "bound2\n0 10 20 \n3 3 \nMinMax: 1 5\nrho 7\nMinMax: 1 2\n",
      head + "NumLay: 2\nMinMaxX: 0 20\n" + bound1 +
          "bound2\n0 20 \n3 3 \nMinMax: 1 5\nrho \nMinMax: 1 2\n",
      head + "NumLay: 2\nMinMaxX: 0 20\n" + bound1 + "bound2\n0 20 \n",
      head + "NumLay: 1\nMinMaxX: 0 20\n" + bound1,  // one layer: no boundary to place
  };
  for (const std::string& text : hostile) {
    SCOPED_TRACE(text);
    // Clears the messages of the round before, so that the last message belongs to this text.
    messages.Reset();
    dialogFile = Write("bad.lay", text);
    messages.InputNext("0");
    menus().Loadlayers1Click();
    ASSERT_FALSE(messages.Messages().empty());
    EXPECT_NE(messages.Messages().back().find("bad.lay"), std::string::npos)
        << messages.Messages().back();
    // The first boundary is well formed in each text, so this also shows that the part read before
    // the damage does not reach the section.
    EXPECT_TRUE(SameLayers(section().Layers, saved));
  }

  // A shift that is no number is refused, not applied.
  messages.Reset();
  // The good file again, so that only the shift can be the reason for the refusal.
  dialogFile = file;
  messages.InputNext("abc");
  menus().Loadlayers1Click();
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("not a number"), std::string::npos);
  EXPECT_TRUE(SameLayers(section().Layers, saved));
}

TEST_F(LayeredModeTest, ImportOpensOneViewPerParameter) {
  WithSurvey();
  // Two layers with two parameters, vp and vs. Both counts are 2, so it is the labels checked
  // below that prove there is a view for each parameter and not for each layer.
  const std::string text =
      "VeskLayers data ver 1.0\nQuarvelin\nunits: m\nNumLay: 2\n"
      "MinMaxX: 0 20 logbottom: 6 topo_shift: 5 geocoord:\n"
      "bound1\n0 10 20 \n0 0 0 \nvp 300 400\nMinMax: 100 5000\nvs 150 200\nMinMax: 50 3000\n"
      "bound2\n0 10 20 \n2 3 2 \nMinMax: 1 5\nvp 900 1000\nMinMax: 100 5000\nvs 450 500\nMinMax: "
      "50 3000\n";
  menus().LoadLayersAsImport(Write("seis.lay", text));
  ASSERT_EQ(form->ImportedModelWindows.size(), 2u);
  std::vector<std::string> labels;
  // The list holds guarded pointers, which turn null when a window is destroyed, hence the ASSERT
  // before the window is used.
  for (const QPointer<QWidget>& w : form->ImportedModelWindows) {
    auto* window = qobject_cast<TImpform*>(w.data());
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "seis.lay");
    labels.push_back(window->TModelSection2d1->ColorBarTitle);
    EXPECT_EQ(window->TModelSection2d1->Layers.Length(), 2);
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"<font name=arial>vp<font name=arial size=-3>m",
                                              "<font name=arial>vs<font name=arial size=-3>m"}));
  // The views take the main section's axes, with the file's shift for the elevations,
  // and follow its zoom and its zoom undo.
  auto* first = qobject_cast<TImpform*>(form->ImportedModelWindows[0].data());
  TTModelSection2d& view = *first->TModelSection2d1;
  // Reads the axes anew at each call, so the same check serves before the zoom, after it and after
  // the undo.
  const auto sameAxes = [&] {
    for (const auto& [a, b] : {std::pair{&view.BottomAxis(), &section().BottomAxis()},
                               std::pair{&view.LeftAxis(), &section().LeftAxis()}}) {
      EXPECT_DOUBLE_EQ(a->Minimum(), b->Minimum());
      EXPECT_DOUBLE_EQ(a->Maximum(), b->Maximum());
    }
  };
  sameAxes();
  // The topo_shift of 5 goes into the labels only. The range of the axis stays that of the main
  // section, which is why sameAxes holds in spite of the shift.
  EXPECT_EQ(view.LeftAxis().LabelOffset, 5.0);
  const double wholeMax = section().BottomAxis().Maximum();
  const QRect plot = section().PlotRect();
  // Zooms to the upper left quarter of the plot, half its width by half its height.
  section().ZoomToPixelRect(
      QRectF(plot.left(), plot.top(), plot.width() / 2.0, plot.height() / 2.0));
  // Makes sure the zoom took effect; otherwise equal axes would prove nothing.
  ASSERT_LT(section().BottomAxis().Maximum(), wholeMax);
  sameAxes();
  section().UndoZoom();
  // The undo is allowed to miss the old limit by one percent, 0.2 for a limit of 20.
  EXPECT_NEAR(view.BottomAxis().Maximum(), wholeMax, 0.01 * wholeMax);
  sameAxes();
  first->resize(700, 400);
  first->grab().toImage().save(QString(QV_BINARY_DIR) + "/layers_import.png");

  // A damaged file opens nothing.
  form->FreeImportedModelWindows();
  messages.Reset();
  menus().LoadLayersAsImport(Write("short.lay",
                                   "VeskLayers data ver 1.0\nQ\nunits: m\nNumLay: 2\n"
                                   "MinMaxX: 0 20 logbottom: 6 topo_shift: 0\n"
                                   "bound1\n0 10 20 \n0 0 \n"));
  EXPECT_TRUE(form->ImportedModelWindows.empty());
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("short.lay"), std::string::npos);
}

TEST_F(LayeredModeTest, SeismicPicksLoadAndShowTheSrtPlot) {
  WithSurvey();
  // Nothing without observed data.
  form->flags.HasData = false;
  // A source at 10 with three picks and a depth of 1.5, followed by a source line "5 2" that has
  // no picks after it and adds no rows to the table.
  dialogFile = Write("line.vs", "picks\nsx n sz\n10 3 1.5\n2 4.0\n4 3.0\n18 4.5\n5 2\n");
  menus().Loaddata2Click();
  EXPECT_FALSE(form->flags.HasSRT);
  form->flags.HasData = true;

  menus().Loaddata2Click();
  const auto table = ReadTextLines((fs::path(platform::PrivateFolder()) / "tmp.st").string());
  ASSERT_TRUE(table);
  // One leading line and one row for each of the three picks; the loop starts at 1 to pass over
  // the first line.
  ASSERT_EQ(table->size(), 4u);
  for (int i = 1; i <= 3; ++i) {
    const arofdoubleM row = SplitToDoubles((*table)[i], 0);
    ASSERT_EQ(row.Length(), 4);
    EXPECT_EQ(row[0], 10.0);
    // The depth of the source changes its sign on the way into the table: 1.5 becomes -1.5.
    EXPECT_EQ(row[1], -1.5);
  }
  ASSERT_TRUE(form->flags.HasSRT);
  // The velocities of a mesh joint run, 10 columns by 4 rows as the model's cells.
  ararofdoubleM velocity(10);
  for (int c = 0; c < 10; ++c) {
    velocity[c] = arofdoubleM(4);
    // Each cell gets a value that tells its place: column 2, row 1 holds 500 + 200 + 400 = 1100.
    for (int r = 0; r < 4; ++r) velocity[c][r] = 500.0 + 100.0 * c + 400.0 * r;
  }
  form->ForwardInvers->VelocityGrid = velocity;
  menus().ShowSRTplot1Click();
  menus().Seismic1Click();
  EXPECT_TRUE(menus().Loaddata2->isChecked());
  Tseisfrm& window = menus().SeismicWindow();
  EXPECT_TRUE(window.isVisible());
  const QList<int> meshSizes = window.abcBiSplit1->sizes();
  ASSERT_EQ(meshSizes.size(), 2);
  // The two panes share the height equally in mesh mode; 2 pixels are allowed for rounding.
  EXPECT_NEAR(meshSizes[0], meshSizes[1], 2);
  // The plot must keep the limits of the section instead of fitting its own data, so that
  // positions in the two windows correspond.
  EXPECT_FALSE(window.Chart1->BottomAxis().Automatic());
  EXPECT_EQ(window.Chart1->BottomAxis().Minimum(), section().BottomAxis().Minimum());
  EXPECT_EQ(window.Chart1->BottomAxis().Maximum(), section().BottomAxis().Maximum());
  EXPECT_EQ(window.PseudoSection2d1->Title.text, "Velocity contour-section");
  window.resize(700, 400);
  window.grab().toImage().save(QString(QV_BINARY_DIR) + "/layered_srt_plot.png");

  Click(menus().SpeedButton22);
  menus().ShowSRTplot1Click();
  // In layered mode the second pane is folded away to nothing.
  EXPECT_EQ(window.abcBiSplit1->sizes()[1], 0);

  // The weight: a number is taken, other text keeps the weight and says so.
  messages.Reset();
  messages.InputNext("2.5");
  menus().SetweightofSRT1Click();
  EXPECT_EQ(form->joint.WeightSRT, 2.5);
  // The single message counted below covers both prompts, so it also shows that the valid 2.5 was
  // taken without one.
  messages.InputNext("heavy");
  menus().SetweightofSRT1Click();
  EXPECT_EQ(form->joint.WeightSRT, 2.5);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("heavy"), std::string::npos);
}

// Makes a picture to be looked at; the number of layers is all that is checked.
TEST_F(LayeredModeTest, LayeredModePicture) {
  WithSurvey();
  Click(menus().SpeedButton22);
  const double values[3] = {30.0, 150.0, 600.0};
  for (int l = 0; l < section().Layers.Length(); ++l)
    for (double& v : section().Layers[l].Values[0]) v = values[l];
  form->kept.display.ticks.Drawlabels1 = true;
  // The values were written straight into the layers, so the section is told to draw its image
  // again before the window is grabbed.
  section().RepaintImage();
  QTest::qWait(50);
  ASSERT_EQ(section().Layers.Length(), 3);
  form->grab().toImage().save(QString(QV_BINARY_DIR) + "/layered_mode.png");
}

}  // namespace
}  // namespace qv
