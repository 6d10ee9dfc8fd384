// The curve plotters of the data graphs: their defaults and settings, "Graphics setup"
// from the menu, and their texts in the project. The state's copy of the texts follows
// the plotters: after the settings are read, after every setup and after a project.

#include <QAction>
#include <QMenu>

#include "mainwindow/ui/main_form.h"
#include "mainwindow/ui/menu_tracking.h"

namespace qv {

namespace {

constexpr const char* kObservedPlotterKey = "Quarvelin_mg_o";
constexpr const char* kCalculatedPlotterKey = "Quarvelin_mg_t";

void KeepTexts(const multigraph& plotter, CurvePlotterTexts& texts) {
  texts.Params = plotter.ParamsToText();
  texts.Styles = {plotter.SeriesStyle, plotter.DefaultSeriesStyle};
}

// A project's texts replace the plotter's where they can be read; a style that does not
// apply (an older or damaged project) leaves the plotter's own.
void ApplyTexts(const CurvePlotterTexts& texts, multigraph& plotter) {
  plotter.ParamsFromText(texts.Params);
  if (multigraph::StyleApplies(texts.Styles[0])) plotter.SeriesStyle = texts.Styles[0];
  if (multigraph::StyleApplies(texts.Styles[1])) plotter.DefaultSeriesStyle = texts.Styles[1];
}

}  // namespace

void TMainForm::CreateCurvePlotters() {
  CalcGraphs.Chart = PseudoSection2d2;
  ObsGraphs.Chart = PseudoSection2d1;
  CalcGraphs.SetDefaults();
  ObsGraphs.SetDefaults();
  // The state the project keeps follows every change of the setup.
  CalcGraphs.OnSetupClosed = [this] { KeepCurvePlotters(); };
  ObsGraphs.OnSetupClosed = [this] { KeepCurvePlotters(); };
}

void TMainForm::LoadCurvePlotterSettings() {
  CalcGraphs.LoadSettings(kCalculatedPlotterKey);
  ObsGraphs.LoadSettings(kObservedPlotterKey);
  KeepCurvePlotters();
}

void TMainForm::SaveCurvePlotterSettings() {
  CalcGraphs.SaveSettings(kCalculatedPlotterKey);
  ObsGraphs.SaveSettings(kObservedPlotterKey);
}

void TMainForm::KeepCurvePlotters() {
  KeepTexts(ObsGraphs, kept.display.ObsGraphs);
  KeepTexts(CalcGraphs, kept.display.CalcGraphs);
}

void TMainForm::ApplyProjectCurvePlotters() {
  ApplyTexts(kept.display.ObsGraphs, ObsGraphs);
  ApplyTexts(kept.display.CalcGraphs, CalcGraphs);
  KeepCurvePlotters();
}

void TMainForm::AddCurvePlotterItems(QMenu* menu) {
  menu->addSeparator();
  Graphicssetup1 = AddItem(menu, "Graphicssetup1", "Observed graphics");
  Calculategraphics1 = AddItem(menu, "Calculategraphics1", "Calculated graphics");
  connect(Graphicssetup1, &QAction::triggered, this, [this] { Graphicssetup1Click(); });
  connect(Calculategraphics1, &QAction::triggered, this, [this] { Calculategraphics1Click(); });
}

void TMainForm::Graphicssetup1Click() {
  ObsGraphs.ShowSetup();
}

void TMainForm::Calculategraphics1Click() {
  CalcGraphs.ShowSetup();
}

}  // namespace qv
