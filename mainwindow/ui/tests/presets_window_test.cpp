/*
 * Runs the main form against a fake engine told to fail, and checks that the observed data, a
 * model cell and the inversion settings survive. The fixture opens an example and waits for its
 * data, then the test picks the engine, records the state, triggers the menu action and compares.
 * The failure mode travels through a process-wide environment variable, which teardown clears.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QSignalSpy>
#include <string>
#include <vector>

#include "dataio/data_table_reader.h"
#include "engine/res_forward_invers.h"
#include "mainwindow/ui/inversion_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "sections/ui/model_section.h"

namespace qv {
namespace {

class PresetsWindowTest : public testing::MainFormTest {
 protected:
  void TearDown() override {
    qunsetenv("QV_FAKE_ENGINE_MODE");
    MainFormTest::TearDown();
  }
  void OpenExample(const std::string& name) {
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/" + name});
    form->resize(1100, 800);
    form->show();
    // The spy counts only signals emitted after its construction, so it must exist before the
    // event loop runs in wait().
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_EQ(opened.at(0).at(0).toInt(), readresult::Data);
  }
  // Flattens by source, then receiver: sources with 3 and 2 receivers give 5 values.
  std::vector<double> Observed() const {
    std::vector<double> values;
    for (const source& s : form->data.Sources)
      for (int j = 0; j < ReceiverCount(s); ++j) values.push_back(s.appObs[j]);
    return values;
  }
};

// The console engine fails: "PC-suppress" ends before the observed data are replaced,
// with the model and the settings it started from.
TEST_F(PresetsWindowTest, AFailedEngineRunLeavesTheObservedData) {
  OpenExample("dipole_dipole_topography.qvd");
  qputenv("QV_FAKE_ENGINE_MODE", "fail");
  form->EnginePath = QV_FAKE_ENGINE;
  form->N64bitversion1->trigger();
  ASSERT_TRUE(form->N64bitversion1->isChecked());
  form->inversion.InversionStyle = 4;
  form->inversion.NaturalSmoothness = true;
  const std::vector<double> observed = Observed();
  TTModelSection2d& section = *form->TModelSection2d1;
  const double cell = section.CellValue(3, 0);
  // No wait follows, so the checks rely on the run finishing inside trigger().
  form->InversionMenus1->PCsuppress1->trigger();
  EXPECT_TRUE(form->ForwardInvers->inversionFailed);
  EXPECT_EQ(Observed(), observed);
  EXPECT_EQ(section.CellValue(3, 0), cell);
  EXPECT_EQ(form->inversion.InversionStyle, 4);
  EXPECT_TRUE(form->inversion.NaturalSmoothness);
  EXPECT_EQ(form->setup.SpinEdit1, 0);
}

}  // namespace
}  // namespace qv
