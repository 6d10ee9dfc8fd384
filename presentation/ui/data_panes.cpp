/*
 * Redraws the observed or the calculated data pane from the program state. DrawData picks one of
 * three drawings: resistance against geometric factor for a borehole survey, otherwise a
 * pseudosection or graphs. Before the lower pane is drawn, SyncCalculatedSection passes it the
 * upper pane's vertical range and colour scale, so the upper pane should be up to date first. The
 * pseudosection and the curves share one chart per pane, so each drawing switches off or empties
 * what the other one left there. Axis settings outlive a redraw too and are set again each time.
 */
#include "presentation/ui/data_panes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/chart/repaint_switch.h"
#include "presentation/data_graph_points.h"
#include "presentation/pseudo_points.h"
#include "sections/ui/multigraph.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"

namespace qv {

namespace {

constexpr const char* kRhoCaption = "<font name=symbol>r<font name=arial size=-3>a";
constexpr const char* kEtaCaption = "<font name=symbol>h<font name=arial size=-3>a";
constexpr const char* kResistanceCaption = "<font name=arial>R";
constexpr const char* kPercentCaption = "<font name=arial>%";

struct PaneCaptions {
  std::string title;
  std::string caption;
};

// The chart title and the colour-bar (or vertical axis) caption of a pane.
PaneCaptions CaptionsOf(const MainState& st, const MainPanes& panes, bool observed, bool graphs) {
  const bool ip = st.view.ParamMode == 1;
  const int dataType = st.display.DataType;
  if (observed) {
    if (dataType == 1)
      return {panes.Text("IDS_135", "Observed resistance data"), kResistanceCaption};
    return ip ? PaneCaptions{panes.Text("IDS_134", "Observed apparent polarizability data"),
                             kEtaCaption}
              : PaneCaptions{panes.Text("IDS_133", "Observed apparent resistivity data"),
                             kRhoCaption};
  }
  // The graphs view shows calculated values whatever AddDataType says; misfits and weights get
  // captions only in the pseudosection.
  const int added = graphs ? 0 : st.display.AddDataType;
  if (added == 1) {
    // A misfit is captioned as relative, in percent, except in ParamMode 1 with Fittinginpercents1
    // off, where it is an absolute difference.
    if (!ip || st.display.Fittinginpercents1)
      return {panes.Text("IDS_139", "Relative difference data"), kPercentCaption};
    return {"Absolute difference data", "<font name=simbol>D"};
  }
  if (added == 2) return {panes.Text("IDS_140", "Data weights"), kPercentCaption};
  if (dataType == 1)
    return {panes.Text("IDS_138", "Calculated resistance data"), kResistanceCaption};
  return ip ? PaneCaptions{panes.Text("IDS_137", "Calculated apparent polarizability data"),
                           kEtaCaption}
            : PaneCaptions{panes.Text("IDS_136", "Calculated apparent resistivity data"),
                           kRhoCaption};
}

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The horizontal axis spans the model section's nodes (automatic without a mesh). A
// pane with neither a mesh nor points starts its axes afresh: an automatic axis without
// values would keep the range of the data drawn before.
void SpanModelNodes(TPseudoSection2d& chart, const TTModelSection2d& model, bool hasPoints) {
  platform::ChartAxis& bottom = chart.BottomAxis();
  // The length is tested first because the next test indexes the nodes. Nodes that do not span a
  // positive width fall through to the automatic axis.
  if (model.XNodes.Length() >= 2 && model.XNodes[0] < model.XNodes.back()) {
    bottom.SetMinMax(model.XNodes[0], model.XNodes.back());
    return;
  }
  if (!hasPoints)
    for (platform::ChartAxis* axis : {&bottom, &chart.LeftAxis()}) axis->SetMinMax(0.0, 1.0);
  bottom.SetAutomatic(true);
  if (!hasPoints) chart.LeftAxis().SetAutomatic(true);
}

// Refills the chart's points, then decides whether the section must be rebuilt in full or can keep
// its triangulation. The curves of the graphs view are switched off first, since they lie on the
// same chart.
void DrawPseudoSection(MainState& st, MainPanes& panes, bool observed) {
  TPseudoSection2d& chart = observed ? *panes.observed : *panes.calculated;
  multigraph& graphs = observed ? *panes.obsGraphs : *panes.calcGraphs;
  const TTModelSection2d& model = *panes.model;
  graphs.SetActive(false);

  // Pseudo-depths read as the model section's depth axis does; spacings as they are.
  const bool pseudoDepth = st.display.PsZAxis == 0;
  chart.LeftAxis().Title.text =
      pseudoDepth ? Q(panes.Text("IDS_149", "PsZ")) : Q(panes.Text("IDS_150", "Sp"));
  // Both panes get the label settings, whichever one is drawn, so that their depth axes keep
  // reading alike.
  for (TPseudoSection2d* pane : {panes.observed, panes.calculated}) {
    pane->LeftAxis().LabelOffset = pseudoDepth ? model.LeftAxis().LabelOffset : 0.0;
    pane->LeftAxis().LabelFactor = pseudoDepth ? model.LeftAxis().LabelFactor : 1.0;
  }

  chart.CornerSeries->Active = true;
  chart.StationSeries->Active = true;
  chart.MarkerSeries->Active = true;
  chart.ImageTool->Active = true;
  // The old count has to be saved before the reset, as it is compared with the new one below.
  // Counting restarts at 1, so data points fill the slots from 1 on and slot 0 is left alone.
  const int oldCount = chart.PointCount;
  chart.PointCount = 1;
  bool moved = false;
  const std::vector<PseudoPoint> points = CollectPseudoSectionPoints(
      st, observed, DataViewOptionsOf(st), model.XNodes, model.SurfaceDepth);
  for (const PseudoPoint& p : points) {
    // A point that lies elsewhere than the one the last drawing left in its slot
    // changes the triangulation.
    const int slot = chart.PointCount;
    // This has to run before AddPoint, while the slot still holds the vertex of the last drawing.
    // The length test comes first so that a slot beyond the array counts as moved instead of being
    // read.
    if (slot >= chart.Vertices.Length() || chart.Vertices[slot].RawX != p.x ||
        chart.Vertices[slot].RawZ != p.z)
      moved = true;
    chart.AddPoint(p.x, p.z, p.value, false);
  }

  const bool misfitOrWeights = !observed && st.display.AddDataType != 0;
  // Misfits and weights keep the linear scale that SyncCalculatedSection chose; setting LogScale
  // here for them would undo it.
  if (!misfitOrWeights) chart.LogScale = st.view.ParamMode == 0;
  const PaneCaptions captions = CaptionsOf(st, panes, observed, false);
  chart.ColorBarTitle = captions.caption;
  chart.Title.text = Q(captions.title);
  chart.GridMode = false;
  const int pane = observed ? 0 : 1;
  // An unchanged count is not enough to keep the triangulation: points may have moved, or a
  // rebuild may have been requested through the state. That request is kept per pane and cleared
  // once read, so drawing one pane does not use up the other's.
  const bool full = chart.PointCount != oldCount || moved || st.display.PseudoSectionRebuild[pane];
  st.display.PseudoSectionRebuild[pane] = false;
  chart.RebuildSection(full);
  SpanModelNodes(chart, model, !points.empty());
  // PointCount started at 1, so a value below 3 means at most one data point.
  if (chart.PointCount < 3) {
    // Nothing to colour: the picture of an earlier drawing goes.
    chart.CornerSeries->Clear();
    chart.ImageTool->SetPicture(QImage());
  }
  chart.UpdateColorScaleLimits();
  chart.RefreshPoints();
  chart.Invalidate();
}

void FillCurves(multigraph& graphs, const std::vector<GraphCurve>& curves) {
  // Stops at the shorter of the two lists, so a curve without a series is left out and a surplus
  // series stays as it was.
  for (size_t c = 0; c < curves.size() && c < graphs.Series.size(); ++c) {
    platform::LineSeries& series = *graphs.Series[c];
    const int upper = series.FindValueList(kStdErrorList);
    // Both bounds are in lists of the same name, so the second search starts just past the first
    // hit. If the first list is missing, lower becomes -1 as well and no bounds are written.
    const int lower = upper < 0 ? -1 : series.FindValueList(kStdErrorList, upper + 1);
    const int record = series.FindValueList(kRecordList);
    series.BeginUpdate();
    for (const GraphPoint& p : curves[c]) {
      // The values below are written at the index AddXY returns, which ties the record number and
      // bounds to this very point. A point with breakAfter gets no colour, which marks a gap in
      // the line.
      const int i = series.AddXY(p.x, p.y, Q(p.label),
                                 p.breakAfter ? platform::kColorNone : platform::kColorDefault);
      if (record >= 0) series.SetValue(record, i, p.flat);
      if (lower >= 0) {
        series.SetValue(upper, i, p.upper);
        series.SetValue(lower, i, p.lower);
      }
    }
    series.EndUpdate();
  }
}

// The curves made anew: count, colours, error gates and partners.
void RebuildCurves(const MainState& st, MainPanes& panes, bool observed, int count) {
  multigraph& graphs = observed ? *panes.obsGraphs : *panes.calcGraphs;
  graphs.CurveCount = count;
  graphs.SetCurveCount();
  graphs.SetActive(true);
  for (platform::LineSeries* curve : graphs.Series)
    curve->ErrorGates = observed && st.display.Errorgates1;
  // The legend's check box shows or hides a curve on both panes.
  if (st.flags.HasData && !observed) {
    multigraph& upper = *panes.obsGraphs;
    // Curves are paired by index, both ways, up to the shorter list. The pairing takes the upper
    // pane's curves as they are now, so that pane has to be built before the lower one.
    for (size_t i = 0; i < graphs.Series.size() && i < upper.Series.size(); ++i) {
      graphs.Series[i]->Partner = upper.Series[i];
      upper.Series[i]->Partner = graphs.Series[i];
    }
  }
}

void PrepareGraphChart(const MainState& st, MainPanes& panes, bool observed, bool graphs) {
  TPseudoSection2d& chart = observed ? *panes.observed : *panes.calculated;
  platform::ChartAxis& left = chart.LeftAxis();
  left.LabelOffset = 0.0;
  // The unit factor applies to graphs in ParamMode 1 only; resistance plots pass graphs as false
  // and keep a factor of 1.
  left.LabelFactor = graphs && st.view.ParamMode == 1 ? st.display.IPUnitFactor : 1.0;
  panes.observed->MarkerSeries->Clear();
  const PaneCaptions captions = CaptionsOf(st, panes, observed, true);
  chart.Title.text = Q(captions.title);
  left.Title.text = Q(captions.caption);
  // The section's own series give way to the curves; the data points are emptied
  // rather than switched off, so that their display setting outlives the graphs.
  chart.CornerSeries->Active = false;
  chart.StationSeries->Active = false;
  chart.ImageTool->Active = false;
  chart.PointSeries->Clear();
  chart.MarkerSeries->Active = true;
}

void DrawGraphs(MainState& st, MainPanes& panes, bool observed, bool keepCurves) {
  TPseudoSection2d& chart = observed ? *panes.observed : *panes.calculated;
  multigraph& graphs = observed ? *panes.obsGraphs : *panes.calcGraphs;
  PrepareGraphChart(st, panes, observed, true);
  const std::vector<GraphCurve> curves = CollectGraphCurves(st, observed, DataViewOptionsOf(st));
  const bool hasPoints =
      std::any_of(curves.begin(), curves.end(), [](const GraphCurve& c) { return !c.empty(); });
  SpanModelNodes(chart, *panes.model, hasPoints);
  // RebuildCurves also switches the curves on, so keepCurves relies on an earlier full drawing of
  // the graphs. The points are emptied and refilled in either case.
  if (!keepCurves) RebuildCurves(st, panes, observed, GraphCurveCount(st));
  graphs.ClearSeries();
  FillCurves(graphs, curves);
  chart.Invalidate();
}

// Whole decades around the positive abscissas of the curves; false without any.
bool WholeDecades(const std::vector<GraphCurve>& curves, double& low, double& high) {
  low = std::numeric_limits<double>::infinity();
  high = 0.0;
  for (const GraphCurve& curve : curves)
    for (const GraphPoint& p : curve)
      if (p.x > 0.0 && std::isfinite(p.x)) {
        low = std::min(low, p.x);
        high = std::max(high, p.x);
      }
  // high is still 0 when no positive finite abscissa was found; low is then infinite and must not
  // be used.
  if (!(high > 0.0)) return false;
  // Abscissas from 3 to 250 give 1 to 1000. If all of them are exactly 100, both ends come out as
  // 100 and the upper one is raised to 1000, so that the axis has a width.
  low = std::pow(10.0, std::floor(std::log10(low)));
  high = std::pow(10.0, std::ceil(std::log10(high)));
  if (high <= low) high = low * 10.0;
  return true;
}

void DrawResistanceGeometry(MainState& st, MainPanes& panes, bool observed) {
  TPseudoSection2d& chart = observed ? *panes.observed : *panes.calculated;
  multigraph& graphs = observed ? *panes.obsGraphs : *panes.calcGraphs;
  // Sets titles as well, so the resistance titles have to be assigned after this call.
  PrepareGraphChart(st, panes, observed, false);
  chart.Title.text = observed ? "Observed resistance data" : "Calculated resistance data";
  chart.LeftAxis().Title.text = kResistanceCaption;
  chart.BottomAxis().Title.text = "<font name=arial>G";
  chart.BottomAxis().Logarithmic = true;
  // "##0.###": up to three decimals, no trailing zeros.
  chart.BottomAxis().LabelFormatter = [](double shown) {
    // The fixed three decimals guarantee a decimal point, which stops the trimming: 2.500 becomes
    // 2.5, and 10.000 becomes 10 without losing its own zero.
    QString text = QString::number(shown, 'f', 3);
    while (text.endsWith('0')) text.chop(1);
    if (text.endsWith('.')) text.chop(1);
    return text;
  };
  const std::vector<GraphCurve> curves =
      CollectResistanceCurves(st, observed, DataViewOptionsOf(st));
  if (observed || !st.flags.HasData) {
    // Automatic, the geometric factors within whole decades.
    chart.LeftAxis().SetAutomatic(true);
    double low = 0.0, high = 0.0;
    if (WholeDecades(curves, low, high))
      chart.BottomAxis().SetMinMax(low, high);
    else
      chart.BottomAxis().SetAutomatic(true);
  } else {
    // The calculated values on the observed pane's ranges, as its last layout left them.
    TPseudoSection2d& upper = *panes.observed;
    // The upper axes may be automatic, so the layout is brought up to date before their limits are
    // read.
    upper.UpdateLayout();
    chart.LeftAxis().SetMinMax(upper.LeftAxis().Minimum(), upper.LeftAxis().Maximum());
    chart.BottomAxis().SetMinMax(upper.BottomAxis().Minimum(), upper.BottomAxis().Maximum());
  }
  RebuildCurves(st, panes, observed, static_cast<int>(curves.size()));
  // Only the points are shown here. This comes after RebuildCurves because that call sets up the
  // series anew.
  for (platform::LineSeries* curve : graphs.Series) curve->LineVisible = false;
  graphs.ClearSeries();
  FillCurves(graphs, curves);
  chart.Invalidate();
}

}  // namespace

void BringSeriesToFront(platform::ChartSeries& series) {
  platform::Chart* chart = series.ParentChart();
  // Leaves a series without a chart, or one that is already last, untouched. Otherwise, detaching
  // and attaching it again puts it at the end of the list.
  if (!chart || chart->Series(chart->SeriesCount() - 1) == &series) return;
  series.SetChart(nullptr);
  series.SetChart(chart);
}

void SyncCalculatedSection(MainState& st, MainPanes& panes) {
  if (st.flags.BoreholeSurvey || !st.flags.HasData || !st.flags.HasModel) return;
  TPseudoSection2d& upper = *panes.observed;
  TPseudoSection2d& lower = *panes.calculated;
  // The upper pane's ranges as its last layout left them.
  upper.UpdateLayout();
  lower.LeftAxis().SetMinMax(upper.LeftAxis().Minimum(), upper.LeftAxis().Maximum());
  const int added = st.view.DataPlotType == 1 ? 0 : st.display.AddDataType;
  // Sharing left from an earlier drawing is dropped first, so that misfits and weights do not keep
  // the upper pane's colour scale.
  lower.SharesColorScale = lower.SharedScaleIsConstant = false;
  if (added == 0) {
    // Both panes on one colour scale.
    lower.ShareColorScaleOf(upper);
  } else if (added == 1) {
    lower.LogScale = false;
  } else {
    lower.LogScale = false;
    lower.UserMin = 0.0;
    lower.UserMax = 100.0;
    lower.UserLimits = true;
  }
}

void DrawData(MainState& st, MainPanes& panes, bool observed, bool keepCurves) {
  // Reduces to one condition per pane: the upper needs data, the lower a model. With a model but
  // no data the lower pane is still drawn.
  if (!((st.flags.HasData || !observed) && (st.flags.HasModel || observed))) return;
  TPseudoSection2d& chart = observed ? *panes.observed : *panes.calculated;
  {
    // Repainting is held back until the end of this block, so the half-built chart is not shown;
    // the Invalidate after the block then asks for a single repaint.
    const platform::ScopedRepaintSuppression quiet;
    if (st.view.DataPlotType == 1) chart.ImageTool->Active = false;
    if (!observed) SyncCalculatedSection(st, panes);
    if (st.flags.BoreholeSurvey) {
      DrawResistanceGeometry(st, panes, observed);
    } else {
      // Undoes the logarithmic axis and label format that a borehole drawing leaves on the chart.
      chart.BottomAxis().Logarithmic = false;
      chart.BottomAxis().LabelFormatter = nullptr;
      if (st.view.DataPlotType == 0) {
        chart.BottomAxis().Title.text = "<font name=arial>X<font name=arial size=-2>m";
        DrawPseudoSection(st, panes, observed);
      } else {
        DrawGraphs(st, panes, observed, keepCurves);
      }
      // The electrode marks lie over the curves.
      BringSeriesToFront(*panes.observed->MarkerSeries);
      BringSeriesToFront(*panes.calculated->MarkerSeries);
    }
  }
  chart.Invalidate();
}

}  // namespace qv
