/*
 * Checks how the main window's charts follow the state, on the small survey and the 10 by 4 cell
 * model of PanesTest. Tests change fields of st or the model, call RefreshModelView and read the
 * charts, with a FakeCalculation in place of a real sensitivity run. Scales also travel back:
 * StoreSectionScales saves what the charts hold under the current mode and RestoreSectionScales
 * loads it, so a switch needs store, then the mode change, then restore. The last tests hand the
 * model to the summary window and to a lone contour chart.
 */
#include "platform/tests/test_paths.h"
#include <cmath>

#include "platform/chart/axis_text.h"
#include "platform/messages.h"
#include "presentation/cutting_host.h"
#include "presentation/derived_quantity.h"
#include "presentation/ui/data_panes.h"
#include "presentation/ui/model_view.h"
#include "presentation/ui/section_scales_view.h"
#include "presentation/ui/summary_plots.h"
#include "presentation/ui/tests/panes_fixture.h"
#include "presentation/ui/two_parameters_overlay.h"

namespace qv {
namespace {

using testing::PanesTest;

// A calculation object with a sensitivity grid the test sets.
class FakeCalculation : public DerivedQuantityHost {
 public:
  // Handed out for whichever index is asked. A run only raises the counter and leaves this grid
  // alone, so a grid of the wrong shape stays wrong after the run.
  ararofdoubleM stored;
  int runs = 0;
  ararofdoubleM StoredGrid(std::int32_t) const override { return stored; }
  void CalcSensitivitySection() override { ++runs; }
  void PrepareCalculation() override {}
  void ResetSensitivity() override {}
  void getdoiindexes() override {}
};

TEST_F(PanesTest, TheContourViewShowsTheNodeGridOfTheModel) {
  FakeCalculation calculation;
  st.display.ModelType = 0;
  ASSERT_TRUE(RefreshModelView(st, panes, calculation));
  EXPECT_TRUE(contour.GridMode);
  // Ten by four cells have 11 * 5 = 55 corner nodes; PointCount stands one above the number of
  // points.
  EXPECT_EQ(contour.PointCount - 1, 11 * 5);
  EXPECT_EQ(contour.Title.text, "Resistivity contour-section");
  // An inner node: the area-weighted geometric mean of its four cells.
  const double expected =
      std::exp((std::log(70.0) + std::log(75.0) + std::log(90.0) + std::log(95.0)) / 4.0);
  // Node [2][1] touches columns 1 and 2 and rows 0 and 1, which hold 70, 75, 90 and 95. These
  // columns are both 2 wide and these rows both 1 high, so the area weights are equal and a plain
  // mean of the logarithms is enough.
  EXPECT_NEAR(contour.GridValues[2][1], expected, 1e-9);
  Keep(contour, "presentation_contour_view.png");

  st.display.Alternativesmooth1 = true;
  RefreshModelView(st, panes, calculation);
  // The grid now runs through the cell centres plus the two outer edges: 10 + 2 = 12 across and 4
  // + 2 = 6 down. GridX[1] is the centre of the cell from 0 to 2, and the corner takes the value
  // of its own cell.
  EXPECT_EQ(contour.GridX.Length(), 12);
  EXPECT_EQ(contour.GridZ.Length(), 6);
  EXPECT_EQ(contour.GridX[1], 1.0);
  EXPECT_EQ(contour.GridValues[0][0], 50.0);
  EXPECT_EQ(calculation.runs, 0);
}

TEST_F(PanesTest, ASingleCellIsContouredOnItsFourCorners) {
  FakeCalculation calculation;
  model.SetMesh(arofdoubleM{0, 10}, arofdoubleM{0, 5}, {}, 42.0);
  st.display.ModelType = 0;
  RefreshModelView(st, panes, calculation);
  ASSERT_EQ(contour.GridValues.Length(), 2);
  for (const arofdoubleM& column : contour.GridValues) {
    // Each corner touches just the one cell, so the mean gives back 42; the tolerance covers the
    // way through logarithms.
    ASSERT_EQ(column.Length(), 2);
    for (double v : column) EXPECT_NEAR(v, 42.0, 1e-9);
  }
}

TEST_F(PanesTest, SensitivityIsRecomputedAfterAMeshChangeAndAskedForOtherwise) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  FakeCalculation calculation;
  st.display.ModelType = 0;
  st.display.ParameterType = 1;
  st.view.ModelQuantityKind = 0;
  // One value per node, 11 by 5, so this grid fits the model. The view can show it at once and has
  // to ask before it replaces it; no answer is scripted here, and no run follows.
  ararofdoubleM grid(11);
  for (arofdoubleM& column : grid) column = arofdoubleM(5, 0.01);
  calculation.stored = grid;
  ASSERT_TRUE(RefreshModelView(st, panes, calculation));
  EXPECT_EQ(messages.Count("Recalculate Sensitivity?"), 1);
  EXPECT_EQ(calculation.runs, 0);
  EXPECT_EQ(contour.Title.text, "Relative sensitivity contour-section");
  EXPECT_TRUE(contour.LogScale);
  EXPECT_EQ(contour.PointCount - 1, 55);

  // A finer mesh: the stored grid no longer fits and is recomputed unasked.
  model.SetMesh(arofdoubleM{0, 1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20}, arofdoubleM{0, 1, 2, 4, 6},
                {}, 100.0);
  messages.Reset();
  RefreshModelView(st, panes, calculation);
  EXPECT_TRUE(messages.Log().empty());
  // The new mesh has 12 node columns against 11 in the stored grid. The run leaves that grid as it
  // was, which is why the chart stays empty.
  EXPECT_EQ(calculation.runs, 1);
  // Nothing fits after the run: nothing is shown.
  EXPECT_EQ(contour.CornerSeries->Count(), 0);
}

TEST_F(PanesTest, ElectrodeMarksAreRefilledOnlyWhenTheirCountDiffers) {
  FakeCalculation calculation;
  RefreshModelView(st, panes, calculation);
  platform::PointSeries& marks = *model.ElectrodeSeries;
  ASSERT_EQ(marks.Count(), 11);
  // Labels count from 1 while indexes count from 0: mark 10 is the eleventh electrode, at x = 2 *
  // 10.
  EXPECT_EQ(marks.Label(10), "11");
  EXPECT_EQ(marks.X(10), 20.0);
  // The red point serves as a tracer: a refill would lose the colour, so finding it after the
  // refresh shows that the marks were left alone.
  marks.SetPointColor(3, platform::kRed);
  RefreshModelView(st, panes, calculation);
  EXPECT_EQ(marks.PointColor(3), platform::kRed);
  // The contour view takes the marks.
  st.display.ModelType = 0;
  RefreshModelView(st, panes, calculation);
  EXPECT_EQ(marks.ParentChart(), &contour);
  // Four electrodes against 11 marks: the differing count forces the refill.
  st.data.Electrodes.SetLength(4);
  st.display.ModelType = 1;
  RefreshModelView(st, panes, calculation);
  EXPECT_EQ(marks.Count(), 4);
  EXPECT_EQ(marks.ParentChart(), &model);
  // Before a survey exists nothing is drawn.
  st.flags.SurveyReady = false;
  marks.Clear();
  RefreshModelView(st, panes, calculation);
  EXPECT_EQ(marks.Count(), 0);
}

// Opaque pixels of a picture.
int OpaquePixels(const QImage& picture) {
  // An alpha above 0 is enough, so the half-transparent edge pixels of smoothed lines count as
  // well.
  int count = 0;
  for (int y = 0; y < picture.height(); ++y)
    for (int x = 0; x < picture.width(); ++x) count += qAlpha(picture.pixel(x, y)) > 0;
  return count;
}

TEST_F(PanesTest, TheOtherParametersIsolinesLieOverTheContourView) {
  FakeCalculation calculation;
  TwoParametersOverlay overlay;
  panes.overlay = &overlay;
  // The file does not exist, so the scales come from the built-in defaults and not from settings
  // on the machine.
  InitDefaultSectionScales(st, panes, std::string(QV_BINARY_DIR) + "/no_such_settings.in");
  st.raw.HasIP = true;
  st.display.ModelType = 0;
  st.display.IPUnitFactor = 10;
  // Polarisability growing to the right: 1 % in column 0, 1.5 % in column 1, ...
  model.OtherValues = CopyDoubleMatrix(model.ValueLayers[0]);
  for (int c = 0; c < model.OtherValues.Length(); ++c)
    for (double& v : model.OtherValues[c]) v = 1.0 + 0.5 * c;

  // Unchecked: no overlay.
  const int tools = static_cast<int>(contour.Tools().size());
  RefreshModelView(st, panes, calculation);
  EXPECT_FALSE(overlay.Shown());

  st.display.Displaytwoparameters1 = true;
  RefreshModelView(st, panes, calculation);
  ASSERT_TRUE(overlay.Shown());
  EXPECT_EQ(static_cast<int>(contour.Tools().size()), tools + 1);
  // Plain means of the touching cells, in the display unit (mV/V).
  const TPseudoSection2d& renderer = overlay.Renderer();
  // The node lies between columns 1 and 2: the mean of 1.5 and 2.0 is 1.75 %, shown as 17.5 mV/V.
  // The corner node has only column 0 and gives 1.0 * 10.
  EXPECT_NEAR(renderer.GridValues[2][1], (1.5 + 2.0 + 1.5 + 2.0) / 4 * 10, 1e-9);
  EXPECT_NEAR(renderer.GridValues[0][0], 10.0, 1e-9);
  EXPECT_FALSE(renderer.LogScale);  // the stored contour scale of polarisability
  // Isolines only: lines on a transparent picture, no bands.
  const QImage& picture = overlay.Tool()->Picture();
  ASSERT_FALSE(picture.isNull());
  const int opaque = OpaquePixels(picture);
  // The lower bound shows that lines were drawn; the upper one, a fifth of the picture, would be
  // passed if the bands between them were filled.
  EXPECT_GT(opaque, 50);
  EXPECT_LT(opaque, picture.width() * picture.height() / 5);
  Keep(contour, "presentation_two_parameters.png");

  // In IP mode the resistivity lies over it: geometric means.
  st.view.ParamMode = 1;
  // Node [1][1] lies between 10 and 1000. The geometric mean is sqrt(10 * 1000) = 100, where a
  // plain mean would give 505, and the IP unit factor is not applied to resistivity.
  for (int c = 0; c < model.OtherValues.Length(); ++c)
    for (int r = 0; r < model.OtherValues[c].Length(); ++r)
      model.OtherValues[c][r] = c < 1 ? 10 : 1000;
  RefreshModelView(st, panes, calculation);
  EXPECT_NEAR(overlay.Renderer().GridValues[1][1], 100.0, 1e-9);

  // The block view keeps it; switched off it goes.
  st.display.Displaytwoparameters1 = false;
  RefreshModelView(st, panes, calculation);
  EXPECT_FALSE(overlay.Shown());
  EXPECT_EQ(static_cast<int>(contour.Tools().size()), tools);
}

TEST_F(PanesTest, TheIPUnitScalesTheChargeabilityCharts) {
  FakeCalculation calculation;
  st.display.IPUnitFactor = 10.0;
  RefreshModelView(st, panes, calculation);
  EXPECT_EQ(model.DisplayFactor, 1.0);
  EXPECT_EQ(observed.ValueFactor, 1.0);
  st.view.ParamMode = 1;
  st.display.AddDataType = 1;
  RefreshModelView(st, panes, calculation);
  EXPECT_EQ(model.DisplayFactor, 10.0);
  EXPECT_EQ(contour.ValueFactor, 10.0);
  EXPECT_EQ(observed.ValueFactor, 10.0);
  EXPECT_EQ(calculated.ValueFactor, 1.0);  // misfits keep their unit
  // As graphs, the values are read from the vertical axis, so the factor moves from the chart's
  // values to the axis labels; keeping both would scale twice.
  st.view.DataPlotType = 1;
  SetIPIun(st, panes);
  EXPECT_EQ(observed.ValueFactor, 1.0);
  EXPECT_EQ(observed.LeftAxis().LabelFactor, 10.0);
}

TEST_F(PanesTest, EachParameterKeepsItsOwnScales) {
  InitDefaultSectionScales(st, panes, std::string(QV_BINARY_DIR) + "/no_such_settings.in");
  RestoreSectionScales(st, panes);
  // The user's resistivity scale: a linear scale in other colours.
  observed.LogScale = false;
  observed.ImagePalette.TickColors = arofintM{0x00FF00, 0x0000FF};
  observed.ImagePalette.TickPositions = arofdoubleM{0, 100};
  observed.LeftAxis().SetMinMax(0.5, 4);
  model.ScaleMode = 0;
  // Text copies taken before the switch; they are compared with the charts once resistivity is
  // back.
  const std::string resistivityScale = observed.ColorScaleToString();
  const std::string resistivityAxis = platform::AxisToText(observed.LeftAxis());
  const std::string resistivityModel = model.ColorScaleToString();

  // Must come before ParamMode changes: the charts still hold the resistivity scales, and storing
  // later would file them under IP.
  StoreSectionScales(st, panes);
  st.view.ParamMode = 1;
  RestoreSectionScales(st, panes);
  EXPECT_NE(observed.ColorScaleToString(), resistivityScale);
  EXPECT_EQ(observed.ColorScaleToString(), st.scales.GraphColorBar[1][0]);
  EXPECT_EQ(model.ScaleMin, st.startModel.ChargeabilityScaleMin);
  // The IP scale edited.
  observed.LogScale = true;
  observed.LevelCount = 7;
  StoreSectionScales(st, panes);
  st.view.ParamMode = 0;
  RestoreSectionScales(st, panes);
  EXPECT_EQ(observed.ColorScaleToString(), resistivityScale);
  // Only the observed chart was edited, yet the calculated one gets the same colours: the two
  // share one stored scale.
  EXPECT_EQ(calculated.ColorScaleToString(), resistivityScale);
  EXPECT_EQ(platform::AxisToText(observed.LeftAxis()), resistivityAxis);
  EXPECT_EQ(model.ColorScaleToString(), resistivityModel);
  // And the edited IP scale is back on the next switch.
  StoreSectionScales(st, panes);
  st.view.ParamMode = 1;
  RestoreSectionScales(st, panes);
  EXPECT_TRUE(observed.LogScale);
  EXPECT_EQ(observed.LevelCount, 7);
}

TEST_F(PanesTest, GraphsAndPseudosectionsKeepTheirOwnVerticalAxes) {
  InitDefaultSectionScales(st, panes, std::string(QV_BINARY_DIR) + "/no_such_settings.in");
  RestoreSectionScales(st, panes);
  EXPECT_TRUE(observed.LeftAxis().Inverted);  // depth downward
  StoreSectionScales(st, panes);
  st.view.DataPlotType = 1;
  RestoreSectionScales(st, panes);
  EXPECT_FALSE(observed.LeftAxis().Inverted);
  // Resistivity graphs get a logarithmic axis, chargeability graphs a linear one, so the stored
  // axis depends on the parameter as well as on the plot type.
  EXPECT_TRUE(observed.LeftAxis().Logarithmic);
  st.view.ParamMode = 1;
  RestoreSectionScales(st, panes);
  EXPECT_FALSE(observed.LeftAxis().Logarithmic);  // apparent chargeability
}

TEST_F(PanesTest, TheBlockViewPassesItsScaleToTheContourView) {
  InitDefaultSectionScales(st, panes, std::string(QV_BINARY_DIR) + "/no_such_settings.in");
  model.ScaleMin = 5;
  model.ScaleMax = 500;
  StoreSectionScales(st, panes);
  // Storing also carries the block view's 5 to 500 to the contour chart as user limits and to the
  // start model, not only to the saved scales.
  EXPECT_TRUE(contour.UserLimits);
  EXPECT_EQ(contour.UserMin, 5);
  EXPECT_EQ(st.startModel.ResistivityScaleMax, 500);
  EXPECT_TRUE(contour.LogScale);
  EXPECT_EQ(st.scales.ModelColorBar[2], contour.ColorScaleToString());
  // A section that is not on screen holds nothing the user set: nothing is stored.
  model.hide();
  // Hidden before the maximum is changed, so the 900 must reach neither the start model nor the
  // contour chart.
  model.ScaleMax = 900;
  StoreSectionScales(st, panes);
  EXPECT_EQ(st.startModel.ResistivityScaleMax, 500);
  EXPECT_EQ(contour.UserMax, 500);
}

class NoCut : public HeadlessCuttingHost {};

TEST_F(PanesTest, MonitoringSummaryOfOneChannelShowsItsModelUnchanged) {
  NoCut host;
  Tripifrm window;
  timelapsrec channel;
  channel.Kind = 0;
  channel.ChannelGrid = CopyDoubleMatrix(model.ValueLayers[0]);
  // With a single channel the average is that channel itself and its change is 0 % at every node.
  st.raw.ChannelList = arofchannelM{channel};
  ASSERT_TRUE(ResistivityIP(summarymode::Monitoring, st, model, host, window));
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Resistivity and % sections");
  TPseudoSection2d& average = *window.PseudoSection2d1;
  TPseudoSection2d& change = *window.PseudoSection2d2;
  EXPECT_EQ(average.Title.text, "Resistivity contour-section");
  EXPECT_EQ(change.Title.text, "Percent of changing contour-section");
  EXPECT_TRUE(average.LogScale);
  EXPECT_FALSE(change.LogScale);
  EXPECT_NEAR(average.GridValues[0][0], 50.0, 1e-9);  // a corner: its one cell
  for (const arofdoubleM& column : change.GridValues)
    for (double v : column) EXPECT_NEAR(v, 0.0, 1e-9);
  Keep(average, "presentation_summary_average.png");

  // No channel models: the window is not shown again.
  window.hide();
  st.raw.ChannelList = arofchannelM{};
  EXPECT_FALSE(ResistivityIP(summarymode::Monitoring, st, model, host, window));
  EXPECT_FALSE(window.isVisible());
}

TEST_F(PanesTest, MetalFactorSummaryNeedsTheSecondParameter) {
  NoCut host;
  Tripifrm window;
  st.display.IPUnitFactor = 10;
  // OtherValues is still empty here, so there is nothing to form the factor from and the call
  // returns false.
  EXPECT_FALSE(ResistivityIP(summarymode::MetalFactor, st, model, host, window));
  model.OtherValues = CopyDoubleMatrix(model.ValueLayers[0]);
  for (arofdoubleM& column : model.OtherValues)
    for (double& v : column) v = 0.0;
  ASSERT_TRUE(ResistivityIP(summarymode::MetalFactor, st, model, host, window));
  EXPECT_EQ(window.windowTitle(), "Resistivity and MF sections");
  EXPECT_EQ(window.PseudoSection2d2->Title.text, "Metal factor contour-section");
  EXPECT_EQ(window.PseudoSection2d2->GridValues[3][2], 0.0);
  EXPECT_EQ(window.PseudoSection2d2->ValueFactor, 1.0);
  // The same window is used again for another summary. The metal factor ignored the IP unit
  // (factor 1); the chargeability chart takes it (factor 10).
  ASSERT_TRUE(ResistivityIP(summarymode::ResistivityIP, st, model, host, window));
  EXPECT_EQ(window.PseudoSection2d2->ValueFactor, 10.0);
  EXPECT_EQ(window.PseudoSection2d2->ColorBarTitle,
            "<font name=symbol>h<font name=arial size=-3>m");
}

TEST_F(PanesTest, DrawsectDrawsOnlyAGridOfTheModelsShape) {
  NoCut host;
  TPseudoSection2d chart;
  chart.resize(600, 300);
  // Three columns of four values against the model's ten columns of four: the grid is refused
  // before the chart is touched, so PointCount keeps its empty value of 1 and the title stays
  // blank.
  ararofdoubleM wrong(3);
  for (arofdoubleM& column : wrong) column = arofdoubleM(4, 1.0);
  EXPECT_FALSE(Drawsect(wrong, sectkind::Velocity, chart, st, model, host));
  EXPECT_EQ(chart.PointCount, 1);
  EXPECT_TRUE(chart.Title.text.isEmpty());
  ararofdoubleM velocity = CopyDoubleMatrix(model.ValueLayers[0]);
  ASSERT_TRUE(Drawsect(velocity, sectkind::Velocity, chart, st, model, host));
  EXPECT_EQ(chart.Title.text, "Velocity contour-section");
  EXPECT_EQ(chart.ColorBarTitle, "<font name=arial>V<font name=arial size=-3>m");
  EXPECT_FALSE(chart.LogScale);
  EXPECT_EQ(chart.PointCount - 1, 55);
  // Linear averaging: an edge node of two cells of equal area.
  EXPECT_NEAR(chart.GridValues[1][0], (50.0 + 70.0) / 2, 1e-9);
  EXPECT_FALSE(chart.PointSeries->Active);
}

}  // namespace
}  // namespace qv
