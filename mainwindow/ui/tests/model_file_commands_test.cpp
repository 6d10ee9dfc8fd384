#include <QTableWidget>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "mainwindow/ui/tests/main_form_fixture.h"
#include "presentation/parameter_grids.h"
#include "presentation/ui/model_table_dialog.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string Block(const std::string& text, const std::string& key) {
  const std::size_t from = text.find(key);
  if (from == std::string::npos) return {};
  const std::size_t begin = text.find('\n', from);
  const std::size_t end = text.find("param", begin);
  return text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
}

// The model-file commands on a window holding the IP example with its automatic mesh.
class ModelFileCommandsTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    dir_ = fs::path(QV_BINARY_DIR) /
           ("model_files_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Create();
    ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
    ASSERT_GE(form->TModelSection2d1->LastColumn, 1);
    ASSERT_TRUE(form->raw.HasIP);
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosen;
      d.filterIndex = filter;
      return true;
    };
  }
  void TearDown() override {
    TMainForm::RunModelFileDialog = previousDialog_;
    TMainForm::EditLayerTable = previousTable_;
    testing::MainFormTest::TearDown();
    fs::remove_all(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  ararofdoubleM Rho() const {
    return ParameterGrid(*form->TModelSection2d1, form->view.ParamMode, kResistivity);
  }

  static inline std::string chosen;
  static inline int filter = 1;
  fs::path dir_;
  bool (*previousDialog_)(TMainForm&, TMainForm::ModelFileDialog&) = TMainForm::RunModelFileDialog;
  void (*previousTable_)(TMainForm&,
                         std::vector<std::vector<std::string>>&) = TMainForm::EditLayerTable;
};

TEST_F(ModelFileCommandsTest, Mod2dSavedWhileIpIsShownHoldsResistivityFirstAndLoadsBack) {
  TTModelSection2d& s = *form->TModelSection2d1;
  form->SwitchParameter(1, true);
  ASSERT_EQ(form->view.ParamMode, 1);
  const ararofdoubleM rho = Rho();
  chosen = PathOf("model.txt");
  filter = 2;
  form->SaveMOD1Dfile1Click();
  EXPECT_EQ(form->view.ParamMode, 1);  // IP shown again
  const std::string text = ReadText(PathOf("model.mod2d"));
  EXPECT_NE(text.find("paramnumb: 2\r\nparamname 1 : rho\r\n"), std::string::npos);
  EXPECT_EQ(Block(text, "paramfix 1"), Block(text, "paramfix 2"));
  EXPECT_FALSE(Block(text, "paramfix 1").empty());

  // Changed, then loaded back onto the same mesh: cell for cell.
  form->SwitchParameter(0, true);
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = 1.0;
  chosen = PathOf("model.mod2d");
  filter = 2;
  form->N1DmodelTollimar1Click();
  const ararofdoubleM back = Rho();
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r) EXPECT_NEAR(back[c][r], rho[c][r], 1e-12 * rho[c][r]);

  // A damaged file: a message naming it, the model as it was.
  std::ofstream(PathOf("bad.mod2d")) << "x_grid:\n0 1 2\nz_grid:\n0 1\nparamvalues 1 :\n5\n";
  chosen = PathOf("bad.mod2d");
  form->N1DmodelTollimar1Click();
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_NE(messages.Messages().back().find("bad.mod2d"), std::string::npos);
  EXPECT_EQ(Rho()[0][0], back[0][0]);
}

TEST_F(ModelFileCommandsTest, SavedProjectsGetTheirMod2dBeside) {
  form->flags.HasModel = true;
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::Project;
  dialog.fileName = PathOf("work");
  ASSERT_TRUE(form->SaveWithFilter(dialog));
  EXPECT_TRUE(fs::exists(PathOf("work.mod2d")));
  dialog.filterIndex = savefilter::Res2dInvObserved;
  dialog.fileName = PathOf("other");
  form->SaveWithFilter(dialog);
  EXPECT_FALSE(fs::exists(PathOf("other.mod2d")));
}

TEST_F(ModelFileCommandsTest, LayerTableIsEditedAndFillsEveryColumn) {
  std::ofstream(PathOf("layers.mdl")) << "100 1 0\n10 1 1\n1000 1 3\n";
  TMainForm::EditLayerTable = [](TMainForm& f, std::vector<std::vector<std::string>>& cells) {
    // The window as the user sees it, kept as a picture.
    Timpmod1d dialog(&f);
    dialog.LoadCells(cells);
    dialog.AdvStringGrid1->item(1, 2)->setText("50");
    dialog.grab().save(QString(QV_BINARY_DIR) + "/model_table_1d.png");
    cells = dialog.Cells();
  };
  chosen = PathOf("layers.mdl");
  filter = 1;
  form->N1DmodelTollimar1Click();
  const ararofdoubleM rho = Rho();
  const TTModelSection2d& s = *form->TModelSection2d1;
  for (int c = 0; c <= s.LastColumn; ++c) {
    EXPECT_NEAR(rho[c][0], 50.0, 1e-9);
    EXPECT_NEAR(rho[c][s.LastRow], 1000.0, 1e-9);
  }
}

}  // namespace
}  // namespace qv
