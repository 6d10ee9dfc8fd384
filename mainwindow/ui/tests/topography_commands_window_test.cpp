// The topography commands as a user drives them: "Import topography" opens the file
// dialog, the "Coordinates" window shows the table, the user gives its columns their
// roles and inserts the topography, and the surface changes; "Set by mouse" draws the
// surface on the model section and the topography editor takes the drawn heights.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "dataio/data_table_reader.h"
#include "dataprep/ui/topography_editor.h"
#include "mainwindow/ui/data_edit_menus.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/line_series.h"
#include "presentation/ui/rect_form.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "survey/ui/coordinates_window.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string chosenTopographyFile;
bool coordinatesShown = false;
int firstColumnRole = 1;  // "Distance"; 2 is "X"

// The user at the "Coordinates" window: the first file column is the distance (or the
// horizontal coordinate), the second the altitude, then "Insert topography".
void UserAtModalWindow(QWidget& window) {
  auto* coordinates = qobject_cast<Tcrdfrm*>(&window);
  ASSERT_NE(coordinates, nullptr) << window.metaObject()->className();
  coordinatesShown = true;
  coordinates->show();
  QTest::qWait(20);
  EXPECT_TRUE(
      coordinates->grab().save(QString(QV_BINARY_DIR) + "/topography_coordinates_window.png"));
  QComboBox* distance = coordinates->RoleBox(3);
  QComboBox* altitude = coordinates->RoleBox(4);
  ASSERT_NE(distance, nullptr);
  ASSERT_NE(altitude, nullptr);
  distance->setCurrentIndex(firstColumnRole);
  altitude->setCurrentIndex(3);  // "Alt"
  coordinates->InsertButton->trigger();
  coordinates->hide();
}

class TopographyCommandsWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    plain_ = platform::SetChartTextDrawer(&markup_);
    previousFile_ = TMainForm::ChooseTopographyFile;
    previousModal_ = TMainForm::ShowModalWindow;
    TMainForm::ChooseTopographyFile = [](TMainForm&) { return chosenTopographyFile; };
    TMainForm::ShowModalWindow = &UserAtModalWindow;
    coordinatesShown = false;
    firstColumnRole = 1;
    ClearWindowFactories();
    RegisterWindowFactory("Tcrdfrm", [] { return new Tcrdfrm; });
    RegisterWindowFactory("Ttmedfrm", [] { return new Ttmedfrm; });
    RegisterWindowFactory("Trectfrm", [] { return new Trectfrm; });
    CreateProgramWindows();
    dir_ = fs::path(QV_BINARY_DIR) / "topography_commands_window";
    fs::create_directories(dir_);
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->raw.TopoPoints.IsEmpty());  // a flat line
  }
  void TearDown() override {
    TMainForm::ChooseTopographyFile = previousFile_;
    TMainForm::ShowModalWindow = previousModal_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    platform::SetChartTextDrawer(plain_);
  }
  double SurfaceAt(double x) const { return InterpolatePairs(form->raw.TopoPoints, x); }

  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
  std::string (*previousFile_)(TMainForm&) = nullptr;
  void (*previousModal_)(QWidget&) = nullptr;
  fs::path dir_;
};

// A table of five surveyed points (distance, altitude) along the 75 m line: the surface
// becomes their line and the electrodes lie on it.
TEST_F(TopographyCommandsWindow, ImportTopographyReadsATableThroughTheCoordinatesWindow) {
  chosenTopographyFile = (dir_ / "levelling.txt").string();
  std::ofstream(chosenTopographyFile) << "dist alt\n0 120\n20 124\n40 126\n60 122\n75 121\n";
  form->DataEditMenus1->Importtopography1->trigger();
  EXPECT_TRUE(coordinatesShown);
  EXPECT_TRUE(messages.Messages().empty());
  ASSERT_GE(form->raw.TopoPoints.Length(), 5);
  EXPECT_NEAR(SurfaceAt(20), 124, 1e-9);
  EXPECT_NEAR(SurfaceAt(50), 124, 1e-9);  // between 126 at 40 m and 122 at 60 m
  // The model section follows: its surface is no longer flat.
  const TTModelSection2d& model = *form->TModelSection2d1;
  double lo = 1e300, hi = -1e300;
  for (const double z : model.SurfaceDepth) {
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  }
  EXPECT_NEAR(hi - lo, 6.0, 0.5);
  QTest::qWait(50);
  EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/topography_imported.png"));

  // A cancelled dialog changes nothing.
  const arofcomplexM before = form->raw.TopoPoints.Clone();
  chosenTopographyFile.clear();
  coordinatesShown = false;
  form->DataEditMenus1->Importtopography1->trigger();
  EXPECT_FALSE(coordinatesShown);
  EXPECT_EQ(form->raw.TopoPoints.Length(), before.Length());
}

// "Set by mouse": clicks on the model section draw the surface, a right click ends it,
// the topography editor shows the drawn heights (whole in its columns) and OK takes them.
TEST_F(TopographyCommandsWindow, SetByMouseDrawsTheSurfaceOnTheModelSection) {
  TMainForm::ShowModalWindow = previousModal_;
  // A background picture placed by its two corners (Options > Import/Export > Background
  // image > "Load image"), from 4 m to 12 m deep.
  const std::string picture = (dir_ / "section.png").string();
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(qRgb(40, 160, 60));
  ASSERT_TRUE(image.save(QString::fromStdString(picture), "PNG"));
  static std::string chosenPicture;
  static TTModelSection2d* shownSection = nullptr;
  chosenPicture = picture;
  shownSection = form->TModelSection2d1;
  struct KeepDialogs {
    bool (*file)(TMainForm&, TMainForm::ModelFileDialog&) = TMainForm::RunModelFileDialog;
    void (*modal)(QWidget&) = TMainForm::ShowModalWindow;
    ~KeepDialogs() {
      TMainForm::RunModelFileDialog = file;
      TMainForm::ShowModalWindow = modal;
    }
  } keep;
  TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
    d.fileName = chosenPicture;
    return true;
  };
  TMainForm::ShowModalWindow = [](QWidget& window) {
    auto* rect = qobject_cast<Trectfrm*>(&window);
    if (!rect) return;
    const auto shown = [](double z) {
      return QString::number(std::lround(shownSection->LeftAxis().DisplayValue(z)));
    };
    rect->Edit1->setText("0");
    rect->Edit3->setText("70");
    rect->Edit2->setText(shown(4));
    rect->Edit4->setText(shown(12));
  };
  form->menuBar()->findChild<QAction*>("Sectionfile1")->trigger();
  ASSERT_NE(form->BackgroundCorners, nullptr);
  platform::PointSeries& corners = *form->BackgroundCorners;
  ASSERT_EQ(corners.Count(), 2);
  const double pictureTop = std::min(corners.Y(0), corners.Y(1));
  const double pictureHeight = std::abs(corners.Y(1) - corners.Y(0));
  EXPECT_NEAR(pictureTop, 4, 1e-9);
  TMainForm::ShowModalWindow = previousModal_;
  form->DataEditMenus1->Setbymouse1->trigger();
  ASSERT_TRUE(form->Hosts().topoTools.MouseTopographyMode);
  EXPECT_TRUE(form->StatusText(7).startsWith("Draw the surface"));
  TTModelSection2d& model = *form->TModelSection2d1;
  ASSERT_TRUE(model.isVisible());
  auto pixel = [&](double x, double z) {
    return QPoint(static_cast<int>(model.BottomAxis().ValueToPixel(x)),
                  static_cast<int>(model.LeftAxis().ValueToPixel(z)));
  };
  // The editor the drawing opens: the user looks and presses OK.
  bool editorSeen = false;
  QTimer::singleShot(300, [&] {
    auto* editor = qobject_cast<Ttmedfrm*>(QApplication::activeModalWidget());
    if (!editor) return;
    editorSeen = true;
    const QHeaderView& header = *editor->AdvStringGrid1->horizontalHeader();
    const int column = 2;
    const QString title = editor->AdvStringGrid1->horizontalHeaderItem(column)->text();
    EXPECT_GE(header.sectionSize(column), header.fontMetrics().horizontalAdvance(title));
    EXPECT_TRUE(editor->grab().save(QString(QV_BINARY_DIR) + "/topography_editor.png"));
    editor->Button1->click();
  });
  // The user moves to each point and clicks there.
  auto click = [&](Qt::MouseButton button, double x, double z) {
    QTest::mouseMove(&model, pixel(x, z));
    QTest::mouseClick(&model, button, {}, pixel(x, z));
  };
  click(Qt::LeftButton, 5, 2);
  click(Qt::LeftButton, 37, 1);
  click(Qt::RightButton, 70, 3);
  QTest::qWait(50);
  EXPECT_TRUE(editorSeen);
  EXPECT_FALSE(form->Hosts().topoTools.MouseTopographyMode);
  EXPECT_FALSE(form->flags.BoundaryMode);
  EXPECT_TRUE(form->boundaries.Lines.IsEmpty());  // the line was the surface
  ASSERT_GE(form->raw.TopoPoints.Length(), 2);
  // Heights over the deepest drawn point: highest at the middle click.
  EXPECT_GT(SurfaceAt(37), SurfaceAt(70));
  EXPECT_GT(SurfaceAt(37), SurfaceAt(5));
  // Linear between the drawn points (the editor keeps one decimal).
  const arofcomplexM& drawn = form->Hosts().topoTools.DrawnLine;
  ASSERT_EQ(drawn.Length(), 3);
  for (const elecrec& e : form->data.Electrodes)
    EXPECT_NEAR(e.topoAtX, InterpolatePairs(drawn, e.x), 0.05 + 1e-9) << "at x = " << e.x;
  // The picture's corners keep their place on the ground: up by the highest drawn point.
  const double top = 1.0;  // the middle click, within a pixel
  EXPECT_NEAR(std::min(corners.Y(0), corners.Y(1)), pictureTop - top, 0.1);
  EXPECT_NEAR(std::abs(corners.Y(1) - corners.Y(0)), pictureHeight, 1e-9);
  QTest::qWait(50);
  EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/topography_by_mouse.png"));
}

// Surveyed points on the plane z = 100 + 0.1 x, one per electrode, with their horizontal
// coordinate: every electrode stands at its x on the plane, and the surface between
// them is the plane.
TEST_F(TopographyCommandsWindow, PointsOnAPlaneGiveEveryElectrodeItsElevation) {
  chosenTopographyFile = (dir_ / "plane.txt").string();
  std::vector<double> xs;
  {
    std::ofstream file(chosenTopographyFile);
    file << "x z\n";
    for (const elecrec& e : form->data.Electrodes) {
      xs.push_back(e.x);
      file << FormatValue(e.x, 6, false) << " " << FormatValue(100 + 0.1 * e.x, 6, false) << "\n";
    }
  }
  ASSERT_GT(xs.size(), 3u);
  firstColumnRole = 2;  // "X"
  form->DataEditMenus1->Importtopography1->trigger();
  EXPECT_TRUE(coordinatesShown);
  EXPECT_TRUE(messages.Messages().empty());
  const elecarray& el = form->data.Electrodes;
  for (int i = 0; i < el.Length(); ++i) {
    EXPECT_NEAR(el[i].x, xs[static_cast<size_t>(i)], 1e-9) << "electrode " << i;
    EXPECT_NEAR(el[i].topoAtX, 100 + 0.1 * el[i].x, 1e-9) << "electrode " << i;
  }
  const double between = (el[1].x + el[2].x) / 2;
  EXPECT_NEAR(SurfaceAt(between), 100 + 0.1 * between, 1e-9);
  QTest::qWait(50);
  EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/topography_plane.png"));
}

// A file without a line of numbers: the window is not shown, the message names the file,
// and the line stays as it was.
TEST_F(TopographyCommandsWindow, AFileWithoutNumbersChangesNothingAndSaysWhich) {
  chosenTopographyFile = (dir_ / "notes.txt").string();
  std::ofstream(chosenTopographyFile) << "levelling of the line\nsee the field book\n";
  std::vector<double> before;
  for (const elecrec& e : form->data.Electrodes) before.push_back(e.x);
  form->DataEditMenus1->Importtopography1->trigger();
  EXPECT_FALSE(coordinatesShown);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find(chosenTopographyFile), std::string::npos)
      << messages.Messages()[0];
  EXPECT_TRUE(form->raw.TopoPoints.IsEmpty());
  for (int i = 0; i < form->data.Electrodes.Length(); ++i)
    EXPECT_EQ(form->data.Electrodes[i].x, before[static_cast<size_t>(i)]);
}

// Esc while "Set by mouse" draws: the line goes, the surface stays as it was, and the
// next right click on the section is an ordinary one.
TEST_F(TopographyCommandsWindow, EscapeLeavesTheSurfaceAsItWas) {
  TMainForm::ShowModalWindow = previousModal_;
  form->DataEditMenus1->Setbymouse1->trigger();
  ASSERT_TRUE(form->Hosts().topoTools.MouseTopographyMode);
  TTModelSection2d& model = *form->TModelSection2d1;
  auto click = [&](Qt::MouseButton button, double x, double z) {
    const QPoint at(static_cast<int>(model.BottomAxis().ValueToPixel(x)),
                    static_cast<int>(model.LeftAxis().ValueToPixel(z)));
    QTest::mouseMove(&model, at);
    QTest::mouseClick(&model, button, {}, at);
  };
  click(Qt::LeftButton, 5, 2);
  click(Qt::LeftButton, 37, 1);
  model.setFocus();
  QTest::qWait(10);
  QTest::keyClick(&model, Qt::Key_Escape);
  EXPECT_FALSE(form->Hosts().topoTools.MouseTopographyMode);
  EXPECT_FALSE(form->flags.BoundaryMode);
  EXPECT_TRUE(form->boundaries.Lines.IsEmpty());
  bool editorSeen = false;
  QTimer::singleShot(300, [&] {
    if (auto* editor = qobject_cast<Ttmedfrm*>(QApplication::activeModalWidget())) {
      editorSeen = true;
      editor->reject();
    }
  });
  click(Qt::RightButton, 70, 3);
  QTest::qWait(400);
  EXPECT_FALSE(editorSeen);
  EXPECT_TRUE(form->raw.TopoPoints.IsEmpty());
}

// Over the water of an underwater survey the model section's read-out is the water's
// resistivity; over the ground, the cell's.
TEST_F(TopographyCommandsWindow, TheReadOutOverTheWaterIsTheWatersResistivity) {
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"),
            readresult::Data);
  QTest::qWait(20);
  TTModelSection2d& model = *form->TModelSection2d1;
  ASSERT_TRUE(model.isVisible());
  // A water surface 3 m below the hilltop: the flanks' foot lies under water.
  form->raw.WaterLevel = form->frame.TopographyShift - 3.0;
  form->frame.WaterSurfaceDepth = 3.0;
  form->water.WaterResistivity = 0.3;
  auto moveTo = [&](double x, double z) {
    QTest::mouseMove(&model, QPoint(static_cast<int>(model.BottomAxis().ValueToPixel(x)),
                                    static_cast<int>(model.LeftAxis().ValueToPixel(z))));
    QTest::qWait(5);
    return form->StatusText(3).toStdString();
  };
  const double ground = InterpolateXY(model.XNodes, model.SurfaceDepth, 4.0);
  ASSERT_GT(ground, 4.5);
  const std::string water = FormatValue(0.3, 1, true);
  EXPECT_EQ(moveTo(4.0, 4.0), water);   // between the water surface and the ground
  EXPECT_NE(moveTo(23.0, 5.0), water);  // in the ground under the hilltop
}

}  // namespace
}  // namespace qv
