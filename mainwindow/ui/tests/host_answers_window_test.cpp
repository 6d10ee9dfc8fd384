// What the window answers when its subsystems ask it, driven as a user drives the
// window: the open path's quality grade, survey description, layouts and the questions
// of a large model; the sensitivity cut and "OFF in cut"; the inversion progress plot;
// undo with the calculated data.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "dataio/open_data.h"
#include "dataio/reader_table.h"
#include "dataio/ui/line_select_window.h"
#include "dataprep/data_quality.h"
#include "dataprep/survey_description.h"
#include "engine/res_forward_invers.h"
#include "engine/ui/progress_plot_window.h"
#include "mainwindow/layer_groups.h"
#include "mainwindow/save_data.h"
#include "mainwindow/ui/coupling_menus.h"
#include "mainwindow/ui/cutting_menus.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/mt_menus.h"
#include "mainwindow/ui/project_info_window.h"
#include "mainwindow/ui/setup_form.h"
#include "mainwindow/ui/status_panel.h"
#include "mainwindow/ui/survey_info_menus.h"
#include "mainwindow/ui/tests/fake_map_client.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/chart/image_tool.h"
#include "presentation/cutting_polygon.h"
#include "presentation/exports/model_grid_export.h"
#include "presentation/ui/rect_form.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Example(const char* name) {
  return std::string(QV_SOURCE_DIR) + "/examples/" + name;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class HostAnswersWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    dir_ = fs::path(QV_BINARY_DIR) /
           ("host_answers_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    previousModal_ = TMainForm::ShowModalWindow;
    TMainForm::ShowModalWindow = [](QWidget& window) { shownWindows().push_back(&window); };
    shownWindows().clear();
    // The charts' titles in the program's mini-markup, drawn as the program draws them.
    plainTexts_ = platform::SetChartTextDrawer(&markup_);
    Create();
    form->resize(1100, 800);
    form->show();
  }
  void TearDown() override {
    MainFormTest::TearDown();
    TMainForm::ShowModalWindow = previousModal_;
    platform::SetChartTextDrawer(plainTexts_);
    fs::remove_all(dir_);
  }
  static std::vector<QWidget*>& shownWindows() {
    static std::vector<QWidget*> windows;
    return windows;
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  bool SavePicture(QWidget& widget, const std::string& name) {
    QTest::qWait(50);
    return widget.grab().toImage().save(QString(QV_BINARY_DIR) + "/" +
                                        QString::fromStdString(name));
  }
  ararofdoubleM ModelGrid() const {
    return CopyDoubleMatrix(form->TModelSection2d1->ValueLayers[0]);
  }

  // The hill example with a model block of columns x rows cells appended: far more
  // cells than readings.
  std::string LargeModelFile(int columns, int rows) {
    std::string text = ReadText(Example("dipole_dipole_topography.qvd"));
    text += "model\n100 1 10000\n";
    for (int i = 0; i <= columns; ++i)
      text += FormatValue(-10.0 + 66.0 * i / columns, 4, false) + (i < columns ? " " : "\n");
    for (int k = 0; k <= rows; ++k)
      text += FormatValue(30.0 * k / rows, 4, false) + (k < rows ? " " : "\n");
    for (int i = 0; i <= columns; ++i) text += i < columns ? "0 " : "0\n";
    const std::string column = [rows] {
      std::string line;
      for (int k = 0; k < rows; ++k) line += k + 1 < rows ? "100 " : "100\n";
      return line;
    }();
    for (int i = 0; i < columns; ++i) text += column;
    const std::string fixed = [rows] {
      std::string line;
      for (int k = 0; k < rows; ++k) line += k + 1 < rows ? "0 " : "0\n";
      return line;
    }();
    for (int i = 0; i < columns; ++i) text += fixed;
    return Write("large_model.qvd", text);
  }

  fs::path dir_;
  void (*previousModal_)(QWidget&) = nullptr;
  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plainTexts_ = nullptr;
};

TEST_F(HostAnswersWindow, OpeningShowsTheQualityGradeAndThenTheSurveyDescription) {
  const auto* panel = qobject_cast<const StatusPanel*>(form->StatusLabel(7));
  ASSERT_NE(panel, nullptr);
  QSignalSpy shown7(panel, &StatusPanel::FullTextShown);
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);

  const double score = EstimateDataQuality(*form);
  ASSERT_GE(score, 0.0);
  const std::string grade = score < 0.06 ? "good" : score < 0.15 ? "medium" : "bad";
  EXPECT_EQ(form->StatusText(3).toStdString().rfind("Data quality:" + grade, 0), 0u)
      << form->StatusText(3).toStdString();
  // Panel 7 shows the description after the quality, before the forward run's phases and
  // the survey's size take it over.
  const std::string description = DescribeSurvey(*form);
  ASSERT_FALSE(description.empty());
  EXPECT_EQ(description.rfind("Land survey, ", 0), 0u) << description;
  std::vector<std::string> texts;
  for (const QList<QVariant>& call : shown7) texts.push_back(call.at(0).toString().toStdString());
  const auto at = std::find(texts.begin(), texts.end(), description);
  EXPECT_NE(at, texts.end()) << description << " among " << ::testing::PrintToString(texts);
  // ... and the survey's size is what stays.
  EXPECT_EQ(texts.back().rfind("78 points,  ", 0), 0u) << texts.back();
  ASSERT_TRUE(SavePicture(*form, "host_answers_opened.png"));
}

TEST_F(HostAnswersWindow, ALargeModelAnsweredDecreaseAutoGetsTheAutomaticLayerGroups) {
  const std::string file = LargeModelFile(201, 100);
  messages.AnswerNext(platform::Answer::Yes);  // "Decrease auto"
  ASSERT_EQ(form->OpenData(file), readresult::DataAndModel);
  const TTModelSection2d& section = *form->TModelSection2d1;
  ASSERT_EQ(section.CellCount, 201 * 100);
  bool asked = false;
  for (const auto& entry : messages.Log())
    asked = asked || entry.text.rfind("Very large number of parameters! ", 0) == 0;
  ASSERT_TRUE(asked);
  EXPECT_TRUE(form->inversion.GroupCells);
  const std::vector<LayerGroup> groups = AutoLayerGroups(section.LastRow + 1);
  ASSERT_EQ(form->inversion.LayerGroups.Length(), static_cast<int>(groups.size()));
  for (std::size_t k = 0; k < groups.size(); ++k) {
    EXPECT_EQ(form->inversion.LayerGroups[k].x, groups[k].size) << "layer " << k;
    EXPECT_EQ(form->inversion.LayerGroups[k].y, groups[k].layer) << "layer " << k;
  }
  const int blocks = InversionBlockCount(form->inversion.LayerGroups, true, 201, 100);
  EXPECT_LT(blocks, section.CellCount / 4);
  EXPECT_EQ(form->StatusText(7).toStdString(), "78 points,  " + std::to_string(blocks) + " blocks");
}

TEST_F(HostAnswersWindow, ALargeModelAnsweredCellGroupingOpensTheSetupWithGroupingTicked) {
  ClearWindowFactories();
  RegisterWindowFactory("TSetupForm", [] { return new TSetupForm; });
  CreateProgramWindows();
  const std::string file = LargeModelFile(201, 100);
  messages.AnswerNext(platform::Answer::No);  // "Cell grouping"
  ASSERT_EQ(form->OpenData(file), readresult::DataAndModel);
  ASSERT_FALSE(shownWindows().empty());
  auto* setup = qobject_cast<TSetupForm*>(shownWindows().back());
  ASSERT_NE(setup, nullptr);
  EXPECT_TRUE(setup->CheckBox15->isChecked());
  EXPECT_TRUE(form->inversion.GroupCells);
  DestroyProgramWindows();
  ClearWindowFactories();
}

TEST_F(HostAnswersWindow, OpenInModelingModeSplitsThePanesForModellingAndClearsHasData) {
  form->Openinmodelingmode1->trigger();
  ASSERT_TRUE(form->OpenInModelingMode);
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  EXPECT_FALSE(form->flags.HasData);
  EXPECT_TRUE(form->flags.SurveyReady);
  EXPECT_FALSE(form->inversion.GroupCells);
  QTest::qWait(20);
  const QList<int> inner = form->abcBiSplit2->sizes();
  ASSERT_EQ(inner.size(), 2);
  EXPECT_EQ(inner[0], 0);  // the observed pane closed, the calculated one shown
  EXPECT_GT(inner[1], 0);
  EXPECT_FALSE(form->abcBiSplit2->handle(1)->isEnabled());
  const QList<int> outer = form->abcBiSplit1->sizes();
  EXPECT_NEAR(outer[0], outer[1], 2);
  ASSERT_TRUE(SavePicture(*form, "host_answers_modeling_mode.png"));

  // Without the tick the next file gets the panes of interpretation again.
  form->Openinmodelingmode1->trigger();
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  EXPECT_TRUE(form->flags.HasData);
  QTest::qWait(20);
  EXPECT_GT(form->abcBiSplit2->sizes()[0], 0);
  EXPECT_TRUE(form->abcBiSplit2->handle(1)->isEnabled());
}

TEST_F(HostAnswersWindow, ABoreholeSurveyGetsSidewaysPanesAndNoPseudosection) {
  std::string text = "c1 c2 p1 p2 c1z c2z p1z p2z ro_a\n";
  for (int i = 0; i < 6; ++i)
    text += "0 0 10 10 " + std::to_string(-2 * (i + 1)) + " " + std::to_string(-2 * (i + 2)) + " " +
            std::to_string(-2 * (i + 1)) + " " + std::to_string(-2 * (i + 2)) + " 50\n";
  messages.AnswerNext(platform::Answer::Yes);  // it is a borehole survey
  ASSERT_EQ(form->OpenData(Write("boreholes.qvd", text)), readresult::Data);
  ASSERT_TRUE(form->flags.BoreholeSurvey);
  EXPECT_EQ(form->abcBiSplit1->orientation(), Qt::Horizontal);
  EXPECT_EQ(form->abcBiSplit2->orientation(), Qt::Horizontal);
  EXPECT_FALSE(form->Pseudosection1->isEnabled());
  ASSERT_TRUE(SavePicture(*form, "host_answers_borehole_survey.png"));

  // A surface survey after it: the panes stacked again, the pseudosection back.
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  EXPECT_EQ(form->abcBiSplit1->orientation(), Qt::Vertical);
  EXPECT_TRUE(form->Pseudosection1->isEnabled());
}

TEST_F(HostAnswersWindow, ASyscalFileWithGpsColumnsSetsTheProgramsUtmZone) {
  const std::string path =
      Write("gps.csv",
            "Spa.1,Spa.2,Spa.3,Spa.4,Rho,Dev.,Latitude,Longitude\n"
            "0,3,1,2,100,0,45.5,9.25\n1,4,2,3,100,0,45.6,9.35\n2,5,3,4,100,0,45.7,9.45\n"
            "0,6,2,4,100,0,45.6,9.35\n");
  form->kept.UtmZone = 0;
  messages.AnswerNext(platform::Answer::Yes);  // degrees
  form->OpenDialog1.filterIndex = openfilter::AbemAgiSyscal;
  ASSERT_EQ(form->OpenData(path), readresult::Data)
      << ::testing::PrintToString(messages.Messages());
  EXPECT_EQ(form->kept.UtmZone, 32);
}

TEST_F(HostAnswersWindow, IPDataShowTheSecondParameterFromTheStartChargeability) {
  ASSERT_EQ(form->OpenData(Example("wenner_ip_flat.qvd")), readresult::Data);
  ASSERT_TRUE(form->raw.HasIP);
  const TTModelSection2d& section = *form->TModelSection2d1;
  EXPECT_TRUE(section.HasOtherParameter);
  EXPECT_EQ(section.OtherDefault, form->startModel.StartChargeability);
  EXPECT_GT(section.OtherDefault, 0.0);
}

TEST_F(HostAnswersWindow, CutBySensitivityKeepsTheLevelAndCutsTheModel) {
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  messages.InputNext("10");
  form->CuttingMenus1->Cutbysensitivity1->trigger();
  EXPECT_EQ(messages.Count("0..100%"), 1);
  EXPECT_EQ(form->ForwardInvers->sensCutPercent, 10.0);
  const arofcomplexM cut = form->ForwardInvers->sensRecord.cutPolygon;
  ASSERT_GT(cut.Length(), 4);
  const arofcomplexM kept = Getintpol(*form, *form->TModelSection2d1, form->Hosts(), false);
  ASSERT_GT(kept.Length(), 4);
  // The line of the cut (the ring's first half) runs above the model's bottom where the
  // data see little, so the kept area leaves cells out; a higher level lifts it.
  const TTModelSection2d& section = *form->TModelSection2d1;
  const auto meanDepth = [](const arofcomplexM& ring) {
    double sum = 0.0;
    for (int i = 0; i < ring.Length() / 2; ++i) sum += ring[i].im;
    return sum / (ring.Length() / 2);
  };
  const double at10 = meanDepth(cut);
  EXPECT_LT(at10, section.ZMax);
  ASSERT_TRUE(SavePicture(*form, "host_answers_sensitivity_cut.png"));

  // A new level is kept through the next forward run.
  messages.InputNext("50");
  form->CuttingMenus1->Cutbysensitivity1->trigger();
  EXPECT_LT(meanDepth(form->ForwardInvers->sensRecord.cutPolygon), at10 - 0.5);
  form->flags.ModelChanged = true;
  form->SpeedButton6Click();
  EXPECT_EQ(form->ForwardInvers->sensCutPercent, 50.0);
}

// "OFF in cut" with "Cut by angle": the in-process inversion's cut mask is the window's
// kept area, so the cells below the angle lines are outside and those under the
// electrodes inside (without the window's polygon every cell counted as inside).
TEST_F(HostAnswersWindow, OffInCutTakesTheCellsOutsideTheAngleCutAsOutside) {
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  form->CuttingMenus1->Cuttingangle1->trigger();
  form->CuttingMenus1->OFFoutofcut1->trigger();
  ASSERT_TRUE(form->kept.display.ticks.OFFoutofcut1);
  form->inversion.Groupcells1 = false;  // "Group cutted off cells" unticked
  form->inversion.IterNumb = 1;
  form->abcToolbarButton1->click();
  QTest::qWait(20);
  ASSERT_TRUE(messages.Messages().empty()) << ::testing::PrintToString(messages.Messages());
  const TTModelSection2d& section = *form->TModelSection2d1;
  const arofcomplexM kept = Getintpol(*form, section, form->Hosts(), false);
  ASSERT_GT(kept.Length(), 3);
  const ararofboolM& inside = form->ForwardInvers->cellMap.insideCut;
  ASSERT_EQ(inside.Length(), section.LastRow + 1);
  int outside = 0, agree = 0, cells = 0;
  for (int r = 0; r <= section.LastRow; ++r)
    for (int c = 0; c <= section.LastColumn; ++c) {
      ASSERT_EQ(inside[r].Length(), section.LastColumn + 1);
      outside += !inside[r][c];
      // The cell's centre against the window's kept area (even-odd rule).
      const double x = 0.5 * (section.XNodes[c] + section.XNodes[c + 1]);
      const double z = 0.25 * (section.NodeZ(c, r) + section.NodeZ(c + 1, r) +
                               section.NodeZ(c, r + 1) + section.NodeZ(c + 1, r + 1));
      bool in = false;
      for (int i = 0, j = kept.Length() - 1; i < kept.Length(); j = i++)
        if ((kept[i].im > z) != (kept[j].im > z) &&
            x < (kept[j].re - kept[i].re) * (z - kept[i].im) / (kept[j].im - kept[i].im) +
                    kept[i].re)
          in = !in;
      agree += in == static_cast<bool>(inside[r][c]);
      ++cells;
    }
  EXPECT_GT(outside, cells / 10);
  EXPECT_LT(outside, cells);
  // Cells whose centre lies within a hair of the cut lines may count either way.
  EXPECT_GE(agree, cells * 95 / 100);
  ASSERT_TRUE(SavePicture(*form, "host_answers_off_in_cut.png"));
}

TEST_F(HostAnswersWindow, DisplayProcessShowsOnePointAnIterationOnTheProgressPlot) {
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  form->Displayprocess1->trigger();
  ASSERT_TRUE(form->kept.menus.Displayprocess1);
  form->inversion.IterNumb = 3;
  form->inversion.UseIterNumb = true;
  form->abcToolbarButton1->click();
  QTest::qWait(20);
  ASSERT_NE(prfrm, nullptr);
  EXPECT_TRUE(prfrm->isVisible());
  EXPECT_EQ(prfrm->SeriesAt(0)->Count(), 3);
  ASSERT_TRUE(SavePicture(*prfrm, "host_answers_progress_plot.png"));
}

TEST_F(HostAnswersWindow, SelectedReferenceKeepsTheReferenceOfTheSelectedBlockOnly) {
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  TTModelSection2d& section = *form->TModelSection2d1;
  for (arofboolM& column : section.Selected)
    for (int r = 0; r < column.Length(); ++r) column[r] = false;
  for (int c = 10; c < 14; ++c)
    for (int r = 1; r < 3; ++r) section.Selected[c][r] = true;
  form->MTMenus1->Selectedreference1->trigger();
  ASSERT_TRUE(form->kept.menus.Selectedreference1);
  form->inversion.IterNumb = 1;
  form->abcToolbarButton1->click();
  QTest::qWait(20);
  const ResForwardInvers& calc = *form->ForwardInvers;
  const arPoints& groups = calc.cellMap.parameterCells;
  ASSERT_EQ(calc.SelectedGroups.Length(), groups.Length());
  int selected = 0;
  for (int g = 0; g < groups.Length(); ++g) {
    bool inBlock = !groups[g].IsEmpty();
    for (const IntPoint& cell : groups[g])
      inBlock = inBlock && cell.x >= 10 && cell.x < 14 && cell.y >= 1 && cell.y < 3;
    EXPECT_EQ(calc.SelectedGroups[g], inBlock) << "group " << g;
    selected += calc.SelectedGroups[g];
  }
  EXPECT_EQ(selected, 8);
}

TEST_F(HostAnswersWindow, UndoBringsBackTheModelWithItsCalculatedData) {
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  TTModelSection2d& section = *form->TModelSection2d1;
  const double before = form->ForwardInvers->lastRMS;
  const ararofdoubleM model = ModelGrid();
  section.SaveHistoryState();
  for (int c = 5; c < 15; ++c)
    for (int r = 0; r < 3; ++r) section.ValueLayers[0][c][r] = 2000.0;
  section.SaveHistoryState();
  form->flags.ModelChanged = true;
  form->SpeedButton6Click();
  ASSERT_GT(std::fabs(form->ForwardInvers->lastRMS - before), 1e-3);

  // Undo until the model before the edit is back (the forward run stored a state too).
  for (int k = 0; k < 3 && ModelGrid()[7].ToVector() != model[7].ToVector(); ++k)
    form->InversionMenus1->SpeedButton8MouseDown(Qt::LeftButton);  // "Undo"
  EXPECT_EQ(ModelGrid()[7].ToVector(), model[7].ToVector());
  EXPECT_NEAR(form->ForwardInvers->lastRMS, before, 1e-12);
}

// "water level" puts water over the line; the block section's hover text over the
// water names its resistivity, and over the ground the cell's value.
TEST_F(HostAnswersWindow, TheWaterLevelCommandSetsTheLevelAndTheHoverTextNamesTheWater) {
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  form->water.WaterResistivity = 25.0;
  messages.InputNext("102");
  form->SurveyInfoMenus1->Waterlevel1->trigger();
  ASSERT_EQ(form->raw.WaterLevel, 102.0);
  TTModelSection2d& section = *form->TModelSection2d1;
  QTest::qWait(20);
  const double x = 3.0;
  const double ground = InterpolateXY(section.XNodes, section.SurfaceDepth, x);
  const double water = form->frame.WaterSurfaceDepth;
  ASSERT_LT(water, ground);
  const platform::ChartSeries& cells = *section.Series(0);
  const auto hover = [&](double z) {
    section.HandleMouseMove(QPointF(cells.XToPixel(x), cells.YToPixel(z)), Qt::NoModifier,
                            Qt::NoButton);
    return form->StatusText(3).toStdString();
  };
  EXPECT_EQ(hover(0.5 * (water + ground)), FormatValue(25.0, 1, true));
  EXPECT_NE(hover(ground + 1.0), FormatValue(25.0, 1, true));
  ASSERT_TRUE(SavePicture(*form, "host_answers_water.png"));
}

// A batch script asks nothing: "Select line" takes all data without its window.
TEST_F(HostAnswersWindow, SelectLineInABatchRunTakesAllDataWithoutItsWindow) {
  ClearWindowFactories();
  RegisterWindowFactory("Tlnsel", [] { return new Tlnsel; });
  CreateProgramWindows();
  form->flags.ScriptMode = 2;
  EXPECT_EQ(form->Hosts().SelectLine({"all data", "line 100", "line 200"}), 0);
  EXPECT_TRUE(shownWindows().empty());
  form->flags.ScriptMode = 0;
  form->Hosts().SelectLine({"all data", "line 100", "line 200"});
  EXPECT_EQ(shownWindows().size(), 1u);
  DestroyProgramWindows();
  ClearWindowFactories();
}

// "Geography info" of the project information names the place of the line from the map
// service.
TEST_F(HostAnswersWindow, GeographyInfoNamesThePlaceFromTheMapService) {
  ClearWindowFactories();
  RegisterWindowFactory("Tprjinf", [] { return new Tprjinf; });
  CreateProgramWindows();
  FakeMapClient map(QSize(64, 64), Qt::green);
  testing::ScopedHttpClient network(map);
  form->services.MapServiceHost = "maps.test";
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  form->kept.UtmZone = 35;
  form->SurveyInfoMenus1->Projectinformation1->trigger();
  auto* window = qobject_cast<Tprjinf*>(ProgramWindow("Tprjinf"));
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(window->GeographyInfo);
  const std::string text = window->GeographyInfo();
  EXPECT_EQ(text.rfind("Test place", 0), 0u) << text;
  EXPECT_NE(text.find(" length: 46 m azimuth: 90E deg"), std::string::npos) << text;
  EXPECT_GT(map.requests, 0);
  DestroyProgramWindows();
  ClearWindowFactories();
}

// "BG image" over a picture of one dark vertical line: the window hands the picture
// shown under the block section to the inversion, which keeps the mode on and weakens
// the smoothing links of the cells on the line (ImageWeights: left and right slots).
std::string backgroundFile;

TEST_F(HostAnswersWindow, BGImageWithADarkVerticalLineStaysOnAndWeakensTheLinksAcrossIt) {
  ClearWindowFactories();
  RegisterWindowFactory("Trectfrm", [] { return new Trectfrm; });
  CreateProgramWindows();
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  TTModelSection2d& section = *form->TModelSection2d1;
  QImage picture(460, 100, QImage::Format_RGB32);
  picture.fill(Qt::white);
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 229; x <= 231; ++x) picture.setPixel(x, y, qRgb(0, 0, 0));
  backgroundFile = (dir_ / "line.png").string();
  ASSERT_TRUE(picture.save(QString::fromStdString(backgroundFile), "PNG"));
  const auto previousFile = TMainForm::RunModelFileDialog;
  TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
    d.fileName = backgroundFile;
    return true;
  };
  static TTModelSection2d* placed = nullptr;
  placed = &section;
  TMainForm::ShowModalWindow = [](QWidget& window) {
    auto* rect = qobject_cast<Trectfrm*>(&window);
    if (!rect) return;
    // The picture over the whole model: x 0 .. 46, depth 0 .. 10 (as the axis shows it).
    rect->Edit1->setText("0");
    rect->Edit3->setText("46");
    rect->Edit2->setText(QString::number(placed->LeftAxis().DisplayValue(0.0)));
    rect->Edit4->setText(QString::number(placed->LeftAxis().DisplayValue(10.0)));
  };
  form->menuBar()->findChild<QAction*>("Sectionfile1")->trigger();
  TMainForm::RunModelFileDialog = previousFile;
  ASSERT_TRUE(section.PictureTool->Active);
  form->CouplingMenus1->BGimage1->trigger();
  ASSERT_TRUE(form->kept.display.ticks.BGimage1);
  form->inversion.IterNumb = 1;
  form->abcToolbarButton1->click();
  QTest::qWait(20);
  EXPECT_TRUE(form->kept.display.ticks.BGimage1);
  const ResForwardInvers& calc = *form->ForwardInvers;
  EXPECT_TRUE(calc.ImageGuidedJoint);
  const arPoints& groups = calc.cellMap.parameterCells;
  ASSERT_EQ(calc.ImageWeights.Length(), 5 * groups.Length());
  // The sideways link weights of the cells the line crosses against those far from it.
  double onLine = 1e30, farAway = 0.0;
  for (int p = 0; p < groups.Length(); ++p) {
    if (groups[p].Length() != 1) continue;
    const int c = groups[p][0].x;
    const double left = section.XNodes[c], right = section.XNodes[c + 1];
    const double w = std::min(calc.ImageWeights[5 * p], calc.ImageWeights[5 * p + 1]);
    if (w == NoValue) continue;
    if (left <= 23.0 && right >= 23.0) onLine = std::min(onLine, w);
    if (right < 15.0 || left > 31.0) farAway = std::max(farAway, w);
  }
  ASSERT_LT(onLine, 1e30);
  EXPECT_LT(onLine, farAway);
  ASSERT_TRUE(SavePicture(*form, "host_answers_bg_image.png"));
  DestroyProgramWindows();
  ClearWindowFactories();
}

// The sensitivity line of the cut (the first half of the calculation's ring) at x;
// NoValue beyond its ends.
double SensitivityLineAt(const arofcomplexM& ring, double x) {
  const int n = ring.Length() / 2;
  for (int i = 0; i + 1 < n; ++i) {
    const complex a = ring[i], b = ring[i + 1];
    if (x < std::min(a.re, b.re) || x > std::max(a.re, b.re) || a.re == b.re) continue;
    return a.im + (b.im - a.im) * (x - a.re) / (b.re - a.re);
  }
  return NoValue;
}

// "Cut by sensitivity" at 10 %, then "Save" with "Grid file": the table has no line for
// a node below the sensitivity line and one for every node above it, the blanking file
// beside it outlines the same cut, and the model view shows nothing below the line.
TEST_F(HostAnswersWindow, TheGridFileAndTheModelViewLeaveOutWhatTheSensitivityCutCuts) {
  ASSERT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
  form->Blocksection1->trigger();
  ASSERT_EQ(form->display.ModelType, 1);
  TTModelSection2d& section = *form->TModelSection2d1;
  messages.InputNext("10");
  form->CuttingMenus1->Cutbysensitivity1->trigger();
  const arofcomplexM ring = CopyComplexes(form->ForwardInvers->sensRecord.cutPolygon);
  ASSERT_GT(ring.Length(), 4);

  static std::string target;
  target = (dir_ / "cut.dat").string();
  auto* previousDialog = TMainForm::RunSaveDialog;
  TMainForm::RunSaveDialog = [](TMainForm&, SaveDialogState& dialog) {
    dialog.filterIndex = savefilter::Grid;
    dialog.fileName = target;
    return true;
  };
  form->SpeedButton2->click();
  TMainForm::RunSaveDialog = previousDialog;
  EXPECT_TRUE(messages.Messages().empty()) << ::testing::PrintToString(messages.Messages());
  ASSERT_EQ(form->display.ModelType, 1);  // the block view is back after the export

  // The nodes written, in the model frame (the table's Z is minus the depth).
  const ModelGridExport nodes = ModelGridValuesOf(*form, section);
  std::vector<std::pair<double, double>> written;
  {
    std::istringstream table(ReadText(target));
    std::string line;
    std::getline(table, line);
    ASSERT_EQ(line.rfind("#X\tZ\tlog_Rho\tRho", 0), 0u) << line;
    while (std::getline(table, line)) {
      std::istringstream fields(line);
      double x = 0.0, z = 0.0;
      ASSERT_TRUE(fields >> x >> z) << line;
      written.emplace_back(x, -z - nodes.VerticalShift);
    }
  }
  // The table writes coordinates to the centimetre.
  auto isWritten = [&](double x, double depth) {
    for (const auto& [wx, wd] : written)
      if (std::abs(wx - x) < 0.006 && std::abs(wd - depth) < 0.006) return true;
    return false;
  };
  constexpr double kMargin = 0.05;  // m: nodes on the line itself may count either way
  int below = 0, above = 0;
  // The end nodes lie on the kept area's sides: they may count either way.
  for (int i = 1; i + 1 < nodes.X.Length(); ++i) {
    const double line = SensitivityLineAt(ring, nodes.X[i]);
    if (line == NoValue) continue;
    for (int j = 1; j < nodes.NodeDepth[i].Length(); ++j) {
      const double depth = nodes.NodeDepth[i][j];
      if (depth > line + kMargin) {
        ++below;
        EXPECT_FALSE(isWritten(nodes.X[i], depth)) << "x " << nodes.X[i] << ", depth " << depth;
      } else if (depth < line - kMargin) {
        ++above;
        EXPECT_TRUE(isWritten(nodes.X[i], depth)) << "x " << nodes.X[i] << ", depth " << depth;
      }
    }
  }
  EXPECT_GT(below, 5);
  EXPECT_GT(above, 100);
  EXPECT_LT(written.size(),
            static_cast<std::size_t>(nodes.X.Length() * nodes.NodeDepth[0].Length()));

  // The blanking file: its count line, then the outline, which runs along the line.
  {
    std::istringstream bln(ReadText((dir_ / "cut.bln").string()));
    std::string head;
    ASSERT_TRUE(std::getline(bln, head));
    std::vector<std::pair<double, double>> outline;
    double x = 0.0, z = 0.0;
    while (bln >> x >> z) outline.emplace_back(x, z);
    EXPECT_EQ(head, std::to_string(outline.size()) + ",1\r");
    for (int i = 0; i < ring.Length() / 2; ++i) {
      bool found = false;
      for (const auto& [bx, bz] : outline)
        found = found || (std::abs(bx - ring[i].re) < 1e-6 &&
                          std::abs(-bz - nodes.VerticalShift - ring[i].im) < 1e-6);
      EXPECT_TRUE(found) << "line point " << i;
    }
  }

  // The model view, pixel by pixel down each pixel column: below the line only the
  // background shows where the picture without cutting has the model, above it the
  // model shows.
  QTest::qWait(50);
  const QImage cut = section.grab().toImage();
  ASSERT_TRUE(cut.save(QString(QV_BINARY_DIR) + "/host_answers_sensitivity_cut_model.png"));
  form->CuttingMenus1->Nocutting1->trigger();
  QTest::qWait(50);
  const QImage uncut = section.grab().toImage();
  ASSERT_TRUE(uncut.save(QString(QV_BINARY_DIR) + "/host_answers_uncut_model.png"));
  ASSERT_EQ(cut.size(), uncut.size());
  const platform::ChartAxis& across = section.BottomAxis();
  const platform::ChartAxis& down = section.LeftAxis();
  const QRgb background = cut.pixel(qRound(across.ValueToPixel(section.XNodes[0])) + 2,
                                    qRound(down.ValueToPixel(section.NodeZ(0, 0))) - 4);
  constexpr int kPixelMargin = 3;  // the line, the surface and the bottom drawn antialiased
  int gone = 0, shown = 0, shownSamples = 0;
  const int first = qRound(across.ValueToPixel(section.XNodes[1]));
  const int last = qRound(across.ValueToPixel(section.XNodes[section.XNodes.High() - 1]));
  for (int px = first; px <= last; px += 2) {
    const double x = across.PixelToValue(px);
    const double line = SensitivityLineAt(ring, x);
    if (line == NoValue) continue;
    int i = 0;
    while (i + 2 < section.XNodes.Length() && section.XNodes[i + 1] < x) ++i;
    const double f = (x - section.XNodes[i]) / (section.XNodes[i + 1] - section.XNodes[i]);
    auto depthAt = [&](int row) {
      return section.NodeZ(i, row) + f * (section.NodeZ(i + 1, row) - section.NodeZ(i, row));
    };
    const int surface = qRound(down.ValueToPixel(depthAt(0)));
    const int bottom = qRound(down.ValueToPixel(depthAt(section.LastRow + 1)));
    const int cutAt = qRound(down.ValueToPixel(line));
    for (int py = surface + kPixelMargin; py <= bottom - kPixelMargin; ++py) {
      if (std::abs(py - cutAt) <= kPixelMargin) continue;
      if (py > cutAt) {
        EXPECT_EQ(cut.pixel(px, py), background) << "x " << x << ", pixel row " << py;
        gone += uncut.pixel(px, py) != background;
      } else {
        ++shownSamples;
        shown += cut.pixel(px, py) != background;
      }
    }
  }
  EXPECT_GT(gone, 100);
  EXPECT_GT(shownSamples, 10 * gone);
  EXPECT_EQ(shown, shownSamples);
}

// "OFF in cut" with "Cut by angle" and "Group cutted off cells" (as the program starts):
// the cells outside the window's kept area join the parameter at their row's edge. The
// run in process and the same run through "64 bit version", which takes the cells'
// parameters with its task, keep the same cells off: each of them ends with the value of
// its row's edge, and the cells inside are inverted on their own.
TEST_F(HostAnswersWindow, OffInCutLeavesTheSameCellsOffInProcessAndThroughThe64BitVersion) {
  struct Run {
    ararofintM map;
    ararofboolM inside;
    ararofdoubleM start, model;
  };
  auto invert = [&](bool engine) {
    Run run;
    Create();
    form->resize(1100, 800);
    form->show();
    EXPECT_EQ(form->OpenData(Example("dipole_dipole_topography.qvd")), readresult::Data);
    form->CuttingMenus1->Cuttingangle1->trigger();
    form->CuttingMenus1->OFFoutofcut1->trigger();
    EXPECT_TRUE(form->kept.display.ticks.OFFoutofcut1);
    EXPECT_TRUE(form->CuttingMenus1->Groupcells1->isChecked());
    form->inversion.IterNumb = 2;
    form->inversion.UseIterNumb = true;
    if (engine) {
      form->EnginePath = QV_ENGINE64;
      form->N64bitversion1->trigger();
      EXPECT_TRUE(form->N64bitversion1->isChecked());
    }
    run.start = ModelGrid();
    form->abcToolbarButton1->click();
    QTest::qWait(20);
    EXPECT_TRUE(messages.Messages().empty()) << ::testing::PrintToString(messages.Messages());
    const ResForwardInvers& calc = *form->ForwardInvers;
    run.map = CopyIntMatrix(calc.cellMap.cellParameter);
    run.inside = CopyBoolMatrix(calc.cellMap.insideCut);
    run.model = ModelGrid();
    return run;
  };
  const Run inProcess = invert(false);
  ASSERT_TRUE(SavePicture(*form, "host_answers_off_in_cut_in_process.png"));
  const Run engine = invert(true);
  ASSERT_TRUE(SavePicture(*form, "host_answers_off_in_cut_64bit.png"));

  const TTModelSection2d& section = *form->TModelSection2d1;
  const int rows = section.LastRow + 1, columns = section.LastColumn + 1;
  for (const Run* run : {&inProcess, &engine}) {
    ASSERT_EQ(run->map.Length(), rows);
    ASSERT_EQ(run->inside.Length(), rows);
    ASSERT_EQ(run->model.Length(), columns);
    for (int r = 0; r < rows; ++r) {
      ASSERT_EQ(run->map[r].Length(), columns);
      ASSERT_EQ(run->inside[r].Length(), columns);
    }
  }
  int off = 0, movedInside = 0;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      // Both runs take the same cells as outside, with the same parameters.
      ASSERT_EQ(inProcess.inside[r][c], engine.inside[r][c]) << "row " << r << ", column " << c;
      ASSERT_EQ(inProcess.map[r][c], engine.map[r][c]) << "row " << r << ", column " << c;
      if (inProcess.inside[r][c]) {
        for (const Run* run : {&inProcess, &engine})
          movedInside += run->model[c][r] != run->start[c][r];
        continue;
      }
      ++off;
      const int p = inProcess.map[r][c];
      const int edge = p == inProcess.map[r][0] ? 0 : columns - 1;
      ASSERT_EQ(p, inProcess.map[r][edge]) << "row " << r << ", column " << c;
      for (const Run* run : {&inProcess, &engine})
        EXPECT_EQ(run->model[c][r], run->model[edge][r])
            << (run == &engine ? "engine" : "in process") << ", row " << r << ", column " << c;
    }
  const int cells = rows * columns;
  EXPECT_GT(off, cells / 10);
  EXPECT_LT(off, cells);
  // Both runs inverted: most cells inside moved from the start.
  EXPECT_GT(movedInside, cells - off);
}

}  // namespace
}  // namespace qv
