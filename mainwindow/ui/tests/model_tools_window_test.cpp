/*
 * Drives the model-tool dialogs of the main window on bundled example data and checks what each
 * leaves in the model section. The main form calls a replaceable hook whenever it would show such
 * a dialog; the fixture's hook counts the call and passes the dialog to the current `user`
 * function, which fills in fields, clicks buttons and returns whether the dialog was accepted.
 * Opening an example already goes through this hook once, so a test that cares about that first
 * dialog must set `user` before opening, while the others replace it afterwards.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <set>

#include "dataio/data_table_reader.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/mesh_constructor_form.h"
#include "modeltools/ui/model_operations_form.h"
#include "modeltools/ui/start_model_form.h"
#include "numeric/array_helpers.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

// What the user does in a model-tool dialog; true: OK.
std::function<bool(QDialog&)> user;
int dialogsShown = 0;

// A window on a bundled example, with the program's start model window and a user at
// the model tools' dialogs.
class ModelToolsWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterModelToolWindows();
    CreateProgramWindows();
    dialogsShown = 0;
    user = [](QDialog& d) { return TMainForm::ApplyAtOnce(d); };
    // The hook is a plain function pointer, so this lambda cannot capture; that is why `user` and
    // the counter live at namespace scope. `user` is looked up at each call, which lets a test
    // swap it between two dialogs.
    TMainForm::RunModelToolDialog = [](QDialog& d) {
      ++dialogsShown;
      return user(d);
    };
  }
  void TearDown() override {
    // The test environment installs this hook only once for the whole program, so it has to be put
    // back for the suites that run afterwards.
    TMainForm::RunModelToolDialog = &TMainForm::ApplyAtOnce;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
  void OpenExample(const std::string& name) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + name});
    form->resize(1100, 800);
    form->show();
    // The spy records only signals emitted after its construction, so it must exist before the
    // wait starts.
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
    ASSERT_TRUE(form->flags.HasModel);
  }
  TTModelSection2d& Section() const { return *form->TModelSection2d1; }
};

TEST_F(ModelToolsWindow, OpenedDataGetTheConstructorsMeshEvenWhenItIsCancelled) {
  user = [](QDialog& d) {
    auto* mesh = qobject_cast<TModConstr*>(&d);
    if (!mesh) return false;
    d.show();
    mesh->SpinEdit3->setValue(20);  // "Layers number"
    // The layer count is set before the rejection and still takes effect: 20 layers need 21 depth
    // nodes.
    d.reject();
    return false;
  };
  OpenExample("wenner_ip_flat.qvd");
  EXPECT_EQ(dialogsShown, 1);
  EXPECT_EQ(Section().ZNodes.Length(), 21);
  EXPECT_TRUE(form->meshConstructor.MeshSettingsKept);
  EXPECT_TRUE(form->meshConstructor.Exists);
  ASSERT_EQ(Section().XNodeFixed.Length(), Section().XNodes.Length());
  EXPECT_TRUE(Section().XNodeFixed[0]);
}

TEST_F(ModelToolsWindow, TheMenusMeshConstructorChangesTheMeshOnlyAfterApply) {
  OpenExample("dipole_dipole_topography.qvd");
  // Copies, not references, so they keep the old mesh for comparison when the section is rebuilt.
  const std::vector<double> x = Section().XNodes.ToVector();
  const std::vector<double> z = Section().ZNodes.ToVector();
  const int layers = static_cast<int>(z.size()) - 1;

  user = [layers](QDialog& d) {
    auto* mesh = qobject_cast<TModConstr*>(&d);
    // The hook replaces the modal run, so the test shows the dialog itself; the simulated click is
    // handled before `result()` is read.
    d.show();
    mesh->SpinEdit3->setValue(layers + 3);
    QTest::mouseClick(mesh->abcPicBtn2, Qt::LeftButton);  // "Cancel"
    return d.result() == QDialog::Accepted;
  };
  form->Newmodel2->trigger();
  EXPECT_EQ(Section().ZNodes.ToVector(), z);

  user = [layers](QDialog& d) {
    auto* mesh = qobject_cast<TModConstr*>(&d);
    d.show();
    // The window restored the settings of the last construction.
    EXPECT_EQ(mesh->SpinEdit3->value(), layers);
    mesh->SpinEdit3->setValue(layers + 3);
    QTest::mouseClick(mesh->abcPicBtn1, Qt::LeftButton);  // "Apply"
    return d.result() == QDialog::Accepted;
  };
  form->Newmodel2->trigger();
  // One node more than layers: 12 layers raised by 3 give 15 layers and 16 nodes, which is `layers
  // + 4`.
  EXPECT_EQ(Section().ZNodes.Length(), layers + 4);
  EXPECT_EQ(Section().XNodes.ToVector(), x);  // not edited: the section's own
  // The new mesh's response was calculated at once: nothing is left for a forward run.
  EXPECT_FALSE(form->flags.ModelChanged);
  // One dialog from opening the data and two from the menu.
  EXPECT_EQ(dialogsShown, 3);

  // A played script waits for nobody: the window closes at once and the mesh is laid.
  form->flags.ScriptMode = 2;
  form->meshConstructor.MeshSettingsText = "1.1 1 10 15 30 1 0 50 123456789 123456789 0 1 1 15";
  form->Newmodel2->trigger();
  EXPECT_EQ(dialogsShown, 3);
  EXPECT_FALSE(form->MeshConstructorForm->isVisible());
  EXPECT_EQ(Section().ZNodes.Length(), layers + 4);  // the depths were not edited
}

TEST_F(ModelToolsWindow, Set1DModelPutsTheLayersAndTheirLimitsIntoEveryColumn) {
  OpenExample("dipole_dipole_topography.qvd");
  form->startModel.minres0 = 60.0;
  user = [](QDialog& d) {
    auto* table = qobject_cast<Tconstrfrm*>(&d);
    if (!table) return false;
    d.show();
    table->SpinEdit1->setValue(2);
    table->AdvStringGrid1->item(1, 1)->setText("3");
    table->AdvStringGrid1->item(1, 3)->setText("300");
    table->AdvStringGrid1->item(1, 4)->setText("200");
    table->AdvStringGrid1->item(1, 5)->setText("400");
    // The top layer gets a lower limit without an upper one, and such a half-filled pair counts as
    // no limits.
    table->AdvStringGrid1->item(0, 4)->setText("50");
    table->AdvStringGrid1->item(0, 5)->setText("");
    QTest::mouseClick(table->SpeedButton1, Qt::LeftButton);  // "Apply"
    return d.result() == QDialog::Accepted;
  };
  form->Set1Dmodel1->trigger();
  const TTModelSection2d& s = Section();
  const ararofdoubleM& grid = s.ValueLayers[0];
  // The nodes bound the cells, so n nodes make n - 1 rows and the bottom row has index n - 2.
  const int last = s.ZNodes.Length() - 2;
  for (int c = 0; c < grid.Length(); ++c) {
    EXPECT_NEAR(grid[c][last], 300.0, 1e-9);
    // A bound keeps its lower limit in `re` and its upper limit in `im`.
    EXPECT_EQ(s.ModelSectionData::Bounds[c][last].re, 200.0);
    EXPECT_EQ(s.ModelSectionData::Bounds[c][last].im, 400.0);
    EXPECT_EQ(grid[c][0], grid[0][0]);
    EXPECT_EQ(s.ModelSectionData::Bounds[c][0].re, 0.0);  // the top layer has no limits
  }
  EXPECT_EQ(form->startModel.minres0, 60.0);  // 200 .. 400 lies inside
  EXPECT_GE(form->startModel.maxres0, 400.0);
}

TEST_F(ModelToolsWindow, ModelSmoothRasterAppliesItsPreviewToTheModel) {
  OpenExample("dipole_dipole_topography.qvd");
  const int columns = Section().ValueLayers[0].Length();
  // A model of two sides, 30 and 300 ohm-m.
  for (int c = 0; c < columns; ++c)
    for (double& v : Section().ValueLayers[0][c]) v = c < columns / 2 ? 30.0 : 300.0;
  // The top cells become 45 and 450, so the model starts with four distinct values: 30, 45, 300
  // and 450.
  for (int c = 0; c < columns; ++c) Section().ValueLayers[0][c][0] *= 1.5;
  user = [](QDialog& d) {
    auto* ops = qobject_cast<Tredeskrform*>(&d);
    if (!ops) return false;
    d.show();
    ops->ComboBox1->setCurrentIndex(0);  // "Blocks"
    ops->SpinEdit1->setValue(2);
    QTest::mouseClick(ops->SpeedButton1, Qt::LeftButton);
    // The button has already applied the result, so rejecting the dialog must not take it back.
    d.reject();
    return false;
  };
  form->Cellssummarzation1->trigger();
  std::set<double> values;
  for (const arofdoubleM& column : Section().ValueLayers[0])
    for (const double v : column) values.insert(v);
  // Fewer values than the four at the start show that cells were merged.
  EXPECT_LE(values.size(), 3u);
  EXPECT_NE(Section().ValueLayers[0][0][0], 45.0);
}

}  // namespace
}  // namespace qv
