/*
 * Follows edits of a survey design from the widgets into the design and back to the worksheet and
 * the chart. A change of array, spacing, cell or step alters Design, whose Pattern lists the
 * resulting records. Chart points carry the index of their record, which is how a click on one
 * leads back to a level and column. Row 0 of the worksheet is its header, so level i stands in row
 * i + 1, and the design's columns begin at worksheet column 2. Creating a survey or loading a
 * sequence closes the window with a result of its own.
 */
#include "platform/tests/test_paths.h"
#include "survey/ui/survey_design_window.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "dataio/raw_import.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

int ActiveCells(const SurveyDesigner& d) {
  int n = 0;
  // Adds the active flag as 0 or 1, whether or not the cell exists.
  for (const alevel& level : d.Levels)
    for (const sublevel& cell : level.cells) n += cell.active;
  return n;
}

TEST(SurveyDesignWindow, EditsOfTheDesign) {
  Tsurvfrm1 window;
  ASSERT_EQ(window.Design.ColumnCount(), 7);
  // Two leading columns and two for each of the 7 design columns: 2 + 2 * 7 = 16.
  EXPECT_EQ(window.Worksheet->columnCount(), 16);
  EXPECT_EQ(window.Worksheet->item(0, 2)->text(), "1 x a");
  const int defaults = ActiveCells(window.Design);

  // A header left click activates every existing cell of the column.
  window.HeaderClicked(2, true);
  EXPECT_GT(ActiveCells(window.Design), defaults);
  for (const alevel& level : window.Design.Levels)
    if (level.cells[0].exists) {
      EXPECT_TRUE(level.cells[0].active);
    }
  // An array change resets the activation.
  window.ArrayList->setCurrentIndex(kWenner);
  // A combo box signals only a real change of index, hence the detour through another array before
  // the count is compared with the defaults.
  window.ArrayList->setCurrentIndex(kPoleDipole);
  EXPECT_EQ(ActiveCells(window.Design), defaults);

  // Spacing texts that are no number or out of range are ignored.
  window.SpacingField->setText("abc");
  window.SpacingField->setText("2000");
  // Neither text got through, so the design still has the spacing it started with.
  EXPECT_EQ(window.Design.Spacing, 5);
  window.SpacingField->setText("2.5");
  EXPECT_EQ(window.Design.Spacing, 2.5);
  window.SpacingField->setText("5");

  // Steps must be positive integers.
  EXPECT_FALSE(window.StepEdited(1, 3, "0"));
  EXPECT_FALSE(window.StepEdited(1, 3, "x"));
  const size_t before = window.Design.Pattern.size();
  EXPECT_TRUE(window.StepEdited(1, 3, "2"));
  // Worksheet row 1, column 3 belongs to level 0 and design column 0: column 2 holds that cell's
  // check box and column 3 its step.
  EXPECT_EQ(window.Design.Levels[0].cells[0].step, 2);
  // A larger step skips positions along the cable, so the pattern has fewer records.
  EXPECT_LT(window.Design.Pattern.size(), before);

  // Roll-along positions add points, not records.
  const int records = window.PatternCount;
  window.ShiftCountBox->setValue(2);
  EXPECT_EQ(window.PatternCount, records);
  // Two shifts and the original position make three placements of the same records.
  EXPECT_EQ(window.PointCount, 3 * records);
}

TEST(SurveyDesignWindow, ClickedPointSelectsItsCell) {
  Tsurvfrm1 window;
  window.resize(820, 640);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  // The chart must be on the current tab and laid out before point positions are turned into
  // pixels and clicked.
  window.findChild<QTabWidget*>()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  for (const auto& p : window.Chart->Points) EXPECT_FALSE(p.selected);
  // A deep point of a wide dipole, clicked where it is drawn.
  int target = -1;
  // The last point of design column 2 wins; the target stays at -1 if there is none.
  for (size_t i = 0; i < window.Chart->Points.size(); ++i)
    if (window.Design.Pattern[window.Chart->Points[i].record].column == 2)
      target = static_cast<int>(i);
  ASSERT_GE(target, 0);
  const QPoint at = window.Chart->ToWidget(window.Chart->Points[target]).toPoint();
  // Rounding to a whole pixel or a close neighbour can make the hit differ from the target, so the
  // expectations below follow the point that was hit.
  const int hit = window.Chart->PointAt(at);
  ASSERT_GE(hit, 0);
  QTest::mouseClick(window.Chart, Qt::LeftButton, {}, at);
  const PatternRecord& r = window.Design.Pattern[window.Chart->Points[hit].record];
  EXPECT_EQ(window.SelectedCell, (std::array<int, 2>{int(r.level), int(r.column)}));
  EXPECT_EQ(window.Worksheet->currentRow(), int(r.level) + 1);
  int red = 0;
  for (const auto& p : window.Chart->Points) {
    const PatternRecord& q = window.Design.Pattern[p.record];
    // One click marks all the records of the cell, not just the clicked point.
    EXPECT_EQ(p.selected, q.level == r.level && q.column == r.column);
    red += p.selected;
  }
  // Without this count, the loop would not show that anything was selected at all.
  EXPECT_GT(red, 0);
  window.FillToggle->setChecked(true);
  QCoreApplication::processEvents();
  const fs::path picture = fs::path(QV_BINARY_DIR) / "survey-design.png";
  ASSERT_TRUE(window.grab().save(QString::fromStdString(picture.string())));
}

TEST(SurveyDesignWindow, CreateAndLoadCloseWithTheirResults) {
  Tsurvfrm1 window;
  window.open();
  window.Create();
  EXPECT_EQ(window.result(), Tsurvfrm1::kCreated);

  const fs::path folder = fs::path(QV_BINARY_DIR) / "survey_ui_tests" / "load";
  fs::remove_all(folder);
  fs::create_directories(folder);
  { std::ofstream(folder / "empty.sem") << "no readings here\n"; }
  { std::ofstream(folder / "line.sem") << "1;-1000;2;3\n1;-1000;3;4\n"; }
  // Receives the loaded readings; it is handed over by pointer, so it must be set before
  // LoadSequence is called.
  RawImport raw;
  window.Raw = &raw;
  // Create closed the window, so it is opened again; a refused file must then leave it open.
  window.open();
  EXPECT_FALSE(window.LoadSequence((folder / "empty.sem").string()));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(window.LoadSequence((folder / "line.sem").string()));
  EXPECT_EQ(window.result(), Tsurvfrm1::kSequenceLoaded);
  EXPECT_EQ(raw.RawDataTable.Length(), 2);
}

TEST(SurveyDesignWindow, RightClickOnAHeaderDeactivatesTheColumn) {
  Tsurvfrm1 window;
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  window.findChild<QTabWidget*>()->setCurrentIndex(1);
  QCoreApplication::processEvents();
  // The header is an ordinary row of items, and visualItemRect gives viewport coordinates, so the
  // clicks are sent to the viewport and not to the table.
  const QRect header = window.Worksheet->visualItemRect(window.Worksheet->item(0, 2));
  QTest::mouseClick(window.Worksheet->viewport(), Qt::RightButton, {}, header.center());
  for (const alevel& level : window.Design.Levels) EXPECT_FALSE(level.cells[0].active);
  EXPECT_EQ(window.Worksheet->item(1, 2)->checkState(), Qt::Unchecked);
  // The pattern is built from active cells, so the column's records go with its check marks.
  for (const PatternRecord& r : window.Design.Pattern) EXPECT_NE(r.column, 0);
  QTest::mouseClick(window.Worksheet->viewport(), Qt::LeftButton, {}, header.center());
  for (const alevel& level : window.Design.Levels)
    if (level.cells[0].exists) {
      EXPECT_TRUE(level.cells[0].active);
    }
}

TEST(SurveyDesignWindow, ArrayChangeHidesTheGeometryAndTakesTheDataSpacing) {
  Tsurvfrm1 window;
  window.show();
  window.PrepareForArrayChange(2.5);
  // isHidden reads the group's own flag, so the answer does not depend on which tab is showing.
  EXPECT_TRUE(window.GeometryGroup->isHidden());
  EXPECT_EQ(window.Design.Spacing, 2.5);
  EXPECT_EQ(window.SpacingField->text(), "2.5");
  // The first level (1.5 spacings) is shown in metres of the new spacing.
  EXPECT_EQ(window.Worksheet->item(1, 1)->text(), "3.8");
  // A spacing the field would refuse is still the data's.
  window.PrepareForArrayChange(1500);
  EXPECT_EQ(window.Design.Spacing, 1500);
  window.PrepareForNewSurvey();
  // Preparing for a new survey undoes the hiding done for the array change.
  EXPECT_FALSE(window.GeometryGroup->isHidden());
}

TEST(SurveyDesignWindow, PoleDipoleAbscissaFollowsTheDataXRule) {
  using X = Tsurvfrm1::DataX;
  struct Case {
    PatternRecord r;
    X rule;
    double x, depth;
  };
  auto rec = [](int a, int m, int n) {
    PatternRecord r;
    // Pole-dipole has a single current electrode on the line, so b holds -1 and the position comes
    // from a, m and n.
    r.a = a, r.b = -1, r.m = m, r.n = n;
    return r;
  };
  // For a = 0, m = 1, n = 2 the MN rule gives (1 + 2) / 2 = 1.5 and the AM rule (0 + 1) / 2 = 0.5.
  // With a = 5 the nearer potential electrode is n = 4, giving 4.5. With a = 2 both are 1 away and
  // N is taken, giving 2.5. The depth is the distance from A to the middle of MN, which is 0 in
  // that last case.
  const Case cases[] = {
      {rec(0, 1, 2), X::MN, 1.5, 1.5},    {rec(0, 1, 2), X::AM, 0.5, 1.5},
      {rec(5, 3, 4), X::AM, 4.5, 1.5},    {rec(2, 1, 3), X::AM, 2.5, 0},  // equal: N
      {rec(0, 1, 2), X::Smart, 1.5, 1.5},
  };
  for (const Case& c : cases) {
    const auto [x, depth] = PseudoPosition(kPoleDipole, c.r, c.rule);
    EXPECT_DOUBLE_EQ(x, c.x) << c.r.a << c.r.m << c.r.n;
    EXPECT_DOUBLE_EQ(depth, c.depth);
  }
  // The window redraws with the rule.
  Tsurvfrm1 window;
  const double before = window.Chart->Points[0].x;
  window.SetDataX(X::AM);
  // With electrodes 0, 1 and 2 the abscissa goes from 1.5 to 0.5, one spacing to the left; the
  // chart has it in metres.
  EXPECT_DOUBLE_EQ(window.Chart->Points[0].x, before - 1 * window.Design.Spacing);
}

TEST(SurveyDesignWindow, GradientOnAShortCableLeavesTheWorksheetEmpty) {
  Tsurvfrm1 window;
  window.ElectrodeCountBox->setValue(10);
  window.ArrayList->setCurrentIndex(kGradient);
  // With no level to show, even the header row is gone, so code that reads row 0 must check the
  // row count first.
  EXPECT_EQ(window.Worksheet->rowCount(), 0);
  EXPECT_TRUE(window.Chart->Points.empty());
}

}  // namespace
}  // namespace qv
