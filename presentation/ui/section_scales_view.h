#pragma once

#include <string>

#include "presentation/ui/main_panes.h"

// The stored scales of the main window's views (MainState::scales): each combination of
// parameter, data type and view keeps its own vertical axis and colour scale. A switch
// stores the scales of what is shown before anything changes and restores those of the
// new view afterwards.

namespace qv {

struct MainState;
namespace platform {
class Chart;
class ChartSeries;
}  // namespace platform

// The default scales at start: the contour and model colour scales of both
// parameters, the pseudosection and graph axes, the data colour scales; then the axes
// and series styles kept in the settings file `settingsFile`.
void InitDefaultSectionScales(MainState& state, MainPanes& panes, const std::string& settingsFile);

// Saves the scales of what is shown into the slots of the current parameter and data
// type (only reads the charts).
void StoreSectionScales(MainState& state, MainPanes& panes);
// Puts the scales of the current parameter, data type and views on the charts.
void RestoreSectionScales(MainState& state, MainPanes& panes);
// The model pane of a new model of a new data set: the stored colour scale of the
// current parameter with the colour limits the data preparation gave it, and automatic
// limits in the contour view, whatever the previous data set or parameter showed.
void RestoreNewModelScales(MainState& state, MainPanes& panes);

// The twin data pane takes the source pane's axes, levels and colour scale, so that
// both panes show one scale (without levels while the lower pane shows misfits or
// weights).
void CopyPseudoSectionSettings(MainState& state, MainPanes& panes, TPseudoSection2d& source,
                               TPseudoSection2d& twin);
// The pane whose settings changed passes them to the other one.
void TwinSectionChanged(MainState& state, MainPanes& panes, TPseudoSection2d& sender);

// The four axes of a chart from the settings file, section name + "_axes", keys
// "left", "right", "top", "bottom"; each made automatic afterwards. A missing or
// unreadable key keeps the axis.
void LoadChartAxes(platform::Chart& chart, const std::string& settingsFile,
                   const std::string& name);
// The style of a series from the settings file, section name + "_serie", key "ser_" and
// the series' object name.
void LoadSeriesStyle(platform::ChartSeries& series, const std::string& settingsFile,
                     const std::string& name);

}  // namespace qv
