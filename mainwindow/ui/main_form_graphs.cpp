// The mouse on the data graphs: a clicked curve is shown alone while the button is
// held, and a right click with Ctrl drags a reading to a new value.

#include "mainwindow/ui/main_form.h"
#include "mainwindow/value_drag.h"
#include "numeric/number_text.h"
#include "platform/chart/line_series.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

// Ties clicks on the observed and calculated graphs to two temporary states. A left click without
// Alt highlights: HighlightCurve freezes the axes through HoldAxis, stores the curves' visibility
// and hides the others, and ReleaseHighlight on the mouse-up works from those two lists. A right
// click stores the point and arms a drag, which Chart1MouseMove carries out through
// DragClickedPoint while Ctrl is down. The automatic flag has to be read before SetMinMax fixes
// the range, since it is what the release hands back.
void TMainForm::HoldAxis(platform::ChartAxis& axis) {
  heldAxes_.emplace_back(&axis, axis.Automatic());
  axis.SetMinMax(axis.Minimum(), axis.Maximum());
}

// One index serves both sets, so the observed and calculated curves at that position stay visible
// together. An index past the end of a set hides all of that set.
void TMainForm::HighlightCurve(multigraph& graphs, int curve) {
  CurveHighlight = true;
  // The axes keep their range while one curve is shown.
  for (platform::Chart* chart : {ObsGraphs.Chart, CalcGraphs.Chart}) {
    if (!chart) continue;
    HoldAxis(chart->LeftAxis());
    if (flags.BoreholeSurvey) HoldAxis(chart->BottomAxis());
  }
  // Cleared once for both sets, because the second showOnly call appends to the entries of the
  // first.
  keptVisibility_.clear();
  auto showOnly = [this, curve](multigraph& set) {
    for (int i = 0; i < static_cast<int>(set.Series.size()); ++i) {
      // The old state has to be stored before the next line overwrites it; with curve 2 of four,
      // that line gives false, false, true, false.
      keptVisibility_.emplace_back(set.Series[i], set.Series[i]->Active);
      set.Series[i]->Active = i == curve;
    }
  };
  showOnly(CalcGraphs);
  if (flags.HasData) showOnly(ObsGraphs);
  // The calculated curve of the same reading, over the observed one.
  if (&graphs == &ObsGraphs && OverlaySeries) {
    // Emptied even when the index has no calculated partner, so no points of an earlier highlight
    // stay over the observed curve.
    OverlaySeries->Clear();
    if (curve >= 0 && curve < static_cast<int>(CalcGraphs.Series.size())) {
      const platform::LineSeries& calculated = *CalcGraphs.Series[curve];
      for (int i = 0; i < calculated.Count(); ++i)
        OverlaySeries->AddXY(calculated.X(i), calculated.Y(i));
    }
  }
  for (platform::Chart* chart : {ObsGraphs.Chart, CalcGraphs.Chart})
    if (chart) chart->Invalidate();
}

void TMainForm::Chart1ClickSeries(platform::ChartSeries& series, int valueIndex,
                                  Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  ClickedValueIndex = valueIndex;
  ClickedSeries = &series;
  const int curve = ObsGraphs.IndexOf(&series);
  if (curve < 0) return;
  // Without a lookup function the pair is -1, -1, which DragClickedPoint later refuses as a
  // record.
  const auto found = FindRecordOfPoint ? FindRecordOfPoint(series, valueIndex) : std::pair{-1, -1};
  ClickedRecord = found.first;
  ClickedReceiver = found.second;
  if (button == Qt::LeftButton && !(modifiers & Qt::AltModifier)) {
    ShowRecordGraph(ClickedRecord, ClickedReceiver, false);
    HighlightCurve(ObsGraphs, curve);
  } else if (button == Qt::RightButton) {
    ValueDragArmed = true;
  }
}

void TMainForm::Chart2ClickSeries(platform::ChartSeries& series, int valueIndex,
                                  Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
  ClickedValueIndex = valueIndex;
  ClickedSeries = &series;
  const int curve = CalcGraphs.IndexOf(&series);
  if (curve < 0) return;
  const auto found = FindRecordOfPoint ? FindRecordOfPoint(series, valueIndex) : std::pair{-1, -1};
  ClickedRecord = found.first;
  ClickedReceiver = found.second;
  if (button == Qt::LeftButton && !(modifiers & Qt::AltModifier)) {
    HighlightCurve(CalcGraphs, curve);
  } else if (button == Qt::RightButton) {
    ValueDragArmed = true;
  }
}

void TMainForm::ReleaseHighlight() {
  if (!CurveHighlight) return;
  CurveHighlight = false;
  for (const auto& [axis, automatic] : heldAxes_) axis->SetAutomatic(automatic);
  heldAxes_.clear();
  for (const auto& [curve, active] : keptVisibility_) {
    platform::Chart* chart = curve->ParentChart();
    if (!chart || !chart->Legend.checkBoxes) curve->Active = active;
  }
  keptVisibility_.clear();
  if (OverlaySeries) OverlaySeries->Clear();
  // The electrode marks of the highlighted reading go with it (the data editor keeps
  // its selection).
  PseudoSection2d1->MarkerSeries->Clear();
  PseudoSection2d2->MarkerSeries->Clear();
  for (platform::Chart* chart : {ObsGraphs.Chart, CalcGraphs.Chart})
    if (chart) chart->Invalidate();
}

void TMainForm::Chart1MouseUp() {
  ReleaseHighlight();
  ValueDragArmed = false;
}

void TMainForm::Chart2MouseUp() {
  ReleaseHighlight();
}

void TMainForm::ShowGraphPosition(const multigraph& graphs, QPoint position) {
  if (graphs.Series.empty()) return;
  const platform::LineSeries& first = *graphs.Series.front();
  ShowStatus(1, FormatValue(first.PixelToX(position.x()), 0, true) + " " +
                    FormatValue(first.PixelToY(position.y()), 0, true));
}

void TMainForm::DragClickedPoint(QPoint position) {
  auto* series = dynamic_cast<platform::LineSeries*>(ClickedSeries);
  // The click's index is checked against the present count, since the series may hold fewer points
  // by the time the mouse moves.
  if (!series || ClickedValueIndex < 0 || ClickedValueIndex >= series->Count()) return;
  if (ClickedRecord < 0 || ClickedRecord >= data.Sources.Length()) return;
  const double value = series->PixelToY(position.y());
  // A point whose reading cannot take the value (a zero divisor) stays where it is.
  if (!DragReceiverValue(data.Sources[ClickedRecord], ClickedReceiver, display.DataType,
                         view.ParamMode, value))
    return;
  // Reached only once the reading has taken the value, so curve and data stay in step; x is
  // written back as it was.
  series->SetXY(ClickedValueIndex, series->X(ClickedValueIndex), value);
}

void TMainForm::Chart1MouseMove(QPoint position, Qt::KeyboardModifiers modifiers) {
  LastMouseX = position.x();
  LastMouseY = position.y();
  if (ObsGraphs.Chart && ObsGraphs.Chart->Legend.visible && !ObsGraphs.Chart->hasFocus() &&
      !ObsGraphs.Chart->PlotRect().contains(position))
    ObsGraphs.Chart->setFocus();  // the legend's check boxes take the keys
  ShowGraphPosition(ObsGraphs, position);
  // Ctrl is tested on each move: letting go of it pauses the drag, and pressing it again resumes
  // while the drag is still armed.
  if (ValueDragArmed && (modifiers & Qt::ControlModifier)) DragClickedPoint(position);
}

void TMainForm::Chart2MouseMove(QPoint position) {
  if (CalcGraphs.Series.empty()) return;
  ShowGraphPosition(CalcGraphs, position);
  ValueDragArmed = false;
}

}  // namespace qv
