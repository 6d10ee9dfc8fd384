// The data graphs of the quality-control window: curves, electrode strip, point styles
// and tips.

#include "dataprep/ui/qc_form.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "dataprep/qc/qc_editing.h"
#include "dataprep/qc/qc_point_table.h"
#include "dataprep/ui/qc_form_shared.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"
#include "platform/messages.h"
#include "state/main_state.h"

namespace qv {

using namespace qcform;

// ---- Drawing

QcCurveOptions Tqcform::CurveOptions() const {
  QcCurveOptions o;
  for (int i = 0; i < QcKindSlots; ++i)
    o.kindShown[static_cast<size_t>(i)] = KindBoxes[static_cast<size_t>(i)]->isChecked();
  // SpeedButton5 checked means that marked points are shown, so its state is inverted here.
  // DrawGraphics, RepaintChart and the pseudosection code read the button the same way.
  o.hideMarked = !SpeedButton5->isChecked();
  o.errorGates = Errorgates1->isChecked();
  o.alwaysConnect = Alwaysconnectpoints1->isChecked();
  return o;
}

// Fills Series7 with the electrode line for the three iso plot kinds and makes room for it by
// ending the left axis at 93 instead of 97. For other plot kinds the strip is switched off and
// left empty.
void Tqcform::SetupElectrodeStrip() {
  const int p = qc.PlotKind;
  const bool strip = p == qcplot::IsoPsz || p == qcplot::IsoAB || p == qcplot::IsoMN;
  Chart1->LeftAxis().EndPosition = strip ? 93 : 97;
  Chart1->RightAxis().Visible = strip;
  Series7->Active = strip;
  Series7->Clear();
  if (!strip || !state_) return;
  const elecarray& e = state_->data.Electrodes;
  std::vector<std::pair<double, double>> points;
  for (const elecrec& r : e)
    if (!IsRemote(r)) points.emplace_back(r.xRead, -r.zModel);
  // Pairs compare by x first and by height second, so the points run from left to right whatever
  // order the electrodes are stored in.
  std::sort(points.begin(), points.end());
  for (const auto& [x, z] : points) Series7->AddXY(x, z);
}

// Keeps the existing series when the number of curves is unchanged, which also leaves the bottom
// axis range as it is. Otherwise both graph sets are resized together and paired index by index.
void Tqcform::RebuildCurvesIfNeeded(int count) {
  if (count == ObsGraphs.CurveCount && static_cast<int>(ObsGraphs.Series.size()) == count) return;
  ObsGraphs.CurveCount = count;
  CalcGraphs.CurveCount = count;
  CalcGraphs.MinColor = ObsGraphs.MinColor;
  CalcGraphs.Color1of3 = ObsGraphs.Color1of3;
  CalcGraphs.Color2of3 = ObsGraphs.Color2of3;
  CalcGraphs.MaxColor = ObsGraphs.MaxColor;
  ObsGraphs.BuildColors();
  CalcGraphs.BuildColors();
  ObsGraphs.SetCurveCount();
  CalcGraphs.SetCurveCount();
  for (size_t i = 0; i < CalcGraphs.Series.size(); ++i) {
    platform::LineSeries* c = CalcGraphs.Series[i];
    c->LinePen.style = platform::PenStyle::Dot;
    c->ShowInLegend = false;
    c->Pointer.visible = false;
    if (i < ObsGraphs.Series.size()) {
      ObsGraphs.Series[i]->Partner = c;
      c->Partner = ObsGraphs.Series[i];
    }
  }
  Chart1->BottomAxis().SetAutomatic(true);
}

void Tqcform::DrawGraphics() {
  if (qc.PointTable.empty()) return;
  SetupElectrodeStrip();
  const double ipFactor = state_ ? state_->display.IPUnitFactor : 1.0;
  Chart1->LeftAxis().LabelFactor = qc.DataKind == qcdata::Eta ? ipFactor : 1.0;

  const int p = qc.PlotKind;
  Series1->Clear();
  if ((p == qcplot::IsoPsz || p == qcplot::IsoAB || p == qcplot::IsoMN || p == qcplot::Symmetric) &&
      state_) {
    for (const elecrec& e : state_->data.Electrodes) {
      // A remote electrode keeps its slot but is not drawn.
      const double nan = std::nan("");
      // Each electrode gets a point, NaN for a remote one, so that a point's index in Series1
      // equals the electrode's index. TipText relies on this.
      Series1->AddXY(IsRemote(e) ? nan : e.xRead, IsRemote(e) ? nan : -e.zModel, {}, kGrey);
    }
  }

  const std::vector<QcCurve> curves = BuildQcCurves(qc, CurveOptions());
  // In a misfit plot both axes carry the same quantity, so this agrees with the choice for the
  // left axis below: logarithmic except for Eta.
  Chart1->BottomAxis().Logarithmic =
      p == qcplot::RG || (p == qcplot::Misfit && qc.DataKind != qcdata::Eta);
  RebuildCurvesIfNeeded(static_cast<int>(curves.size()));
  Series6->Active = p == qcplot::Misfit;
  Series6->Clear();
  ObsGraphs.ClearSeries();
  CalcGraphs.ClearSeries();

  const bool lines = p != qcplot::RG && p != qcplot::Misfit;
  const bool hide = !SpeedButton5->isChecked();
  for (size_t c = 0; c < curves.size() && c < ObsGraphs.Series.size(); ++c) {
    platform::LineSeries& obs = *ObsGraphs.Series[c];
    platform::LineSeries& calc = *CalcGraphs.Series[c];
    obs.BeginUpdate();
    calc.BeginUpdate();
    obs.ErrorGates = Errorgates1->isChecked();
    if (hide && obs.FindValueList("vis1") < 0) obs.AddValueList("vis1");
    obs.SkipList = hide ? "vis1" : "";
    obs.LineVisible = calc.LineVisible = lines;
    // The capture refers to the series object itself, not to something that ends with the loop
    // pass, so the handler works for later repaints as long as the series exists.
    obs.OnPointerStyle = [this, &obs](int i, platform::SeriesPointer& ptr) {
      CurvePointStyle(obs, i, ptr);
    };
    obs.Title = Q(curves[c].title);
    const int upper = obs.FindValueList(kStdErrorList);
    // Both error bounds live in lists of the same name: the first match is the upper one, and the
    // search goes on behind it for the lower.
    const int lower = upper < 0 ? -1 : obs.FindValueList(kStdErrorList, upper + 1);
    const int record = obs.FindValueList(kRecordList);
    const int vis = obs.FindValueList("vis1");
    for (const QcCurvePoint& pt : curves[c].observed) {
      const int i =
          obs.AddXY(pt.x, pt.y, {}, pt.breakAfter ? platform::kColorNone : platform::kColorDefault);
      // A point's index within its curve is not its table row, so the row is stored with the point
      // for styles, tips and marks.
      if (record >= 0) obs.SetValue(record, i, pt.row);
      if (lower >= 0) {
        obs.SetValue(upper, i, pt.upper);
        obs.SetValue(lower, i, pt.lower);
      }
      if (vis >= 0) obs.SetValue(vis, i, pt.hidden ? 1.0 : 0.0);
    }
    const int calcRecord = calc.FindValueList(kRecordList);
    for (const QcCurvePoint& pt : curves[c].calculated) {
      const int i = calc.AddXY(pt.x, pt.y, {},
                               pt.breakAfter ? platform::kColorNone : platform::kColorDefault);
      if (calcRecord >= 0) calc.SetValue(calcRecord, i, pt.row);
    }
    calc.ErrorGates = false;
    obs.ShowInLegend = obs.Count() > 0;
    obs.EndUpdate();
    calc.EndUpdate();
  }

  platform::ChartAxis& left = Chart1->LeftAxis();
  if (!SpeedButton4->isChecked()) left.SetAutomatic(true);
  // Clamping keeps the index inside the six entries: 7 would read entry 5 and -1 entry 0.
  const DataKindTexts& texts = kDataKinds[std::clamp(qc.DataKind, 0, 5)];
  left.Title.text = texts.axis;
  Chart1->Title.text = texts.title;
  left.Logarithmic = qc.DataKind != qcdata::Eta;
  const char* bottom = "X,m";
  if (p == qcplot::IsoABCentered || p == qcplot::IsoMNCentered || p == qcplot::SymmetricCentered)
    bottom = "sp,m";
  else if (p == qcplot::RG)
    bottom = "G";
  else if (p == qcplot::Misfit)
    bottom = "Calc";
  Chart1->BottomAxis().Title.text = bottom;
  if (p == qcplot::Misfit) left.Title.text = "Obs";

  if (p == qcplot::Misfit) {
    // The layout has to be updated first, so that the limits read next reflect the points just
    // added. The line of perfect agreement then spans both axes: with 2 to 50 on the left and 3 to
    // 80 below, it runs from (2, 2) to (80, 80).
    Chart1->UpdateLayout();
    const platform::ChartAxis& b = Chart1->BottomAxis();
    const double m = std::min(left.Minimum(), b.Minimum()),
                 M = std::max(left.Maximum(), b.Maximum());
    Series6->AddXY(m, m);
    Series6->AddXY(M, M);
  }
  if (DrawPseudosections) DrawPseudosections(*this, false);
  Chart1->Invalidate();
}

// Later steps overwrite earlier ones: the mark sets shape and size, the reciprocity colour sets
// brush and pen, and the electrode highlight then replaces the pen.
void Tqcform::CurvePointStyle(const platform::LineSeries& curve, int index,
                              platform::SeriesPointer& pointer) const {
  const int row = RowOfPoint(curve, index);
  if (row < 0 || row >= static_cast<int>(qc.PointTable.size())) return;
  const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
  if (r[qc.MarkColumn()] == 1.0) {
    pointer.horizSize += 2;
    pointer.vertSize += 2;
    pointer.style = platform::PointerStyle::DiagonalCross;
    pointer.pen.width = 2;
  }
  auto colour = [&](double v) {
    // Equal limits would leave nothing to interpolate over, so they map to entry 0. Otherwise the
    // range spreads over 200 palette entries: with limits 0 and 10, a value of 5 gives 99.5, which
    // truncates to entry 99.
    double index = qc.ColourRangeHigh == qc.ColourRangeLow
                       ? 0.0
                       : LinInterp(v, qc.ColourRangeLow, qc.ColourRangeHigh, 0.0, 199.0);
    // Written as a negation so that NaN, which fails the comparison, also becomes 0; clamp would
    // let it through to the cast.
    if (!(index >= 0.0)) index = 0.0;
    const ChartColor c = ErrorPalette[static_cast<size_t>(std::clamp(index, 0.0, 199.0))];
    pointer.brush.color = c;
    pointer.pen.color = c;
  };
  if (ErrorGatesImage == 1 && !qc.ReciprocityErrors.empty() &&
      row < static_cast<int>(qc.ReciprocityErrors.size()))
    colour(qc.ReciprocityErrors[static_cast<size_t>(row)]);
  if (HighlightedElectrode != -1) {
    const double e = HighlightedElectrode;
    if (r[qccol::A] == e || r[qccol::B] == e) {
      pointer.pen.width = 2;
      pointer.pen.color = kMarkerRed;
    }
    if (r[qccol::M] == e || r[qccol::N] == e) {
      pointer.pen.width = 2;
      pointer.pen.color = kMarkerBlue;
    }
  }
  if (ErrorGatesImage == 2) colour(r[qccol::Weight]);
}

int Tqcform::RowOfPoint(const platform::LineSeries& curve, int index) {
  return multigraph::RecordNumber(curve, index);
}

std::vector<QcShownCurve> Tqcform::ShownCurves() const {
  std::vector<QcShownCurve> curves;
  for (const auto& s : ObsGraphs.Series) {
    if (!s) continue;
    QcShownCurve c;
    c.visible = s->Active;
    for (int i = 0; i < s->Count(); ++i) c.rows.push_back(RowOfPoint(*s, i));
    curves.push_back(std::move(c));
  }
  return curves;
}

void Tqcform::RepaintChart() {
  // The hidden-point list follows the marks while marked points are hidden.
  if (!SpeedButton5->isChecked())
    for (const auto& s : ObsGraphs.Series) {
      if (!s) continue;
      // A series that was not filled while hiding was on may have no vis1 list, and then there is
      // nothing to update.
      const int vis = s->FindValueList("vis1");
      if (vis < 0) continue;
      for (int i = 0; i < s->Count(); ++i) {
        const int row = RowOfPoint(*s, i);
        if (row >= 0 && row < static_cast<int>(qc.PointTable.size()))
          s->SetValue(vis, i, qc.Marked(row) ? 1.0 : 0.0);
      }
    }
  Chart1->Invalidate();
}

// Copies visibility one way, from observed to calculated, so a curve switched off in the observed
// set takes its dotted counterpart with it.
void Tqcform::SyncCalculatedCurves() {
  for (size_t i = 0; i < ObsGraphs.Series.size() && i < CalcGraphs.Series.size(); ++i)
    if (ObsGraphs.Series[i] && CalcGraphs.Series[i])
      CalcGraphs.Series[i]->Active = ObsGraphs.Series[i]->Active;
  Chart1->Invalidate();
}

// Returns -1 outside the chart, 1 over a visible legend and 0 anywhere else on the chart.
int Tqcform::PointInLegend(const QPointF& pixel) const {
  if (!Chart1->rect().contains(pixel.toPoint())) return -1;
  return Chart1->Legend.visible && Chart1->LegendRect().contains(pixel) ? 1 : 0;
}

QString Tqcform::TipText(platform::ChartSeries* series, int index) const {
  if (!series || index < 0 || !state_) return {};
  const elecarray& e = state_->data.Electrodes;
  if (series == Series1) {
    if (index >= e.Length()) return {};
    return Q("elec:" + std::to_string(index + 1) + " X:" + FormatValue(Series1->X(index), 0, true) +
             "Y:" + FormatValue(Series1->Y(index), 0, true));
  }
  auto* curve = dynamic_cast<platform::LineSeries*>(series);
  // Of the curves, only observed ones have a tip; a calculated curve is not found in ObsGraphs and
  // gives an empty string.
  if (!curve || ObsGraphs.IndexOf(curve) < 0) return {};
  const int row = RowOfPoint(*curve, index);
  if (row < 0 || row >= static_cast<int>(qc.PointTable.size())) return {};
  const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
  std::string text = "Rec:" + std::to_string(row + 1) +
                     " X:" + FormatValue(curve->X(index), 0, false) +
                     "Y:" + FormatValue(curve->Y(index), 2, false) + " ";
  const char* names[] = {"C1:", "C2:", "P1:", "P2:"};
  const int columns[] = {qccol::A, qccol::B, qccol::M, qccol::N};
  for (int k = 0; k < 4; ++k) {
    // The columns hold zero-based electrode indices; one that is negative or past the end is left
    // out of the tip.
    const double el = r[columns[k]];
    if (el >= 0 && el < e.Length())
      text += names[k] + FormatValue(e[static_cast<int>(el)].xRead, 0, false) + " ";
  }
  return Q(text);
}

}  // namespace qv
