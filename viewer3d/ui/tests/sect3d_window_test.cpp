#include "platform/tests/test_paths.h"
#include "viewer3d/ui/sect3d_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygonF>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <cmath>
#include <fstream>

#include "dataio/readers/text_lines.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "platform/ui/string_grid.h"
#include "presentation/ui/chart_preview.h"
#include "presentation/ui/preview_page.h"
#include "sections/ui/palette_editor.h"
#include "state/kept_display.h"
#include "viewer3d/tests/viewer_fixture.h"
#include "viewer3d/ui/scene_painter.h"
#include "viewer3d/ui/video_window.h"
#include "viewer3d/ui/view3d_options.h"
#include "viewer3d/ui/view3d_page.h"
#include "viewer3d/viewer_main_link.h"

namespace qv {
namespace {

using testing_viewer::SmallModel;
using testing_viewer::TestFolder;
using testing_viewer::WriteModel;

// A viewer opened on the small model as the current line (0,0)-(20,0), with two model
// files on lines north of it; `at` moves all three (onto map coordinates, say).
struct ViewerFixture {
  Viewer3DState kept;
  Tsect3dfrm window{kept};
  std::vector<QString> messages, questions;
  bool answer = false;  // to every question
  std::string fileA, fileB;

  explicit ViewerFixture(const std::filesystem::path& dir, PlanPoint at = {}) {
    window.Inform = [this](const QString& m) { messages.push_back(m); };
    window.Ask = [this](const QString& q) {
      questions.push_back(q);
      return answer;
    };
    Mod2dModel a = SmallModel();
    a.GeoCoords = arofcomplexM{{at.x + 0.0, at.y + 15.0}, {at.x + 25.0, at.y + 30.0}};
    Mod2dModel b = SmallModel();
    b.GeoCoords = arofcomplexM{{at.x + 5.0, at.y + 40.0}, {at.x + 5.0, at.y + 60.0}};
    fileA = WriteModel(dir / "a.mod2d", a);
    fileB = WriteModel(dir / "b.mod2d", b);
    CurrentLineInput input;
    input.XNodes = {0, 10, 20};
    input.ZNodes = {0, 5, 15};
    input.Values = {CellGrid{{10, 100}, {1000, 10}}};
    input.GeoCoords = {{at.x, at.y}, {at.x + 20, at.y}};
    input.ModelFiles = {fileA, fileB};
    std::vector<std::string> notes;
    FillCurrentLine(window.Scene, input, notes);
    EXPECT_TRUE(notes.empty());
    window.FillTable();
  }
  QString Cell(int row, int column) const {
    return platform::GridCellText(*window.AdvStringGrid1, row, column);
  }
};

TEST(ViewerWindow, PlanShowsEveryLineTheSelectedRed) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  ASSERT_EQ(f.window.AdvStringGrid1->rowCount(), 3);
  EXPECT_EQ(f.Cell(0, 1), "Current line");
  EXPECT_EQ(f.Cell(1, 1), "a.mod2d");
  EXPECT_EQ(f.Cell(2, 2), "5");
  f.window.AdvStringGrid1->setCurrentCell(1, 2);
  f.window.DrawLinesPlan();
  const platform::LineSeries& s = *f.window.Series1;
  ASSERT_EQ(s.Count(), 9);  // three lines of two points, each closed by a point of no colour
  EXPECT_EQ(s.PointColor(0), platform::kBlack);
  EXPECT_EQ(s.PointColor(3), platform::kRed);
  EXPECT_EQ(s.PointColor(5), platform::kColorNone);
  f.window.resize(900, 560);
  const QString png =
      QString::fromStdString((std::filesystem::path(QV_BINARY_DIR) / "viewer-plan.png").string());
  ASSERT_TRUE(platform::SaveChartImage(*f.window.Chart1, png, QSize(600, 500)));
  // The slice through the three sections at 2.5 below the ground.
  f.window.SetSliceDepthText("2.5");
  EXPECT_FALSE(f.window.Scene.Rows[0].Cells.empty());
  EXPECT_EQ(f.kept.Edit1, "2.5");
}

// The slice's triangles on the plan, grey by value (dark low, light high), with the
// sections' lines over them: a picture to look at, drawn from the slice row as it is.
void WriteSlicePicture(const ViewerScene& scene, const QString& file) {
  const fdata& slice = scene.Rows[0];
  QImage image(600, 500, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const SceneExtents& e = scene.Extents;
  const double scale = std::min(560 / (e.XMax - e.XMin), 460 / (e.YMax - e.YMin));
  auto at = [&](double x, double y) {
    return QPointF(20 + (x - e.XMin) * scale, 480 - (y - e.YMin) * scale);
  };
  double lo = 1e300, hi = -1e300;
  for (size_t k = 1; k + 3 < slice.Nodes.size(); ++k)
    lo = std::min(lo, slice.Nodes[k].NodeValue), hi = std::max(hi, slice.Nodes[k].NodeValue);
  for (const auto& face : slice.Cells) {
    QPolygonF polygon;
    double value = 0;
    for (int i : face) {
      polygon << at(slice.Nodes[i].NodeX, slice.Nodes[i].NodeY);
      value += std::log(slice.Nodes[i].NodeValue) / face.size();
    }
    const int grey = static_cast<int>(40 + 200 * (value - std::log(lo)) /
                                               std::max(1e-9, std::log(hi) - std::log(lo)));
    painter.setBrush(QColor(grey, grey, grey));
    painter.setPen(QPen(Qt::blue, 1));
    painter.drawPolygon(polygon);
  }
  painter.setPen(QPen(Qt::red, 3));
  for (size_t r = 1; r < scene.Rows.size(); ++r)
    painter.drawLine(at(scene.Rows[r].Line.front().x, scene.Rows[r].Line.front().y),
                     at(scene.Rows[r].Line.back().x, scene.Rows[r].Line.back().y));
  painter.end();
  image.save(file);
}

TEST(ViewerWindow, SliceThroughThreeSections) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  f.window.SetSliceDepthText("2.5");
  const fdata& slice = f.window.Scene.Rows[0];
  ASSERT_EQ(slice.Nodes.size(),
            1u + 9u + 3u);  // three columns of each section, the enclosing triangle
  // 2.5 below the ground lies in the upper cells: the top nodes' values, each section
  // alike (all are the small model).
  for (size_t k = 1; k <= 9; ++k) EXPECT_GT(slice.Nodes[k].NodeValue, 9.99);
  // The window takes input again and its progress panel is empty.
  EXPECT_TRUE(f.window.isEnabled());
  EXPECT_TRUE(f.window.StatusPanel1->text().isEmpty());
  WriteSlicePicture(
      f.window.Scene,
      QString::fromStdString((std::filesystem::path(QV_BINARY_DIR) / "viewer-slice.png").string()));
}

TEST(ViewerWindow, TableEditsAndPaste) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  EXPECT_FALSE(f.window.CellValidate(2, 1, "abc"));
  EXPECT_FALSE(f.window.CellValidate(4, 0, "0"));  // the current line's end onto its start
  EXPECT_DOUBLE_EQ(f.window.Scene.Rows[1].Line.back().x, 20.0);
  ASSERT_TRUE(f.window.CellValidate(4, 1, "30"));
  EXPECT_DOUBLE_EQ(f.window.Scene.Rows[2].Line.back().x, 30.0);
  EXPECT_NEAR(f.window.Scene.Rows[2].Nodes.back().NodeX, 30.0, 1e-9);  // rebuilt

  // Paste a block over row a: only the differing cell changes, text is put back.
  f.window.AdvStringGrid1->setCurrentCell(1, 2);
  f.window.PasteIntoTable("0\t15\t30\tabc\n");
  EXPECT_DOUBLE_EQ(f.window.Scene.Rows[2].Line.back().y, 30.0);
  EXPECT_EQ(f.Cell(1, 5), "30");
  f.window.PasteIntoTable("1\t15\n");
  EXPECT_DOUBLE_EQ(f.window.Scene.Rows[2].Line.front().x, 1.0);
  EXPECT_DOUBLE_EQ(f.window.Scene.Rows[3].Line.front().x, 5.0);  // the next row untouched
  EXPECT_EQ(f.window.CopyFromTable(), "1");

  // The current line stays; the last model row goes.
  f.window.AdvStringGrid1->setCurrentCell(0, 1);
  f.window.RemoveCurrentRow();
  EXPECT_EQ(f.window.Scene.Rows.size(), 4u);
  f.window.AdvStringGrid1->setCurrentCell(2, 1);
  f.window.RemoveCurrentRow();
  EXPECT_EQ(f.window.Scene.Rows.size(), 3u);
  EXPECT_EQ(f.window.AdvStringGrid1->rowCount(), 2);
}

TEST(ViewerWindow, ClosingWritesTheLinesIntoTheModelFiles) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  // c has no geocoord line: right-click loads it into a new row along X.
  const std::string fileC = WriteModel(dir / "c.mod2d", SmallModel());
  const auto beforeC = *ReadTextLines(fileC);
  const auto beforeB = *ReadTextLines(f.fileB);
  f.window.PickModelFile = [&] { return QString::fromStdString(fileC); };
  ASSERT_TRUE(f.window.LoadModelIntoRow(3, fileC));
  EXPECT_EQ(f.Cell(3, 1), "c.mod2d");
  ASSERT_TRUE(f.window.CellValidate(3, 3, "16"));
  f.window.close();
  const auto c = *ReadTextLines(fileC);
  ASSERT_EQ(c.size(), beforeC.size() + 1);
  EXPECT_EQ(c[0], "geocoord 0 16 20 0");
  EXPECT_TRUE(std::equal(beforeC.begin(), beforeC.end(), c.begin() + 1));
  // b had its line already: its geocoord line is rewritten in place, nothing else moves.
  const auto b = *ReadTextLines(f.fileB);
  ASSERT_EQ(b.size(), beforeB.size());
  for (size_t k = 0; k < b.size(); ++k)
    if (beforeB[k].find("geocoord") == std::string::npos) {
      EXPECT_EQ(b[k], beforeB[k]);
    }
}

TEST(ViewerWindow, EscapeWritesTheLinesOnceAsClosingDoes) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  const std::string fileC = WriteModel(dir / "c.mod2d", SmallModel());
  const auto beforeC = *ReadTextLines(fileC);
  ASSERT_TRUE(f.window.LoadModelIntoRow(3, fileC));
  ASSERT_TRUE(f.window.CellValidate(3, 3, "16"));
  f.window.show();
  QTest::keyClick(&f.window, Qt::Key_Escape);
  EXPECT_FALSE(f.window.isVisible());
  auto c = *ReadTextLines(fileC);
  ASSERT_EQ(c.size(), beforeC.size() + 1);
  EXPECT_EQ(c[0], "geocoord 0 16 20 0");
  // A later close of the hidden window writes nothing more.
  std::filesystem::remove(fileC);
  f.window.close();
  EXPECT_FALSE(std::filesystem::exists(fileC));
}

TEST(ViewerWindow, ProjectErrorsAreShownAndRowsKept) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  ASSERT_TRUE(f.window.SaveProjectFile((dir / "v.prj").string()));
  testing_viewer::WriteText(dir / "bad.prj", "\r\n\r\n0\r\n20 0 0\r\n3\r\n");
  EXPECT_FALSE(f.window.LoadProjectFile((dir / "bad.prj").string()));
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_TRUE(f.messages[0].contains("bad.prj")) << f.messages[0].toStdString();
  EXPECT_EQ(f.window.AdvStringGrid1->rowCount(), 3);
  ASSERT_TRUE(f.window.LoadProjectFile((dir / "v.prj").string()));
  EXPECT_EQ(f.window.AdvStringGrid1->rowCount(), 3);
}

TEST(ViewerWindow, SaveFiltersAndTheSliceOverlay) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  f.window.SpeedButton9->setChecked(true);
  f.window.SetSliceDepthText("2.5");
  // "XY plane" under a ".kml" name writes the ".dat" of that name.
  ASSERT_TRUE(f.window.SaveFile((dir / "a.kml").string(), 2));
  EXPECT_FALSE(std::filesystem::exists(dir / "a.kml"));
  std::ifstream plane(dir / "a.dat");
  int lines = 0;
  for (std::string line; std::getline(plane, line);) ++lines;
  EXPECT_EQ(lines, 1 + 9);

  // The overlay needs the slice picture on the plan and a zone; without either the user
  // is told and nothing is written.
  f.window.UtmZone = 33;
  EXPECT_FALSE(f.window.SaveFile((dir / "k.kml").string(), 4));
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_TRUE(f.messages[0].contains("Copy slice to map")) << f.messages[0].toStdString();
  EXPECT_FALSE(std::filesystem::exists(dir / "k.kml"));

  ASSERT_TRUE(f.window.CopySliceToMap());
  f.window.UtmZone = 0;
  EXPECT_FALSE(f.window.SaveFile((dir / "k.kml").string(), 4));
  // Lines in the survey's own metres have no place on the map: the overlay would lie near
  // the zone's equator. The user is told why and asked; "No" writes nothing.
  f.window.UtmZone = 30;
  f.questions.clear();
  EXPECT_FALSE(f.window.SaveFile((dir / "k.dat").string(), 4));
  EXPECT_EQ(f.messages.size(), 2u);
  ASSERT_EQ(f.questions.size(), 1u);
  EXPECT_TRUE(f.questions[0].contains("no map coordinates")) << f.questions[0].toStdString();
  EXPECT_TRUE(f.questions[0].contains("equator")) << f.questions[0].toStdString();
  EXPECT_TRUE(f.questions[0].contains("k.kml")) << f.questions[0].toStdString();
  EXPECT_FALSE(std::filesystem::exists(dir / "k.kml"));
  EXPECT_FALSE(std::filesystem::exists(dir / "k.png"));
  // "Yes" writes it all the same, where the zone puts it.
  f.answer = true;
  EXPECT_TRUE(f.window.SaveFile((dir / "k.dat").string(), 4));
  EXPECT_EQ(f.questions.size(), 2u);
  EXPECT_TRUE(std::filesystem::exists(dir / "k.kml"));
  EXPECT_TRUE(std::filesystem::exists(dir / "k.png"));
  f.answer = false;
  platform::SaveChartImage(
      *f.window.Chart1,
      QString::fromStdString(
          (std::filesystem::path(QV_BINARY_DIR) / "viewer-slice-on-plan.png").string()),
      QSize(600, 500));
  f.window.RemoveSliceFromMap();
  EXPECT_FALSE(f.window.SaveFile((dir / "k.kml").string(), 4));

  // The same lines on the map (zone 33, 500 km east, 5000 km north) give the overlay.
  const auto mapped = dir / "mapped";
  std::filesystem::create_directories(mapped);
  ViewerFixture m(mapped, {500000.0, 5000000.0});
  m.window.SpeedButton9->setChecked(true);
  m.window.SetSliceDepthText("2.5");
  ASSERT_TRUE(m.window.CopySliceToMap());
  m.window.UtmZone = 33;
  ASSERT_TRUE(m.window.SaveFile((mapped / "k.dat").string(), 4));
  EXPECT_TRUE(m.messages.empty());
  EXPECT_TRUE(m.questions.empty());
  std::ifstream kml(mapped / "k.kml");
  std::string text((std::istreambuf_iterator<char>(kml)), {});
  auto degrees = [&text](const std::string& tag) {
    const size_t at = text.find("<" + tag + ">");
    return at == std::string::npos ? NAN : std::stod(text.substr(at + tag.size() + 2));
  };
  // 500 km east is the zone's central meridian, 15 degrees east; 5000 km north lies at
  // 45.15 degrees (WGS84).
  EXPECT_NEAR(degrees("west"), 15.0, 1e-9) << text;
  EXPECT_NEAR(degrees("south"), 45.1535, 1e-3) << text;
  EXPECT_GT(degrees("north"), degrees("south"));
  EXPECT_GT(degrees("east"), degrees("west"));
  const QImage picture(QString::fromStdString((mapped / "k.png").string()));
  EXPECT_EQ(picture.size(), QSize(1000, 1000));
}

// Typed colour limits that leave no range, or a logarithmic minimum at or below 0, are
// ignored: the colour mappings would divide by zero or take the logarithm of 0.
TEST(ViewerWindow, TypedColourLimitsWithoutARangeAreIgnored) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  f.window.MSuseext->setChecked(false);
  ASSERT_TRUE(f.window.Scene.ParamIsLog[0]);
  const struct {
    const char *lo, *hi;
    bool taken;
  } cases[] = {{"2", "500", true},
               {"5", "5", false},
               {"0", "500", false},
               {"-1", "500", false},
               {"x", "500", false}};
  for (const auto& c : cases) {
    f.window.Scene.ColorLimits[0] = {1, 1000};
    f.window.MSextmin->setText(c.lo);
    f.window.MSextmax->setText(c.hi);
    emit f.window.MSextmax->editingFinished();
    const ColorLimit& l = f.window.Scene.ColorLimits[0];
    EXPECT_EQ(l.Min == 1 && l.Max == 1000, !c.taken) << c.lo << " " << c.hi;
  }
}

// The palette dialog gets the nodes' histogram over the colour limits and the view takes
// the colours chosen in it; the project keeps the palette.
TEST(ViewerWindow, PaletteDialogHandsBackItsColours) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  const arofintM before = f.window.View3DPage->Picture().ColorTable;
  int counted = -1;
  bool logAxis = false;
  f.window.ShowPaletteDialog = [&](Tgradfrmsetup& dialog) {
    counted = 0;
    for (int c : dialog.PaletteHistogram) counted += c;
    EXPECT_EQ(dialog.PaletteHistogram.Length(), 50);
    logAxis = dialog.ValueChart->BottomAxis().Logarithmic;
    ApplyPalettePreset(*dialog.EditedPalette, 3);
  };
  f.window.BitBtn1Click();
  size_t nodes = 0;
  for (size_t r = 1; r < f.window.Scene.Rows.size(); ++r)
    nodes += f.window.Scene.Rows[r].Nodes.size();
  EXPECT_EQ(counted, static_cast<int>(nodes));
  EXPECT_TRUE(logAxis);
  EXPECT_EQ(f.kept.Palette, f.window.Palette.PaletteToString());
  const arofintM after = f.window.View3DPage->Picture().ColorTable;
  ASSERT_EQ(after.Length(), before.Length());
  int differ = 0;
  for (int i = 0; i < after.Length(); ++i) differ += after[i] != before[i];
  EXPECT_GT(differ, 100);
}

// The map button: the left button lays the map cut to the scene's X and Y ranges and
// takes the zone the loader chose; a failed load keeps the map; any other button takes
// it off the plan and the scene.
// A new viewer shows boreholes as the kept "Draw boreholes" says.
TEST(ViewerWindow, TheKeptDrawBoreholesIsAppliedWhenTheWindowIsMade) {
  for (const bool drawn : {false, true}) {
    Viewer3DState kept;
    kept.CheckBox5 = drawn;
    Tsect3dfrm window(kept);
    EXPECT_EQ(window.CheckBox5->isChecked(), drawn);
    EXPECT_EQ(window.View3DPage->DrawBoreholes, drawn);
    EXPECT_EQ(kept.CheckBox5, drawn);
  }
  EXPECT_TRUE(Viewer3DState{}.CheckBox5);  // ticked in a new viewer, as the box starts
}

TEST(ViewerWindow, MapButtonLaysAndRemovesTheMap) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  // Lines: (0,0)-(20,0), (0,15)-(25,30), (5,40)-(5,60).
  const SceneExtents& e = f.window.Scene.Extents;
  ASSERT_DOUBLE_EQ(e.XMax, 25);
  ASSERT_DOUBLE_EQ(e.YMax, 60);
  bool give = true, hidden = false;
  f.window.UtmZone = 30;
  f.window.LoadPlanMap = [&](std::int32_t& zone, QImage& picture, PlanPoint& ul, PlanPoint& lr) {
    zone = 34;
    if (!give) return false;
    picture = QImage(100, 100, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    ul = {-10, 30};
    lr = {30, -10};
    return true;
  };
  f.window.HidePlanMap = [&] { hidden = true; };
  f.window.SpeedButton8MouseDown(Qt::LeftButton);
  EXPECT_EQ(f.window.UtmZone, 34);
  const QImage& map = f.window.View3DPage->MapBitmap;
  // x 0 .. 25 of -10 .. 30 is columns 25 .. 88, y 30 .. 0 of 30 .. -10 rows 0 .. 75.
  EXPECT_EQ(map.width(), 63);
  EXPECT_EQ(map.height(), 75);
  EXPECT_DOUBLE_EQ(f.window.View3DPage->MapCorners[0].x, 0);
  EXPECT_DOUBLE_EQ(f.window.View3DPage->MapCorners[0].y, 30);
  EXPECT_DOUBLE_EQ(f.window.View3DPage->MapCorners[2].x, 25);
  EXPECT_DOUBLE_EQ(f.window.View3DPage->MapCorners[2].y, 0);
  // The window as the user sees it: the map under the sections on the "3D View" page.
  f.window.PageControl1->setCurrentIndex(1);
  f.window.resize(900, 640);
  f.window.show();
  QTest::qWait(30);
  const QImage seen = f.window.grab().toImage();
  seen.save(QString(QV_BINARY_DIR) + "/3d-viewer-map.png");
  int magenta = 0;
  for (int y = 0; y < seen.height(); ++y)
    for (int x = 0; x < seen.width(); ++x) magenta += seen.pixel(x, y) == QColor(Qt::magenta).rgb();
  EXPECT_GT(magenta, 1000);
  f.window.hide();
  give = false;
  f.window.SpeedButton8MouseDown(Qt::LeftButton);
  EXPECT_FALSE(f.window.View3DPage->MapBitmap.isNull());
  f.window.SpeedButton8MouseDown(Qt::RightButton);
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(f.window.View3DPage->MapBitmap.isNull());
}

// Switching the Z axis to logarithmic rebuilds the sections with topography only: a flat
// section keeps its mesh (here marked), a section on topography gets a new one.
TEST(ViewerWindow, ZLogRebuildsOnlySectionsWithTopography) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  std::vector<fdata>& rows = f.window.Scene.Rows;
  ASSERT_EQ(rows.size(), 4u);
  for (double& s : rows[2].SurfaceAtNodes) s = 3;
  for (size_t r = 1; r < rows.size(); ++r) rows[r].Nodes.front().NodeValue = 777;
  f.window.ShowAxisEditor = [](QDialog& dialog) {
    auto& editor = static_cast<TAxis3DEditor&>(dialog);
    EXPECT_NE(editor.LogBox, nullptr);
    if (editor.LogBox) editor.LogBox->setChecked(true);
    editor.accept();
    return true;
  };
  f.window.AxisEditorClick(2);
  EXPECT_TRUE(f.window.Scene.Axes.ZLog);
  EXPECT_EQ(rows[1].Nodes.front().NodeValue, 777);
  EXPECT_NE(rows[2].Nodes.front().NodeValue, 777);
  EXPECT_EQ(rows[3].Nodes.front().NodeValue, 777);
  // The same setting again rebuilds nothing.
  rows[2].Nodes.front().NodeValue = 777;
  f.window.AxisEditorClick(2);
  EXPECT_EQ(rows[2].Nodes.front().NodeValue, 777);
}

// The axis editors keep a typed range only when it is one.
TEST(ViewerWindow, AxisEditorsRefuseEmptyRanges) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  const struct {
    const char *lo, *hi;
    bool log, taken;
  } cases[] = {{"2", "50", false, true}, {"5", "5", false, false},  {"9", "1", false, false},
               {"0", "50", true, false}, {"x", "50", false, false}, {"0.5", "50", true, true}};
  for (const auto& c : cases) {
    double lo = 0, hi = 100;
    bool log = false;
    TAxis3DEditor editor("Z-Axis", lo, hi, &log);
    editor.MinEdit->setText(c.lo);
    editor.MaxEdit->setText(c.hi);
    editor.LogBox->setChecked(c.log);
    editor.accept();
    EXPECT_EQ(lo != 0 || hi != 100, c.taken) << c.lo << " " << c.hi;
    EXPECT_EQ(log, c.log);
  }
  double lo = 0, hi = 10;
  TAxis3DEditor x("X-Axis", lo, hi, nullptr);
  EXPECT_EQ(x.LogBox, nullptr);
}

// The print preview: the 3D view over the information table on a landscape page.
TEST(ViewerWindow, PrintPreviewShowsTheViewAndTheInformation) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  f.window.View3DPage->resize(640, 480);
  QSize asked;
  f.window.InformationPicture = [&](const QSize& size) {
    asked = size;
    QImage table(size, QImage::Format_ARGB32);
    table.fill(Qt::white);
    QPainter p(&table);
    p.drawRect(0, 0, size.width() - 1, size.height() - 1);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, "Survey information");
    return table;
  };
  bool shown = false;
  f.window.RunPreview = [&](TChartPreview& preview) {
    shown = true;
    EXPECT_EQ(preview.windowTitle(), "Print preview");
    EXPECT_TRUE(preview.Landscape->isChecked());
    TTeePreviewPanel& panel = *preview.TeePreviewPanel1;
    ASSERT_EQ(panel.Items.size(), 2u);
    preview.resize(1100, 800);
    preview.show();
    QTest::qWait(30);
    const QImage page = panel.grab().toImage();
    page.save(QString(QV_BINARY_DIR) + "/3d-print-preview.png");
    // The view fills 90 % x 55 % of the page, the table 98 % x 14 %.
    const QImage& view = panel.Items[0]->Picture;
    EXPECT_GT(view.height(), 3 * panel.Items[1]->Picture.height());
    EXPECT_LT(view.width(), panel.Items[1]->Picture.width());
    int coloured = 0;
    for (int y = 0; y < view.height(); ++y)
      for (int x = 0; x < view.width(); ++x) {
        const QColor c = view.pixelColor(x, y);
        coloured += std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()) > 60;
      }
    EXPECT_GT(coloured, view.width() * view.height() / 20);
    // "Save": the page at the save resolution, the view and the table on it.
    const QString saved = QString(QV_BINARY_DIR) + "/3d-print-page.png";
    ASSERT_TRUE(preview.SavePage(saved));
    const QImage onPaper(saved);
    EXPECT_GT(onPaper.width(), 3 * page.width());
    int colouredOnPaper = 0;
    for (int y = 0; y < onPaper.height(); y += 8)
      for (int x = 0; x < onPaper.width(); x += 8) {
        const QColor c = onPaper.pixelColor(x, y);
        colouredOnPaper += std::abs(c.red() - c.green()) + std::abs(c.green() - c.blue()) > 60;
      }
    EXPECT_GT(colouredOnPaper, 2000);
    preview.hide();
  };
  f.window.ComboBox1->setVisible(true);
  f.window.ShowPrintPreview();
  EXPECT_TRUE(shown);
  EXPECT_FALSE(asked.isEmpty());
  EXPECT_FALSE(f.window.ComboBox1->isVisible());
}

// The 3D view's menu opens on a right click (a right drag pans instead) and from the
// "3D options" button, and every item does its job.
TEST(ViewerWindow, TheViewsMenuOpensByMouseAndEveryItemWorks) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  f.window.resize(900, 560);
  f.window.show();
  f.window.PageControl1->setCurrentIndex(1);
  QApplication::processEvents();
  TView3DPage& page = *f.window.View3DPage;
  QMenu& menu = *page.PopupMenu1;
  const QPoint middle(page.width() / 2, page.height() / 2);
  QTest::mousePress(&page, Qt::RightButton, Qt::NoModifier, middle);
  QTest::mouseRelease(&page, Qt::RightButton, Qt::NoModifier, middle);
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
  // A right drag pans and opens nothing.
  const int offset = page.View.HorzOffset;
  QTest::mousePress(&page, Qt::RightButton, Qt::NoModifier, middle);
  QMouseEvent drag(QEvent::MouseMove, QPointF(middle + QPoint(30, 0)),
                   page.mapToGlobal(QPointF(middle + QPoint(30, 0))), Qt::NoButton, Qt::RightButton,
                   Qt::NoModifier);
  QApplication::sendEvent(&page, &drag);
  QTest::mouseRelease(&page, Qt::RightButton, Qt::NoModifier, middle + QPoint(30, 0));
  EXPECT_FALSE(menu.isVisible());
  EXPECT_NE(page.View.HorzOffset, offset);
  // The tool bar's "3D options" opens the same menu.
  ASSERT_NE(f.window.SpeedButton7, nullptr);
  f.window.SpeedButton7->click();
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
  EXPECT_TRUE(f.window.grab().save(QString(QV_BINARY_DIR) + "/viewer-3d-tools.png"));

  const auto item = [&](const QString& text) -> QAction* {
    for (QAction* a : menu.actions()) {
      if (a->text() == text) return a;
      if (a->menu())
        for (QAction* b : a->menu()->actions())
          if (b->text() == text) return b;
    }
    ADD_FAILURE() << text.toStdString();
    return nullptr;
  };
  // The dialogs the items open are closed again as soon as they show.
  static QString opened;
  const auto closeDialog = [] {
    QTimer::singleShot(0, [] {
      if (QWidget* w = QApplication::activeModalWidget()) {
        opened = w->metaObject()->className();
        w->close();
      }
    });
  };
  item("Rotate plot")->trigger();
  EXPECT_TRUE(page.Timer2.isActive());
  emit menu.aboutToShow();
  ASSERT_NE(item("Stop rotation"), nullptr);  // the caption follows the timer
  item("Stop rotation")->trigger();
  EXPECT_FALSE(page.Timer2.isActive());
  for (const char* text : {"3D options", "Transparency"}) {
    opened.clear();
    closeDialog();
    item(text)->trigger();
    EXPECT_FALSE(opened.isEmpty()) << text;
  }
  f.window.ShowAxisEditor = [](QDialog& dialog) {
    opened = dialog.windowTitle();
    return false;
  };
  for (const char* text : {"X-Axis", "Y-Axis", "Z-Axis"}) {
    opened.clear();
    item(text)->trigger();
    EXPECT_EQ(opened.toStdString(), text);
  }
  // The slice on the plan and off it again; without a slice the user hears why.
  f.window.SetSliceDepthText("2.5");
  item("Copy slice to map")->trigger();
  ASSERT_NE(f.window.SliceImageTool, nullptr);
  EXPECT_TRUE(f.window.SliceImageTool->Active);
  item("Remove slice")->trigger();
  EXPECT_FALSE(f.window.SliceImageTool->Active);
  f.window.SpeedButton9->setChecked(false);
  f.messages.clear();
  item("Copy slice to map")->trigger();
  EXPECT_EQ(f.messages.size(), 1u);
  // "Create video": offered while the view turns on its page, and it records.
  emit menu.aboutToShow();
  EXPECT_FALSE(item("Create video")->isEnabled());
  page.Timer2.start();
  emit menu.aboutToShow();
  EXPECT_TRUE(item("Create video")->isEnabled());
  page.Timer2.stop();
  bool recorder = false;
  f.window.OnVideoWindow = [&](Tvidfrm& window) {
    recorder = true;
    window.close();
  };
  item("Create video")->trigger();
  EXPECT_TRUE(recorder);
  EXPECT_FALSE(page.Timer2.isActive());
  f.window.hide();
}

// A model whose line carries map coordinates beside a current line along the profile
// is drawn thousands of kilometres away: the user is told.
TEST(ViewerWindow, AFarAwayLineIsNamed) {
  const auto dir = TestFolder();
  ViewerFixture f(dir);
  Mod2dModel far = SmallModel();
  far.GeoCoords = arofcomplexM{{500000.0, 6700000.0}, {500025.0, 6700000.0}};
  const std::string file = WriteModel(dir / "utm.mod2d", far);
  f.messages.clear();
  f.window.AddRow();
  ASSERT_TRUE(f.window.LoadModelIntoRow(f.window.AdvStringGrid1->rowCount() - 1, file));
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_TRUE(f.messages[0].contains("utm.mod2d")) << f.messages[0].toStdString();
  EXPECT_TRUE(f.messages[0].contains("km from the current line"));
  // The lines of the fixture lie together: nothing said.
  EXPECT_TRUE(FarLineWarning(f.window.Scene, 2).empty());
}

}  // namespace
}  // namespace qv
