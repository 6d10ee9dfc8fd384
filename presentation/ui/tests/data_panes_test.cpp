/*
 * Draws a small survey into the observed and the calculated pane and reads the result back from
 * the chart objects. DrawData with true fills the upper, observed pane and with false the lower,
 * calculated one; DataPlotType chooses the pseudosection (0) or the graphs (1). The lower pane
 * takes its scale from the upper one, so the upper is drawn first wherever the scale is compared.
 * The last tests go the other way, from a picked record or a click on a curve to the marks and the
 * weights.
 */
#include "presentation/ui/data_panes.h"

#include "presentation/ui/record_highlight.h"
#include "presentation/ui/tests/panes_fixture.h"

namespace qv {
namespace {

using testing::PanesTest;

TEST_F(PanesTest, ThePseudosectionOfTheObservedData) {
  DrawData(st, panes, true);
  // PointCount is one more than the number of data points, because the vertices are counted from
  // 1: 15 records give 16, and an empty pane has 1.
  EXPECT_EQ(observed.PointCount - 1, 15);
  EXPECT_FALSE(observed.GridMode);
  EXPECT_TRUE(observed.LogScale);
  EXPECT_EQ(observed.Title.text, "Observed apparent resistivity data");
  EXPECT_EQ(observed.ColorBarTitle, "<font name=symbol>r<font name=arial size=-3>a");
  EXPECT_EQ(observed.LeftAxis().Title.text, "Sp");
  // The horizontal axis spans the model.
  EXPECT_FALSE(observed.BottomAxis().Automatic());
  EXPECT_EQ(observed.BottomAxis().Minimum(), 0.0);
  EXPECT_EQ(observed.BottomAxis().Maximum(), 20.0);
  EXPECT_GT(observed.TriangleCount, 10);
  Keep(observed, "presentation_observed_pseudosection.png");

  // New values on the same points: the triangulation stays.
  const DynArray<TriangleRec> triangles = observed.Triangles;
  st.data.Sources[2].appObs[1] = 500.0;
  DrawData(st, panes, true);
  EXPECT_TRUE(observed.Triangles.SharesWith(triangles));
  // Each source has three records, so source 2, record 1 is number 2 * 3 + 1 = 7 from zero, and
  // vertex 8 counted from 1.
  EXPECT_EQ(observed.Vertices[8].Value, 500.0);
  // A point moved: a new one.
  st.data.Sources[2].receivers[1].pseudoX += 0.5;
  DrawData(st, panes, true);
  EXPECT_FALSE(observed.Triangles.SharesWith(triangles));
}

TEST_F(PanesTest, APaneWithoutPointsOrMeshKeepsNoRangeOfTheDataBefore) {
  // Without a mesh there is no model width to fix the axis to, so the axis has to follow the
  // points themselves.
  TTModelSection2d noMesh;
  panes.model = &noMesh;
  // A line 100 m on, without a model: the pane follows its points.
  for (source& s : st.data.Sources)
    for (grpar& g : s.receivers) g.pseudoX += 100.0;
  // Each pass ends with an empty data set, so the shifted line is kept aside for the second plot
  // type to start from.
  const Asource line = st.data.Sources;
  for (const int plot : {0, 1}) {
    SCOPED_TRACE(plot == 0 ? "pseudosection" : "graphs");
    st.view.DataPlotType = plot;
    st.data.Sources = line;
    DrawData(st, panes, true);
    // An automatic axis gets its limits when the chart is laid out, so this comes before the
    // limits are read.
    observed.UpdateLayout();
    EXPECT_GT(observed.BottomAxis().Minimum(), 90.0);
    // Then a data set without a reading: nothing of that line's range stays.
    st.data.Sources = Asource();
    DrawData(st, panes, true);
    observed.UpdateLayout();
    EXPECT_TRUE(observed.BottomAxis().Automatic());
    // The points lay beyond 90 m; a maximum still above that would be the range of the previous
    // data.
    EXPECT_LT(observed.BottomAxis().Maximum(), 90.0);
  }
}

TEST_F(PanesTest, TheLowerPaneWaitsForAModelAndSharesTheScale) {
  calculated.Title.text = "untouched";
  DrawData(st, panes, false);
  // Without a model the pane holds no points, and drawing stops before the title is set.
  EXPECT_EQ(calculated.PointCount, 1);
  EXPECT_EQ(calculated.Title.text, "untouched");

  st.flags.HasModel = true;
  // The upper pane goes first: its ScaleMin and ScaleMax become the fixed limits of the lower one,
  // so that equal colours mean equal values in both.
  DrawData(st, panes, true);
  DrawData(st, panes, false);
  EXPECT_EQ(calculated.PointCount - 1, 15);
  EXPECT_EQ(calculated.Title.text, "Calculated apparent resistivity data");
  EXPECT_TRUE(calculated.UserLimits);
  EXPECT_EQ(calculated.UserMin, observed.ScaleMin);
  EXPECT_EQ(calculated.UserMax, observed.ScaleMax);

  st.display.AddDataType = 1;
  DrawData(st, panes, false);
  EXPECT_FALSE(calculated.LogScale);
  EXPECT_EQ(calculated.Title.text, "Relative difference data");
  // About 9.09 percent, not 10: of two values that differ by the factor 1.1, the larger one is the
  // divisor.
  EXPECT_NEAR(calculated.Vertices[1].Value, 100.0 * 0.1 / 1.1, 1e-9);

  st.display.AddDataType = 2;
  DrawData(st, panes, false);
  EXPECT_EQ(calculated.Title.text, "Data weights");
  // Weights are shown in percent on a fixed scale from 0 to 100, whatever the data holds; a weight
  // of 0.8 comes out as 80.
  EXPECT_EQ(calculated.UserMin, 0.0);
  EXPECT_EQ(calculated.UserMax, 100.0);
  EXPECT_NEAR(calculated.Vertices[1].Value, 80.0, 1e-9);
  Keep(calculated, "presentation_weights_pseudosection.png");

  // The upper pane draws nothing without data.
  st.flags.HasData = false;
  // Set by hand to the empty count, so that any drawing would show as a larger number.
  observed.PointCount = 1;
  DrawData(st, panes, true);
  EXPECT_EQ(observed.PointCount, 1);
}

TEST_F(PanesTest, GraphsCarryRecordNumbersGatesAndPartners) {
  st.view.DataPlotType = 1;
  st.flags.HasModel = true;
  st.display.Errorgates1 = true;
  DrawData(st, panes, true);
  DrawData(st, panes, false);
  ASSERT_EQ(obsGraphs.Series.size(), 5u);
  ASSERT_EQ(calcGraphs.Series.size(), 5u);
  // The graphs share the chart with the pseudosection, so its image is switched off and its data
  // points are emptied.
  EXPECT_FALSE(observed.ImageTool->Active);
  EXPECT_EQ(observed.PointSeries->Count(), 0);
  const platform::LineSeries& curve = *obsGraphs.Series[1];
  ASSERT_EQ(curve.Count(), 3);
  // Record numbers run on through the sources from zero: with three records in source 0, the first
  // of source 1 is 3.
  EXPECT_EQ(multigraph::RecordNumber(curve, 0), 3);
  EXPECT_EQ(curve.Y(0), 110.0);
  EXPECT_TRUE(curve.ErrorGates);
  double upper = 0, lower = 0;
  ASSERT_TRUE(curve.ErrorBounds(0, upper, lower));
  EXPECT_GT(upper, 110.0);
  EXPECT_LT(lower, 110.0);
  EXPECT_FALSE(calcGraphs.Series[1]->ErrorGates);
  // Each curve knows its counterpart in the other pane, and the link must be set in both
  // directions.
  EXPECT_EQ(calcGraphs.Series[1]->Partner, obsGraphs.Series[1]);
  EXPECT_EQ(obsGraphs.Series[1]->Partner, calcGraphs.Series[1]);
  EXPECT_EQ(observed.LeftAxis().Title.text, "<font name=symbol>r<font name=arial size=-3>a");
  // The electrode marks are drawn last.
  EXPECT_EQ(observed.Series(observed.SeriesCount() - 1), observed.MarkerSeries);
  Keep(observed, "presentation_observed_graphs.png");

  // A record of another kind breaks its curve: kinds in order, the line broken between.
  st.data.Sources[1].receivers[0].arrayKind = 5;
  DrawData(st, panes, true);
  const platform::LineSeries& sorted = *obsGraphs.Series[1];
  // Record 3 moves from place 0 to place 2, behind records 4 and 5 of the other kind; the missing
  // colour at place 1 is the break before it.
  EXPECT_EQ(multigraph::RecordNumber(sorted, 2), 3);
  EXPECT_EQ(sorted.PointColor(1), platform::kColorNone);
  EXPECT_NE(sorted.PointColor(0), platform::kColorNone);

  // Back in the pseudosection the curves give way and the data points are back.
  st.view.DataPlotType = 0;
  DrawData(st, panes, true);
  // The curves stay in the list and are only made inactive, so Series[0] can still be asked after
  // the change of view.
  EXPECT_FALSE(obsGraphs.Series[0]->Active);
  EXPECT_TRUE(observed.ImageTool->Active);
  EXPECT_TRUE(observed.PointSeries->Active);
  EXPECT_EQ(observed.PointSeries->Count(), 15);
}

TEST_F(PanesTest, ABoreholeSurveyShowsResistanceAgainstGeometricFactor) {
  // DataPlotType is left at the pseudosection here: the borehole flag alone leads to the graphs.
  st.flags.BoreholeSurvey = true;
  st.data.Sources[0].receivers[0].geomFactor = 40.0;
  DrawData(st, panes, true);
  EXPECT_EQ(observed.Title.text, "Observed resistance data");
  EXPECT_TRUE(observed.BottomAxis().Logarithmic);
  ASSERT_EQ(obsGraphs.Series.size(), 5u);
  // Records are plotted as separate points against their geometric factor, so no line joins them.
  EXPECT_FALSE(obsGraphs.Series[0]->LineVisible);
  EXPECT_EQ(obsGraphs.Series[0]->X(0), 40.0);
  EXPECT_EQ(obsGraphs.Series[0]->Y(0), 10.0);
  EXPECT_EQ(observed.BottomAxis().LabelText(0.25), "0.25");
  // Whole decades around the geometric factors (10 to 40).
  EXPECT_EQ(observed.BottomAxis().Minimum(), 10.0);
  EXPECT_EQ(observed.BottomAxis().Maximum(), 100.0);
  // The calculated pane on the observed pane's ranges.
  st.flags.HasModel = true;
  DrawData(st, panes, false);
  EXPECT_EQ(calculated.Title.text, "Calculated resistance data");
  EXPECT_EQ(calculated.BottomAxis().Minimum(), 10.0);
  EXPECT_EQ(calculated.BottomAxis().Maximum(), 100.0);
  EXPECT_EQ(calculated.LeftAxis().Minimum(), observed.LeftAxis().Minimum());
}

TEST_F(PanesTest, APickedRecordIsMarkedWithItsElectrodes) {
  st.view.DataPlotType = 1;
  DrawData(st, panes, true);
  observed.UpdateLayout();
  // The model pane's electrode marks are filled in by hand, one per electrode in order, because
  // the highlight colours them by electrode number.
  model.ElectrodeSeries->Clear();
  for (const elecrec& e : st.data.Electrodes) model.ElectrodeSeries->AddXY(e.x, 0);
  ShowRecordGraph(st, panes, 1, 2, false);
  const platform::PointSeries& marks = *observed.MarkerSeries;
  // Four electrodes and then the record's own point, which lies at 7, midway between electrodes 1
  // and 6 at 2 and 12.
  ASSERT_EQ(marks.Count(), 5);
  EXPECT_EQ(marks.X(0), 2.0);  // A: electrode 1
  EXPECT_EQ(marks.Label(0), "c1");
  EXPECT_EQ(marks.PointColor(0), platform::kRed);
  EXPECT_EQ(marks.X(3), 12.0);  // N: electrode 6
  EXPECT_EQ(marks.PointColor(3), platform::kBlue);
  // In the graphs the electrode marks sit at the axis maximum; in the pseudosection, checked at
  // the end, they sit at its minimum.
  EXPECT_EQ(marks.Y(3), observed.LeftAxis().Maximum());
  EXPECT_EQ(marks.X(4), 7.0);  // the record's own point
  EXPECT_EQ(marks.Y(4), 100.0);
  EXPECT_EQ(marks.PointColor(4), platform::kLime);
  EXPECT_EQ(model.ElectrodeSeries->PointColor(1), platform::kRed);
  EXPECT_EQ(model.ElectrodeSeries->PointColor(5), platform::kBlue);
  EXPECT_EQ(model.ElectrodeSeries->PointColor(0), platform::kBlack);
  // The pseudosection highlight does nothing in the graphs view.
  ShowRecordGraphAt(st, panes, 0, 0, false);
  EXPECT_EQ(marks.Count(), 5);
  // An invalid record changes nothing.
  ShowRecordGraph(st, panes, 7, 0, false);
  EXPECT_EQ(marks.Count(), 5);

  st.view.DataPlotType = 0;
  DrawData(st, panes, true);
  ShowRecordGraphAt(st, panes, 1, 2, false);
  ASSERT_EQ(marks.Count(), 5);
  EXPECT_EQ(marks.Y(4), 3.0);  // at its spacing level
  EXPECT_EQ(marks.Y(0), observed.LeftAxis().Minimum());
}

TEST_F(PanesTest, AltClicksOnTheObservedGraphsEditWeights) {
  st.view.DataPlotType = 1;
  st.data.Sources[0].weight[0] = 0.5;
  DrawData(st, panes, true);
  observed.UpdateLayout();
  const platform::LineSeries& curve = *obsGraphs.Series[0];
  // The click position comes from the curve's own scaling, which is valid only after the layout
  // above.
  const QPointF pixel = curve.ToPixel(curve.X(0), curve.Y(0));
  for (int i = 0; i < 5; ++i) EXPECT_EQ(EditWeightsAt(st, panes, pixel, 3.0, true, false), 1);
  // Every left click divides the weight by 1.03, so five of them take 0.5 to about 0.431.
  EXPECT_NEAR(st.data.Sources[0].weight[0], 0.5 / std::pow(1.03, 5), 1e-12);
  st.data.Sources[0].weight[0] = 0.99;
  EditWeightsAt(st, panes, pixel, 3.0, false, false);
  // The other button multiplies by 1.03, and 0.99 would become 1.0197; the weight stops at 1.
  EXPECT_EQ(st.data.Sources[0].weight[0], 1.0);
  // Ctrl with the left button takes the record out of use.
  EditWeightsAt(st, panes, pixel, 3.0, true, true);
  EXPECT_FALSE(st.data.Sources[0].receivers[0].activeRes);
  // The return value counts the records changed, so a click away from the curves gives 0.
  EXPECT_EQ(EditWeightsAt(st, panes, QPointF(-100, -100), 3.0, true, false), 0);
}

}  // namespace
}  // namespace qv
