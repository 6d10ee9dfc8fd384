// A second survey after a first one, as a user meets it: opened with "Open data file"
// after another line, or made with "Create synthetic survey" after a file, it starts
// from its own data (the same mesh, blocks and start RMS as when it is opened first),
// and nothing of the first line stays on its sections.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QImage>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <filesystem>
#include <string>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "modeltools/borehole_file.h"
#include "modeltools/ui/borehole_chart.h"
#include "platform/chart/chart_text.h"
#include "platform/chart/image_tool.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string Example(const char* name) {
  return std::string(QV_SOURCE_DIR) + "/examples/" + name;
}

std::string nextOpenFile;
std::string nextBoreholeFile;

bool OpenDialogChooses(TMainForm&, std::string& fileName, int& filterIndex) {
  fileName = nextOpenFile;
  filterIndex = 1;
  return true;
}

SurveyDesignResult LongWennerLine(TMainForm&, SurveyDesign& design) {
  // Wenner a = 1 electrode on a 5 m cable, moved 44 times: electrodes 0 .. 235 m.
  design.electrodeSpacing = 5.0;
  design.cableShift = 1;
  design.numberOfShifts = 44;
  design.patterns = {{0, 3, 1, 2}};
  return SurveyDesignResult::FromArrays;
}

// What a user sees of a survey in the window: the mesh's extent, its blocks and the
// start RMS in the status bar.
struct SurveyLook {
  double left = 0, right = 0;
  int blocks = 0;
  std::string rms;
};

class SecondSurveyWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    plain_ = platform::SetChartTextDrawer(&markup_);
    previousOpen_ = TMainForm::RunOpenDialog;
    previousBorehole_ = TMainForm::ChooseBoreholeFile;
    previousDesign_ = TMainForm::AskSurveyDesign;
    TMainForm::RunOpenDialog = &OpenDialogChooses;
    TMainForm::ChooseBoreholeFile = [](TMainForm&) { return nextBoreholeFile; };
    TMainForm::AskSurveyDesign = &LongWennerLine;
    dir_ = fs::path(QV_BINARY_DIR) / "second_survey_window";
    fs::create_directories(dir_);
  }
  void TearDown() override {
    TMainForm::RunOpenDialog = previousOpen_;
    TMainForm::ChooseBoreholeFile = previousBorehole_;
    TMainForm::AskSurveyDesign = previousDesign_;
    MainFormTest::TearDown();
    platform::SetChartTextDrawer(plain_);
  }

  void NewWindow() {
    Create();
    form->resize(1100, 800);
    form->show();
  }
  // "Open data file" of the tool bar, the file chosen in its dialog (and the work
  // before it not saved, when the window asks).
  void OpenAsUser(const char* example, bool askedToSave = false) {
    nextOpenFile = Example(example);
    if (askedToSave) messages.AnswerNext(platform::Answer::No);
    const int asked = messages.Count("Save changes to project?");
    form->SpeedButton1->click();
    QTest::qWait(20);
    EXPECT_EQ(messages.Count("Save changes to project?"), asked + (askedToSave ? 1 : 0));
    ASSERT_EQ(form->raw.DataFileName, nextOpenFile);
  }
  SurveyLook Look() const {
    const TTModelSection2d& model = *form->TModelSection2d1;
    SurveyLook look;
    if (model.XNodes.Length() >= 2) {
      look.left = model.XNodes[0];
      look.right = model.XNodes.back();
    }
    look.blocks = model.CellCount;
    look.rms = form->StatusText(6).toStdString();
    return look;
  }
  void SavePicture(const std::string& name) {
    QTest::qWait(50);
    EXPECT_TRUE(form->grab().save(QString(QV_BINARY_DIR) + "/" + QString::fromStdString(name)));
  }

  // The first line's belongings: a borehole, the shaded relief, gravity and
  // self-potential points.
  void FurnishFirstLine() {
    TTModelSection2d& section = *form->TModelSection2d1;
    carotagedata hole;
    hole.caption = "BH-1";
    hole.displayKind = 2;
    hole.position = (section.XMin + section.XMax) / 2;
    hole.columnWidth = 2;
    hole.layerDepths = {3, 8};
    hole.layerThicknesses = {3, 5};
    hole.layerColors = {255, 65535};
    hole.layerPatterns = {8, 0};
    hole.layerTexts = {"clay", "sand"};
    nextBoreholeFile = (dir_ / "one.crt").string();
    BoreholeList list{hole};
    ASSERT_EQ(SaveBoreholeFile(nextBoreholeFile, list, false, {}), "");
    form->Carotage1Click();
    ASSERT_EQ(form->kept.Boreholes.Length(), 1);
    QAction* relief = form->menuBar()->findChild<QAction*>("Createshadedmap1");
    ASSERT_NE(relief, nullptr);
    relief->trigger();
    ASSERT_TRUE(section.PictureTool->Active);
    obs point;
    point.Pos = point.X = 20.0;
    point.GravObs = 0.5;
    form->methods.gravityMagnetic.GMPoints.Append(point);
    form->methods.SPPoints.Append(sppoint{});
  }

  void ExpectNothingOfTheFirstLine() {
    EXPECT_TRUE(form->kept.Boreholes.IsEmpty());
    EXPECT_EQ(form->BoreholeObjects().Count(), 0);
    EXPECT_FALSE(form->TModelSection2d1->PictureTool->Active);
    EXPECT_TRUE(form->methods.gravityMagnetic.GMPoints.IsEmpty());
    EXPECT_TRUE(form->methods.SPPoints.IsEmpty());
  }

  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
  bool (*previousOpen_)(TMainForm&, std::string&, int&) = nullptr;
  std::string (*previousBorehole_)(TMainForm&) = nullptr;
  SurveyDesignResult (*previousDesign_)(TMainForm&, SurveyDesign&) = nullptr;
  fs::path dir_;
};

// The flat IP line opened after the line on the hill has the mesh, blocks and start
// RMS it has when it is opened first, and none of the hill line's borehole, relief
// picture or other methods' points.
TEST_F(SecondSurveyWindow, AFileOpenedAfterAnotherStartsFromItsOwnData) {
  NewWindow();
  OpenAsUser("wenner_ip_flat.qvd");
  const SurveyLook fresh = Look();
  EXPECT_EQ(fresh.left, 0.0);
  EXPECT_EQ(fresh.right, 75.0);

  NewWindow();
  OpenAsUser("dipole_dipole_topography.qvd");
  EXPECT_EQ(Look().right, 46.0);
  FurnishFirstLine();
  SavePicture("second_survey_first_line.png");
  OpenAsUser("wenner_ip_flat.qvd", true);
  const SurveyLook second = Look();
  EXPECT_EQ(second.left, fresh.left);
  EXPECT_EQ(second.right, fresh.right);
  EXPECT_EQ(second.blocks, fresh.blocks);
  EXPECT_EQ(second.rms, fresh.rms);
  ExpectNothingOfTheFirstLine();
  SavePicture("second_survey_after_first.png");

  // And the other way round: the short line after the long one.
  OpenAsUser("dipole_dipole_topography.qvd");
  EXPECT_EQ(Look().left, 0.0);
  EXPECT_EQ(Look().right, 46.0);
}

// A synthetic survey made after a file is meshed over its own cable, and its start
// model (homogeneous, the start resistivity) answers with that resistivity.
TEST_F(SecondSurveyWindow, ASyntheticSurveyAfterAFileIsMeshedOverItsOwnLine) {
  NewWindow();
  OpenAsUser("wenner_ip_flat.qvd");
  FurnishFirstLine();
  form->Newmodel1->trigger();
  ASSERT_TRUE(form->flags.SyntheticSurvey);
  EXPECT_EQ(Look().left, 0.0);
  EXPECT_EQ(Look().right, 235.0);
  ExpectNothingOfTheFirstLine();
  const double start = form->startModel.StartResistivity;
  int readings = 0;
  for (const source& s : form->data.Sources)
    for (int r = 0; r < ReceiverCount(s); ++r, ++readings)
      EXPECT_NEAR(s.appCalc[r] / start, 1.0, 0.1) << "reading " << readings;
  EXPECT_GT(readings, 40);
  SavePicture("second_survey_synthetic.png");
}

// A new mesh from the mesh constructor shows its own response at once.
TEST_F(SecondSurveyWindow, ANewMeshShowsItsOwnResponse) {
  NewWindow();
  OpenAsUser("dipole_dipole_topography.qvd");
  form->inversion.IterNumb = 2;
  form->abcToolbarButton1->click();
  QTest::qWait(20);
  const double before = form->data.Sources[10].appCalc[0];
  form->Newmodel2->trigger();  // the constructor's user presses "Apply"
  // The homogeneous start model's response, not the inverted model's.
  EXPECT_NE(form->data.Sources[10].appCalc[0], before);
  const TTModelSection2d& section = *form->TModelSection2d1;
  EXPECT_EQ(section.CellValue(section.LastColumn / 2, 2), form->startModel.StartResistivity);
  EXPECT_FALSE(form->flags.ModelChanged);
}

}  // namespace
}  // namespace qv
