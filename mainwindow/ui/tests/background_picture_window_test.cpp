/*
 * Tests the background picture of the main window from the user's side: a menu item is triggered,
 * a file is chosen, corner values are typed, and the corner series, the picture tool and the kept
 * display settings are then compared. Replaced static hooks of TMainForm stand in for the file and
 * modal dialogs, so chosenFile and whileShown have to be set before the menu item is triggered.
 * The fixture opens an example survey with topography and waits until it has a model. The tests
 * cover the model section as well as the polygon chart, and also section files, project files and
 * removal.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "dataio/data_table_reader.h"
#include "mainwindow/project_file.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/polygon_chart.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/image_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/background_picture.h"
#include "presentation/ui/rect_form.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// The file the open and save dialogs answer with (empty: cancelled), and what the
// rectangle dialog does while it is "shown".
std::string chosenFile;
// The tests store lambdas that capture their locals by reference, so TearDown empties this before
// anything else could call it. While it is empty the dialog returns at once with the values it was
// offered.
std::function<void(Trectfrm&)> whileShown;

// Binary mode keeps the "\r\n" of the section files exactly as written on every platform. The
// temporary stream is closed at the end of the statement, so the file is complete on return.
void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// A picture of stripes: red left half, blue right half, white in the middle rows.
QImage StripedPicture() {
  // RGB32 has no alpha channel, so the white rows are opaque in the file. The 40 by 20 size is
  // what later tests compare against.
  QImage image(40, 20, QImage::Format_RGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x)
      image.setPixel(x, y,
                     y >= 8 && y < 12 ? qRgb(255, 255, 255)
                                      : (x < 20 ? qRgb(200, 40, 40) : qRgb(40, 40, 200)));
  return image;
}

// Fixture that gives each test an opened example, its own directory with section.png, and dialogs
// answered by the two file-scope variables above. The hooks are static and outlive the form, which
// is why the previous ones are kept here and put back.
class BackgroundPictureWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // The registry is emptied first, and Trectfrm is registered before the program windows are
    // created; tests later fetch the dialog with ProgramWindow("Trectfrm").
    ClearWindowFactories();
    RegisterWindowFactory("Trectfrm", [] { return new Trectfrm; });
    CreateProgramWindows();
    previousModal_ = TMainForm::ShowModalWindow;
    previousFile_ = TMainForm::RunModelFileDialog;
    // The directory is named after the running test, so tests do not meet each other's files; what
    // an interrupted run left there is removed first.
    dir_ = fs::path(QV_BINARY_DIR) /
           ("background_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    chosenFile.clear();
    whileShown = nullptr;
    // The hook is a plain function pointer, so the lambda cannot capture anything and has to take
    // its answer from the file-scope chosenFile. An empty name returns false, as a cancelled
    // dialog does.
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosenFile;
      return !chosenFile.empty();
    };
    TMainForm::ShowModalWindow = [](QWidget& window) {
      // Windows other than Trectfrm return immediately. The test for an empty whileShown is needed
      // because calling an empty std::function throws.
      if (auto* rect = qobject_cast<Trectfrm*>(&window); rect && whileShown) whileShown(*rect);
    };
    picture_ = (dir_ / "section.png").string();
    ASSERT_TRUE(StripedPicture().save(QString::fromStdString(picture_), "PNG"));

    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->resize(1100, 800);
    form->show();
    // The spy is connected before wait() runs the event loop in which the opening finishes. If an
    // assertion fails here, the test body is skipped but TearDown still runs.
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasModel);
  }
  // Undoes SetUp: the hooks go back first, the form is torn down before the program windows, and
  // the directory goes last, when the form no longer needs its files.
  void TearDown() override {
    TMainForm::ShowModalWindow = previousModal_;
    TMainForm::RunModelFileDialog = previousFile_;
    whileShown = nullptr;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
    fs::remove_all(dir_);
  }
  void Trigger(const char* name) {
    // Looks the action up by object name, not by its visible text. The assertion ends only this
    // helper, so the calling test goes on after a missing name.
    QAction* item = form->menuBar()->findChild<QAction*>(name);
    ASSERT_NE(item, nullptr) << name;
    item->trigger();
  }
  TTModelSection2d& Section() { return *form->TModelSection2d1; }
  // The model section's picture corners: left, top, right, bottom.
  std::array<double, 4> Corners() {
    // Point 0 holds left and top, point 1 right and bottom. Without exactly two points there is no
    // rectangle, and four NoValue entries are returned.
    const platform::LineSeries* c = form->BackgroundCorners;
    if (!c || c->Count() != 2) return {NoValue, NoValue, NoValue, NoValue};
    return {c->X(0), c->Y(0), c->X(1), c->Y(1)};
  }
  // Shown depth-axis value of a depth.
  double Shown(double z) { return Section().LeftAxis().DisplayValue(z); }

  fs::path dir_;
  std::string picture_;
  void (*previousModal_)(QWidget&) = nullptr;
  bool (*previousFile_)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
};

TEST_F(BackgroundPictureWindow, LoadImageOffersTheViewAndPlacesThePictureWhereTheDialogSays) {
  const auto& bottom = Section().BottomAxis();
  std::string offeredLeft, offeredRight;
  bool topographyBoxShown = false, whiteBoxShown = true;
  // The offered texts are read before they are overwritten. isHidden() is used because the hook
  // does not show the dialog, and isVisible() is false for the children of an unshown window.
  whileShown = [&](Trectfrm& d) {
    offeredLeft = d.Edit1->text().toStdString();
    offeredRight = d.Edit3->text().toStdString();
    topographyBoxShown = !d.CheckBox2->isHidden();
    whiteBoxShown = !d.CheckBox1->isHidden();
    d.Edit1->setText("10");
    d.Edit3->setText("60");
    d.Edit2->setText(QString::number(std::lround(Shown(2))));
    d.Edit4->setText(QString::number(std::lround(Shown(12))));
  };
  // Taken before loading, so that the check after the layout update compares with the view as it
  // was without a picture.
  const double viewRight = bottom.Maximum();
  chosenFile = picture_;
  Trigger("Sectionfile1");
  // The picture reaching beyond the model does not widen the view.
  Section().UpdateLayout();
  EXPECT_DOUBLE_EQ(bottom.Maximum(), viewRight);
  // The view's range, rounded as shown.
  EXPECT_NEAR(StrToValue(offeredLeft), bottom.Minimum(), 0.5);
  EXPECT_NEAR(StrToValue(offeredRight), bottom.Maximum(), 0.5);
  EXPECT_TRUE(topographyBoxShown);
  EXPECT_FALSE(whiteBoxShown);

  const auto c = Corners();
  EXPECT_DOUBLE_EQ(c[0], 10);
  EXPECT_DOUBLE_EQ(c[2], 60);
  // Depths typed in the axis' label units (rounded to whole shown values).
  EXPECT_NEAR(c[1], 2, 1.0);
  EXPECT_NEAR(c[3], 12, 1.0);
  EXPECT_TRUE(Section().PictureTool->Active);
  // The tool and the form must refer to the same corner series; otherwise moving the corners would
  // leave the picture where it was.
  EXPECT_EQ(Section().PictureTool->Series(), form->BackgroundCorners);
  EXPECT_EQ(Section().PictureTool->Picture().size(), QSize(40, 20));
  EXPECT_GT(Section().Transparency, 0);
  EXPECT_TRUE(form->kept.BackgroundPictureShown);
  EXPECT_EQ(form->kept.display.picture.FileName, picture_);
  // Placement follows the order of Corners(), so index 2 is the right edge, typed as 60.
  EXPECT_DOUBLE_EQ(form->kept.display.picture.Placement[2], 60);

  // The picture under the model, half transparent.
  platform::RenderChartImage(Section(), QSize(900, 400))
      .save(QString(QV_BINARY_DIR) + "/background_picture.png", "PNG");

  // A second picture replaces the first: the corners hold only its two points.
  whileShown = nullptr;
  // With whileShown empty, the dialog closes with its offered values. Two corners appended to the
  // old ones would give a count of 4.
  Trigger("Sectionfile1");
  EXPECT_EQ(form->BackgroundCorners->Count(), 2);

  Trigger("Remove1");
  EXPECT_FALSE(Section().PictureTool->Active);
  EXPECT_FALSE(form->kept.BackgroundPictureShown);
  EXPECT_EQ(Section().Transparency, 0);
}

TEST_F(BackgroundPictureWindow, SectionFilesMovedWithTheirPictureOrInKilometresLoadBadOnesDoNot) {
  // Written for another folder; the picture lies beside the section file now.
  fs::copy_file(picture_, dir_ / "moved.png");
  // The first line names the picture, the second gives left, top, right, bottom and a unit. In
  // kilometres 1.5 becomes 1500 and 0.2 becomes 200, as checked below.
  WriteText(dir_ / "moved.sec", "/nowhere/else/moved.png\r\n0 0 1.5 0.2 km\r\n");
  chosenFile = (dir_ / "moved.sec").string();
  Trigger("Sectionfile1");
  const auto c = Corners();
  EXPECT_DOUBLE_EQ(c[0], 0);
  EXPECT_DOUBLE_EQ(c[2], 1500);
  EXPECT_NEAR(c[1], 0, 1.0);
  EXPECT_NEAR(c[3], 200, 1.0);
  EXPECT_EQ(form->kept.display.picture.FileName, (dir_ / "moved.png").string());
  // Baseline for the message log: the bad section files must leave it unchanged, and the metafile
  // must add exactly one entry.
  const std::size_t shownBefore = messages.Log().size();

  // Three numbers, or a missing picture: nothing changes and nothing is said.
  WriteText(dir_ / "three.sec", picture_ + "\r\n0 0 100\r\n");
  WriteText(dir_ / "missing.sec", (dir_ / "gone.png").string() + "\r\n0 0 100 40\r\n");
  for (const char* bad : {"three.sec", "missing.sec"}) {
    chosenFile = (dir_ / bad).string();
    Trigger("Sectionfile1");
    // 1500 is the right edge left by moved.sec. Had missing.sec been accepted, its 100 would stand
    // here.
    EXPECT_EQ(Corners()[2], 1500) << bad;
  }
  EXPECT_EQ(messages.Log().size(), shownBefore);

  // A metafile has no reader here: a clear message, the picture stays.
  WriteText(dir_ / "drawing.emf", "not read");
  chosenFile = (dir_ / "drawing.emf").string();
  Trigger("Sectionfile1");
  ASSERT_EQ(messages.Log().size(), shownBefore + 1);
  EXPECT_NE(messages.Log().back().text.find(".emf"), std::string::npos);
  EXPECT_EQ(Corners()[2], 1500);
}

TEST_F(BackgroundPictureWindow, ChangeSizesMovesThePictureOnEnterAndOnceMoreWhenClosed) {
  chosenFile = picture_;
  Trigger("Sectionfile1");
  int enterMoves = 0;
  // The corner is read while the dialog is still open, so enterMoves proves that Enter alone
  // applies the left edge. The 77 is typed after Enter and can reach the picture only when the
  // dialog closes.
  whileShown = [&](Trectfrm& d) {
    d.Edit1->setText("5");
    QTest::keyClick(&d, Qt::Key_Return);
    if (Corners()[0] == 5) ++enterMoves;
    d.Edit3->setText("77");
  };
  Trigger("Changesizes1");
  EXPECT_EQ(enterMoves, 1);
  EXPECT_DOUBLE_EQ(Corners()[0], 5);
  EXPECT_DOUBLE_EQ(Corners()[2], 77);
  EXPECT_DOUBLE_EQ(form->kept.display.picture.Placement[2], 77);
  // The dialog is one shared instance, so the handler must be gone after closing, or Enter would
  // still move this picture during a later use.
  EXPECT_FALSE(static_cast<bool>(qobject_cast<Trectfrm*>(ProgramWindow("Trectfrm"))->OnEnter));
}

TEST_F(BackgroundPictureWindow, SavedBackgroundReadsBackAsASectionFileBesideItsBitmap) {
  // Only left and right are typed; top and bottom keep the offered values, which is why the top is
  // compared with Corners() below and not with a constant.
  whileShown = [&](Trectfrm& d) {
    d.Edit1->setText("12");
    d.Edit3->setText("48");
  };
  chosenFile = picture_;
  Trigger("Sectionfile1");
  whileShown = nullptr;
  // The same hook answers the save dialog. The bitmap takes its name from the section file, so
  // saved.sec brings saved.bmp.
  chosenFile = (dir_ / "saved.sec").string();
  Trigger("Savebackground1");
  ASSERT_TRUE(fs::exists(dir_ / "saved.bmp"));
  const std::optional<SectionFilePlacement> read = ReadSectionFile((dir_ / "saved.sec").string());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(fs::path(read->picturePath).filename(), "saved.bmp");
  EXPECT_DOUBLE_EQ(read->rect.left, 12);
  EXPECT_DOUBLE_EQ(read->rect.right, 48);
  EXPECT_DOUBLE_EQ(read->rect.top, Corners()[1]);
  EXPECT_EQ(QImage(QString::fromStdString((dir_ / "saved.bmp").string())).size(), QSize(40, 20));
}

TEST_F(BackgroundPictureWindow, ProjectPictureIsFoundBesideTheDataFile) {
  // Only the folder of this name matters: line.qvd is never created, and the picture is found by
  // its file name beside it although /elsewhere does not hold it.
  form->raw.DataFileName = (dir_ / "line.qvd").string();
  fs::copy_file(picture_, dir_ / "bg.png");
  form->getbgim("/elsewhere/bg.png", false, 1, 2, 30, 9);
  EXPECT_TRUE(Section().PictureTool->Active);
  const auto c = Corners();
  EXPECT_EQ(c, (std::array<double, 4>{1, 2, 30, 9}));

  // Nowhere to be found: nothing happens.
  form->Remove1Click();
  // The earlier picture was removed just before, so an active tool here could come only from this
  // call.
  form->getbgim("/elsewhere/never_there.png", false, 1, 2, 30, 9);
  EXPECT_FALSE(Section().PictureTool->Active);
}

TEST_F(BackgroundPictureWindow, AReopenedProjectShowsItsPictureAgain) {
  whileShown = [&](Trectfrm& d) {
    d.Edit1->setText("4");
    d.Edit3->setText("40");
  };
  chosenFile = picture_;
  Trigger("Sectionfile1");
  const auto placed = Corners();
  const std::string project = (dir_ / "with_picture.qvd").string();
  ASSERT_TRUE(SaveProjectB(*form, project));

  Trigger("Remove1");
  // Makes sure that the picture seen after reopening comes from the project and is not left over
  // from the first load.
  ASSERT_FALSE(Section().PictureTool->Active);
  ASSERT_EQ(form->OpenData(project), readresult::Project);
  EXPECT_TRUE(Section().PictureTool->Active);
  EXPECT_EQ(Section().PictureTool->Picture().size(), QSize(40, 20));
  // The arrays are compared exactly, so the corners must pass through the project file without
  // rounding.
  EXPECT_EQ(Corners(), placed);
}

TEST_F(BackgroundPictureWindow, InsertTopographyAddsTheReliefBelowAndBendsThePicture) {
  const int n = Section().XNodes.Length();
  ASSERT_GT(n, 1);
  // Only the first n surface depths belong to the nodes, so the search stops there. The relief is
  // the deepest surface value minus the shallowest.
  const auto [lo, hi] =
      std::minmax_element(Section().SurfaceDepth.begin(), Section().SurfaceDepth.begin() + n);
  const double relief = *hi - *lo;
  ASSERT_GT(relief, 1.0);  // the example lies on a hill
  whileShown = [&](Trectfrm& d) {
    d.CheckBox2->setChecked(true);
    d.Edit1->setText("0");
    d.Edit3->setText("46");
    d.Edit2->setText(QString::number(std::lround(Shown(0))));
    d.Edit4->setText(QString::number(std::lround(Shown(10))));
  };
  chosenFile = picture_;
  Trigger("Sectionfile1");
  // Repeats the rounding of the typed text, so the expected bottom is exact to 1e-9. Comparing
  // with 10 itself would bring in the rounding to whole shown units.
  const double typedBottom = Section().LeftAxis().ValueFromDisplay(std::lround(Shown(10)));
  EXPECT_NEAR(Corners()[3], typedBottom + relief, 1e-9);
  EXPECT_TRUE(form->kept.display.picture.InsertTopography);
  // Columns shift down by the surface's drop: the picture grows by the relief.
  EXPECT_EQ(Section().PictureTool->Picture().width(), 40);
  EXPECT_GT(Section().PictureTool->Picture().height(), 20);
}

TEST_F(BackgroundPictureWindow, PolygonChartTakesItsOwnBackgroundWithTransparentWhite) {
  TPolygonChart chart;
  chart.resize(600, 300);
  chart.show();
  chart.InitModel(arofcomplexM{}, false, 0, 100, 0, 40);
  // Binding gives the chart its background tool. The chart lives on the stack and the form
  // outlives it, so each test unbinds it with nullptr before returning.
  form->BindPolygonChart(&chart);
  ASSERT_NE(chart.BackgroundTool, nullptr);
  bool whiteBoxShown = false;
  whileShown = [&](Trectfrm& d) {
    whiteBoxShown = !d.CheckBox1->isHidden();
    d.CheckBox1->setChecked(true);
    d.Edit1->setText("0");
    d.Edit3->setText("100");
    // Depths are typed in the label units of the model section's axis here too, since Shown()
    // reads that axis and not the polygon chart's.
    d.Edit2->setText(QString::number(std::lround(Shown(0))));
    d.Edit4->setText(QString::number(std::lround(Shown(40))));
  };
  chosenFile = picture_;
  Trigger("LoadBackgrount1");
  EXPECT_TRUE(whiteBoxShown);
  // The white box was shown for the polygon chart only; the shared dialog must have it hidden
  // again for the model section.
  EXPECT_TRUE(qobject_cast<Trectfrm*>(ProgramWindow("Trectfrm"))->CheckBox1->isHidden());
  EXPECT_TRUE(chart.BackgroundTool->Active);
  EXPECT_EQ(chart.BackgroundTool->TransparentColor, platform::kWhite);
  EXPECT_EQ(chart.BackgroundCorners->Count(), 2);
  EXPECT_DOUBLE_EQ(chart.BackgroundCorners->X(1), 100);
  EXPECT_TRUE(form->kept.BackgroundPictureShown);
  // The picture's white rows are left out: the chart's white shows there.
  const QImage image = platform::RenderChartImage(chart, QSize(600, 300));
  image.save(QString(QV_BINARY_DIR) + "/polygon_background.png", "PNG");
  const QRectF r = chart.BackgroundTool->ImageRect();
  // A quarter across and an eighth down is about column 10, row 2 of the 40 by 20 picture: in the
  // red half and above the white rows 8 to 11. The exact colour shows that red is drawn unblended.
  EXPECT_EQ(image.pixelColor(QPointF(r.left() + r.width() / 4, r.top() + r.height() / 8).toPoint()),
            QColor(200, 40, 40));

  // Removing it takes it off the polygon chart too.
  Trigger("Remove1");
  EXPECT_FALSE(chart.BackgroundTool->Active);
  EXPECT_EQ(chart.ShapeSeries->Transparency, 0);
  form->BindPolygonChart(nullptr);
}

TEST_F(BackgroundPictureWindow, PolygonChartGroundTakesTheFramesColourWithoutAPicture) {
  TPolygonChart chart;
  chart.resize(600, 300);
  chart.show();
  chart.InitModel(arofcomplexM{{0, 105}, {100, 100}}, true, 0, 100, 0, 40);
  chart.Model.polygons[0][0].params[polyparam::Resistivity] = 100.0;
  form->BindPolygonChart(&chart);
  // One pixel at position 50 and depth 30, inside the ground. It stays valid for the rendered
  // images because they have the chart's own size, 600 by 300.
  const QPoint ground(qRound(chart.BottomAxis().ValueToPixel(50)),
                      qRound(chart.LeftAxis().ValueToPixel(30)));
  form->kept.display.ticks.ColorsfromColorScale1 = false;
  EXPECT_EQ(platform::RenderChartImage(chart, QSize(600, 300)).pixelColor(ground),
            QColor(255, 255, 255));
  // Only this flag differs between the two renderings, so the change from white to the section's
  // colour for 100 is due to it alone.
  form->kept.display.ticks.ColorsfromColorScale1 = true;
  const QImage image = platform::RenderChartImage(chart, QSize(600, 300));
  EXPECT_EQ(image.pixelColor(ground), platform::ToQColor(Section().ColorOfValue(100.0)));
  // Above the top the air stays white.
  EXPECT_EQ(image.pixelColor(QPoint(qRound(chart.BottomAxis().ValueToPixel(95)),
                                    qRound(chart.LeftAxis().ValueToPixel(1)))),
            QColor(255, 255, 255));
  form->BindPolygonChart(nullptr);
}

}  // namespace
}  // namespace qv
