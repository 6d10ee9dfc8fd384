/*
 * Drives the quality-control module from its menu item and checks what comes back to the main
 * window. Each test replaces Tqcform::RunModal with a function that marks row 1 of the point table
 * and presses a button in place of the user, then looks at the readings or the status bar. The
 * hook and the window registry are shared by the process, so the fixture restores them after each
 * test.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QSignalSpy>

#include "dataprep/qc/qc_point_table.h"
#include "dataprep/ui/qc_form.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"

namespace qv {
namespace {

// The program's window on the bundled survey, with the quality-control module.
class QualityControlWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    ClearWindowFactories();
    RegisterQualityControlWindows();
    CreateProgramWindows();
    previous_ = Tqcform::RunModal;
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    // The spy is set up after Create, so it catches the signal only because the file is opened
    // later, from the event loop that wait runs.
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    ASSERT_TRUE(opened.wait(60000));
    ASSERT_TRUE(form->flags.HasData);
  }
  void TearDown() override {
    Tqcform::RunModal = previous_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }

 private:
  std::function<int(Tqcform&)> previous_;
};

TEST_F(QualityControlWindow, TheMenuItemOpensTheModuleAndApplyTurnsTheMarkedReadingOff) {
  QAction* item = form->findChild<QAction*>("Qualitycontrol1");
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), "Quality control module ");
  int rows = -1;
  Tqcform::RunModal = [&rows](Tqcform& qc) {
    rows = static_cast<int>(qc.qc.PointTable.size());
    qc.qc.PointTable[1][qccol::ResMark] = 1;
    qc.SpeedButton17->click();
    return qc.result();
  };
  item->trigger();
  EXPECT_EQ(rows, DatumCount(form->data.Sources));
  // Row 1 of the table is traced back to its source s and receiver r; a negative s would mean no
  // such record.
  const auto [s, r] = RecordOfRow(*form, 1);
  ASSERT_GE(s, 0);
  int inactive = 0;
  for (const source& src : form->data.Sources)
    for (const grpar& g : src.receivers) inactive += !g.activeRes;
  // Counted over the whole survey: the marked reading is off and no other one went with it.
  EXPECT_EQ(inactive, 1);
  EXPECT_FALSE(form->data.Sources[s].receivers[r].activeRes);
}

// "Del&&exit" removes the marked reading: the status bar counts the points that are left.
TEST_F(QualityControlWindow, DelExitLeavesTheStatusBarCountingThePointsLeft) {
  const int before = DatumCount(form->data.Sources);
  ASSERT_TRUE(form->StatusText(7).startsWith(QString::number(before) + " points"));
  Tqcform::RunModal = [](Tqcform& qc) {
    qc.qc.PointTable[1][qccol::ResMark] = 1;
    qc.SpeedButton12->OnPress(Qt::LeftButton);
    return qc.result();
  };
  form->findChild<QAction*>("Qualitycontrol1")->trigger();
  EXPECT_TRUE(form->StatusText(7).startsWith(QString::number(before - 1) + " points"))
      << form->StatusText(7).toStdString();
}

}  // namespace
}  // namespace qv
