#pragma once

#include <QPointF>
#include <functional>

#include "presentation/ui/main_panes.h"

// Picking on the data panes: a record and its four electrodes highlighted on the data
// panes and on the model section, and the weights of the observed records edited with
// the mouse in the graphs view.

namespace qv {

struct MainState;
namespace platform {
class LineSeries;
}

// Opens the decay curve of a record (source, receiver); none: nothing opens.
using DecayCurveOpener = std::function<void(int source, int receiver)>;

// The record behind a point of a curve, from the point's "TMPINT" value: source,
// receiver and flat number; false and -1 for each when no record has that number.
bool FindRecordOfPoint(const MainState& state, const platform::LineSeries& curve, int index,
                       int& source, int& receiver, int& flat);

// Highlights a record in the graphs view (ShowRecordGraph) or the pseudosection view
// (ShowRecordGraphAt); each does nothing in the other view or for an invalid record.
// On each data pane that shows (upper with data, lower with a model) the electrode
// marks are replaced by the record's A and B ("c1", "c2", red) and M and N ("p1", "p2",
// blue) at the top (graphs) or the bottom (pseudosection) of the vertical range, and
// the record's own point in lime; then the model section's electrodes are coloured.
void ShowRecordGraph(const MainState& state, MainPanes& panes, int source, int receiver,
                     bool withDecay, const DecayCurveOpener& openDecay = {});
void ShowRecordGraphAt(const MainState& state, MainPanes& panes, int source, int receiver,
                       bool withDecay, const DecayCurveOpener& openDecay = {});

// The model section's electrode marks black, the record's A and B red, M and N blue.
void MarkRecordElectrodes(const MainState& state, MainPanes& panes, int source, int receiver);

// Weight editing at a click on the observed graphs (pixel position): every point of an
// active observed curve within `radius` pixels; the left button lowers its record's
// weight one step, the right button raises it; with Ctrl the left button takes the
// record out of use. Returns how many records changed.
int EditWeightsAt(MainState& state, MainPanes& panes, const QPointF& pixel, double radius,
                  bool leftButton, bool ctrl);

}  // namespace qv
