// The view switches of the main window (pseudosection or graphs, contour or block
// view), their menu states, and the summary plots.

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QStackedWidget>

#include "mainwindow/query_dialog.h"
#include "mainwindow/ui/boundary_menus.h"
#include "mainwindow/ui/element_toolbox_link.h"
#include "mainwindow/ui/main_form.h"
#include "platform/messages.h"
#include "mainwindow/ui/main_form_hosts.h"
#include "mainwindow/ui/model_export_menus.h"
#include "mainwindow/ui/window_registry.h"
#include "modeltools/ui/information_form.h"
#include "modeltools/ui/polygon_chart.h"
#include "platform/chart/axis_text.h"
#include "presentation/exports/model_surfer.h"
#include "presentation/ui/model_view.h"
#include "presentation/ui/summary_plots.h"
#include "sections/ui/model_section.h"
#include "sections/ui/pseudo_section.h"

namespace qv {

// Switches the data panes between pseudosections and graphs and the model pane between contour and
// block view, and keeps the menu marks in step with the view and display fields. A switch stores
// the scales of the view being left, changes the selecting field, brings the matching handlers or
// chart into place, restores the scales and redraws. That order matters because the later steps
// read the new field. Mouse handlers are cleared or replaced when the data view changes, so that
// those of one view do not act in the other. The summary plots share one window, equipped with
// callbacks before each use.
void TMainForm::BindDataViewEvents() {
  Pseudosection1->setEnabled(true);
  IsoSource1->setEnabled(true);
  IsoPP1->setEnabled(true);
  const bool graphs = view.DataPlotType == 1;
  for (TPseudoSection2d* pane : {PseudoSection2d1, PseudoSection2d2}) {
    if (graphs) {
      // The curves take the mouse; no colour bar, no point refresh, no read-out.
      pane->OnZoom = nullptr;
      pane->OnUndoZoom = nullptr;
      pane->OnScroll = nullptr;
      pane->OnAfterDraw = nullptr;
      pane->OnCursorMove = nullptr;
    } else {
      // Gives the pane back the handlers that the graphs branch cleared; the form's read-out is
      // then added on top.
      pane->BindOwnEvents();
      pane->OnCursorMove = [this](TPseudoSection2d& section) { psmm(section); };
      pane->Legend.visible = false;
    }
    pane->OnMenuCommand = [this](TPseudoSection2d& section) { TwinSectionChanged(section); };
  }
  if (!graphs) BindSectionClicks();
  if (graphs) {
    PseudoSection2d1->OnMouseMove = [this](QMouseEvent& e) {
      Chart1MouseMove(e.position().toPoint(), e.modifiers());
    };
    PseudoSection2d1->OnMouseDown = [this](QMouseEvent& e) { PseudoSection2d1MouseDown(e); };
    PseudoSection2d1->OnMouseUp = [this](QMouseEvent&) { Chart1MouseUp(); };
    PseudoSection2d1->OnClickSeries = [this](platform::ChartSeries& s, int i, QMouseEvent& e) {
      Chart1ClickSeries(s, i, e.button(), e.modifiers());
    };
    PseudoSection2d2->OnMouseMove = [this](QMouseEvent& e) {
      Chart2MouseMove(e.position().toPoint());
    };
    // The second graph has no use for a mouse press, and clearing the handler removes one that the
    // pseudosection view may have left.
    PseudoSection2d2->OnMouseDown = nullptr;
    PseudoSection2d2->OnMouseUp = [this](QMouseEvent&) { Chart2MouseUp(); };
    PseudoSection2d2->OnClickSeries = [this](platform::ChartSeries& s, int i, QMouseEvent& e) {
      Chart2ClickSeries(s, i, e.button(), e.modifiers());
    };
    PseudoSection2d1->Legend.visible = ObsGraphs.LegendVisible;
    PseudoSection2d2->Legend.visible = CalcGraphs.LegendVisible;
  }
  // The counterpart of StoreSectionScales in SwitchDataPlot.
  RestoreSectionScales();
}

void TMainForm::ShowModelViewChart() {
  // In polygon modelling the polygon chart stays in front of the mesh views it covers.
  if (PolygonChartVisible && PolygonChart1) {
    ModelPane->setCurrentWidget(PolygonChart1);
    return;
  }
  // ModelType 1 brings the block section to the front, any other value the contour pane.
  ModelPane->setCurrentWidget(display.ModelType == 1 ? static_cast<QWidget*>(TModelSection2d1)
                                                     : static_cast<QWidget*>(PseudoSection2d3));
}

// Has to be called after ModelType has changed, as the new value names the target: with 0 the
// settings go from the block section to the contour pane. Called earlier, it would copy the wrong
// way and overwrite the settings of the chart on screen.
void TMainForm::CopyModelViewSettings() {
  // From the chart that was shown to the one shown now.
  const bool toContour = display.ModelType == 0;
  platform::Chart& from = toContour ? static_cast<platform::Chart&>(*TModelSection2d1)
                                    : static_cast<platform::Chart&>(*PseudoSection2d3);
  platform::Chart& to = toContour ? static_cast<platform::Chart&>(*PseudoSection2d3)
                                  : static_cast<platform::Chart&>(*TModelSection2d1);
  to.MarginLeft = from.MarginLeft;
  to.MarginTop = from.MarginTop;
  to.MarginRight = from.MarginRight;
  to.MarginBottom = from.MarginBottom;
  // Axis settings travel through their text form, so what reaches the other chart is what
  // AxisToText writes out.
  for (platform::AxisPosition position :
       {platform::AxisPosition::Left, platform::AxisPosition::Top, platform::AxisPosition::Right,
        platform::AxisPosition::Bottom})
    platform::AxisFromText(to.Axis(position), platform::AxisToText(from.Axis(position)));
  // The same font has a different name in each chart: the block section keeps it for the colour
  // bar, the contour pane for its labels.
  if (toContour)
    PseudoSection2d3->LabelFont = TModelSection2d1->ColorBarFont;
  else
    TModelSection2d1->ColorBarFont = PseudoSection2d3->LabelFont;
  to.Invalidate();
}

// Sets the menu states from the view and display fields, so it can be called after any change and
// also runs when the Display menu opens.
void TMainForm::UpdateDataMenuChecks() {
  const bool pseudo = view.DataPlotType == 0;
  Pseudo1->menuAction()->setEnabled(pseudo);
  Graphs1->menuAction()->setEnabled(!pseudo);
  Contoursection1->setChecked(display.ModelType == 0);
  Blocksection1->setChecked(display.ModelType == 1);
  Resistivity1->setChecked(display.ParameterType == 0);
  // ModelQuantityKind counts only while ParameterType is 1. With ParameterType 0 resistivity is
  // marked whatever the kind; with 1 and kind 2 only the DOI index is.
  Sensitivity1->setChecked(display.ParameterType == 1 && view.ModelQuantityKind == 0);
  Quality1->setChecked(display.ParameterType == 1 && view.ModelQuantityKind == 1);
  DOIindex1->setChecked(display.ParameterType == 1 && view.ModelQuantityKind == 2);
  for (QAction* item : {Resistivity1, Sensitivity1, Quality1, DOIindex1, Smoothcontours1})
    item->setEnabled(display.ModelType == 0);
  Smoothcontours1->setChecked(display.Smoothcontours1);
  Alternativesmooth1->setChecked(display.Alternativesmooth1);
  // The isolines of the other parameter lie over the contour view only.
  const bool together = raw.HasIP && display.ModelType == 0;
  Displaytwoparameters1->setEnabled(together);
  // This changes the setting, not just the mark: after a visit to the block view the overlay stays
  // off until it is chosen again.
  if (!together) display.Displaytwoparameters1 = false;
  Displaytwoparameters1->setChecked(display.Displaytwoparameters1);
  Apparentresistivity1->setChecked(display.DataType == 0);
  Resistanse1->setChecked(display.DataType == 1);
  Calculateddata1->setChecked(display.AddDataType == 0);
  Datamisfit1->setChecked(display.AddDataType == 1);
  Dataweights1->setChecked(display.AddDataType == 2);
  Pseudosection1->setChecked(pseudo);
  Graphicsplot1->setChecked(!pseudo);
  IsoPsZ1->setChecked(view.GraphicsType == 0);
  IsoSource1->setChecked(view.GraphicsType == 1);
  IsoPP1->setChecked(view.GraphicsType == 2);
  PsZ1->setChecked(display.PsZAxis == 0);
  Spacing1->setChecked(display.PsZAxis == 1);
}

// ---- The data view

void TMainForm::SwitchDataPlot(int plotType) {
  // Choosing the current view again must not rebind and redraw everything.
  if (view.DataPlotType == plotType) return;
  // Stored while DataPlotType still names the old view; BindDataViewEvents then reads the new
  // value and restores the scales for it.
  StoreSectionScales();
  view.DataPlotType = plotType;
  BindDataViewEvents();
  ShowModelViewChart();
  SetIPIun(*this, Panes);
  DrawData(true);
  DrawData(false);
  UpdateDataMenuChecks();
}

void TMainForm::Pseudosection1Click() {
  SwitchDataPlot(0);
}

void TMainForm::Graphicsplot1Click() {
  SwitchDataPlot(1);
}

void TMainForm::IsoPP1Click() {
  if (view.GraphicsType == 2) return;
  view.GraphicsType = 2;
  // The choice is kept in either view, but pseudosections do not depend on it, so a redraw is
  // needed only when graphs are shown.
  if (view.DataPlotType == 1) {
    DrawData(false);
    DrawData(true);
  }
}

void TMainForm::Display1Click() {
  UpdateDataMenuChecks();
  Displayevery1->setText(QString::fromStdString(LocalText("IDS_514", "Display every ") +
                                                std::to_string(view.DisplayEveryN) +
                                                LocalText("IDS_515", " point")));
}

void TMainForm::Displayevery1Click() {
  // The dialog edits a copy, so cancelling leaves the setting untouched.
  std::int32_t every = view.DisplayEveryN;
  if (!AskNumber("Display every", "N",
                 "If pseudosection has a lot of points you can reduce amount to plot", 30, 1,
                 every))
    return;
  // Limits the step once more before the drawing uses it: 0 would become 1 and 45 would become 30.
  view.DisplayEveryN = std::clamp(every, 1, 30);
  // Both panes are marked for rebuilding before either is drawn, since the set of plotted points
  // changes and not just their look.
  display.PseudoSectionRebuild = {true, true};
  DrawData(true);
  DrawData(false);
}

// ---- The model view

void TMainForm::ShowModelView(int modelType) {
  // Expects the caller to have stored the section scales already. The field is set first because
  // the chart choice, the direction of the copied settings and the refresh all depend on it.
  display.ModelType = modelType;
  if (modelType == 1) display.ParameterType = 0;
  ShowModelViewChart();
  CopyModelViewSettings();
  RestoreSectionScales();
  RefreshModelView();
  Drawc();
  BoundaryMenus1->ChangeBModelmode();
  AttachElementToolbox(*this);
}

void TMainForm::Contoursection1Click() {
  // The contour view has no second mode, so a repeated choice ends here, unlike in
  // Blocksection1Click.
  if (!flags.SurveyReady || display.ModelType == 0) return;
  StoreSectionScales();
  ShowModelView(0);
}

void TMainForm::Blocksection1Click() {
  if (!flags.SurveyReady) return;
  StoreSectionScales();
  TModelSection2d1->SmoothMode = false;
  // The smooth section is also ModelType 1. Coming from it, only the smooth mode has to go, so the
  // view is refreshed without switching charts.
  if (display.ModelType == 1) {
    RefreshModelView();
    return;
  }
  ShowModelView(1);
}

void TMainForm::Smoothcontours1Click() {
  display.Smoothcontours1 = !display.Smoothcontours1;
  RefreshModelView();
}

void TMainForm::Alternativesmooth1Click() {
  display.Alternativesmooth1 = !display.Alternativesmooth1;
  RefreshModelView();
}

void TMainForm::Displaytwoparameters1Click() {
  display.Displaytwoparameters1 = !display.Displaytwoparameters1;
  Displaytwoparameters1->setChecked(display.Displaytwoparameters1);
  // Switched off, the overlay and its labels go with the refresh.
  RefreshModelView();
}

// ---- Summary plots

Tripifrm& TMainForm::SummaryWindow() {
  // The registered window is preferred. Failing that, the form makes one on first use and keeps
  // it, so the returned reference stays valid between calls.
  if (auto* window = qobject_cast<Tripifrm*>(ProgramWindow("Tripifrm"))) return *window;
  if (!ownSummaryWindow_) ownSummaryWindow_ = std::make_unique<Tripifrm>();
  return *ownSummaryWindow_;
}

bool TMainForm::ResistivityIP(int mode) {
  Tripifrm& window = SummaryWindow();
  // The callbacks are set on every call, since SummaryWindow may return a different window than
  // the time before.
  window.PrintPreview = [this](Tripifrm& w) {
    if (auto* preview = qobject_cast<Tinfofrm*>(ProgramWindow("Tinfofrm")))
      preview->PreviewSectionAndChart(&w, *w.PseudoSection2d1, *w.PseudoSection2d2);
  };
  window.Surfer.WriteBlanking = [this](const std::string& path) {
    return ModelExportMenus1->SaveCuttingBln(path);
  };
  window.Surfer.GridSize = [this] {
    // LastColumn and LastRow are indices counted from zero, so one is added to get a number: a
    // LastColumn of 59 means 60 columns.
    return std::pair<int, int>(SurferModelColumns(TModelSection2d1->LastColumn + 1),
                               SurferModelRows(TModelSection2d1->LastRow + 1));
  };
  // A pointer, so the window works on the form's stored path itself and not on a copy.
  window.Surfer.ScripterPath = &services.ScripterPath;
  window.Surfer.AskScripterPath = [this] {
    // With no question installed the answer is an empty path.
    return TModelExportMenus::AskScripterPath ? TModelExportMenus::AskScripterPath(*this)
                                              : std::string();
  };
  return qv::ResistivityIP(mode, *this, *TModelSection2d1, *hosts_, window);
}

void TMainForm::ResistivityIP1Click() {
  ResistivityIP(summarymode::ResistivityIP);
}

void TMainForm::ResistivityMF1Click() {
  ResistivityIP(summarymode::MetalFactor);
}

void TMainForm::Monitoringsummary1Click() {
  // Of the three summary commands only this one reports a false result, because its plot needs
  // models that an ordinary survey does not have.
  if (!ResistivityIP(summarymode::Monitoring))
    platform::ShowMessage(
        "The monitoring summary needs a time-lapse series with the models of its first and "
        "last channels: open a series and invert it (Time lapse/domain) first.");
}

void TMainForm::Drawsect(const ararofdoubleM& grid, int kind, TPseudoSection2d& chart) {
  qv::Drawsect(grid, kind, chart, *this, *TModelSection2d1, *hosts_);
}

void TMainForm::RepaintModelViews() {
  // update() only schedules a repaint of what the charts already hold; changed model values or
  // settings need RefreshModelView instead.
  TModelSection2d1->update();
  PseudoSection2d3->update();
}

}  // namespace qv
