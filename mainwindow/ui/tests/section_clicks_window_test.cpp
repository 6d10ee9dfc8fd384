// The clicks, the wheel and the view options of the main window on the bundled survey
// with topography: picking readings, the sounding curve, the electrode weights, the
// tooltip of a data point, the water body on the contour view and the depth labels.

#include "platform/tests/test_paths.h"
#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolTip>
#include <cmath>
#include <filesystem>
#include <fstream>

#include <QToolButton>
#include "mainwindow/ui/data_editor_link.h"
#include "mainwindow/ui/electrode_label_menus.h"
#include "mainwindow/ui/file_menu_opens.h"
#include "mainwindow/ui/graphics_option_menus.h"
#include "mainwindow/ui/sounding_plot_window.h"
#include "mainwindow/ui/survey_info_menus.h"
#include "mainwindow/ui/tests/main_form_fixture.h"
#include "mainwindow/ui/view_option_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/borehole_chart.h"
#include "numeric/number_text.h"
#include "platform/chart/chart_export.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/line_series.h"
#include "platform/chart/marks_tip_tool.h"
#include "platform/private_folder.h"
#include "presentation/reading_tip.h"
#include "sections/ui/markup_text_drawer.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/kept_state.h"

namespace qv {
namespace {

// Drives the main form with mouse, key and menu events and direct handler calls on an opened
// survey, then checks the form's state and what the charts draw. The fixture opens the survey by
// the command line path and waits for its end, so a test begins with data and a model present.
// PixelOf gives the pixel to click for a chart point, and PointOfReading searches the points for
// the one that FindReadingAt resolves to a given source and receiver. Tests that stand in for a
// dialog swap a static hook of TMainForm, pass values through namespace-level structs and put the
// earlier hook back. A derived fixture builds the program windows around the same set-up.
class SectionClicksWindow : public testing::MainFormTest {
 protected:
  void SetUp() override {
    // Installed before the form is created, so the charts have this drawer from their first paint.
    // The call hands back the drawer it replaces, which TearDown needs.
    plain_ = platform::SetChartTextDrawer(&markup_);
    Create({}, {std::string(QV_SOURCE_DIR) + "/examples/dipole_dipole_topography.qvd"});
    form->resize(1100, 800);
    form->show();
    QSignalSpy opened(form.get(), &TMainForm::CommandLineOpenDone);
    // The wait counts only signals that arrive while it runs, so nothing between show() and here
    // may let the opening finish; otherwise this would time out after 60 s and fail.
    ASSERT_TRUE(opened.wait(60000));
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can use the data and
    // the model without checking again.
    ASSERT_TRUE(form->flags.HasData);
    ASSERT_TRUE(form->flags.HasModel);
    // Runs the event loop briefly, so that queued work such as painting is done before a test
    // computes pixels.
    QTest::qWait(20);
  }
  // The base class is torn down while markup_ is still installed. The earlier drawer must be back
  // before the fixture object dies, because markup_ is a member of it and the charts would keep a
  // pointer to a dead object.
  void TearDown() override {
    MainFormTest::TearDown();
    platform::SetChartTextDrawer(plain_);
  }
  platform::PointSeries& Points() { return *form->PseudoSection2d1->PointSeries; }
  // Rounds to the nearest whole pixel, so a click can land up to half a pixel off the point on
  // each axis. The result holds for the current layout only: compute it again after anything that
  // moves the axes.
  QPoint PixelOf(platform::LineSeries& series, int i) {
    return series.ToPixel(series.X(i), series.Y(i)).toPoint();
  }
  // The point of the observed pane that shows reading (s, r) (-1 when none).
  int PointOfReading(int s, int r) {
    // Linear scan that returns the first match. The indices start at -1 in each pass, so a lookup
    // that finds nothing cannot match on values left from the point before.
    for (int i = 0; i < Points().Count(); ++i) {
      int fs = -1, fr = -1, n = -1;
      FindReadingAt(*form, form->TModelSection2d1->XNodes, form->TModelSection2d1->SurfaceDepth,
                    Points().X(i), Points().Y(i), fs, fr, n);
      if (fs == s && fr == r) return i;
    }
    return -1;
  }

 private:
  MarkupTextDrawer markup_;
  const platform::ChartTextDrawer* plain_ = nullptr;
};

TEST_F(SectionClicksWindow, HoveringADataPointShowsTheReadingItShows) {
  ASSERT_GT(Points().Count(), 10);
  const int i = 7;
  const QPoint at = PixelOf(Points(), i);
  int s = -1, r = -1, n = -1;
  ASSERT_TRUE(FindReadingAt(*form, form->TModelSection2d1->XNodes,
                            form->TModelSection2d1->SurfaceDepth, Points().X(i), Points().Y(i), s,
                            r, n));
  // The tip joins two levels of the data: the current electrodes a and b belong to the record, m
  // and n to the receiver r within it. All four are indices into the electrode list, so pos looks
  // up their x.
  const source& rec = form->data.Sources[s];
  const auto& e = form->data.Electrodes;
  auto pos = [&](int k) { return FormatValue(e[k].x, 0, false); };
  const std::string expected =
      "Rec" + std::to_string(n) + " X:" + FormatValue(Points().X(i), 0, false) +
      "Y:" + FormatValue(Points().Y(i), 2, false) + " C1:" + pos(rec.aIndex) +
      " C2:" + pos(rec.bIndex) + " P1:" + pos(rec.mIndex[r]) + " P2:" + pos(rec.nIndex[r]) + " ";
  QTest::mouseMove(form->PseudoSection2d1, at);
  // The tip appears through the event loop, so the text is polled for up to 2 s instead of being
  // compared at once.
  QTRY_COMPARE_WITH_TIMEOUT(QToolTip::text().toStdString(), expected, 2000);
  // Between the points there is nothing to tell.
  EXPECT_TRUE(form->ChartTool2->TextAt(QPointF(2, 2)).isEmpty());
}

TEST_F(SectionClicksWindow, ClicksPickTheReadingAndCtrlClickDrawsItsSounding) {
  const int i = PointOfReading(3, 0);
  ASSERT_GE(i, 0);
  QTest::mouseClick(form->PseudoSection2d1, Qt::LeftButton, {}, PixelOf(Points(), i));
  EXPECT_EQ(form->ClickedRecord, 3);
  EXPECT_EQ(form->ClickedReceiver, 0);

  // Ctrl+click: the readings within half of the 20 m window of the point's x. (Later
  // than a double click would be.)
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(form->PseudoSection2d1, Qt::LeftButton, Qt::ControlModifier,
                    PixelOf(Points(), i));
  ASSERT_NE(form->vesfrm, nullptr);
  EXPECT_TRUE(form->vesfrm->isVisible());
  // The edit holds the full width of the window, so 20 means 10 m to either side of the clicked
  // point.
  EXPECT_EQ(form->vesfrm->Edit1->text(), "20");
  const double x = Points().X(i);
  // Counts the expected readings straight from the data, without the form's own picking. Both ends
  // are included and readings without a value are left out: a click at x = 50 takes pseudoX from
  // 40 to 60.
  int within = 0;
  for (const source& rec : form->data.Sources)
    for (int r = 0; r < rec.receivers.Length(); ++r)
      if (rec.appObs[r] != NoValue && std::abs(rec.receivers[r].pseudoX - x) <= 10.0) ++within;
  // With a single reading in the window the comparisons below would hold even if only the clicked
  // reading were taken.
  ASSERT_GT(within, 1);
  EXPECT_EQ(form->vesfrm->Series[0]->Count(), within);
  EXPECT_EQ(static_cast<int>(form->vesfrm->PickedReadings.size()), within);
  // The right number alone could still be the wrong readings, so the position of each picked pair
  // of source and receiver is checked too.
  for (const auto& [s, r] : form->vesfrm->PickedReadings)
    EXPECT_LE(std::abs(form->data.Sources[s].receivers[r].pseudoX - x), 10.0);
  EXPECT_TRUE(form->vesfrm->Chart1->LeftAxis().Logarithmic);
  QTest::qWait(50);
  EXPECT_TRUE(form->vesfrm->grab().save(QString(QV_BINARY_DIR) + "/ves-plot.png"));
  // The plot opens below the main window's menus and tool bars, not over them.
  const QRect menus(form->menuBar()->mapToGlobal(QPoint(0, 0)), form->menuBar()->size());
  // The plot is a window of its own and its frameGeometry is in screen coordinates, title bar
  // included. The main window's rectangles are therefore mapped to the screen before they are
  // compared.
  const QRect work(form->centralWidget()->mapToGlobal(QPoint(0, 0)), form->centralWidget()->size());
  EXPECT_FALSE(form->vesfrm->frameGeometry().intersects(menus));
  // Only the top left corner has to lie in the work area; the plot may reach beyond its right and
  // lower edges.
  EXPECT_TRUE(work.contains(form->vesfrm->frameGeometry().topLeft()));
  // It closes with its "Close" button, and with Esc.
  ASSERT_TRUE(form->vesfrm->CloseButton->isVisible());
  QTest::mouseClick(form->vesfrm->CloseButton, Qt::LeftButton);
  EXPECT_FALSE(form->vesfrm->isVisible());
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(form->PseudoSection2d1, Qt::LeftButton, Qt::ControlModifier,
                    PixelOf(Points(), i));
  ASSERT_TRUE(form->vesfrm->isVisible());
  QTest::keyClick(form->vesfrm, Qt::Key_Escape);
  EXPECT_FALSE(form->vesfrm->isVisible());
}

TEST_F(SectionClicksWindow, SoundingInversionAppliesTheModelAndKeepsAColumn) {
  const int i = PointOfReading(3, 0);
  ASSERT_GE(i, 0);
  QTest::mouseClick(form->PseudoSection2d1, Qt::LeftButton, Qt::ControlModifier,
                    PixelOf(Points(), i));
  // This reference is used again after the later Ctrl+click, so the form has to reuse the same
  // window object and not make a new one for each sounding.
  Tvesfrm& ves = *form->vesfrm;
  ASSERT_GE(ves.PickedReadings.size(), 3u);
  EXPECT_TRUE(ves.SpeedButton20->isVisible());
  EXPECT_TRUE(ves.SpeedButton2->isVisible());
  EXPECT_TRUE(ves.SpeedButton12->isVisible());
  EXPECT_GT(ves.Series[1]->Count(), 0);  // the calculated curve of the section's model

  QTest::mouseClick(ves.SpeedButton20, Qt::LeftButton);
  TTModelSection2d& section = *form->TModelSection2d1;
  // LastRow is the index of the last row, not a count, so a model with one resistivity per row has
  // LastRow + 1 values.
  ASSERT_EQ(ves.SoundingModel.Length(), section.LastRow + 1);
  for (double rho : ves.SoundingModel) EXPECT_GT(rho, 0.0);
  // The 1D response is the one calculated curve: the section model's is gone.
  EXPECT_EQ(ves.Series[1]->Count(), 0);
  EXPECT_GT(ves.Series[2]->Count(), 0);
  // The model is drawn as a stepped line with two points per layer: 10 layers give 20 points.
  EXPECT_EQ(ves.Series[3]->Count(), 2 * ves.SoundingModel.Length());
  QTest::qWait(50);
  EXPECT_TRUE(ves.grab().save(QString(QV_BINARY_DIR) + "/ves_plot.png"));

  QTest::mouseClick(ves.SpeedButton2, Qt::LeftButton);
  // The cells are indexed by column first, then by row. Applying the sounding gives each column
  // the same values, and the comparison is exact because the numbers are to be taken over
  // unchanged.
  const ararofdoubleM& cells = section.ValueLayers[0];
  for (const arofdoubleM& column : cells)
    for (int row = 0; row <= section.LastRow; ++row)
      EXPECT_EQ(column[row], ves.SoundingModel[row]) << row;

  // New boreholes go to the end of the list, so the old length is also the index of the one added
  // here.
  const int before = form->kept.Boreholes.Length();
  QTest::mouseClick(ves.SpeedButton12, Qt::LeftButton);
  QTest::mouseClick(ves.SpeedButton12, Qt::LeftButton);  // the same position: reused
  ASSERT_EQ(form->kept.Boreholes.Length(), before + 1);
  const carotagedata& hole = form->kept.Boreholes[before];
  EXPECT_EQ(hole.position, ves.SoundingX);
  // The kept curve has the same two entries per layer as the stepped line in the plot.
  EXPECT_EQ(hole.curve.Length(), 2 * ves.SoundingModel.Length());
  // The column shows on the model section at once, 1 % of the range wide either side,
  // framed in black.
  EXPECT_EQ(hole.columnWidth, 1.0);
  BoreholeChartObjects& objects = form->BoreholeObjects();
  // The chart objects run parallel to the kept boreholes, index for index, which is why
  // Picture(before) is the new column.
  ASSERT_EQ(objects.Count(), form->kept.Boreholes.Length());
  platform::ChartImageTool* column = objects.Picture(before);
  ASSERT_NE(column, nullptr);
  EXPECT_EQ(column->ParentChart(), &section);
  const QRectF rect = column->ImageRect();
  // Loose lower limits in pixels: they only show that the column has not collapsed to a line or a
  // dot.
  EXPECT_GT(rect.width(), 4.0);
  EXPECT_GT(rect.height(), 20.0);
  const QImage shown = platform::RenderChartImage(section);
  EXPECT_TRUE(shown.save(QString(QV_BINARY_DIR) + "/ves_column_on_section.png"));
  // Looks at three neighbouring pixels across the left edge at mid height, because rounding can
  // move the frame by one. A pixel is dark when its red, green and blue add up to less than 150 of
  // 765: (40, 40, 40) gives 120 and counts, pure blue gives 255 and does not.
  int dark = 0;
  for (int dx = -1; dx <= 1; ++dx) {
    const QColor c = shown.pixelColor(std::lround(rect.left()) + dx, std::lround(rect.center().y()));
    dark += c.red() + c.green() + c.blue() < 150 ? 1 : 0;
  }
  EXPECT_GE(dark, 1) << "the column's frame";

  // A window too narrow for three readings hides the tools.
  ves.Edit1->setText("0.001");
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseClick(form->PseudoSection2d1, Qt::LeftButton, Qt::ControlModifier,
                    PixelOf(Points(), i));
  ASSERT_LT(ves.PickedReadings.size(), 3u);
  EXPECT_FALSE(ves.SpeedButton20->isVisible());
  // The earlier model is emptied as well, so no model stays behind that was computed from other
  // readings.
  EXPECT_TRUE(ves.SoundingModel.IsEmpty());
}

TEST_F(SectionClicksWindow, AltClicksOnAnElectrodeExcludeAndIncludeItsReadings) {
  platform::PointSeries& marks = *form->TModelSection2d1->ElectrodeSeries;
  // There is one mark per electrode, so the index of a mark can serve as the index of the
  // electrode.
  ASSERT_EQ(marks.Count(), form->data.Electrodes.Length());
  const int e = 5;
  // Calls the series click handler directly with a hand-made event. Alt is held in both cases and
  // the button decides: right excludes, left includes.
  auto click = [&](Qt::MouseButton button) {
    QMouseEvent event(QEvent::MouseButtonPress, QPointF(PixelOf(marks, e)),
                      form->TModelSection2d1->mapToGlobal(QPointF(PixelOf(marks, e))), button,
                      button, Qt::AltModifier);
    form->TModelSection2d1ClickSeries(marks, e, event);
  };
  // A reading uses the electrode if it is any of its four. Since a and b belong to the record, an
  // electrode that carries current takes all receivers of that record with it.
  auto uses = [e](const source& rec, int r) {
    return rec.aIndex == e || rec.bIndex == e || rec.mIndex[r] == e || rec.nIndex[r] == e;
  };
  click(Qt::RightButton);
  int excluded = 0;
  for (const source& rec : form->data.Sources)
    for (int r = 0; r < rec.receivers.Length(); ++r) {
      // Checks both sides: readings with the electrode drop to 0, and the others must still have
      // the weight 1 they were opened with.
      EXPECT_EQ(rec.weight[r], uses(rec, r) ? 0.0 : 1.0);
      excluded += uses(rec, r);
    }
  // Without this the test would also pass for an electrode that no reading uses.
  EXPECT_GT(excluded, 0);
  click(Qt::LeftButton);
  for (const source& rec : form->data.Sources)
    for (int r = 0; r < rec.receivers.Length(); ++r) EXPECT_EQ(rec.weight[r], 1.0);
}

TEST_F(SectionClicksWindow, OnlyTheAltWheelOverThePlotSizesTheCursor) {
  form->ObservedCursor->Size = 10;
  const QPoint inside = form->PseudoSection2d1->PlotRect().center();
  // The handler takes screen coordinates, while PlotRect is in those of the chart.
  const QPoint global = form->PseudoSection2d1->mapToGlobal(inside);
  // The result tells whether the wheel was used. Without Alt it is false and the size stays; with
  // Alt the second argument chooses the direction, one step at a time: 10 to 11 and back to 10.
  EXPECT_FALSE(form->FormMouseWheel(global, true, Qt::NoModifier));
  EXPECT_EQ(form->ObservedCursor->Size, 10);
  EXPECT_TRUE(form->FormMouseWheel(global, true, Qt::AltModifier));
  EXPECT_EQ(form->ObservedCursor->Size, 11);
  EXPECT_TRUE(form->FormMouseWheel(global, false, Qt::AltModifier));
  EXPECT_EQ(form->ObservedCursor->Size, 10);
  // Over the axis labels, outside the plot, nothing.
  EXPECT_FALSE(form->FormMouseWheel(form->PseudoSection2d1->mapToGlobal(QPoint(2, 2)), true,
                                    Qt::AltModifier));
}

TEST_F(SectionClicksWindow, TheContourViewShowsTheWaterBetweenTheSurfaceAndTheWaterLevel) {
  form->Contoursection1->trigger();
  TPseudoSection2d& contour = *form->PseudoSection2d3;
  ASSERT_TRUE(contour.isVisible());
  const TTModelSection2d& model = *form->TModelSection2d1;
  // The hill stands 6 m high: a water surface 3 m under its top floods both feet.
  const double waterDepth = 3.0;
  // The level is an elevation and the surface a depth below TopographyShift, so both must be set
  // to describe the same water: with a shift of 106 and a depth of 3 the level is 103.
  form->raw.WaterLevel = form->frame.TopographyShift - waterDepth;
  form->frame.WaterSurfaceDepth = waterDepth;
  // The fields were written straight into the state, without a command that would redraw the view.
  contour.Invalidate();
  QTest::qWait(50);
  const QImage picture = contour.grab().toImage();
  ASSERT_TRUE(picture.save(QString(QV_BINARY_DIR) + "/water-contour.png"));
  // Reads the colour at a position given in section units, through the same axes that the view
  // draws with.
  auto colourAt = [&](double x, double z) {
    return picture.pixelColor(static_cast<int>(contour.BottomAxis().ValueToPixel(x)),
                              static_cast<int>(contour.LeftAxis().ValueToPixel(z)));
  };
  const double x = model.XNodes[1];
  const double ground = model.SurfaceDepth[1];
  // Depths count downwards, so the ground must lie well below the water surface to leave room for
  // the samples. With ground at 6 and water at 3 they fall at 4.5 in the water, 2.5 in the air and
  // 7 in the ground.
  ASSERT_GT(ground, waterDepth + 1.0);
  EXPECT_EQ(colourAt(x, (ground + waterDepth) / 2), QColor(Qt::blue));
  EXPECT_NE(colourAt(x, waterDepth - 0.5), QColor(Qt::blue));  // the air above
  EXPECT_NE(colourAt(x, ground + 1.0), QColor(Qt::blue));      // the ground below
  // No water level: no water.
  form->raw.WaterLevel = NoValue;
  const QImage dry = contour.grab().toImage();
  EXPECT_NE(
      dry.pixelColor(static_cast<int>(contour.BottomAxis().ValueToPixel(x)),
                     static_cast<int>(contour.LeftAxis().ValueToPixel((ground + waterDepth) / 2))),
      QColor(Qt::blue));
}

TEST_F(SectionClicksWindow, ViewOptionsTakeTheirValuesAndStayPutOnBadAnswers) {
  // "Smoothness degree": 1 and 30 taken, 0 and 31 refused.
  for (const auto& [answer, expected] :
       std::vector<std::pair<std::string, int>>{{"30", 30}, {"0", 30}, {"1", 1}, {"31", 1}}) {
    // The order of the answers tells refusing from clamping: 0 comes while the value is 30, and 31
    // while it is 1, so a clamped answer would give 1 and 30 instead of leaving the value.
    messages.InputNext(answer);
    form->GraphicsOptionMenus1->Smoothnessdegree1->trigger();
    EXPECT_EQ(form->view.SmoothnessDegree, expected) << answer;
  }
  // "Absolute coordinates" twice: both depth axes label depths again.
  form->ViewOptionMenus1->Realtopocoordinates1->trigger();
  EXPECT_TRUE(form->view.AbsoluteCoordinates);
  EXPECT_EQ(form->TModelSection2d1->LeftAxis().LabelOffset,
            -form->TModelSection2d1->ReferenceElevation);
  EXPECT_EQ(form->PseudoSection2d3->LeftAxis().LabelOffset,
            form->TModelSection2d1->LeftAxis().LabelOffset);
  form->ViewOptionMenus1->Realtopocoordinates1->trigger();
  EXPECT_FALSE(form->view.AbsoluteCoordinates);
  EXPECT_EQ(form->TModelSection2d1->LeftAxis().LabelOffset, 0.0);
  EXPECT_EQ(form->PseudoSection2d3->LeftAxis().LabelOffset, 0.0);
  EXPECT_EQ(form->frame.VerticalLabelShift, 0.0);

  // "Copy pseudo colors to model" with resistances shown leaves the model's scale.
  form->Resistanse1->trigger();
  // Marker values, so that a scale copied from the data pane would show up as a change.
  form->TModelSection2d1->ScaleMin = 3.0;
  form->TModelSection2d1->ScaleMax = 4.0;
  form->GraphicsOptionMenus1->Copypseudocolorstomodel1->trigger();
  EXPECT_EQ(form->TModelSection2d1->ScaleMin, 3.0);
  EXPECT_EQ(form->TModelSection2d1->ScaleMax, 4.0);
  // With apparent resistivities it takes the data pane's.
  form->Apparentresistivity1->trigger();
  form->GraphicsOptionMenus1->Copypseudocolorstomodel1->trigger();
  EXPECT_EQ(form->TModelSection2d1->ScaleMin, form->PseudoSection2d1->ScaleMin);
  EXPECT_EQ(form->TModelSection2d1->ScaleMax, form->PseudoSection2d1->ScaleMax);

  // "Index" rotates the labels, "Distance" not; "Nothing" hides them.
  platform::PointSeries& marks = *form->TModelSection2d1->ElectrodeSeries;
  form->ElectrodeLabelMenus1->Index1->trigger();
  EXPECT_TRUE(marks.Marks.visible);
  EXPECT_EQ(marks.Marks.angle, 90);
  // The labels count electrodes from 1, while the list counts from 0.
  EXPECT_EQ(marks.Label(0), "1");
  QTest::qWait(50);
  EXPECT_TRUE(
      form->TModelSection2d1->grab().save(QString(QV_BINARY_DIR) + "/electrode-labels.png"));
  form->ElectrodeLabelMenus1->Distance1->trigger();
  EXPECT_EQ(marks.Marks.angle, 0);
  EXPECT_EQ(marks.Label(1).toStdString(), FormatValue(form->data.Electrodes[1].x, 1, false));
  form->ElectrodeLabelMenus1->Nothing1->trigger();
  EXPECT_FALSE(marks.Marks.visible);
  EXPECT_EQ(form->view.ElectrodeLabelMode, 0);

  // "X:Z=1:1 scale" switches both model views' vertical axes.
  form->ViewOptionMenus1->XZscale1->trigger();
  EXPECT_TRUE(form->TModelSection2d1->LeftAxis().EqualScale);
  EXPECT_TRUE(form->PseudoSection2d3->LeftAxis().EqualScale);
  EXPECT_TRUE(form->ViewOptionMenus1->XZscale1->isChecked());
  form->ViewOptionMenus1->XZscale1->trigger();
  EXPECT_FALSE(form->TModelSection2d1->LeftAxis().EqualScale);

  // Ctrl+A: zoom of the model section off and on, with panning.
  const bool zoom = form->TModelSection2d1->ZoomEnabled;
  EXPECT_TRUE(form->FormKeyDown(Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(form->TModelSection2d1->ZoomEnabled, !zoom);
  EXPECT_TRUE(form->FormKeyDown(Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(form->TModelSection2d1->ZoomEnabled, zoom);
  EXPECT_EQ(form->TModelSection2d1->Panning,
            zoom ? platform::PanMode::Both : platform::PanMode::None);
}

// "Open data file": a played script opens its own file without the dialog; a recorded
// one keeps the filter chosen; projects join the recent files, the hand-off file does not.
struct OpenSeen {
  int dialogs = 0;
  std::string answer;
  int filter = 1;
};
// The dialog hook is a plain function pointer, so its lambda cannot capture locals; answers and
// counts pass through this object instead.
OpenSeen openSeen;

TEST_F(SectionClicksWindow, OpenDataFileFollowsTheScriptAndKeepsProjectsInTheRecentFiles) {
  auto* previous = TMainForm::RunOpenDialog;
  TMainForm::RunOpenDialog = [](TMainForm&, std::string& name, int& filter) {
    ++openSeen.dialogs;
    name = openSeen.answer;
    filter = openSeen.filter;
    // True stands for a dialog that the user accepted.
    return true;
  };
  // A user's project in a folder named "tmp…" is the user's; the program's own hand-off
  // file in the private folder is not.
  const std::string folder = std::string(QV_BINARY_DIR) + "/open_data_file_test/tmp work é";
  std::filesystem::create_directories(folder);
  const std::string example = std::string(QV_SOURCE_DIR) + "/examples/wenner_ip_flat.qvd";
  // Both the folder and the file name begin with "tmp", so a check on such a prefix would wrongly
  // drop this project from the recent files. The blank and the accented letter in the path are
  // exercised along the way.
  const std::string userProject = folder + "/tmpsurvey.qvd";
  // Overwriting lets the test run again in the same build folder, where the copy from the last run
  // still lies.
  std::filesystem::copy_file(example, userProject,
                             std::filesystem::copy_options::overwrite_existing);
  const std::string handOff = platform::PrivateFolder() + "tmp.qvd";
  std::filesystem::copy_file(example, handOff, std::filesystem::copy_options::overwrite_existing);

  // Assigning the whole struct also sets the dialog count back to 0, so the counts checked below
  // run from the latest assignment.
  openSeen = {0, example, 1};
  const int recent = form->FileMenuOpens1->EntryCount();
  form->flags.ScriptMode = 1;
  messages.AnswerNext(platform::Answer::No);  // the survey on screen need not be saved
  form->SpeedButton1Click();
  EXPECT_EQ(openSeen.dialogs, 1);
  // In script mode 1 the dialog still opens, and the filter chosen in it is stored with the
  // current script.
  EXPECT_EQ(form->scripts.CurrentScript.dataFilterIndex, 1);
  EXPECT_EQ(form->FileMenuOpens1->EntryCount(), recent + 1);

  openSeen = {0, userProject, 1};
  form->flags.ScriptMode = 0;
  // Any value but 0 would do: it makes visible that opening a file resets the field.
  form->setup.SpinEdit1 = 3;
  messages.AnswerNext(platform::Answer::No);
  form->SpeedButton1Click();
  EXPECT_EQ(form->FileMenuOpens1->EntryCount(), recent + 2);
  EXPECT_EQ(form->setup.SpinEdit1, 0);

  openSeen = {0, handOff, 1};
  messages.AnswerNext(platform::Answer::No);
  form->SpeedButton1Click();
  // Still two more than at the start: the hand-off file was opened but not listed.
  EXPECT_EQ(form->FileMenuOpens1->EntryCount(), recent + 2);
  std::filesystem::remove(handOff);

  form->flags.ScriptMode = 2;
  form->scripts.BatchFileName = example;
  form->SpeedButton1Click();
  // The count of 1 comes from opening the hand-off file above, as the struct was not reset since.
  // In script mode 2 the name is taken from BatchFileName and the hook is not called.
  EXPECT_EQ(openSeen.dialogs, 1);  // no dialog while a script plays
  EXPECT_TRUE(form->flags.HasData);
  TMainForm::RunOpenDialog = previous;
}

TEST_F(SectionClicksWindow, TheExtraMenuAndTheTicksFollowTheState) {
  form->prep.RoundingStep = 0.25;
  // Clears what the opened survey has set, so the items below depend only on the kinds chosen
  // here. Kind 1 alone leaves the conversion disabled; adding kind 2 enables it.
  form->lists.ArrayKindsPresent.fill(false);
  form->lists.ArrayKindsPresent[1] = true;
  form->Advanced1Click();
  EXPECT_EQ(form->Roundelectrodespositions1->text().toStdString(),
            "Round positions to " + FormatValue(0.25, 1, true));
  EXPECT_FALSE(form->ConvertAMNMNBAMNB1->isEnabled());
  form->lists.ArrayKindsPresent[2] = true;
  // The menu items are brought up to date by this call and not by the change of the field, so it
  // has to follow each change.
  form->Advanced1Click();
  EXPECT_TRUE(form->ConvertAMNMNBAMNB1->isEnabled());
  EXPECT_TRUE(form->ConvertAMNMNBAMNA1->isEnabled());

  // The ticks are the fields the open path, the inversion and the project read.
  form->Openinmodelingmode1->trigger();
  EXPECT_TRUE(form->OpenInModelingMode);
  EXPECT_TRUE(form->Openinmodelingmode1->isChecked());
  form->Openinmodelingmode1->trigger();
  EXPECT_FALSE(form->OpenInModelingMode);
  form->Lengthstepoptimize1->trigger();
  EXPECT_TRUE(form->kept.menus.Lengthstepoptimize1);
  form->Displayprocess1->trigger();
  EXPECT_TRUE(form->kept.menus.Displayprocess1);
}

TEST_F(SectionClicksWindow, SmoothSectionShowsTheBlockViewDrawnSmoothly) {
  form->Contoursection1->trigger();
  // Starts from the contour view, so that the command really has to switch the model type from 0
  // to 1 and bring the block view to the front.
  ASSERT_EQ(form->display.ModelType, 0);
  form->ViewOptionMenus1->Smoothsection1->trigger();
  EXPECT_EQ(form->display.ModelType, 1);
  EXPECT_EQ(form->display.ParameterType, 0);
  EXPECT_TRUE(form->TModelSection2d1->SmoothMode);
  EXPECT_EQ(form->ModelPane->currentWidget(), form->TModelSection2d1);
  // Smooth drawing needs its colour table, which must have been filled by the time the view is
  // shown.
  EXPECT_FALSE(form->TModelSection2d1->ColorLookup.IsEmpty());
}

TEST_F(SectionClicksWindow, UnderwaterValuesAreAskedWithinTheirBounds) {
  // "sublayers number " takes 3 .. 20 and marks the model changed; "resistivity"
  // takes 0.01 .. 10000. An answer outside leaves the value.
  form->flags.ModelChanged = false;
  const int sublayers = form->water.WaterSublayers;
  messages.InputNext("50");
  form->ViewOptionMenus1->sublayersnumber1->trigger();
  EXPECT_EQ(form->water.WaterSublayers, sublayers);
  // A refused answer must not mark the model changed either. The flag was cleared at the start so
  // that this can be seen.
  EXPECT_FALSE(form->flags.ModelChanged);
  messages.InputNext("12");
  form->ViewOptionMenus1->sublayersnumber1->trigger();
  EXPECT_EQ(form->water.WaterSublayers, 12);
  EXPECT_TRUE(form->flags.ModelChanged);
  const double resistivity = form->water.WaterResistivity;
  messages.InputNext("0.001");
  form->ViewOptionMenus1->waterresistivity1->trigger();
  EXPECT_EQ(form->water.WaterResistivity, resistivity);
  messages.InputNext("0.5");
  form->ViewOptionMenus1->waterresistivity1->trigger();
  EXPECT_EQ(form->water.WaterResistivity, 0.5);
  form->ViewOptionMenus1->invertwater1->trigger();
  EXPECT_TRUE(form->water.InvertWater);
  // The group's captions show the values; "invert" only without a loaded profile.
  emit form->SurveyInfoMenus1->Underwateroptions1->aboutToShow();
  // The caption is rebuilt when the menu is about to show. Emitting that signal does it without
  // opening the menu, and it is needed again after the profile is set below.
  EXPECT_EQ(form->ViewOptionMenus1->sublayersnumber1->text().toStdString(), "sublayers numbers 12");
  EXPECT_TRUE(form->ViewOptionMenus1->invertwater1->isEnabled());
  // Two entries are enough to make the profile count as loaded, since it is then no longer empty.
  form->water.WaterResistivityProfile = arofcomplexM{complex{0, 1}, complex{10, 2}};
  emit form->SurveyInfoMenus1->Underwateroptions1->aboutToShow();
  EXPECT_FALSE(form->ViewOptionMenus1->invertwater1->isEnabled());
}

struct ModelTableSeen {
  std::string fileName;
};
ModelTableSeen modelTableSeen;

TEST_F(SectionClicksWindow, TheModelGoesToATextTableWithTheFilterChosen) {
  auto* previous = TMainForm::RunModelFileDialog;
  modelTableSeen.fileName = std::string(QV_BINARY_DIR) + "/section_clicks_model_table";
  // Removes the table of an earlier run, which could otherwise make the test pass without anything
  // being written.
  std::filesystem::remove(modelTableSeen.fileName + ".txt");
  TMainForm::RunModelFileDialog = [](TMainForm&, TMainForm::ModelFileDialog& dialog) {
    EXPECT_TRUE(dialog.save);
    // The name is given without an extension. With filter 2 the form has to add ".txt" itself,
    // since that is the file opened below.
    dialog.fileName = modelTableSeen.fileName;
    dialog.filterIndex = 2;
    return true;
  };
  form->Model2->trigger();
  TMainForm::RunModelFileDialog = previous;
  std::ifstream table(modelTableSeen.fileName + ".txt");
  ASSERT_TRUE(table.good());
  // A row of the x nodes' distances, one per node.
  std::string line;
  // Stays -1 when the table has no such row, and the comparison then fails.
  int distances = -1;
  // Counts nodes by commas: ",Dist,0,5,10" has four, and less the one before "Dist" that makes
  // three nodes.
  while (std::getline(table, line))
    if (line.rfind(",Dist,", 0) == 0)
      distances = static_cast<int>(std::count(line.begin(), line.end(), ',')) - 1;
  EXPECT_EQ(distances, form->TModelSection2d1->XNodes.Length());
}

struct PreviewSeen {
  std::vector<platform::Chart*> charts;
  // Both flags start as true, so finding them false later proves that the hook ran and saw the
  // legend and the marker hidden.
  bool legendShown = true;
  bool markerShown = true;
};
PreviewSeen previewSeen;

TEST_F(SectionClicksWindow, PrintPreviewStacksTheSectionsWithTheRmsAndTheInstrument) {
  auto* previous = TMainForm::RunSectionsPreview;
  TMainForm::RunSectionsPreview = [](TMainForm& f, const std::vector<platform::Chart*>& charts) {
    // Takes the state at the moment the preview would be on screen; after the command returns, the
    // legend and the marker are already back.
    previewSeen = {charts, f.PseudoSection2d1->Legend.visible,
                   f.TModelSection2d1->ShowCursorMarker};
  };
  form->ShowRms(2.94, 1);
  // Entry 6 is written next, so the list must be long enough; a shorter one is replaced by ten
  // entries.
  if (form->ProjectInfo.Length() < 10) form->ProjectInfo = arofstrM(10);
  form->ProjectInfo[6] = "Meter X";
  form->PseudoSection2d1->Legend.visible = true;
  form->Printpreview1->trigger();
  // The vectors are compared in order: the model section must stand between the two pseudo
  // sections.
  EXPECT_EQ(previewSeen.charts,
            (std::vector<platform::Chart*>{form->PseudoSection2d1, form->TModelSection2d1,
                                           form->PseudoSection2d2}));
  EXPECT_FALSE(previewSeen.legendShown);
  EXPECT_FALSE(previewSeen.markerShown);
  EXPECT_EQ(form->Information.Cells[1][2], "RMS error = 2.94%");
  EXPECT_EQ(form->Information.Cells[0][0], "Instrument: Meter X");
  // Afterwards the legends and the marker are back.
  EXPECT_TRUE(form->PseudoSection2d1->Legend.visible);
  EXPECT_TRUE(form->PseudoSection2d2->Legend.visible);
  EXPECT_TRUE(form->TModelSection2d1->ShowCursorMarker);
  TMainForm::RunSectionsPreview = previous;
}

// With the data editor open, clicks on a point where three readings lie walk through
// them.
class SectionClicksWithEditor : public SectionClicksWindow {
 protected:
  void SetUp() override {
    // Clears factories left from before, then registers them, then creates the windows, all before
    // the main form of the base fixture exists. TearDown goes the opposite way, with the main form
    // first and the factories last.
    ClearWindowFactories();
    RegisterModelToolWindows();
    CreateProgramWindows();
    SectionClicksWindow::SetUp();
  }
  void TearDown() override {
    SectionClicksWindow::TearDown();
    DestroyProgramWindows();
    ClearWindowFactories();
  }
};

TEST_F(SectionClicksWithEditor, ASecondClickOnAPointMovesToTheNextCoincidentReading) {
  // Source 4 is left out on purpose in the sequence, so a step to the next source number would not
  // pass for a step to the next coincident reading.
  const std::vector<std::pair<int, int>> coincident{{2, 0}, {3, 0}, {5, 0}};
  const grpar& first = form->data.Sources[2].receivers[0];
  for (auto [s, r] : coincident) {
    form->data.Sources[s].receivers[r].pseudoX = first.pseudoX;
    form->data.Sources[s].receivers[r].pseudoDepth = first.pseudoDepth;
  }
  // The positions were changed directly in the data, so the points must be drawn anew before their
  // pixels are used.
  form->DrawData(true);
  OpenDataEditor(*form);
  // The window is looked up by its class name; the cast gives null if there is none or if it is of
  // another class.
  TEditForm* editor = qobject_cast<TEditForm*>(ProgramWindow("TEditForm"));
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->isVisible());
  const int i = PointOfReading(2, 0);
  ASSERT_GE(i, 0);
  // Four clicks for three readings: k % 3 gives 0, 1, 2, 0, so the sources go 2, 3, 5 and back to
  // 2, which covers the wrap-around.
  for (int k = 0; k < 4; ++k) {
    // Where the point is drawn now (the pane's layout follows what it shows).
    form->PseudoSection2d1->UpdateLayout();
    QTest::mouseClick(form->PseudoSection2d1, Qt::LeftButton, {}, PixelOf(Points(), i));
    const auto [s, r] = coincident[k % 3];
    EXPECT_EQ(form->ClickedRecord, s) << k;
    EXPECT_EQ(form->ClickedReceiver, r) << k;
    // The editor numbers the readings in one run over all sources, so the receivers of the sources
    // before s are added up: with 4 receivers each, source 3 and receiver 0 give 12. RowOfRecord
    // turns that number into the grid row.
    int flat = 0;
    for (int j = 0; j < s; ++j) flat += form->data.Sources[j].receivers.Length();
    EXPECT_EQ(editor->AdvStringGrid1->currentIndex().row(), editor->RowOfRecord(flat + r)) << k;
    // Keeps the next click on the same point from being taken as the second half of a double
    // click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
  }
}

}  // namespace
}  // namespace qv
