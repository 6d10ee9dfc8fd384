/*
 * Turns a picked curve point or record into highlights on the data panes and the model section,
 * and edits record weights under the mouse. A record is a source index s with a receiver index r,
 * and ValidRecord guards both before anything is indexed. The two ShowRecordGraph functions serve
 * one view each: they refill the marker series of the shown panes, then colour the model section's
 * electrodes and, on request, open the decay curve. EditWeightsAt first gathers the records hit
 * and only then changes them, returning the count without redrawing.
 */
#include "presentation/ui/record_highlight.h"

#include <cmath>
#include <set>

#include "presentation/data_values.h"
#include "presentation/pseudo_points.h"
#include "presentation/record_picking.h"
#include "sections/ui/multigraph.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"
#include "state/main_state.h"

namespace qv {

namespace {

// r is tested against the receiver count and against the array's own length, because callers go on
// to index receivers[r] directly.
bool ValidRecord(const MainState& st, int s, int r) {
  const Asource& sources = st.data.Sources;
  return s >= 0 && s < sources.Length() && r >= 0 && r < ReceiverCount(sources[s]) &&
         r < sources[s].receivers.Length();
}

// An index outside the electrode list gives NoValue, which MarkElectrodes takes as the sign to
// leave that mark out.
double ElectrodeX(const MainState& st, int index) {
  const elecarray& electrodes = st.data.Electrodes;
  return index >= 0 && index < electrodes.Length() ? electrodes[index].x : NoValue;
}

// The M and N index arrays are separate from the receivers array that ValidRecord checks, so their
// length is tested again here.
int At(const arofintM& values, int r) {
  return r >= 0 && r < values.Length() ? values[r] : NoElectrode;
}

// The electrode marks of the record at height y of a pane.
void MarkElectrodes(const MainState& st, const MainPanes& panes, platform::PointSeries& marks,
                    int s, int r, double y) {
  // ShowRecordGraph places a borehole reading at its geometric factor, an axis on which electrode
  // positions have no meaning.
  if (st.flags.BoreholeSurvey) return;
  const source& rec = st.data.Sources[s];
  const struct {
    int index;
    const char* id;
    const char* text;
    platform::ChartColor color;
  } electrodes[] = {{rec.aIndex, "IDS_26", "c1", platform::kRed},
                    {rec.bIndex, "IDS_27", "c2", platform::kRed},
                    {At(rec.mIndex, r), "IDS_28", "p1", platform::kBlue},
                    {At(rec.nIndex, r), "IDS_33", "p2", platform::kBlue}};
  for (const auto& e : electrodes) {
    const double x = ElectrodeX(st, e.index);
    if (x == NoValue) continue;
    marks.AddXY(x, y, QString::fromStdString(panes.Text(e.id, e.text)), e.color);
  }
}

// The panes that show: the upper one with data, the lower one with a model.
std::vector<std::pair<TPseudoSection2d*, bool>> ShownPanes(const MainState& st,
                                                           const MainPanes& panes) {
  std::vector<std::pair<TPseudoSection2d*, bool>> shown;
  // isHidden asks only whether the pane itself is hidden; isVisible would also be false while a
  // parent window is not on screen. The bool in each pair tells the caller whether to take
  // observed or calculated values.
  if (st.flags.HasData && !panes.observed->isHidden()) shown.emplace_back(panes.observed, true);
  if (st.flags.HasModel && !panes.calculated->isHidden())
    shown.emplace_back(panes.calculated, false);
  return shown;
}

}  // namespace

bool FindRecordOfPoint(const MainState& st, const platform::LineSeries& curve, int index,
                       int& source, int& receiver, int& flat) {
  // On failure flat is overwritten too, so a number that matches no record never reaches the
  // caller.
  flat = multigraph::RecordNumber(curve, index);
  if (FlatIndexToRecord(st.data.Sources, flat, source, receiver)) return true;
  source = receiver = flat = -1;
  return false;
}

void MarkRecordElectrodes(const MainState& st, MainPanes& panes, int s, int r) {
  platform::PointSeries& series = *panes.model->ElectrodeSeries;
  // Blackening every mark before the validity test means that a call with an invalid record, such
  // as -1, simply removes the highlight.
  for (int i = 0; i < series.Count(); ++i) series.SetPointColor(i, platform::kBlack);
  if (!ValidRecord(st, s, r)) return;
  const source& rec = st.data.Sources[s];
  const std::pair<int, platform::ChartColor> colours[] = {{rec.aIndex, platform::kRed},
                                                          {rec.bIndex, platform::kRed},
                                                          {At(rec.mIndex, r), platform::kBlue},
                                                          {At(rec.nIndex, r), platform::kBlue}};
  // Point i of the series is taken to be electrode i. If one electrode appears twice in a record,
  // the later entry wins, so blue for M or N covers red for A or B.
  for (const auto& [index, colour] : colours)
    if (index >= 0 && index < series.Count()) series.SetPointColor(index, colour);
}

void ShowRecordGraph(const MainState& st, MainPanes& panes, int s, int r, bool withDecay,
                     const DecayCurveOpener& openDecay) {
  if (st.view.DataPlotType != 1 || !ValidRecord(st, s, r)) return;
  const source& rec = st.data.Sources[s];
  const grpar& g = rec.receivers[r];
  const DataViewOptions options = DataViewOptionsOf(st);
  for (auto [pane, observed] : ShownPanes(st, panes)) {
    platform::PointSeries& marks = *pane->MarkerSeries;
    // The pane's old marks go in the same update as the new ones arrive; every BeginUpdate needs
    // the EndUpdate at the end of the loop body.
    marks.BeginUpdate();
    marks.Clear();
    MarkElectrodes(st, panes, marks, s, r, pane->LeftAxis().Maximum());
    double x, y;
    if (st.flags.BoreholeSurvey) {
      x = g.geomFactor;
      const arofdoubleM& values = observed ? rec.resObs : rec.dvCalc;
      y = r < values.Length() ? values[r] : NoValue;
    } else {
      // The point must use the same x as the drawn curve, so graphics type 2 takes secondX and the
      // other types pseudoX.
      x = st.view.GraphicsType == 2 ? g.secondX : g.pseudoX;
      y = RecordGraphValue(rec, r, observed, options);
    }
    // A reading without a usable value on this pane still shows its electrodes, only the lime
    // point is left out.
    if (y != NoValue && std::isfinite(y)) marks.AddXY(x, y, QString(), platform::kLime);
    marks.EndUpdate();
  }
  MarkRecordElectrodes(st, panes, s, r);
  // An empty std::function throws when called, so the opener is tested as well as the flag.
  if (withDecay && openDecay) openDecay(s, r);
}

void ShowRecordGraphAt(const MainState& st, MainPanes& panes, int s, int r, bool withDecay,
                       const DecayCurveOpener& openDecay) {
  if (st.view.DataPlotType != 0 || !ValidRecord(st, s, r)) return;
  const grpar& g = st.data.Sources[s].receivers[r];
  // The position rule of the pseudosection.
  const double x = g.pseudoX;
  // On the spacing axis z is the entry of the level list, or the plain spacing if the level index
  // lies outside it: level 2 of {5, 10, 20} gives 20. A reading without a pseudo-depth takes this
  // way too.
  double z;
  if (st.display.PsZAxis == 1 || g.pseudoDepth == NoValue) {
    const arofdoubleM& levels = st.lists.SpacingLevels;
    z = g.spacingLevel >= 0 && g.spacingLevel < levels.Length() ? levels[g.spacingLevel]
                                                                : g.spacing;
  } else {
    // Depth counts from the surface under the point: surface 4 and pseudo-depth 3 give z = 7.
    z = SurfaceAt(panes.model->XNodes, panes.model->SurfaceDepth, x) + g.pseudoDepth;
  }
  for (auto [pane, observed] : ShownPanes(st, panes)) {
    platform::PointSeries& marks = *pane->MarkerSeries;
    marks.BeginUpdate();
    marks.Clear();
    MarkElectrodes(st, panes, marks, s, r, pane->LeftAxis().Minimum());
    // Both panes get the same position, since here the reading's value decides its colour and not
    // its place.
    marks.AddXY(x, z, QString(), platform::kLime);
    marks.EndUpdate();
  }
  MarkRecordElectrodes(st, panes, s, r);
  if (withDecay && openDecay) openDecay(s, r);
}

int EditWeightsAt(MainState& st, MainPanes& panes, const QPointF& pixel, double radius,
                  bool leftButton, bool ctrl) {
  // A set keeps each record once, so a record hit through several points or curves moves one
  // weight step per click, not several.
  std::set<std::pair<int, int>> records;
  for (platform::LineSeries* curve : panes.obsGraphs->Series) {
    if (!curve->Active) continue;
    for (int i = 0; i < curve->Count(); ++i) {
      const QPointF p = curve->ToPixel(curve->X(i), curve->Y(i));
      // The distance is measured in pixels, so the reach does not depend on the axis scales. A
      // point exactly on the radius counts: offsets 3 and 4 are hit with radius 5.
      if (std::hypot(p.x() - pixel.x(), p.y() - pixel.y()) > radius) continue;
      int s, r, flat;
      if (FindRecordOfPoint(st, *curve, i, s, r, flat) && ValidRecord(st, s, r))
        records.emplace(s, r);
    }
  }
  int changed = 0;
  for (const auto& [s, r] : records) {
    source& rec = st.data.Sources[s];
    if (ctrl) {
      // Ctrl with the right button changes nothing and is not counted.
      if (!leftButton) continue;
      rec.receivers[r].activeRes = false;
    } else {
      // A record without a weight has no step to move from and is passed over.
      if (r >= rec.weight.Length() || rec.weight[r] == NoValue) continue;
      rec.weight[r] = EditedWeight(rec.weight[r], leftButton);
    }
    ++changed;
  }
  return changed;
}

}  // namespace qv
