#pragma once

#include "presentation/ui/main_panes.h"

// The two data panes of the main window: the upper pane shows the observed data, the
// lower pane the calculated data, the misfit or the weights, each as a pseudosection
// or as graphs (or, for a borehole survey, as resistance against geometric factor).

namespace qv {

struct MainState;
namespace platform {
class ChartSeries;
}

// Refills the upper (observed) or the lower pane from the data set: nothing for the
// upper pane without data, nothing for the lower pane without a model. keepCurves
// leaves the curves of the graphs view as they are (weight editing refills their
// points only).
void DrawData(MainState& state, MainPanes& panes, bool observed, bool keepCurves = false);

// Prepares the lower pane for a redraw (with data and a model, not in a borehole
// survey): the upper pane's vertical range, and its colour range and levels while the
// lower pane shows calculated data; misfits and weights on a linear scale, weights
// from 0 to 100.
void SyncCalculatedSection(MainState& state, MainPanes& panes);

// Moves a series to the end of its chart's list, so that it is drawn over the others.
void BringSeriesToFront(platform::ChartSeries& series);

}  // namespace qv
