/*
 * Runs the main window's commands for saving and loading models against real files on disk and
 * checks the section, the written text and the user messages afterwards. The dialogs are reached
 * through static function hooks, which the tests replace with functions that answer at once. The
 * first fixture opens an example and shares a static file name and filter index with its dialog
 * hook, so a test sets these, calls the command and then looks at the result. The second fixture
 * opens no data itself; its tests write files that carry a mesh and cell values and open those.
 * The hooks outlive a test and have to be put back after use.
 */
#include "platform/tests/test_paths.h"
#include <QComboBox>
#include <QTableWidget>
#include <QToolButton>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/calc_handover.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "numeric/number_text.h"
#include "presentation/parameter_grids.h"
#include "presentation/ui/model_table_dialog.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" as it stands in the file, which the searches for line ends below depend
// on. A file that cannot be opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Returns what follows the key's line, up to the next "param" or the end of the text. The result
// starts with the line break itself: "paramfix 1\n0 0\nparamfix 2" with key "paramfix 1" gives
// "\n0 0\n". An absent key gives an empty string. A line break must follow the key, because substr
// throws when its start is npos.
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
    // The directory carries the running test's name, so tests of this fixture do not see each
    // other's files.
    dir_ = fs::path(QV_BINARY_DIR) /
           ("model_files_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Files left by an interrupted run would otherwise satisfy the checks that read or look for a
    // saved file.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Create();
    // A failed ASSERT here makes the framework skip the test body, so the tests can index the
    // section without checking again that it has columns.
    ASSERT_EQ(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
    ASSERT_GE(form->TModelSection2d1->LastColumn, 1);
    ASSERT_TRUE(form->raw.HasIP);
    // Returning true stands for the user pressing OK. The hook is a plain function pointer, so the
    // lambda cannot capture and takes its answers from static members.
    TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      d.fileName = chosen;
      d.filterIndex = filter;
      return true;
    };
  }
  void TearDown() override {
    // The hooks are shared by the whole process; left in place, they would answer the dialogs of
    // later tests too.
    TMainForm::RunModelFileDialog = previousDialog_;
    TMainForm::EditLayerTable = previousTable_;
    testing::MainFormTest::TearDown();
    fs::remove_all(dir_);
  }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }
  // Passes the parameter now on display along with the request for resistivity, so a test can call
  // it while IP is shown as well as after switching back.
  ararofdoubleM Rho() const {
    return ParameterGrid(*form->TModelSection2d1, form->view.ParamMode, kResistivity);
  }

  // The file name and filter index the replaced dialog hands back. Being static they keep their
  // values from one test to the next, so set them before a command whose result depends on them.
  static inline std::string chosen;
  static inline int filter = 1;
  fs::path dir_;
  // These initializers run when the fixture object is built, before SetUp installs its own hook,
  // so they hold the hooks that TearDown must restore.
  bool (*previousDialog_)(TMainForm&, TMainForm::ModelFileDialog&) = TMainForm::RunModelFileDialog;
  void (*previousTable_)(TMainForm&,
                         std::vector<std::vector<std::string>>&) = TMainForm::EditLayerTable;
};

TEST_F(ModelFileCommandsTest, Mod2dSavedWhileIpIsShownHoldsResistivityFirstAndLoadsBack) {
  TTModelSection2d& s = *form->TModelSection2d1;
  form->SwitchParameter(1, true);
  ASSERT_EQ(form->view.ParamMode, 1);
  const ararofdoubleM rho = Rho();
  // The name is given with ".txt", but the model is read back from "model.mod2d": the chosen
  // filter decides the extension and replaces the typed one.
  chosen = PathOf("model.txt");
  filter = 2;
  form->SaveMOD1Dfile1Click();
  EXPECT_EQ(form->view.ParamMode, 1);  // IP shown again
  const std::string text = ReadText(PathOf("model.mod2d"));
  EXPECT_NE(text.find("paramnumb: 2\r\nparamname 1 : rho\r\n"), std::string::npos);
  // Two absent blocks would both be empty and compare equal, so the check that the first is not
  // empty is what gives this one its meaning.
  EXPECT_EQ(Block(text, "paramfix 1"), Block(text, "paramfix 2"));
  EXPECT_FALSE(Block(text, "paramfix 1").empty());

  // Changed, then loaded back onto the same mesh: cell for cell.
  form->SwitchParameter(0, true);
  // Overwrites the resistivity layer, so a load that did nothing would leave 1.0 in the cells and
  // fail the comparison below.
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
  // The file lists three x and two z entries, which call for more than one cell value, but holds
  // just the 5.
  chosen = PathOf("bad.mod2d");
  form->N1DmodelTollimar1Click();
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_NE(messages.Messages().back().find("bad.mod2d"), std::string::npos);
  EXPECT_EQ(Rho()[0][0], back[0][0]);
}

TEST_F(ModelFileCommandsTest, FlatnessFilterIsTheSavedModelInTheInversionsParameterSpace) {
  TTModelSection2d& s = *form->TModelSection2d1;
  const ararofdoubleM rho = Rho();
  chosen = PathOf("reference.txt");
  filter = 2;
  form->SaveMOD1Dfile1Click();
  // Static so that the captureless lambda below can read it. The value is assigned in a separate
  // statement because a static initializer runs once, even if the test is repeated in the same
  // process.
  static std::string file;
  file = PathOf("reference.mod2d");
  const auto previous = TInversionMenus::ChooseFlatnessFilterFile;
  const auto previousChooser = TMainForm::ChooseModelParameter;
  TInversionMenus::ChooseFlatnessFilterFile = [] { return file; };
  static std::vector<std::string> offered;
  // Keeps the offered names for the check below and answers with an index into them.
  TMainForm::ChooseModelParameter = [](TMainForm&, const std::vector<std::string>& names) {
    offered = names;
    return 0;  // resistivity
  };
  form->InversionMenus1->Loadflatnessfilter1->trigger();
  EXPECT_EQ(form->inversion.InversionStyle, 4);
  EXPECT_EQ(form->inversion.FlatnessFilterSource, 2);
  EXPECT_EQ(offered.size(), 2u);  // the IP example's file holds rho and eta
  const ararofdoubleM& grid = form->inversionMenus.FlatnessFilterGrid;
  ASSERT_EQ(grid.Length(), s.LastColumn + 1);
  // The filter holds natural logarithms while the file holds plain resistivities: a cell of 100
  // must arrive as about 4.605.
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r) EXPECT_NEAR(grid[c][r], std::log(rho[c][r]), 1e-9);
  // Every run gets it.
  ASSERT_TRUE(HandOverInversion(*form, s, CalcRunOptions{}, *form->ForwardInvers));
  EXPECT_EQ(form->ForwardInvers->focusingModelGrid.Length(), grid.Length());
  // An inversion focuses on it, also over the whole model with its side cells: the loaded
  // model is taken and the "Other" choice dropped.
  form->inversion.IterNumb = 1;
  form->inversionMenus.Wholemodelinv1 = true;
  form->abcToolbarButton1->click();
  EXPECT_EQ(form->ForwardInvers->setupChoice, 0);
  EXPECT_FALSE(form->ForwardInvers->focusingReference.IsEmpty());

  // A damaged file: a message naming it, the loaded model kept.
  std::ofstream(PathOf("bad.mod2d")) << "x_grid:\n0 1 2\nz_grid:\n0 1\nparamvalues 1 :\n5\n";
  file = PathOf("bad.mod2d");
  form->InversionMenus1->Loadflatnessfilter1->trigger();
  ASSERT_FALSE(messages.Messages().empty());
  EXPECT_NE(messages.Messages().back().find("bad.mod2d"), std::string::npos);
  EXPECT_NEAR(form->inversionMenus.FlatnessFilterGrid[0][0], std::log(rho[0][0]), 1e-9);
  // A resistivity that is not positive: said, and the loaded model kept.
  std::string text = ReadText(PathOf("reference.mod2d"));
  // Finds the end of the "paramvalues 1 :" line, then the first number after it, and puts "0" in
  // its place, so "100 200" becomes "0 200". The rest of the file stays valid, which leaves the
  // zero as the sole reason to refuse it; zero has no finite logarithm. If the key is missing,
  // both searches give npos and the ASSERT stops the test.
  const std::size_t values = text.find('\n', text.find("paramvalues 1 :"));
  ASSERT_NE(values, std::string::npos);
  const std::size_t first = text.find_first_not_of(" \t", values + 1);
  text.replace(first, text.find_first_of(" \t\r\n", first) - first, "0");
  std::ofstream(PathOf("zero.mod2d"), std::ios::binary) << text;
  file = PathOf("zero.mod2d");
  form->InversionMenus1->Loadflatnessfilter1->trigger();
  EXPECT_NE(messages.Messages().back().find("zero.mod2d"), std::string::npos);
  EXPECT_NE(messages.Messages().back().find("not a positive resistivity"), std::string::npos);
  EXPECT_NEAR(form->inversionMenus.FlatnessFilterGrid[0][0], std::log(rho[0][0]), 1e-9);
  // The fixture's TearDown does not know these two hooks, so the test restores them itself.
  TInversionMenus::ChooseFlatnessFilterFile = previous;
  TMainForm::ChooseModelParameter = previousChooser;
}

TEST_F(ModelFileCommandsTest, ModelWithItsMeshReplacesTheMesh) {
  TTModelSection2d& s = *form->TModelSection2d1;
  // Copies are needed because SetMesh below replaces the section's nodes before they are compared.
  const arofdoubleM x = CopyDoubles(s.XNodes), z = CopyDoubles(s.ZNodes);
  const ararofdoubleM rho = Rho();
  chosen = PathOf("mesh.mod2d");
  form->SaveMOD2Dfile1Click();
  // A mesh of two columns and one row, unlike the saved one: unless the load replaces it, the node
  // counts below differ and cell [1][1] does not exist.
  s.SetMesh({0, 30, 75}, {0, 3}, {}, 7.0);
  chosen = PathOf("mesh.mod2d");
  // Filter 3 takes the mesh from the file; filter 2, used in the tests above, loads onto the mesh
  // already there.
  filter = 3;
  form->N1DmodelTollimar1Click();
  // The lengths are asserted first, since the checks after them index into the nodes and cells.
  ASSERT_EQ(s.XNodes.Length(), x.Length());
  ASSERT_EQ(s.ZNodes.Length(), z.Length());
  EXPECT_NEAR(s.XNodes[1], x[1], 1e-12);
  EXPECT_NEAR(s.ZNodes[2], z[2], 1e-12);
  EXPECT_NEAR(Rho()[1][1], rho[1][1], 1e-12 * rho[1][1]);
  EXPECT_TRUE(form->flags.GeometryChanged);
  EXPECT_GT(form->data.Electrodes.Length(), 0);  // the data set kept its readings
}

// A MOD1D file puts its soundings on the map when the line has map points: a sounding
// at 50 m of a 100 m mesh lies half way along a line from (0, 0) to (100, 0), at the
// surface depth there.
TEST_F(ModelFileCommandsTest, Mod1dSoundingsGetTheirMapPositionsFromTheLine) {
  TTModelSection2d& s = *form->TModelSection2d1;
  s.SetMesh({0, 25, 50, 75, 100}, {0, 1, 3, 6}, {}, 30.0);
  // Saves under the given name and returns the file's text. The answer "1" has to be queued before
  // the command runs, because the command asks for it on the way. The name is passed without an
  // extension, and ".mod1d" is added by the save.
  auto save = [&](const char* name) {
    chosen = PathOf(name);
    filter = 1;
    messages.InputNext(std::string("1"));
    form->SaveMOD1Dfile1Click();
    return ReadText(PathOf(std::string(name) + ".mod1d"));
  };
  // Without map points no position is written.
  form->raw.GeoCoords = arofcomplexM();
  EXPECT_EQ(save("plain").find("_XYZ"), std::string::npos);

  form->raw.GeoCoords = arofcomplexM{{0, 0}, {100, 0}};
  const std::string text = save("mapped");
  // The expected numbers go through DefaultRealText, so the check follows the program's number
  // format instead of fixing one here.
  EXPECT_NE(text.find("sounding_1_line_pos:  " + DefaultRealText(50) + "\r\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("sounding_1_XYZ: " + DefaultRealText(50) + " " + DefaultRealText(0) + " " +
                      DefaultRealText(0) + "\r\n"),
            std::string::npos)
      << text;
  // A bent line: the sounding lies half way along its length.
  form->raw.GeoCoords = arofcomplexM{{0, 0}, {30, 40}, {30, 90}};
  // The first leg, (0, 0) to (30, 40), is 50 long and so is the second, up to (30, 90). Half of
  // the 100 is therefore the corner (30, 40), whereas the middle of the straight line between the
  // ends would be (15, 45).
  EXPECT_NE(save("bent").find("sounding_1_XYZ: " + DefaultRealText(30) + " " + DefaultRealText(40)),
            std::string::npos);
}

TEST_F(ModelFileCommandsTest, SavedProjectsGetTheirMod2dBeside) {
  form->flags.HasModel = true;
  SaveDialogState dialog;
  dialog.filterIndex = savefilter::Project;
  dialog.fileName = PathOf("work");
  ASSERT_TRUE(form->SaveWithFilter(dialog));
  EXPECT_TRUE(fs::exists(PathOf("work.mod2d")));
  // The same window and model saved under another filter: the extra file belongs to the project
  // format, not to saving as such.
  dialog.filterIndex = savefilter::Res2dInvObserved;
  dialog.fileName = PathOf("other");
  form->SaveWithFilter(dialog);
  EXPECT_FALSE(fs::exists(PathOf("other.mod2d")));
}

// Soundings the file cannot give are left out, and the user is told which and why; the
// model is built from the others.
TEST_F(ModelFileCommandsTest, Mod1dSoundingsLeftOutAreNamedWithTheirReason) {
  std::ofstream(PathOf("soundings.mod1d"))
      << "format: vesk1d_models\nunits: m\nsounding_number: 3\n"
         "sounding_1_title: 1\nsounding_1_line_pos:  5\npar_rho: 40 40\npar_thick: 2\n"
         "sounding_2_title: 2\nsounding_2_line_pos:  nan\npar_rho: 10 10\npar_thick: 2\n"
         "sounding_3_title: 3\nsounding_3_line_pos:  9\npar_rho: 10 -5\npar_thick: 2\n";
  chosen = PathOf("soundings.mod1d");
  filter = 1;
  messages.InputNext("0");
  form->N1DmodelTollimar1Click();
  ASSERT_FALSE(messages.Messages().empty());
  const std::string said = messages.Messages().back();
  EXPECT_NE(said.find("soundings.mod1d: 2 of 3 soundings were left out: sounding 2 (line 8): "
                      "it has no position; sounding 3 (line 12): a resistivity is not a "
                      "positive number"),
            std::string::npos)
      << said;
  // Both layers of the remaining sounding are 40, so the expected value does not depend on the
  // depth of the cell.
  EXPECT_NEAR(Rho()[0][0], 40.0, 1e-9);
}

TEST_F(ModelFileCommandsTest, LayerTableIsEditedAndFillsEveryColumn) {
  std::ofstream(PathOf("layers.mdl")) << "100 1 0\n10 1 1\n1000 1 3\n";
  // The hook receives the table by reference, and what it leaves in the cells is what the command
  // builds the model from.
  TMainForm::EditLayerTable = [](TMainForm& f, std::vector<std::vector<std::string>>& cells) {
    // The window as the user sees it, kept as a picture.
    Timpmod1d dialog(&f);
    dialog.LoadCells(cells);
    // Row 1, column 2 holds the first layer's resistivity: the file says 100, and the top cells
    // must come out as 50. The last layer is not edited and keeps its 1000.
    dialog.AdvStringGrid1->item(1, 2)->setText("50");
    // Saved outside the test's own directory, so the picture is still there after TearDown.
    dialog.grab().save(QString(QV_BINARY_DIR) + "/model_table_1d.png");
    cells = dialog.Cells();
  };
  TParameterChooser chooser(nullptr, {"rho", "eta"});
  chooser.grab().save(QString(QV_BINARY_DIR) + "/parameter_chooser.png");
  EXPECT_EQ(chooser.ComboBox1->currentText(), "rho");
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

namespace qv {
namespace {

// Opening a file that carries a model: the section takes the file's mesh and cells.
class FileModelOpenTest : public testing::MainFormTest {
 protected:
  void SetUp() override {
    dir_ = fs::path(QV_BINARY_DIR) /
           ("file_model_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Create();
  }
  void TearDown() override {
    testing::MainFormTest::TearDown();
    fs::remove_all(dir_);
  }
  // The unnamed stream is destroyed at the end of its statement, which flushes and closes the file
  // before the path is handed to OpenData. Binary mode writes the line breaks exactly as given.
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  fs::path dir_;
};

TEST_F(FileModelOpenTest, OwnFormatModelBlockBecomesTheModel) {
  // Takes the readings from a working example and appends a model block, so the same file has to
  // yield both data and model.
  const std::string data = ReadText(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd");
  const std::string path =
      Write("with_model.qvd", data +
                                  "model\n50 1 1000\n0 25 50 75\n0 5 10\n1 0 0 1\n"
                                  "10 20\n30 40\n50 60\n0 1\n0 0\n0 0\n"
                                  "2 0 50\n1 2\n3 4\n5 6\n");
  ASSERT_EQ(form->OpenData(path), readresult::DataAndModel);
  const TTModelSection2d& s = *form->TModelSection2d1;
  // Four x nodes and three z nodes make three columns and two rows, so the last indices are 2 and
  // 1. Values stand one column per line: "30 40" is column 1, whose second row is 40. The flags "0
  // 1" fix row 1 of column 0, and "5 6" gives column 2 of the other parameter its 5.
  ASSERT_EQ(s.LastColumn, 2);
  ASSERT_EQ(s.LastRow, 1);
  EXPECT_EQ(s.XNodes[1], 25.0);
  EXPECT_EQ(s.CellValue(1, 1), 40.0);
  EXPECT_TRUE(s.Fixed[0][1]);
  EXPECT_EQ(s.OtherValues[2][0], 5.0);
}

TEST_F(FileModelOpenTest, InversionFileBringsItsBlockModel) {
  const std::string path =
      Write("result.inv",
            "Survey line 1\n1.0\n1\n3\n0\n0\n0 1 100\n1 1 110\n2 1 120\n0\n0\n0\n0\n"
            "Layer 1\n3, 0.5\n1, 100\n2, 100\n3, 100\nLayer 2\n2, 1.5\n1, 200\n2, 300\n"
            "Coordinates for electrodes\n0, 0\n1, 0\n2, 0\n3, 0\n\n");
  ASSERT_EQ(form->OpenData(path), readresult::DataAndModel);
  const TTModelSection2d& s = *form->TModelSection2d1;
  // Layer 1 has three blocks and sets the column count. Layer 2 has two, 200 and 300, and the 300
  // must still land in the last column.
  ASSERT_EQ(s.LastColumn, 2);
  ASSERT_EQ(s.LastRow, 1);
  EXPECT_EQ(s.ZNodes[2], 1.5);
  EXPECT_EQ(s.CellValue(0, 1), 200.0);  // the short layer padded with its first block
  EXPECT_EQ(s.CellValue(2, 1), 300.0);

  // A damaged block: a message naming the file, the data with the automatic mesh.
  const std::string bad =
      Write("damaged.inv",
            "Survey line 1\n1.0\n1\n3\n0\n0\n0 1 100\n1 1 110\n2 1 120\n0\n0\n0\n0\n"
            "Layer 1\n999999, 0.5\n1, 100\n");
  // The layer announces 999999 blocks but lists one. The readings before it are intact, so the
  // result is data without a model.
  ASSERT_EQ(form->OpenData(bad), readresult::Data);
  // Opening may give several messages, so it is enough that one of them names the file.
  bool named = false;
  for (const std::string& m : messages.Messages())
    named |= m.find("damaged.inv") != std::string::npos;
  EXPECT_TRUE(named);
  EXPECT_GE(form->TModelSection2d1->LastColumn, 0);
}

}  // namespace
}  // namespace qv
