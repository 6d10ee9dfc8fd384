// Marking and editing in the quality-control window: the menu commands, the mouse on
// the graphs (clicks, selectors, dragging, wheel) and the Alt selector.

#include "dataprep/ui/qc_form.h"
#include "sections/ui/pseudo_section.h"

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

// ---- Menu commands

void Tqcform::SetWeightsSelected1Click() {
  // The answer is parsed before anything is touched, so text that WeightFromText refuses ends in a
  // warning and leaves the working copy, the undo store and the graphs unchanged.
  const std::string answer = platform::InputBox("Set weights", "0..1", "1").value_or("1");
  const std::optional<double> weight = WeightFromText(answer);
  if (!weight) {
    platform::ShowMessage("The weight must be a number from 0 to 1.",
                          platform::MessageKind::Warning);
    return;
  }
  SetWeightsSelected(qc, *weight);
  PushUndo();
  DrawGraphics();
}

void Tqcform::SelectorClick(int image) {
  abcToolbarButton1->setText(image == 0 ? "Cursor" : (image == 1 ? "Circle" : "Rectangle"));
  if (image == 0) {
    // rectangleChosen_ keeps its value here, so Alt later brings back the last shape picked: after
    // "Rectangle" and then "Cursor", holding Alt shows the rectangle.
    ChartTool2->Active = false;
  } else {
    rectangleChosen_ = image == 2;
    ChartTool2->Style =
        rectangleChosen_ ? platform::CursorStyle::Rectangle : platform::CursorStyle::Circle;
    ChartTool2->Active = true;
  }
  selectorImage_ = image;
  Chart1->Invalidate();
}

void Tqcform::ErrorGatesClick(int image) {
  const char* captions[] = {"No error gates", "Reciprocity errors", "Errors as colors"};
  abcToolbarButton2->setText(captions[std::clamp(image, 0, 2)]);
  ErrorGatesImage = image;
  if (image == 2) {
    // The highest weight green, the lowest red.
    qc.ColourRangeLow = -1e10;
    qc.ColourRangeHigh = 1e10;
    for (const QcRow& r : qc.PointTable) {
      // The range is stored reversed: Low climbs to the highest weight and High sinks to the
      // lowest. Weights 0.2, 0.5 and 1 give Low 1 and High 0.2; an empty table leaves both at
      // their starting values.
      qc.ColourRangeLow = std::max(qc.ColourRangeLow, r[qccol::Weight]);
      qc.ColourRangeHigh = std::min(qc.ColourRangeHigh, r[qccol::Weight]);
    }
  } else if (ComputeReciprocityErrors) {
    // "No error gates" and "Reciprocity errors" both recompute the errors (0 .. 20 %).
    ComputeReciprocityErrors(*this);
  }
  DrawGraphics();
}

void Tqcform::ElectrodeLabels(int kind) {
  const int n = Series1->Count();
  // Labels are set by electrode index, so the strip must hold exactly one marker per electrode of
  // the data set; otherwise the call does nothing.
  if (!state_ || n != state_->data.Electrodes.Length()) return;
  if (kind == 0) {
    for (int i = 0; i < n; ++i) Series1->SetLabel(i, {});
    Series1->Marks.visible = false;
    Chart1->Invalidate();
    return;
  }
  std::vector<double> means;
  if (kind != 1) means = ElectrodeMeans(qc, n, kind == 2);
  for (int i = 0; i < n; ++i) {
    // The text stays empty for an electrode whose mean is 0, and setting it still replaces a label
    // left from an earlier choice.
    QString text;
    if (kind == 1)
      text = QString::number(i + 1);
    else if (means[static_cast<size_t>(i)] != 0.0)
      text = Q(FormatValue(means[static_cast<size_t>(i)], 0, true));
    Series1->SetLabel(i, text);
  }
  Series1->Marks.visible = true;
  Series1->Marks.angle = 90;
  Chart1->Invalidate();
}

void Tqcform::SelectElectrode(bool currentSide) {
  if (HighlightedElectrode == -1) return;
  SelectElectrodeRecords(qc, HighlightedElectrode, currentSide);
  // The picked electrode is used once. Clearing it makes a repeated call return at the first line
  // until another electrode is clicked.
  HighlightedElectrode = -1;
  RepaintChart();
}

// ---- Mouse

void Tqcform::Chart1ClickSeries(platform::ChartSeries& series, int index, QMouseEvent& event) {
  HighlightedElectrode = -1;
  singleCurve_ = false;
  const bool left = event.button() == Qt::LeftButton, right = event.button() == Qt::RightButton;
  const bool shift = event.modifiers() & Qt::ShiftModifier;
  // The electrode strip is handled first and returns, so the marking, isolating and dragging below
  // apply to curves alone.
  if (&series == Series1) {
    if (left || (right && !shift)) {
      HighlightedElectrode = index;
      Chart1->Invalidate();
    }
    if (right && !shift) PopupMenu4->popup(event.globalPosition().toPoint());
    return;
  }
  auto* curve = dynamic_cast<platform::LineSeries*>(&series);
  if (!curve) return;
  // Observed and calculated curves are matched by position, so a click on either one gives the
  // same pair index, which the code below uses for both lists.
  int pair = ObsGraphs.IndexOf(curve);
  if (pair < 0) pair = CalcGraphs.IndexOf(curve);
  if (pair < 0) return;
  const int row = RowOfPoint(*curve, index);
  const int p = qc.PlotKind;
  if ((p == qcplot::IsoPsz || p == qcplot::IsoAB || p == qcplot::IsoMN || p == qcplot::Symmetric) &&
      state_ && Series1->Count() == state_->data.Electrodes.Length() && row >= 0 &&
      row < static_cast<int>(qc.PointTable.size())) {
    const QcRow& r = qc.PointTable[static_cast<size_t>(row)];
    auto paint = [&](int column, ChartColor c) {
      // The table holds electrode indices as doubles. A value below 0 or past the strip has no
      // marker and is skipped; the colours last until Chart1MouseUp paints the strip grey again.
      const double e = r[column];
      if (e >= 0 && e < Series1->Count()) Series1->SetPointColor(static_cast<int>(e), c);
    };
    paint(qccol::A, kMarkerRed);
    paint(qccol::B, kMarkerRed);
    paint(qccol::M, kMarkerBlue);
    paint(qccol::N, kMarkerBlue);
  }
  // A hit on the line between two points does not count as a hit on a marker, so it changes no
  // mark, though the curve can still be isolated or dragged.
  const bool onMarker = !curve->HitTest(event.position()).onLine;
  if ((left || right) && !shift && onMarker && SpeedButton7->isChecked() && row >= 0) {
    SetMark(qc, row, right ? 1.0 : 0.0);
    RepaintChart();
  }
  if (left) {
    // Outside edit mode the picked curve is shown alone while the button is held. The visibility
    // of the others is saved first, because Chart1MouseUp restores it from this list.
    if (!SpeedButton15->isChecked()) {
      visibleBefore_.clear();
      for (const auto& s : ObsGraphs.Series) visibleBefore_.push_back(Visible(s));
      for (size_t i = 0; i < ObsGraphs.Series.size(); ++i)
        if (ObsGraphs.Series[i]) ObsGraphs.Series[i]->Active = static_cast<int>(i) == pair;
      // The picked curve is recorded as visible even if it was hidden, as can happen when its
      // calculated partner was clicked, so it stays on after the release.
      if (pair < static_cast<int>(visibleBefore_.size()))
        visibleBefore_[static_cast<size_t>(pair)] = true;
      singleCurve_ = true;
    } else {
      // Dragging needs an observed curve. A calculated one leaves dragCurve_ null and dragging_
      // false, so moving the mouse edits nothing.
      dragCurve_ = ObsGraphs.IndexOf(curve) >= 0 ? curve : nullptr;
      dragIndex_ = index;
      dragging_ = dragCurve_ != nullptr;
    }
    // The legend, when it cannot list every curve, shows the picked curve in its middle
    // (in edit mode the first curve).
    Chart1->UpdateLayout();
    const int rows = Chart1->LegendRowsShown();
    if (rows < Chart1->LegendItemCount()) {
      const bool known = pair < static_cast<int>(ObsGraphs.Series.size());
      const int listed = SpeedButton15->isChecked() ? 0
                         : known
                             ? Chart1->LegendIndexOf(ObsGraphs.Series[static_cast<size_t>(pair)])
                             : -1;
      // Half the visible rows are placed above the picked entry: with 10 rows shown and the curve
      // at legend position 20, the legend starts at 15.
      if (listed >= 0) Chart1->ScrollLegendTo(listed - rows / 2);
    }
    for (size_t i = 0; i < ObsGraphs.Series.size(); ++i) {
      // The draw order is the distance from the picked pair: with pair 3, curve 3 gets 0, curves 2
      // and 4 get 1, and curve 0 gets 3.
      const int key = std::abs(static_cast<int>(i) - pair);
      if (ObsGraphs.Series[i]) ObsGraphs.Series[i]->DrawOrder = key;
      if (i < CalcGraphs.Series.size() && CalcGraphs.Series[i])
        CalcGraphs.Series[i]->DrawOrder = key;
    }
    // Writing the current limits back takes the axes off automatic scaling, so hiding curves or
    // dragging a point does not rescale the graph under the mouse. Chart1MouseUp releases them
    // unless the ranges are fixed.
    for (platform::ChartAxis* axis : {&Chart1->LeftAxis(), &Chart1->BottomAxis()})
      axis->SetMinMax(axis->Minimum(), axis->Maximum());
    SyncCalculatedCurves();
  }
  if (singleCurve_ && state_ && host_) {
    const auto [s, r] = RecordOfRow(*state_, row);
    if (s >= 0) host_->ShowRecord(s, r);
  }
  Chart1->CancelMouse = true;
  // This flag also lets later mouse moves paint with the selector, see PaintSelector.
  panningOff_ = true;
}

void Tqcform::PaintSelector(const QMouseEvent& event, bool requireSelectionMode) {
  if (!ChartTool2->Active || (event.modifiers() & Qt::ShiftModifier)) return;
  // On a move event button() is empty and buttons() holds what is pressed, so both are joined to
  // serve press and move alike. With both buttons held the right one wins and points are marked.
  const Qt::MouseButtons held = event.buttons() | event.button();
  const bool left = held & Qt::LeftButton, right = held & Qt::RightButton;
  if (!left && !right) return;
  // Moves paint only in selection mode and only after a press that hit a point; a press passes
  // false and can start the run.
  if (requireSelectionMode && (!SpeedButton7->isChecked() || !panningOff_)) return;
  const QPointF centre = event.position();
  bool any = false;
  for (const auto& s : ObsGraphs.Series) {
    if (!Visible(s)) continue;
    for (int i = 0; i < s->Count(); ++i) {
      // The test is made in pixels, so the selector covers the same area on screen whatever the
      // scales of the axes.
      const QPointF pixel = s->ToPixel(s->X(i), s->Y(i));
      if (!ChartTool2->ShapeContains(centre, pixel)) continue;
      any = true;
      if (SpeedButton7->isChecked()) SetMark(qc, RowOfPoint(*s, i), right ? 1.0 : 0.0);
    }
  }
  if (!any) return;
  RepaintChart();
  Chart1->CancelMouse = true;
  panningOff_ = true;
}

void Tqcform::Chart1MouseDown(QMouseEvent& event) {
  Chart1->setFocus();
  PaintSelector(event, false);
}

void Tqcform::Chart1MouseMove(QMouseEvent& event) {
  const QPointF pos = event.position();
  if (dragging_ && SpeedButton15->isChecked() && dragCurve_ && dragIndex_ >= 0 &&
      dragIndex_ < dragCurve_->Count()) {
    const double y = Chart1->LeftAxis().PixelToValue(pos.y());
    // X is kept and only the value follows the mouse. The curve and the working copy are changed
    // together on each move, while the undo step waits for the release.
    dragCurve_->SetXY(dragIndex_, dragCurve_->X(dragIndex_), y);
    if (state_)
      SetPointValue(qc, *state_, RowOfPoint(*dragCurve_, dragIndex_), qc.DataKind, true, y);
    return;
  }
  if (event.buttons() != Qt::NoButton) PaintSelector(event, true);
  const double x = Chart1->BottomAxis().PixelToValue(pos.x());
  const double y = Chart1->LeftAxis().PixelToValue(pos.y());
  StatusPanel0->setText(Q("XY = " + FormatValue(x, 1, true) + " " + FormatValue(y, 1, true)));
}

void Tqcform::Chart1MouseUp(QMouseEvent&) {
  for (int i = 0; i < Series1->Count(); ++i) Series1->SetPointColor(i, kGrey);
  if (HighlightedElectrode != -1) Chart1->Invalidate();
  HighlightedElectrode = -1;
  // One push at the release makes the whole drag a single undo step, however many moves it took.
  if (dragging_ && SpeedButton15->isChecked()) PushUndo();
  if (singleCurve_)
    for (size_t i = 0; i < ObsGraphs.Series.size() && i < visibleBefore_.size(); ++i)
      if (ObsGraphs.Series[i]) ObsGraphs.Series[i]->Active = visibleBefore_[i];
  SyncCalculatedCurves();
  // With "Fix axes ranges" checked, the limits set by the click stay in force.
  if (!SpeedButton4->isChecked()) {
    Chart1->LeftAxis().SetAutomatic(true);
    Chart1->BottomAxis().SetAutomatic(true);
  }
  dragging_ = false;
  dragCurve_ = nullptr;
  singleCurve_ = false;
  panningOff_ = false;
  Chart1->ZoomEnabled = true;
  Chart1->Panning = platform::PanMode::Both;
  Chart1->Invalidate();
}

void Tqcform::Chart1MouseWheel(const QPointF& pixel, bool down) {
  const int where = PointInLegend(pixel);
  if (where == 0 && ChartTool2->Active) {
    // The radius changes by 2 pixels a step and stops at the limits: 11 turned down gives 9, which
    // is raised to 10.
    ChartTool2->Radius = std::clamp(ChartTool2->Radius + (down ? -2 : 2), 10, 150);
    Chart1->Invalidate();
    return;
  }
  if (where != 1) return;
  std::vector<platform::LineSeries*> listed;
  for (const auto& s : ObsGraphs.Series)
    if (s && s->ShowInLegend) listed.push_back(s);
  if (listed.empty()) return;
  if (down) {
    if (listed.back()->Active) return;
    // The visibility flags move one place along the legend, from the end backwards so that each
    // reads its neighbour's old value: on, on, off, off becomes off, on, on, off. A visible last
    // curve stops the move, since its flag would be lost.
    for (size_t i = listed.size() - 1; i > 0; --i) listed[i]->Active = listed[i - 1]->Active;
    listed.front()->Active = false;
  } else {
    if (listed.front()->Active) return;
    // The mirror case runs forwards for the same reason: off, on, on, off becomes on, on, off,
    // off.
    for (size_t i = 0; i + 1 < listed.size(); ++i) listed[i]->Active = listed[i + 1]->Active;
    listed.back()->Active = false;
  }
  // The legend's scroll bar follows the run of visible curves.
  Chart1->ScrollLegendTo(Chart1->Legend.firstItem + (down ? 1 : -1));
  SyncCalculatedCurves();
}

bool Tqcform::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Chart1 && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    Chart1MouseWheel(wheel->position(), wheel->angleDelta().y() < 0);
    return true;
  }
  // The sections take the wheel for the selector size only while the chart's own selector is
  // active; otherwise the event goes on to the default handling.
  if ((watched == PseudoSection2d1 || watched == PseudoSection2d2) &&
      event->type() == QEvent::Wheel && ChartTool2->Active) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    PseudoSectionMouseWheel(watched == PseudoSection2d1 ? 0 : 1, wheel->angleDelta().y() < 0);
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void Tqcform::keyPressEvent(QKeyEvent* event) {
  // altSelector_ keeps key repeats from switching the selector on again, and a shape already
  // chosen on the toolbar needs no temporary one.
  if ((event->modifiers() & Qt::AltModifier) && !altSelector_ && selectorImage_ == 0) {
    ChartTool2->Style =
        rectangleChosen_ ? platform::CursorStyle::Rectangle : platform::CursorStyle::Circle;
    ChartTool2->Active = true;
    altSelector_ = true;
    Chart1->Invalidate();
  }
  QDialog::keyPressEvent(event);
}

void Tqcform::keyReleaseEvent(QKeyEvent* event) {
  if (altSelector_) {
    // If a shape was chosen on the toolbar while Alt was held, selectorImage_ is no longer 0 and
    // the selector stays on.
    if (selectorImage_ == 0) ChartTool2->Active = false;
    altSelector_ = false;
    Chart1->Invalidate();
  }
  QDialog::keyReleaseEvent(event);
}

}  // namespace qv
