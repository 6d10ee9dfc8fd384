/*
 * Exercises the geological editor form: bodies are put straight into the chart model, the form's
 * menu handlers and file methods are called, and the resulting groups, box, files and pictures are
 * checked. A fake host answers the file dialogs and fills in the modal ones, and scripted messages
 * take the place of message boxes. The host has to be set before the editor takes its section,
 * because the extent and the picture come from it. Group 0 of an initialised model is its frame,
 * so expected group counts are one more than the number of bodies.
 */
#include "platform/tests/test_paths.h"
#include "modeltools/ui/geological_editor_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QToolBar>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dataio/ui/unicode_pictures.h"
#include "modeltools/geological_section.h"
#include "modeltools/ui/box_setup_form.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/style_text.h"
#include "platform/messages.h"
#include "presentation/ui/chart_preview.h"
#include "presentation/ui/preview_page.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Gives a test an empty folder of its own under the build folder. Removing the old one first keeps
// files of an earlier run from satisfying an existence check.
std::string Folder(const std::string& name) {
  const fs::path p = fs::path(QV_BINARY_DIR) / "geological_editor_test" / name;
  fs::remove_all(p);
  fs::create_directories(p);
  return p.string();
}

// Reads in binary and drops one trailing '\r' per line, so CRLF files compare by their text. A
// file that cannot be opened gives an empty list, which is why callers assert the size before they
// index lines.
std::vector<std::string> Lines(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::string> out;
  std::string l;
  while (std::getline(in, l)) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    out.push_back(l);
  }
  return out;
}

// Appends one body as a new group straight into the model, without drawing it. A corner becomes a
// new node, x from re and z from im, and High() is the index of the node just appended; bodies
// therefore share no nodes. The polygon takes the chart's DefaultParams as they are at this
// moment.
void AddBody(TPolygonChart& chart, std::initializer_list<complex> corners) {
  Polygon p;
  p.params = chart.DefaultParams;
  for (const complex& c : corners) {
    Tnode n;
    n.x = c.re;
    n.z = c.im;
    chart.Model.nodes.Append(n);
    p.ring.Append(chart.Model.nodes.High());
  }
  SPolygon group;
  group.Append(p);
  chart.Model.polygons.Append(group);
}

// The main window as the editor sees it: a section 0..100 by 0..40 without topography
// and a grey picture.
class FakeHost : public HeadlessGeologicalEditorHost {
 public:
  PictureRect extent{0, 0, 100, 40};
  QImage picture;
  TPolygonChart* mainChart = nullptr;
  std::vector<std::pair<int, std::string>> answers;  // file dialogs: index, name
  std::function<void(QDialog&)> fillDialog;
  int changes = 0;

  FakeHost() {
    picture = QImage(50, 20, QImage::Format_RGB32);
    picture.fill(qRgb(200, 180, 150));
  }
  PictureRect SourceExtent() const override { return extent; }
  QImage SourcePicture() override { return picture; }
  TPolygonChart* MainPolygonChart() override { return mainChart; }
  // Accepts the dialog without showing it; fillDialog, if set, types into it first, as a user
  // would before pressing OK.
  bool ShowModal(QDialog& dialog) override {
    if (fillDialog) fillDialog(dialog);
    return true;
  }
  // A call takes the next queued answer, and an empty queue counts as a cancelled dialog.
  bool ChooseFile(bool, const QString&, int& index, std::string& name) override {
    if (answers.empty()) return false;
    index = answers.front().first;
    name = answers.front().second;
    answers.erase(answers.begin());
    return true;
  }
  void ModelChanged(const PolygonChartModel&) override { ++changes; }
};

// The editor is declared last and so destroyed first, while its host and the message handler still
// exist.
struct GeologicalEditorTest : ::testing::Test {
  GeologicalEditorTest() {
    editor.SetHost(&host);
    editor.resize(700, 400);
    editor.show();
    editor.TakeModelSection();
  }
  int Groups() const { return editor.PolygonChart1->Model.polygons.Length(); }
  const ModelBox& Box() const { return editor.PolygonChart1->Model.box; }

  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped{messages};
  FakeHost host;
  Teditboundfrm editor;
};

TEST_F(GeologicalEditorTest, OpensOverTheSectionWithCrossHatchedNewPolygons) {
  EXPECT_EQ(Groups(), 1);  // the frame
  EXPECT_EQ(Box().left, 0);
  EXPECT_EQ(Box().right, 100);
  EXPECT_EQ(Box().bottom, 40);
  platform::ChartBrush brush;
  ASSERT_TRUE(platform::BrushFromText(
      std::get<std::string>(editor.PolygonChart1->DefaultParams[polyparam::Brush]), brush));
  EXPECT_EQ(brush.color, 12632257);
  EXPECT_EQ(brush.style, platform::BrushStyle::Cross);
  EXPECT_TRUE(editor.ChartTool1->Active);
  EXPECT_EQ(editor.ChartTool1->Picture().size(), host.picture.size());
  ASSERT_EQ(editor.Series1->Count(), 2);
  EXPECT_EQ(editor.Series1->X(1), 100);
  EXPECT_FALSE(editor.PolygonChart1->ShowParameters);

  // Reopened over a section that has polygons, the editor keeps them and its box.
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 20}, {30, 20}, {30, 5}});
  // The host now offers a wider section, but the editor holds a body besides the frame, so taking
  // the section again leaves the right edge at 100 and not 300.
  host.extent = {-50, 0, 300, 90};
  editor.TakeModelSection();
  EXPECT_EQ(Groups(), 2);
  EXPECT_EQ(Box().right, 100);
}

// The edit-mode buttons show pictures of their modes and name them in their hints; the
// picture of the tool bar goes to the build folder.
TEST_F(GeologicalEditorTest, ModeButtonsShowPicturesAndExitClosesTheEditor) {
  ASSERT_EQ(editor.ModeButtons.size(), 20u);
  for (size_t i = 0; i < editor.ModeButtons.size(); ++i) {
    const QToolButton* b = editor.ModeButtons[i];
    SCOPED_TRACE(kGeologicalEditModes[i].hint);
    EXPECT_FALSE(b->icon().isNull());
    EXPECT_EQ(b->toolTip().toStdString(), kGeologicalEditModes[i].hint);
    bool number = false;
    b->text().toInt(&number);
    EXPECT_FALSE(number) << b->text().toStdString();
  }
  // Different modes, different pictures.
  const QImage add = editor.ModeButtons[0]->icon().pixmap(32).toImage();
  const QImage remove = editor.ModeButtons[4]->icon().pixmap(32).toImage();
  EXPECT_NE(add, remove);
  auto* bar = editor.findChild<QToolBar*>("ToolBar1");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(bar->grab().save(QString(QV_BINARY_DIR) + "/geological_editor_tools.png", "PNG"));

  editor.findChild<QAction*>("Exit1")->trigger();
  EXPECT_FALSE(editor.isVisible());
}

TEST_F(GeologicalEditorTest, ASavedSectionMovedWithItsPictureReloadsTheSamePolygons) {
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 20}, {30, 20}, {30, 5}});
  AddBody(*editor.PolygonChart1, {{60, 10}, {60, 30}, {80, 30}});
  const std::string here = Folder("saved"), there = Folder("moved");
  // The extension given does not decide the names: SaveFile writes geology.sec and geology.bmp.
  ASSERT_TRUE(editor.SaveFile(here + "/geology.txt"));
  const std::vector<std::string> lines = Lines(here + "/geology.sec");
  ASSERT_GT(lines.size(), 4u);
  // The layout of the file: the picture's absolute path, then the box as left, top, right, bottom,
  // here 0 0 100 40, then an empty line, then the polygon block from its heading to its end line.
  EXPECT_EQ(lines[0], fs::absolute(here + "/geology.bmp").string());
  EXPECT_EQ(lines[1],
            " 0.00000000000000E+0000  0.00000000000000E+0000  1.00000000000000E+0002 "
            " 4.00000000000000E+0001");
  EXPECT_EQ(lines[2], "");
  EXPECT_NE(lines[3].find("VeskPolyModelDescription2.0"), std::string::npos);
  EXPECT_EQ(lines.back(), "EndPolyModelDescription2.0");

  // Moving both files leaves the first line naming a folder where the picture no longer is, so the
  // reload has to find it beside the .sec file; PicturePath below shows that it did.
  fs::rename(here + "/geology.sec", there + "/geology.sec");
  fs::rename(here + "/geology.bmp", there + "/geology.bmp");
  FakeHost other;
  Teditboundfrm reloaded;
  reloaded.SetHost(&other);
  reloaded.resize(700, 400);
  reloaded.show();
  reloaded.OpenSectionFile(there + "/geology.sec");
  const PolygonChartModel& m = reloaded.PolygonChart1->Model;
  ASSERT_EQ(m.polygons.Length(), 3);
  const Polygon& triangle = m.polygons[2][0];
  ASSERT_EQ(triangle.ring.Length(), 3);
  EXPECT_NEAR(m.nodes[triangle.ring[1]].x, 60, 1e-9);
  EXPECT_NEAR(m.nodes[triangle.ring[1]].z, 30, 1e-9);
  EXPECT_EQ(reloaded.PicturePath, there + "/geology.bmp");
  EXPECT_EQ(reloaded.windowTitle().toStdString(), "Geological editor " + there + "/geology.sec");
  EXPECT_EQ(reloaded.PolygonChart1->Title.text, "geology.sec");
  EXPECT_FALSE(reloaded.ChartTool1->Picture().isNull());
  const QImage drawn = platform::RenderChartImage(*reloaded.PolygonChart1, {700, 400});
  EXPECT_TRUE(drawn.save(QString(QV_BINARY_DIR) + "/geological_editor.png", "PNG"));
}

TEST_F(GeologicalEditorTest, AMainWindowSectionFileSetsTheBoxToThePictureCorners) {
  const std::string folder = Folder("main");
  ASSERT_TRUE(SaveBitmapW(folder + "/scan.bmp", host.picture));
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // editor opens it. With a picture and corners but no polygons, the editor is left with just the
  // frame.
  std::ofstream(folder + "/scan.sec", std::ios::binary)
      << SectionFileText(folder + "/scan.bmp", PictureRect{-20, 0, 180, 60});
  editor.OpenSectionFile(folder + "/scan.sec");
  EXPECT_EQ(Groups(), 1);
  EXPECT_EQ(Box().left, -20);
  EXPECT_EQ(Box().right, 180);
  EXPECT_EQ(Box().bottom, 60);
  EXPECT_FALSE(editor.PolygonChart1->Model.useTopography);
  EXPECT_EQ(editor.Series1->X(0), -20);
}

TEST_F(GeologicalEditorTest, SectionFilesWithoutAPictureOrCornersChangeNothing) {
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 20}, {30, 20}, {30, 5}});
  const std::string folder = Folder("broken");
  ASSERT_TRUE(SaveBitmapW(folder + "/scan.bmp", host.picture));
  // The corners here are good and the picture is the one thing missing, while the next file names
  // a real picture but has three of the four numbers.
  std::ofstream(folder + "/nopicture.sec", std::ios::binary)
      << SectionFileText(folder + "/gone.bmp", PictureRect{-20, 0, 180, 60});
  std::ofstream(folder + "/threenumbers.sec", std::ios::binary)
      << folder + "/scan.bmp\r\n 1 2 3\r\n";
  for (const char* name : {"nopicture.sec", "threenumbers.sec", "absent.sec"}) {
    editor.OpenSectionFile(folder + "/" + name);
    // The body added above makes the checks telling: taking nopicture.sec would leave the frame
    // alone and move the right edge to 180.
    EXPECT_EQ(Groups(), 2) << name;
    EXPECT_EQ(Box().right, 100) << name;
    EXPECT_EQ(editor.windowTitle(), "Geological editor") << name;
  }
}

TEST_F(GeologicalEditorTest, ADamagedPolygonBlockIsNamedAndChangesNothing) {
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 20}, {30, 20}, {30, 5}});
  const std::string folder = Folder("damaged");
  ASSERT_TRUE(editor.SaveFile(folder + "/geology.sec"));
  // The block cut off after a few of its lines.
  std::vector<std::string> lines = Lines(folder + "/geology.sec");
  ASSERT_GT(lines.size(), 8u);
  std::ofstream out(folder + "/cut.sec", std::ios::binary);
  // Seven lines keep the path, the corners, the empty line and the first four lines of the block,
  // without its end line.
  for (std::size_t i = 0; i < 7; ++i) out << lines[i] << "\r\n";
  // Closed by hand, since buffered lines could otherwise still be missing when the editor reads
  // the file.
  out.close();
  // A second body added after the save tells the outcomes apart: the model in memory has 3 groups,
  // the saved one had 2.
  AddBody(*editor.PolygonChart1, {{60, 10}, {60, 30}, {80, 30}});
  editor.OpenSectionFile(folder + "/cut.sec");
  EXPECT_EQ(Groups(), 3);
  EXPECT_EQ(editor.windowTitle(), "Geological editor");
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("cut.sec"), std::string::npos);
}

TEST_F(GeologicalEditorTest, PolygonFilesGoOutAndComeBackThroughTheMenus) {
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 20}, {30, 20}, {30, 5}});
  const std::string folder = Folder("plg");
  host.answers = {{3, folder + "/drawing"}};  // "Save polygons", filter "Polygon files"
  editor.Savefile1Click();
  ASSERT_TRUE(fs::exists(folder + "/drawing.plg"));
  // Going back to the bare frame first proves that the body counted after loading came from the
  // file.
  editor.Removeallpolygons1Click();
  EXPECT_EQ(Groups(), 1);
  host.answers = {{1, folder + "/drawing.plg"}};
  editor.Loadpolygons1Click();
  EXPECT_EQ(Groups(), 2);
  EXPECT_GT(host.changes, 0);
}

TEST_F(GeologicalEditorTest, BoreholesAreLoadedAsColumnsAndRemoved) {
  const std::string folder = Folder("boreholes");
  carotagedata b;
  b.caption = "BH1";
  b.position = 40;
  b.displayKind = 2;
  b.columnWidth = 2;
  b.layerDepths = {12};
  b.layerThicknesses = {12};
  b.layerColors = {255};
  b.layerPatterns = {0};
  b.layerTexts = {"clay"};
  BoreholeList list{b};
  ASSERT_EQ(SaveBoreholeFile(folder + "/bh.crt", list, false, {}), "");
  host.answers = {{1, folder + "/bh.crt"}};
  editor.Loadboreholedata1Click();
  ASSERT_EQ(editor.Boreholes.Length(), 1);
  ASSERT_GT(editor.BoreholeObjects.Count(), 0);
  EXPECT_NE(editor.BoreholeObjects.Picture(0), nullptr);
  // A damaged file is named and keeps the boreholes there are.
  std::ofstream(folder + "/bad.crt", std::ios::binary) << "garbage";
  host.answers = {{1, folder + "/bad.crt"}};
  editor.Loadboreholedata1Click();
  EXPECT_EQ(editor.Boreholes.Length(), 1);
  // One message in all: the good file was loaded without one.
  EXPECT_EQ(messages.Messages().size(), 1u);
  editor.Removeboreholedata1Click();
  EXPECT_EQ(editor.Boreholes.Length(), 0);
  EXPECT_EQ(editor.BoreholeObjects.Count(), 0);
}

TEST_F(GeologicalEditorTest, AFailedPictureLeavesTheOldSectionFileWhole) {
  const std::string folder = Folder("failed");
  ASSERT_TRUE(editor.SaveFile(folder + "/geology.sec"));
  const std::vector<std::string> before = Lines(folder + "/geology.sec");
  // The picture's name is taken by a folder: the picture cannot be written.
  fs::remove(folder + "/geology.bmp");
  fs::create_directory(folder + "/geology.bmp");
  // The extra body would change the text of the file, so equal lines mean the old file was left
  // alone and not written again with the same content.
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 20}, {30, 20}, {30, 5}});
  EXPECT_FALSE(editor.SaveFile(folder + "/geology.sec"));
  EXPECT_EQ(Lines(folder + "/geology.sec"), before);
  EXPECT_FALSE(messages.Messages().empty());
}

TEST_F(GeologicalEditorTest, ModelSetupTakesOnlyAProperBox) {
  struct Case {
    const char *left, *right, *bottom;
    double expectedRight, expectedBottom;
  };
  // The box carries over from case to case, so the refused rows expect the 100 by 40 they started
  // with, and the accepted 200 by 60 comes last. Refused are a box without width, a right edge
  // below the left one, a bottom of zero or less, and text that is not a number.
  const Case cases[] = {
      {"0", "100", "40", 100, 40}, {"50", "50", "60", 100, 40}, {"80", "20", "60", 100, 40},
      {"0", "200", "0", 100, 40},  {"0", "200", "-5", 100, 40}, {"0", "abc", "60", 100, 40},
      {"0", "200", "x", 100, 40},  {"0", "200", "60", 200, 60},
  };
  for (const Case& c : cases) {
    host.fillDialog = [&c](QDialog& dialog) {
      auto& box = static_cast<Tboxsetup111&>(dialog);
      box.Edit1->setText(c.left);
      box.Edit2->setText(c.right);
      box.Edit3->setText(c.bottom);
    };
    editor.SetModelSize(false);
    EXPECT_EQ(Box().right, c.expectedRight) << c.left << " " << c.right << " " << c.bottom;
    EXPECT_EQ(Box().bottom, c.expectedBottom) << c.left << " " << c.right << " " << c.bottom;
  }
  EXPECT_EQ(editor.PolygonChart1->BottomAxis().Maximum(), 200);

  // A box that would cut a body asks; No squeezes the body into it, never drops it.
  AddBody(*editor.PolygonChart1, {{150, 10}, {150, 30}, {190, 30}, {190, 10}});
  // Queued before the call, since the question comes up while SetModelSize runs. The body spans
  // 150..190, beyond the new right edge of 120.
  messages.AnswerNext(platform::Answer::No);
  host.fillDialog = [](QDialog& dialog) {
    auto& box = static_cast<Tboxsetup111&>(dialog);
    box.Edit1->setText("0");
    box.Edit2->setText("120");
    box.Edit3->setText("60");
  };
  editor.SetModelSize(false);
  EXPECT_EQ(Box().right, 120);
  EXPECT_EQ(Groups(), 2);
  // One entry for the whole test: neither the refused boxes nor the accepted one above logged
  // anything.
  EXPECT_EQ(messages.Log().size(), 1u);
}

TEST_F(GeologicalEditorTest, GetFromModelingCopiesTheMainModelAndNothingWhenItIsEmpty) {
  TPolygonChart main;
  host.mainChart = &main;
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 20}, {30, 20}, {30, 5}});
  editor.Getfrommodeling1Click();  // the main chart has no groups at all
  EXPECT_EQ(Groups(), 2);
  main.InitModel({}, false, 0, 300, 0, 80);
  AddBody(main, {{100, 10}, {100, 50}, {200, 50}});
  AddBody(main, {{210, 10}, {210, 50}, {250, 50}});
  editor.Getfrommodeling1Click();
  // The copy replaces the editor's own body: the frame and the two bodies of the main chart make
  // 3, not 4.
  EXPECT_EQ(Groups(), 3);
  EXPECT_EQ(Box().right, 300);
  // Deep copies: the main model is not changed by the editor's edits.
  editor.PolygonChart1->Model.nodes[0].x = -1;
  EXPECT_EQ(main.Model.nodes[0].x, 0);
}

TEST_F(GeologicalEditorTest, TheKeptModelComesBackIntoAFreshEditor) {
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 20}, {30, 20}, {30, 5}});
  line l;
  l.points = arofcomplexM{{0, 10}, {50, 12}, {100, 15}};
  l.name = "fault";
  editor.PolygonChart1->Model.modelLines.Append(l);
  GeologicalEditorModel kept;
  editor.StoreKeptModel(kept);
  EXPECT_EQ(kept.model.groups.Length(), 2);
  EXPECT_EQ(kept.lines[0].name, "fault");

  // This editor has no host and has taken no section, so the kept model alone has to supply nodes,
  // polygons and lines.
  Teditboundfrm fresh;
  ASSERT_TRUE(fresh.LoadKeptModel(kept));
  const PolygonChartModel& m = fresh.PolygonChart1->Model;
  ASSERT_EQ(m.polygons.Length(), 2);
  EXPECT_EQ(m.nodes[m.polygons[1][0].ring[2]].x, 30);
  ASSERT_EQ(m.modelLines.Length(), 1);
  EXPECT_EQ(m.modelLines[0].points[1].im, 12);

  // A kept ring pointing past the nodes is refused and changes nothing.
  kept.model.groups[1][0].ring[0] = 999;
  EXPECT_FALSE(fresh.LoadKeptModel(kept));
  EXPECT_EQ(fresh.PolygonChart1->Model.polygons.Length(), 2);
  EXPECT_FALSE(fresh.LoadKeptModel(GeologicalEditorModel{}));
}

TEST_F(GeologicalEditorTest, ModeButtonsSetTheEditModeAndReleaseIt) {
  ASSERT_EQ(editor.ModeButtons.size(), 20u);
  editor.ModeButtons[12]->setChecked(true);  // "Add line"
  // The mode number is not the button's index: button 12 sets 1001, while button 5 sets 5.
  EXPECT_EQ(editor.PolygonChart1->EditMode, 1001);
  editor.ModeButtons[5]->setChecked(true);  // "Move node" releases "Add line"
  EXPECT_EQ(editor.PolygonChart1->EditMode, 5);
  EXPECT_FALSE(editor.ModeButtons[12]->isChecked());
  // The pressed button can also be released by itself; no other button takes over and the mode
  // goes to -1.
  editor.ModeButtons[5]->setChecked(false);
  EXPECT_EQ(editor.PolygonChart1->EditMode, -1);
}

TEST_F(GeologicalEditorTest, PictureExportIsAVectorPictureWhileAutomatic) {
  const std::string folder = Folder("export");
  ASSERT_TRUE(editor.SaveMFFile(folder + "/drawing.bmp"));
  // The .bmp of the given name is not used: the vector picture goes to an .svg file with the same
  // base name.
  EXPECT_TRUE(fs::exists(folder + "/drawing.svg"));
  EXPECT_FALSE(fs::exists(folder + "/drawing.bmp"));
}

// "Print preview" puts the chart on the page with its borehole columns: inside the rectangle
// the page gives the chart lie the model's colours and the column's red.
TEST_F(GeologicalEditorTest, ThePrintPreviewShowsTheModelWithItsBoreholeColumns) {
  const std::string folder = Folder("preview");
  // A body filled blue.
  platform::ChartBrush blue;
  blue.color = 0xFF0000;  // blue, as the colours of the files run
  blue.style = platform::BrushStyle::Solid;
  // Set before AddBody, which copies DefaultParams into the polygon; set afterwards it would not
  // reach this body.
  editor.PolygonChart1->DefaultParams[polyparam::Brush] = platform::BrushToText(blue);
  AddBody(*editor.PolygonChart1, {{10, 5}, {10, 30}, {45, 30}, {45, 5}});
  // AddBody changes the model alone, so the chart has to be told to draw the polygons from it.
  editor.PolygonChart1->DrawPolygons();
  carotagedata b;
  b.caption = "BH1";
  b.position = 70;
  b.displayKind = 2;
  b.columnWidth = 6;
  b.layerDepths = {25};
  b.layerThicknesses = {25};
  b.layerColors = {255};  // red
  b.layerPatterns = {0};
  b.layerTexts = {"clay"};
  BoreholeList list{b};
  ASSERT_EQ(SaveBoreholeFile(folder + "/bh.crt", list, false, {}), "");
  host.answers = {{1, folder + "/bh.crt"}};
  editor.Loadboreholedata1Click();
  ASSERT_EQ(editor.Boreholes.Length(), 1);

  struct Seen {
    int previews = 0;
    QImage page;
    QRect chart;
  };
  // Static, so that the lambda can use it without a capture. It outlives the test, hence the reset
  // on the next line for a repeated run.
  static Seen seen;
  seen = {};
  // RunPreview is shared by all editors, so the old one is kept and put back after the call;
  // otherwise later previews would run this lambda.
  const auto previous = Teditboundfrm::RunPreview;
  Teditboundfrm::RunPreview = [](TChartPreview& preview) {
    ++seen.previews;
    preview.resize(900, 700);
    preview.show();
    TTeePreviewPanel& panel = *preview.TeePreviewPanel1;
    panel.repaint();
    seen.page = panel.grab().toImage().convertToFormat(QImage::Format_RGB32);
    // A failed ASSERT returns from the lambda alone; the chart rectangle then stays empty and the
    // width check after the call stops the test.
    ASSERT_EQ(panel.Items.size(), 1u);
    const PageRect& r = panel.Items[0]->DrawnRect;
    // The edges may come in either order, so they are sorted first. QRect counts its second corner
    // as inside, hence the -1: edges 10 and 110 give pixels 10..109, a width of 100.
    seen.chart = QRect(QPoint(std::min(r.left, r.right), std::min(r.top, r.bottom)),
                       QPoint(std::max(r.left, r.right) - 1, std::max(r.top, r.bottom) - 1));
    preview.hide();
  };
  editor.Printpreview1Click();
  Teditboundfrm::RunPreview = previous;
  ASSERT_EQ(seen.previews, 1);
  ASSERT_FALSE(seen.page.isNull());
  EXPECT_TRUE(seen.page.save(QString(QV_BINARY_DIR) + "/geological_editor_preview.png", "PNG"));
  ASSERT_GT(seen.chart.width(), 100);
  ASSERT_GT(seen.chart.height(), 50);
  int red = 0, blueSeen = 0, outside = 0;
  for (int y = 0; y < seen.page.height(); ++y)
    for (int x = 0; x < seen.page.width(); ++x) {
      const QColor q = seen.page.pixelColor(x, y);
      const bool isRed = q.red() > 200 && q.green() < 60 && q.blue() < 60;
      // The body's fill lets the background show through a little.
      const bool isBlue = q.blue() > q.red() + 60 && q.blue() > q.green() + 60;
      if (!seen.chart.contains(x, y)) {
        // Model colours beyond the chart's rectangle are counted apart; the zero expected below
        // means that neither the body nor the column spills onto the page.
        outside += isRed || isBlue;
        continue;
      }
      red += isRed;
      blueSeen += isBlue;
    }
  EXPECT_GT(red, 200);        // the column
  EXPECT_GT(blueSeen, 1000);  // the body, larger than the column
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace qv
