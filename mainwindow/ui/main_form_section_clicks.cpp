// Clicks on the sections of the main window and the wheel over the data panes: a
// click on a data point picks its reading (the next of coincident ones while the data
// editor is open), Ctrl+click shows the sounding curve there, Alt+click on an electrode
// of the model section switches the weights of its readings, and Alt+wheel sizes the
// cursor of the observed pane.

#include <QLineEdit>
#include <QMouseEvent>

#include "mainwindow/ui/data_editor_link.h"
#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/sounding_plot_window.h"
#include "mainwindow/ui/tool_window_placement.h"
#include "modeltools/ui/borehole_chart.h"
#include "platform/chart/cursor_tool.h"
#include "platform/chart/line_series.h"
#include "presentation/section_clicks.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

namespace {

// The pane's two point series: the data points, and the marks of the picked reading
// drawn over them (a second click at a point lands on its mark).
platform::LineSeries* PanePoints(TPseudoSection2d& pane, platform::ChartSeries& series) {
  if (&series != pane.PointSeries && &series != pane.MarkerSeries) return nullptr;
  return static_cast<platform::LineSeries*>(&series);
}

}  // namespace

void TMainForm::BindSectionClicks() {
  PseudoSection2d1->OnClickSeries = [this](platform::ChartSeries& s, int i, QMouseEvent& e) {
    PseudoSection2d1ClickSeries(s, i, e);
  };
  PseudoSection2d2->OnClickSeries = [this](platform::ChartSeries& s, int i, QMouseEvent& e) {
    PseudoSection2d2ClickSeries(s, i, e);
  };
  TModelSection2d1->OnClickSeries = [this](platform::ChartSeries& s, int i, QMouseEvent& e) {
    TModelSection2d1ClickSeries(s, i, e);
  };
}

void TMainForm::PseudoSection2d1ClickSeries(platform::ChartSeries& series, int index,
                                            QMouseEvent& event) {
  if (event.modifiers() & Qt::ShiftModifier) return;
  platform::LineSeries* points = PanePoints(*PseudoSection2d1, series);
  if (!points || index < 0 || index >= points->Count()) return;
  const double x = points->X(index), y = points->Y(index);
  PickClickedReading(x, y);
  if (event.modifiers() & Qt::ControlModifier) ShowSoundingCurve(x);
}

void TMainForm::PseudoSection2d2ClickSeries(platform::ChartSeries& series, int index,
                                            QMouseEvent&) {
  platform::LineSeries* points = PanePoints(*PseudoSection2d2, series);
  if (!points || index < 0 || index >= points->Count()) return;
  PickClickedReading(points->X(index), points->Y(index));
}

void TMainForm::PickClickedReading(double x, double y) {
  TEditForm* editor = DataEditorLink::Of(*this).Editor();
  const bool editorShown = editor && editor->isVisible();
  std::function<int(int)> rowOf;
  int currentRow = -1;
  if (editorShown) {
    rowOf = [editor](int flat) { return editor->RowOfRecord(flat); };
    currentRow = editor->AdvStringGrid1->currentIndex().row();
  }
  PickedReading picked;
  if (!PickReadingAt(*this, TModelSection2d1->XNodes, TModelSection2d1->SurfaceDepth, x, y, rowOf,
                     currentRow, picked))
    return;
  if (editorShown && picked.editorRow >= 0 && picked.editorRow != currentRow)
    editor->AdvStringGrid1->selectRow(picked.editorRow);
  ClickedRecord = picked.source;
  ClickedReceiver = picked.receiver;
  ShowRecordGraph(picked.source, picked.receiver, false);
  ShowRecordGraphAt(picked.source, picked.receiver, false);
}

void TMainForm::ShowSoundingCurve(double x) {
  if (!vesfrm) vesfrm = new Tvesfrm(this);
  vesfrm->Chart1->LeftAxis().Logarithmic = view.ParamMode == 0;
  const double window = SoundingWindowWidth(vesfrm->Edit1->text().toStdString());
  vesfrm->SoundingX = x;
  for (platform::LineSeries* series : vesfrm->Series) series->Clear();
  const SoundingCurve curve = CollectSoundingCurve(*this, x, window);
  for (const auto& [spacing, value] : curve.observed) vesfrm->Series[0]->AddXY(spacing, value);
  for (const auto& [spacing, value] : curve.calculated)
    if (value != NoValue) vesfrm->Series[1]->AddXY(spacing, value);
  vesfrm->PickedReadings = curve.pairs;
  vesfrm->State = this;
  vesfrm->Section = TModelSection2d1;
  vesfrm->RefreshModelView = [this] { RefreshModelView(); };
  vesfrm->RedrawBoreholes = [this] {
    BoreholeObjects().Rebuild(kept.Boreholes);  // the column may be new or of a new kind
    Drawc();
  };
  if (vesfrm->isVisible()) vesfrm->FormShow();  // a new sounding in the open window
  vesfrm->Chart1->Invalidate();
  PlaceBelowMenus(*vesfrm, *this);
  vesfrm->show();
}

void TMainForm::TModelSection2d1ClickSeries(platform::ChartSeries& series, int index,
                                            QMouseEvent& event) {
  if (!(event.modifiers() & Qt::AltModifier)) return;
  const auto& marks = *TModelSection2d1->ElectrodeSeries;
  if (&series != &marks || index < 0 || index >= marks.Count()) return;
  const Qt::MouseButtons held = event.buttons() | event.button();
  const int changed = SwitchElectrodeWeights(*this, marks.X(index), marks.Y(index),
                                             held & Qt::LeftButton, held & Qt::RightButton);
  // The section neither zooms nor pans on this click.
  TModelSection2d1->CancelMouse = true;
  if (changed >= 0) DrawData(true);
}

bool TMainForm::FormMouseWheel(QPoint globalPosition, bool up, Qt::KeyboardModifiers modifiers) {
  TPseudoSection2d& pane = *PseudoSection2d1;
  const QPoint at = pane.mapFromGlobal(globalPosition);
  if (!pane.isVisible() || !pane.rect().contains(at)) return false;
  if (!pane.PlotRect().contains(at) || !(modifiers & Qt::AltModifier)) return false;
  const int size = ObservedCursor->Size > 0 ? ObservedCursor->Size : 10;
  ObservedCursor->Size = WheelCursorSize(size, up);
  pane.update();
  return true;
}

}  // namespace qv
