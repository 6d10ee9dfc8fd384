/*
 * Runs the boundary tool on a shown main window with simulated mouse input and checks what each
 * action leaves behind. The tests compare the stored lines in form->boundaries.Lines with the
 * series drawn for them in BoundaryMenus1->BoundaryLines, and one follows the points on into the
 * calculation settings. Drawing needs a fixed order: mode on, then Add (abcToolbarButton3), then
 * left clicks for points, and a right click that adds the last point and ends the line. File
 * commands run without a real dialog, because the fixture swaps the dialog function for one that
 * returns a preset name.
 */
#include "platform/tests/test_paths.h"
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "mainwindow/apriori_boundaries.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "platform/chart/line_series.h"
#include "platform/chart/series_style_text.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

// The "Set boundaries" tool window driven as a user drives it: the mode, drawing lines
// with the mouse on both model views, taking over an isoline, the ".bnd" files and the
// smoothing between boundaries.
namespace qv {
namespace {

class BoundaryToolTest : public testing::MainFormTest {
 protected:
  // The form gets its size and is shown before anything is drawn, because the helpers below turn
  // model coordinates into pixels of the laid-out charts.
  void SetUp() override {
    Create();
    form->resize(1100, 900);
    form->show();
    testing::FillSurvey(*form);
    testing::FillModel(*form->TModelSection2d1);
    form->flags.HasModel = true;
    form->DrawData(true);
    form->DrawData(false);
    form->RefreshModelView();
    previousDialog = TBoundaryMenus::RunBoundaryFileDialog;
    // The hook is a plain function pointer, so this lambda cannot capture the fixture and works
    // through the static members instead. With an empty dialogFile it returns false, so a test
    // must set a name before it can save or load.
    TBoundaryMenus::RunBoundaryFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& d) {
      ++dialogs;
      d.fileName = dialogFile;
      return !dialogFile.empty();
    };
    // The counters are static and outlive a test, so they are reset here to keep one test's
    // dialogs out of the next one's count.
    dialogs = 0;
    dialogFile.clear();
  }
  // Both replaced hooks are global to the process. The text drawer in particular points at the
  // member markup, so it must be put back before the fixture is destroyed.
  void TearDown() override {
    TBoundaryMenus::RunBoundaryFileDialog = previousDialog;
    platform::SetChartTextDrawer(plain);
    MainFormTest::TearDown();
  }

  void Click(QToolButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
  // The mode button is a toggle, so call this only while the mode is off. A failed ASSERT here
  // leaves only this helper, and the calling test runs on.
  void ModeOn() {
    form->BoundaryMenus1->Setboundaries1Click();
    Click(form->BoundaryMenus1->abcToolbarButton2);
    ASSERT_TRUE(form->flags.BoundaryMode);
  }
  // A click on the block section at model point (x, z).
  QPoint BlockPixel(double x, double z) {
    // Rounding to a whole pixel means a clicked point comes back slightly off its model
    // coordinates, which is why the tests compare points with a tolerance.
    return form->TModelSection2d1->Series(0)->ToPixel(x, z).toPoint();
  }
  void ClickBlock(double x, double z, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint at = BlockPixel(x, z);
    QTest::mouseMove(form->TModelSection2d1, at);
    QTest::mousePress(form->TModelSection2d1, button, {}, at);
    QTest::mouseRelease(form->TModelSection2d1, button, {}, at);
  }
  QPoint ContourPixel(double x, double z) {
    return form->PseudoSection2d3->ImageTool->ValueToPixel(QPointF(x, z)).toPoint();
  }
  // Takes a pixel and not model coordinates, so that tests can also click outside the plot or the
  // triangles. The modifiers go with the press and the release, not with the move.
  void ClickContour(QPoint at, Qt::MouseButton button = Qt::LeftButton,
                    Qt::KeyboardModifiers modifiers = {}) {
    QTest::mouseMove(form->PseudoSection2d3, at);
    QTest::mousePress(form->PseudoSection2d3, button, modifiers, at);
    QTest::mouseRelease(form->PseudoSection2d3, button, modifiers, at);
  }
  int PointsOfLine(int i) const { return form->boundaries.Lines[i].points.Length(); }

  static inline int dialogs = 0;
  static inline std::string dialogFile;
  bool (*previousDialog)(TMainForm&, TMainForm::ModelFileDialog&) = nullptr;
  MarkupTextDrawer markup;
  // Must stay declared after markup: members are initialised in order, and this initialiser
  // installs the address of markup and keeps the former drawer for TearDown.
  const platform::ChartTextDrawer* plain = platform::SetChartTextDrawer(&markup);
};

TEST_F(BoundaryToolTest, ToolWindowOpensOnlyWithDataAndCommandsWaitForTheMode) {
  EXPECT_FALSE(form->BoundaryMenus1->abcToolWindow1->isVisible());
  // Only the flag is cleared and the survey stays loaded, so the flag alone must keep the window
  // shut.
  form->flags.HasData = false;
  form->BoundaryMenus1->Setboundaries1Click();
  EXPECT_FALSE(form->BoundaryMenus1->abcToolWindow1->isVisible());
  form->flags.HasData = true;
  form->Setboundaries1->trigger();
  EXPECT_TRUE(form->BoundaryMenus1->abcToolWindow1->isVisible());
  EXPECT_EQ(form->BoundaryMenus1->abcToolbarButton4->toolTip(), "Remove all  boundaries");

  // With the mode off: Add, Remove all, Save and Load do nothing, and show no dialog.
  form->boundaries.Lines = {BoundaryLine{"", {{1, 1}, {2, 2}}}};
  dialogFile = std::string(QV_BINARY_DIR) + "/boundary_tool_off.bnd";
  // The single stored line shows up either mistake: a working Add would make it two lines, a
  // working Remove all none. The file name is set so that a dialog, if shown, would be counted and
  // could lead to a written file.
  for (QToolButton* b : {form->BoundaryMenus1->abcToolbarButton3, form->BoundaryMenus1->abcToolbarButton4, form->BoundaryMenus1->abcToolbarButton5,
                         form->BoundaryMenus1->abcToolbarButton6})
    Click(b);
  EXPECT_EQ(dialogs, 0);
  EXPECT_FALSE(form->BoundaryMenus1->BoundaryDrawing());
  EXPECT_EQ(form->boundaries.Lines.Length(), 1);
  EXPECT_FALSE(std::ifstream(dialogFile).good());
}

TEST_F(BoundaryToolTest, LinesDrawnOnTheBlockSectionReachTheCalculation) {
  ModeOn();
  Click(form->BoundaryMenus1->abcToolbarButton3);
  ASSERT_TRUE(form->BoundaryMenus1->BoundaryDrawing());
  ClickBlock(3.0, 1.0);
  ClickBlock(9.0, 2.5);
  ClickBlock(15.0, 3.0, Qt::RightButton);  // adds and ends the line
  EXPECT_FALSE(form->BoundaryMenus1->BoundaryDrawing());
  ASSERT_EQ(form->boundaries.Lines.Length(), 1);
  ASSERT_EQ(PointsOfLine(0), 3);
  EXPECT_NEAR(form->boundaries.Lines[0].points[1].re, 9.0, 0.1);
  EXPECT_NEAR(form->boundaries.Lines[0].points[1].im, 2.5, 0.1);
  ASSERT_EQ(form->BoundaryMenus1->BoundaryLines.size(), 1u);
  EXPECT_EQ(form->BoundaryMenus1->BoundaryLines[0]->ParentChart(), form->TModelSection2d1);
  EXPECT_EQ(form->BoundaryMenus1->BoundaryLines[0]->Count(), 3);
  // A click after the line ended adds nothing.
  ClickBlock(5.0, 2.0);
  EXPECT_EQ(PointsOfLine(0), 3);

  // Lines of 0, 1 and 3 points: one array of three for the calculation.
  Click(form->BoundaryMenus1->abcToolbarButton3);  // an empty line
  // This second press only releases Add and ends the empty line; the third press starts the next
  // one. With the line drawn before, that gives three stored lines from three presses.
  Click(form->BoundaryMenus1->abcToolbarButton3);
  Click(form->BoundaryMenus1->abcToolbarButton3);
  ClickBlock(4.0, 1.0, Qt::RightButton);  // a one-point line
  ASSERT_EQ(form->boundaries.Lines.Length(), 3);
  // The lines of 0 and 1 points are left out here although they stay in boundaries.Lines, so
  // indices of this array need not match those of the stored lines.
  const ararofcomplexM points = form->BoundaryMenus1->GetBoundaryPoints();
  ASSERT_EQ(points.Length(), 1);
  EXPECT_EQ(points[0].Length(), 3);
  const CalcSettings s = EngineSettings(*form, *form->TModelSection2d1, {});
  EXPECT_TRUE(s.BoundaryMode);
  ASSERT_EQ(s.BoundaryLines.Length(), 1);

  // Switched off, the lines hide and stay; on again, they show on the current view.
  Click(form->BoundaryMenus1->abcToolbarButton2);
  EXPECT_FALSE(form->BoundaryMenus1->BoundaryLines[0]->Active);
  // Hiding affects the drawing only: the points are still handed out while the mode is off.
  EXPECT_EQ(form->BoundaryMenus1->GetBoundaryPoints().Length(), 1);
  form->Contoursection1Click();
  Click(form->BoundaryMenus1->abcToolbarButton2);
  EXPECT_TRUE(form->BoundaryMenus1->BoundaryLines[0]->Active);
  EXPECT_EQ(form->BoundaryMenus1->BoundaryLines[0]->ParentChart(), form->PseudoSection2d3);
}

TEST_F(BoundaryToolTest, ContourViewRightClickInsideEndsTheLineOutsideOnlyTheMenu) {
  form->Contoursection1Click();
  ModeOn();
  Click(form->BoundaryMenus1->abcToolbarButton3);
  const QRectF plot = form->PseudoSection2d3->PlotRectF();
  // Outside the plot the right button only brings up the section's menu.
  ClickContour(QPoint(int(plot.center().x()), int(plot.bottom()) + 12), Qt::RightButton);
  form->PseudoSection2d3->SectionMenu->hide();
  EXPECT_EQ(PointsOfLine(0), 0);
  EXPECT_TRUE(form->BoundaryMenus1->BoundaryDrawing());
  ClickContour(ContourPixel(6.0, 1.0));
  // The rubber band follows the mouse from the last point.
  QTest::mouseMove(form->PseudoSection2d3, ContourPixel(10.0, 2.0));
  // The band holds just the last point and the mouse position, so its count stays 2 however many
  // points the line has.
  EXPECT_EQ(form->BoundaryDrawSeries->Count(), 2);
  ClickContour(ContourPixel(12.0, 2.0), Qt::RightButton);
  EXPECT_FALSE(form->BoundaryMenus1->BoundaryDrawing());
  ASSERT_EQ(PointsOfLine(0), 2);
  EXPECT_NEAR(form->boundaries.Lines[0].points[1].re, 12.0, 0.2);

  // Remove all while drawing: clicks add nothing, Add first only releases.
  Click(form->BoundaryMenus1->abcToolbarButton3);
  Click(form->BoundaryMenus1->abcToolbarButton4);
  EXPECT_TRUE(form->boundaries.Lines.IsEmpty());
  EXPECT_TRUE(form->BoundaryMenus1->BoundaryLines.empty());
  ClickContour(ContourPixel(8.0, 1.0));
  EXPECT_TRUE(form->boundaries.Lines.IsEmpty());
  // Remove all ends the drawing but leaves Add pressed down. The first press therefore only
  // releases the button, and the second starts a new line.
  Click(form->BoundaryMenus1->abcToolbarButton3);
  EXPECT_FALSE(form->BoundaryMenus1->BoundaryDrawing());
  Click(form->BoundaryMenus1->abcToolbarButton3);
  EXPECT_TRUE(form->BoundaryMenus1->BoundaryDrawing());
  EXPECT_EQ(form->boundaries.Lines.Length(), 1);
}

TEST_F(BoundaryToolTest, CtrlClickTakesOverAnIsolineOrPutsItOnTheClipboard) {
  form->Contoursection1Click();
  form->RefreshModelView();
  const QPoint at = ContourPixel(10.0, 2.0);
  // Mode off: the isoline table on the clipboard, three numbers a row.
  QGuiApplication::clipboard()->setText("before");
  // Press and release are sent separately here, unlike in ClickContour, because the traced series
  // exists only between the two.
  QTest::mouseMove(form->PseudoSection2d3, at);
  QTest::mousePress(form->PseudoSection2d3, Qt::LeftButton, Qt::ControlModifier, at);
  // The traced isoline shows while the button is held.
  ASSERT_NE(form->BoundaryMenus1->IsolineSeries, nullptr);
  EXPECT_GE(form->BoundaryMenus1->IsolineSeries->Count(), 2);
  QTest::mouseRelease(form->PseudoSection2d3, Qt::LeftButton, Qt::ControlModifier, at);
  EXPECT_EQ(form->BoundaryMenus1->IsolineSeries, nullptr);
  const QString text = QGuiApplication::clipboard()->text();
  ASSERT_NE(text, "before");
  // Skipping empty parts drops the piece after the final line break, which would otherwise fail
  // the check for three columns.
  const QStringList rows = text.split("\r\n", Qt::SkipEmptyParts);
  ASSERT_GE(rows.size(), 2);
  EXPECT_TRUE(text.endsWith("\r\n"));
  for (const QString& row : rows) EXPECT_EQ(row.split('\t').size(), 3) << row.toStdString();

  // Mode on and drawing: "No" keeps the line and the drawing, "Yes" takes it over.
  ModeOn();
  Click(form->BoundaryMenus1->abcToolbarButton3);
  // The answer is queued before the click, since the question comes up while the click is being
  // handled.
  messages.AnswerNext(platform::Answer::No);
  ClickContour(at, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(messages.Count("Use this boundary?"), 1);
  EXPECT_EQ(PointsOfLine(0), 0);
  EXPECT_TRUE(form->BoundaryMenus1->BoundaryDrawing());
  EXPECT_EQ(form->BoundaryMenus1->IsolineSeries, nullptr);
  messages.AnswerNext(platform::Answer::Yes);
  // No second press of Add is needed: after "No" the same empty line is still being drawn, and it
  // receives the isoline.
  ClickContour(at, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_GE(PointsOfLine(0), 2);
  EXPECT_FALSE(form->BoundaryMenus1->BoundaryDrawing());
  // Outside the triangles the traced isoline is empty: nothing changes.
  Click(form->BoundaryMenus1->abcToolbarButton3);
  const QRectF plot = form->PseudoSection2d3->PlotRectF();
  ClickContour(QPoint(int(plot.left()) + 2, int(plot.top()) + 2), Qt::LeftButton,
               Qt::ControlModifier);
  // The count stays at the two questions answered above, so an empty isoline asks nothing.
  EXPECT_EQ(messages.Count("Use this boundary?"), 2);
}

TEST_F(BoundaryToolTest, BoundaryFilesRoundTripAndDamagedOnesChangeNothing) {
  ModeOn();
  Click(form->BoundaryMenus1->abcToolbarButton3);
  ClickBlock(2.0, 1.0);
  ClickBlock(18.0, 2.0, Qt::RightButton);
  // The name ends in ".txt" on purpose: saving must write the file with the ending ".bnd", which
  // is checked next.
  dialogFile = std::string(QV_BINARY_DIR) + "/boundary_tool_lines.txt";
  Click(form->BoundaryMenus1->abcToolbarButton5);
  EXPECT_EQ(dialogs, 1);
  const std::string saved = std::string(QV_BINARY_DIR) + "/boundary_tool_lines.bnd";
  ASSERT_TRUE(std::ifstream(saved).good());

  // A look whose numbers no series can take: the message, and the lines as before.
  platform::LineSeries series;
  std::string look = platform::SeriesStyleToText(series);
  // The inner find gives the first '~' and the outer one the second, so the replaced character is
  // the first of the third field: "a~b~c" becomes "a~b~2147483647". This relies on that field
  // being one character long.
  look.replace(look.find('~', look.find('~') + 1) + 1, 1, "2147483647");  // the cursor field
  const std::string damaged = std::string(QV_BINARY_DIR) + "/boundary_tool_damaged.bnd";
  std::ofstream(damaged, std::ios::binary) << "1 2 3 4\r\n" << look << "\r\n";
  dialogFile = damaged;
  Click(form->BoundaryMenus1->abcToolbarButton6);
  ASSERT_EQ(messages.Messages().size(), 1u);
  EXPECT_NE(messages.Messages()[0].find("line 2"), std::string::npos);
  // Loading must not touch the present lines until the whole file has been accepted.
  ASSERT_EQ(form->boundaries.Lines.Length(), 1);
  EXPECT_EQ(form->BoundaryMenus1->BoundaryLines.size(), 1u);

  // The saved file comes back whole onto the current view.
  form->Contoursection1Click();
  const DynArray<BoundaryLine> before = form->boundaries.Lines;
  dialogFile = saved;
  Click(form->BoundaryMenus1->abcToolbarButton6);
  // Loading replaces the lines; if it appended them, there would be two.
  ASSERT_EQ(form->boundaries.Lines.Length(), 1);
  // The file keeps 15 significant digits.
  EXPECT_NEAR(form->boundaries.Lines[0].points[1].re, before[0].points[1].re, 1e-12);
  // The style text must match character for character. Coordinates may differ by rounding: with 15
  // digits, a value near 18 is off by at most 5e-14, well within 1e-12.
  EXPECT_EQ(form->boundaries.Lines[0].seriesText, before[0].seriesText);
  ASSERT_EQ(form->BoundaryMenus1->BoundaryLines.size(), 1u);
  EXPECT_EQ(form->BoundaryMenus1->BoundaryLines[0]->ParentChart(), form->PseudoSection2d3);
}

TEST_F(BoundaryToolTest, SmoothingKeepsTheContrastAcrossADrawnBoundary) {
  TTModelSection2d& s = *form->TModelSection2d1;
  // Columns 0 to 4 get 10 and the rest 100, a contrast of 10 between columns 4 and 5.
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = c < 5 ? 10.0 : 100.0;
  // The line along the contact (the drawing itself is the other tests' part).
  form->boundaries.Lines = {BoundaryLine{"", {{10.0, -1.0}, {10.0, 7.0}}}};
  // The mode is never switched on in this test, so smoothing has to use the stored lines without
  // it.
  Click(form->BoundaryMenus1->abcToolbarButton8);
  EXPECT_EQ(s.ValueLayers[0].Length(), s.LastColumn + 1);
  // Some loss of the initial ratio of 10 is allowed, but smoothing straight across the line would
  // pull the two columns much closer together.
  EXPECT_GT(s.ValueLayers[0][5][2] / s.ValueLayers[0][4][2], 5.0);
  // Proves that the smoothing ran at all; untouched values would pass the ratio check with 10.
  EXPECT_NE(s.ValueLayers[0][0][0], 10.0);
}

TEST_F(BoundaryToolTest, PictureOfTwoLinesAndTheRubberBand) {
  ModeOn();
  Click(form->BoundaryMenus1->abcToolbarButton3);
  ClickBlock(1.0, 1.0);
  ClickBlock(7.0, 2.2);
  ClickBlock(13.0, 1.8);
  ClickBlock(19.0, 3.0, Qt::RightButton);
  Click(form->BoundaryMenus1->abcToolbarButton3);
  ClickBlock(2.0, 4.5);
  ClickBlock(9.0, 5.2);
  QTest::mouseMove(form->TModelSection2d1, BlockPixel(16.0, 4.0));
  EXPECT_EQ(form->BoundaryDrawSeries->Count(), 2);
  // Lets pending paint events run before the picture is taken.
  QTest::qWait(20);
  const QImage picture = form->TModelSection2d1->grab().toImage();
  picture.save(QString(QV_BINARY_DIR) + "/boundaries.png");
  // Black pixels along the first line's middle segment.
  const QPoint mid = BlockPixel(10.0, 2.0);
  int black = 0;
  // Three pixels either way allow for the rounding of the clicked points and of this one.
  for (int dy = -3; dy <= 3; ++dy) {
    // Widget pixels are used directly as image pixels, which holds at a device pixel ratio of 1.
    const QColor c = picture.pixelColor(mid.x(), mid.y() + dy);
    if (c.red() < 90 && c.green() < 90 && c.blue() < 90) ++black;
  }
  EXPECT_GT(black, 0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST_F(BoundaryToolTest, NewDataRemoveTheLinesOfTheModeAndEndIt) {
  ModeOn();
  Click(form->BoundaryMenus1->abcToolbarButton3);
  ClickBlock(2.0, 1.0);
  ClickBlock(18.0, 2.0, Qt::RightButton);
  ASSERT_EQ(form->boundaries.Lines.Length(), 1);
  // A negative result means that the file was not opened, and the checks below would then say
  // nothing about new data.
  ASSERT_GE(form->OpenData(std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd"), 0);
  EXPECT_TRUE(form->boundaries.Lines.IsEmpty());
  EXPECT_TRUE(form->BoundaryMenus1->BoundaryLines.empty());
  EXPECT_FALSE(form->flags.BoundaryMode);
  // The button has to follow the flag, or the next click on this toggle would switch the wrong
  // way.
  EXPECT_FALSE(form->BoundaryMenus1->abcToolbarButton2->isChecked());
  EXPECT_FALSE(form->BoundaryMenus1->BoundaryDrawing());
}

}  // namespace
}  // namespace qv
