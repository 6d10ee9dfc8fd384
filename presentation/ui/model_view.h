#pragma once

#include "numeric/arrays.h"
#include "presentation/ui/main_panes.h"

// The model pane of the main window: the model section (block and smooth views) or,
// in the contour view, the contour chart fed with a node grid of the model parameter
// or of a derived quantity (relative sensitivity, model quality, DOI index); the
// electrode marks on whichever model chart shows.

namespace qv {

struct MainState;
class DerivedQuantityHost;
class ModelSectionData;
namespace platform {
class Chart;
}

// The IP display unit on the main window's charts: every value factor back to 1, then,
// in polarisability mode, IPUnitFactor on the model section and on the charts that
// show chargeabilities.
void SetIPIun(MainState& state, MainPanes& panes);

// The contour grid of the model parameter: the node grid of the shown cells
// (area-weighted, geometric in resistivity mode), or with "Alternative smooth" the
// padded cell-centred grid, smoothed with "Smooth contours". Outputs the node lists
// that go with it. False when the model has no cells.
bool ModelContourGrid(const MainState& state, const ModelSectionData& model, ararofdoubleM& grid,
                      arofdoubleM& x, arofdoubleM& z, arofdoubleM& surface);

// Brings the model pane up to date after a change of model, parameter, view or unit.
// Nothing beyond the unit before a survey exists. Returns false when the user declined
// the DOI calculation (the contour view stays as it was).
bool RefreshModelView(MainState& state, MainPanes& panes, DerivedQuantityHost& host);

// Leaves the model pane without a model, for a data set that gives none: no mesh and
// no cells in the model section, no picture in the contour view; HasModel is cleared.
void ClearModelView(MainState& state, MainPanes& panes);

// The chart of the model pane that shows: the model section in the block view, else
// the contour chart.
platform::Chart& VisibleModelChart(const MainState& state, const MainPanes& panes);

// Puts the model section's electrode series on `chart` and refills it when its point
// count differs from the electrode count: one black point per electrode at (x, model
// depth), labelled with its number from 1.
void PlaceElectrodeMarkers(const MainState& state, MainPanes& panes, platform::Chart& chart);

}  // namespace qv
