#include "platform/tests/test_paths.h"
#include <QApplication>
#include <QString>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "dataio/data_table_reader.h"
#include "mainwindow/model_section_transfer.h"
#include "mainwindow/project_file.h"
#include "mainwindow/save_data.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/array_helpers.h"
#include "platform/chart/line_series.h"
#include "presentation/data_graph_points.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

std::vector<unsigned char> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// The window's open command with projects: a project saved from the window opens in it
// again with the same data set; a damaged project is refused with its reason and the
// data open before stay as they were.
class ProjectWindowTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // One folder per test: ctest runs the tests of this fixture side by side.
    dir_ = std::filesystem::path(QV_BINARY_DIR) /
           ("project_window_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    testing::MainFormTest::TearDown();
    std::filesystem::remove_all(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(ProjectWindowTest, SavedProjectOpensAgainAndADamagedOneChangesNothing) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  const std::string project = PathOf("line one.qvd");
  // The project keeps the scales on screen: every open stores them into the state
  // first, a failed one too, so they are stored before saving as well.
  form->StoreSectionScales();
  ASSERT_TRUE(SaveProjectB(*form, project));
  const std::vector<unsigned char> saved = ReadBytes(project);
  const int records = DatumCount(form->data.Sources);
  ASSERT_GT(records, 0);

  // Cut short: one message, the open command's with the project reader's reason; the
  // data stay.
  const std::string damaged = PathOf("damaged.qvd");
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(saved.data()),
             static_cast<std::streamsize>(saved.size() / 2));
  messages.Reset();
  EXPECT_EQ(form->OpenData(damaged), readresult::Failed);
  ASSERT_EQ(messages.Messages().size(), 1u);
  const std::string said = messages.Messages()[0];
  EXPECT_EQ(said.rfind("Error in data file!\ndamaged.qvd", 0), 0u) << said;
  EXPECT_NE(said.find("project: it could not be read, because it is damaged"), std::string::npos)
      << said;
  ProjectWriteContext plain;
  EXPECT_EQ(WriteProject(*form, plain), saved);

  // The project itself: the same records, electrodes and observed values, named after
  // the project file.
  const Asource before = form->data.Sources;
  const elecarray electrodesBefore = form->data.Electrodes;
  messages.Reset();
  ASSERT_EQ(form->OpenData(project), readresult::Project);
  EXPECT_TRUE(messages.Messages().empty());
  EXPECT_EQ(form->raw.DataFileName, project);
  EXPECT_NE(form->windowTitle().indexOf("line one.qvd"), -1);
  ASSERT_EQ(DatumCount(form->data.Sources), records);
  for (int s = 0; s < before.Length(); ++s) {
    EXPECT_EQ(form->data.Sources[s].resObs.ToVector(), before[s].resObs.ToVector());
    EXPECT_EQ(form->data.Sources[s].appObs.ToVector(), before[s].appObs.ToVector());
    EXPECT_EQ(form->data.Sources[s].mIndex.ToVector(), before[s].mIndex.ToVector());
  }
  ASSERT_EQ(form->data.Electrodes.Length(), electrodesBefore.Length());
  for (int e = 0; e < electrodesBefore.Length(); ++e)
    EXPECT_EQ(form->data.Electrodes[e].x, electrodesBefore[e].x);
  EXPECT_EQ(form->ObservedPointCount(), records);
}

// The model section's model goes into the project and comes back into the section.
TEST_F(ProjectWindowTest, ModelSectionComesBackFromTheProject) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  TTModelSection2d& section = *form->TModelSection2d1;
  section.SetMesh({0.0, 2.0, 4.0, 6.0}, {0.0, 1.0, 2.5}, form->raw.TopoPoints, 100.0);
  section.ValueLayers[0][1][1] = 321.5;
  section.Fixed[0][1] = true;
  const int columns = section.LastColumn;
  TakeModelSection(section, *form);
  const std::string project = PathOf("model.qvd");
  ASSERT_TRUE(SaveProjectB(*form, project));

  section.SetMesh({0.0, 1.0}, {0.0, 1.0}, {}, 5.0);  // another model meanwhile
  ASSERT_EQ(form->OpenData(project), readresult::Project);
  EXPECT_EQ(section.LastColumn, columns);
  EXPECT_EQ(section.XNodes[3], 6.0);
  EXPECT_EQ(section.ValueLayers[0][1][1], 321.5);
  EXPECT_TRUE(section.Fixed[0][1]);
  EXPECT_TRUE(form->flags.HasModel);
}

// What a reopened project draws at once: "Iso-PsZ graphics" counts its curves by the
// coefficient levels, which the file does not keep, and the a-priori boundaries are
// series on the model view without a switch of mode or view first.
TEST_F(ProjectWindowTest, AReopenedProjectDrawsItsLevelGraphsAndItsBoundaries) {
  Create();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  const std::vector<double> levels = form->lists.CoefficientLevels.ToVector();
  ASSERT_GT(levels.size(), 1u);
  form->boundaries.Lines = {BoundaryLine{"", {{1.0, 1.0}, {20.0, 2.0}, {40.0, 1.5}}}};
  const std::string project = PathOf("levels.qvd");
  ASSERT_TRUE(SaveProjectB(*form, project));

  ASSERT_EQ(form->OpenData(project), readresult::Project);
  EXPECT_EQ(form->lists.CoefficientLevels.ToVector(), levels);
  form->IsoSource1->trigger();
  ASSERT_EQ(form->view.GraphicsType, 1);
  size_t points = 0;
  for (const GraphCurve& curve : CollectGraphCurves(*form, true, DataViewOptionsOf(*form)))
    points += curve.size();
  EXPECT_GT(points, 0u);

  const std::vector<platform::LineSeries*>& lines = form->BoundaryMenus1->BoundaryLines;
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->Count(), 3);
  EXPECT_EQ(lines[0]->ParentChart(), form->CurrentModelChart());
}

// A project saved in IP mode opens again in IP mode with the view it was saved in, and
// saving it straight away writes the same bytes. (A project keeps the name of the data
// file it holds: the first save of a data set names the data file, every later one the
// project, so the bytes to compare are those of a second save.)
TEST_F(ProjectWindowTest, ProjectSavedInIpModeReopensInIpMode) {
  // The window on screen, as the user has it.
  const auto show = [this] {
    form->resize(1100, 800);
    form->show();
    QApplication::processEvents();
  };
  Create();
  show();
  ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"),
            readresult::Data);
  ASSERT_TRUE(form->flags.HasModel);
  form->SpeedButton7Click();
  ASSERT_EQ(form->view.ParamMode, 1);
  const auto save = [&](const std::string& name) {
    SaveDialogState dialog;
    dialog.filterIndex = savefilter::Project;
    dialog.fileName = PathOf(name);
    return form->SaveWithFilter(dialog);
  };
  ASSERT_TRUE(save("ip.qvd"));
  ASSERT_TRUE(save("ip.qvd"));
  EXPECT_EQ(form->view.ParamMode, 1);
  const std::vector<unsigned char> saved = ReadBytes(PathOf("ip.qvd"));
  TTModelSection2d& section = *form->TModelSection2d1;
  const ararofdoubleM shown = CopyDoubleMatrix(section.ValueLayers[0]);
  const QString title = section.Title.text;
  const double scaleMin = section.ScaleMin, scaleMax = section.ScaleMax;
  const int modelType = form->display.ModelType;

  Open();
  show();
  ASSERT_EQ(form->OpenData(PathOf("ip.qvd")), readresult::Project);
  EXPECT_EQ(form->view.ParamMode, 1);
  EXPECT_TRUE(form->SpeedButton7->isChecked());
  EXPECT_FALSE(form->SpeedButton3->isChecked());
  TTModelSection2d& again = *form->TModelSection2d1;
  EXPECT_EQ(again.Title.text, title);
  EXPECT_EQ(form->display.ModelType, modelType);
  EXPECT_EQ(again.ScaleMin, scaleMin);
  EXPECT_EQ(again.ScaleMax, scaleMax);
  ASSERT_EQ(again.ValueLayers[0].Length(), shown.Length());
  for (int c = 0; c < shown.Length(); ++c)
    EXPECT_EQ(again.ValueLayers[0][c].ToVector(), shown[c].ToVector()) << c;
  form->grab().save(QString(QV_BINARY_DIR) + "/project_reopened_in_ip_mode.png");
  ASSERT_TRUE(save("ip.qvd"));
  EXPECT_EQ(ReadBytes(PathOf("ip.qvd")), saved);

  // Back in resistivity mode the project reopens in it, and saves the same again.
  form->SpeedButton3Click();
  ASSERT_EQ(form->view.ParamMode, 0);
  ASSERT_TRUE(save("ip.qvd"));
  const std::vector<unsigned char> resistivity = ReadBytes(PathOf("ip.qvd"));
  Open();
  show();
  ASSERT_EQ(form->OpenData(PathOf("ip.qvd")), readresult::Project);
  EXPECT_EQ(form->view.ParamMode, 0);
  ASSERT_TRUE(save("ip.qvd"));
  EXPECT_EQ(ReadBytes(PathOf("ip.qvd")), resistivity);
}

}  // namespace
}  // namespace qv
