/*
 * Checks the "Project information" and "Line geometry" windows on their own, then the main
 * window's survey commands that use them or change the water settings. The window tests fill a
 * window from a list, act on its widgets and read the result back. The command tests trigger menu
 * actions on the form and look at the form's own data afterwards. Dialogs are answered through
 * replaceable static hooks and queued inputs, so the hooks must be set before an action is
 * triggered and restored after the test.
 */
#include "platform/tests/test_paths.h"
#include <QAction>
#include <QMenu>
#include <QTest>
#include <fstream>

#include "mainwindow/ui/line_geometry_window.h"
#include "mainwindow/ui/menu_tracking.h"
#include "mainwindow/ui/project_info_window.h"
#include "mainwindow/ui/survey_info_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/window_registry.h"

namespace qv {
namespace {

// ---- "Project information"

TEST(ProjectInformationWindow, TypedTextsReachTheInformationTableAtOnce) {
  Tprjinf window;
  InformationTable table;
  window.Information = &table;
  // Text k belongs to field k + 1: texts[4] shows in Edit5 and texts[5] in Edit6.
  arofstrM texts(100);
  texts[4] = "May 2026";
  texts[5] = "48.1 N 11.5 E";
  window.Fill(texts);
  EXPECT_EQ(window.Edit5->text(), "May 2026");
  EXPECT_EQ(table.Cells[1][3], "");  // filled by the program: not mirrored

  window.show();
  QTest::keyClicks(window.Edit5, ", week 2");
  EXPECT_EQ(table.Cells[1][3], "May 2026, week 2");
  QTest::keyClicks(window.Edit1, "Acme Geophysics");
  QTest::keyClicks(window.Edit7, "Syscal");
  EXPECT_EQ(table.Cells[0][0], "Acme Geophysics");
  EXPECT_EQ(table.Cells[1][0], "Syscal");
  // "Coordinates" and the wide fields have no cell.
  const InformationTable before = table;
  // The whole table is compared with a copy, so a stray write to another cell would show as well.
  QTest::keyClicks(window.Edit6, " (WGS84)");
  QTest::keyClicks(window.Edit9, "note");
  QTest::keyClicks(window.Edit10, "note");
  EXPECT_EQ(table.Cells, before.Cells);

  window.ReadBack(texts);
  EXPECT_EQ(texts[5], "48.1 N 11.5 E (WGS84)");
  arofstrM shortList;  // a project with fewer texts
  // ReadBack grows a list that is too short to ten texts, so index 9, the text of Edit10, exists
  // afterwards.
  window.ReadBack(shortList);
  ASSERT_EQ(shortList.Length(), 10);
  EXPECT_EQ(shortList[9], "note");
}

TEST(ProjectInformationWindow, TheWideFieldsTakeTheLineAndSurveyDescriptions) {
  Tprjinf window;
  window.GeographyInfo = [] { return std::string(" length: 120.0 m azimuth: 45 NE deg"); };
  window.SurveyInfo = [] { return std::string("Land survey, 24 electrodes"); };
  window.show();
  QTest::mousePress(window.Edit10, Qt::RightButton);
  ASSERT_TRUE(window.PopupMenu1->isVisible());
  window.PopupMenu1->hide();
  window.Surveyinfo1->trigger();
  EXPECT_EQ(window.Edit10->text(), "Land survey, 24 electrodes");
  QTest::mousePress(window.Edit9, Qt::RightButton);
  window.PopupMenu1->hide();
  window.Geographyinfo1->trigger();
  EXPECT_EQ(window.Edit9->text(), " length: 120.0 m azimuth: 45 NE deg");
  // Filling Edit9 must leave the text put into Edit10 before it.
  EXPECT_EQ(window.Edit10->text(), "Land survey, 24 electrodes");
}

// ---- "Line geometry"

TEST(LineGeometryWindow, GrowsToSixPointsAndShrinksToTwo) {
  Tgnfrm window;
  window.Fill({{0, 1000, 5000}, {100, 1070, 5070}});
  QTableWidget& grid = *window.AdvStringGrid1;
  grid.setCurrentCell(0, 1);
  // Two rows and six clicks would make eight; the grid stops at six, so the last two clicks add
  // nothing.
  for (int i = 0; i < 6; ++i) window.SpeedButton1->click();
  EXPECT_EQ(grid.rowCount() + 1, 7);  // with the header row, as the grid counts
  for (int r = 0; r < grid.rowCount(); ++r) EXPECT_EQ(grid.item(r, 0)->text().toInt(), r + 1);
  // The current row was doubled: five copies of the first point, then the second.
  EXPECT_EQ(grid.item(4, 2)->text(), "1000");
  EXPECT_EQ(grid.item(5, 2)->text(), "1070");

  // A row with a cell that is not a number is left out of the result: six rows give five points.
  grid.item(2, 3)->setText("no");
  std::vector<LineGeometryPoint> points = window.ReadBack();
  EXPECT_EQ(points.size(), 5u);

  grid.setCurrentCell(1, 1);
  // Four clicks bring six rows down to two and the other two change nothing. The original second
  // point must survive as the last row.
  for (int i = 0; i < 6; ++i) window.SpeedButton2->click();
  EXPECT_EQ(grid.rowCount() + 1, 3);
  for (int r = 0; r < grid.rowCount(); ++r) EXPECT_EQ(grid.item(r, 0)->text().toInt(), r + 1);
  points = window.ReadBack();
  ASSERT_EQ(points.size(), 2u);
  EXPECT_EQ(points.back().Distance, 100);
  EXPECT_EQ(points.back().Y, 5070);
}

// ---- The main window's commands

Tprjinf* shownWindow = nullptr;

class SurveyInfoCommands : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // Factories are registered before the program windows are created from them, and both before
    // the form. TearDown undoes this in reverse order.
    ClearWindowFactories();
    RegisterSurveyInfoWindows();
    CreateProgramWindows();
    previousShow_ = TMainForm::ShowModalWindow;
    previousChoose_ = TSurveyInfoMenus::ChooseWaterProfileFile;
    Create();
  }
  void TearDown() override {
    TMainForm::ShowModalWindow = previousShow_;
    TSurveyInfoMenus::ChooseWaterProfileFile = previousChoose_;
    MainFormTest::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }

 private:
  void (*previousShow_)(QWidget&) = nullptr;
  std::optional<std::string> (*previousChoose_)(TMainForm&) = nullptr;
};

TEST_F(SurveyInfoCommands, ProjectInformationStoresTheTextsAndFillsTheTable) {
  shownWindow = nullptr;
  // The hook is a plain function pointer, so the lambda cannot capture; the window is handed out
  // through shownWindow. Typing here stands for the user's input while the window is open.
  TMainForm::ShowModalWindow = [](QWidget& window) {
    shownWindow = qobject_cast<Tprjinf*>(&window);
    QTest::keyClicks(shownWindow->Edit8, "J. Doe");
  };
  form->ProjectInfo[0] = "Acme";
  form->ProjectInfo[6] = "Syscal";
  form->SurveyInfoMenus1->Projectinformation1->trigger();
  EXPECT_EQ(shownWindow, nullptr);  // nothing to describe yet

  form->flags.SurveyReady = true;
  form->SurveyInfoMenus1->Projectinformation1->trigger();
  ASSERT_NE(shownWindow, nullptr);
  EXPECT_EQ(form->ProjectInfo[7], "J. Doe");
  // Fill alone does not mirror texts into the table, so the command itself must carry the stored
  // ones over.
  EXPECT_EQ(form->Information.Cells[0][0], "Acme");
  EXPECT_EQ(form->Information.Cells[1][0], "Syscal");
  EXPECT_EQ(form->Information.Cells[1][1], "J. Doe");
}

TEST_F(SurveyInfoCommands, RoundForSourcesAndTheUnderwaterOptions) {
  EXPECT_EQ(ActionTag(form->SurveyInfoMenus1->Roundforsourcewater1), StayOpenTag);
  EXPECT_FALSE(form->prep.RoundForSources);
  form->SurveyInfoMenus1->Roundforsourcewater1->trigger();
  EXPECT_TRUE(form->prep.RoundForSources);
  EXPECT_TRUE(form->SurveyInfoMenus1->Roundforsourcewater1->isChecked());

  // Without a survey the water commands change the level and nothing breaks.
  messages.InputNext("95");
  form->SurveyInfoMenus1->Waterlevel1->trigger();
  EXPECT_EQ(form->raw.WaterLevel, 95);
  messages.InputNext("-1.5");
  form->SurveyInfoMenus1->tidecorrection1->trigger();
  // The correction is added to the level: 95 + (-1.5) = 93.5.
  EXPECT_EQ(form->raw.WaterLevel, 93.5);
  form->SurveyInfoMenus1->Underwateroptions1Click();
  EXPECT_EQ(form->SurveyInfoMenus1->Waterlevel1->text(), "water level 93.50");

  // Static, so that the lambda below can use it without a capture.
  static std::string profile;
  profile = std::string(QV_BINARY_DIR) + "/window_water_profile.txt";
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // command reads it.
  std::ofstream(profile) << "0 20\n50 5\n";
  TSurveyInfoMenus::ChooseWaterProfileFile = [](TMainForm&) -> std::optional<std::string> {
    return profile;
  };
  form->SurveyInfoMenus1->Loadresprofile1->trigger();
  EXPECT_EQ(form->water.WaterResistivityProfile.Length(), 2);
  // 10 is the geometric mean of the two resistivities, sqrt(20 * 5); the arithmetic mean would be
  // 12.5.
  EXPECT_DOUBLE_EQ(form->water.WaterResistivity, 10);
  // No file chosen: the profile loaded before stays.
  TSurveyInfoMenus::ChooseWaterProfileFile = [](TMainForm&) -> std::optional<std::string> {
    return std::nullopt;
  };
  form->SurveyInfoMenus1->Loadresprofile1->trigger();
  EXPECT_EQ(form->water.WaterResistivityProfile.Length(), 2);
}

}  // namespace
}  // namespace qv
