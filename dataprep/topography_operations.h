#pragma once

#include "numeric/arrays.h"

// The operations of the "Topography" menu: one central ApplyTopography gives the
// electrodes new horizontal positions and surface elevations, rebuilds the topography
// line from them, moves the model mesh with the electrodes and rebuilds the data set;
// the menu handlers pick its mode. The electrodes' along-surface positions are the keys
// of the rows exchanged with the editors and never change here.

namespace qv {

struct MainState;
class DataEditHost;
struct RasterImage;
class ModelSectionData;

namespace topomode {
inline constexpr int Import = 0;    // "Import topography"
inline constexpr int Edit = 1;      // "Edit topography"
inline constexpr int Remove = 2;    // "Remove topography"
inline constexpr int Restore = 3;   // "Restore topography"
inline constexpr int Smooth = 6;    // "Smooth topo"
inline constexpr int Graphic = 77;  // "Graphic editor"
}  // namespace topomode

// The operation of one mode. Rows whose elevations climb more than their distance
// along the ground (with "Fixed X" off), or that lack an elevation, stop it with
// "Incorrect topography point - " and the row number, changing nothing. A cancelled
// dialog changes nothing but still redraws.
void ApplyTopography(MainState& state, DataEditHost& host, int mode);

// "Edit topography": mode 1, then GeoCoords from the editor's geographic columns when
// they are shown and filled at both ends.
void EditTopography(MainState& state, DataEditHost& host);

// "Set by mouse": the mouse topography mode is raised and the host's line drawing
// starts; its closing click calls FinishTopographyByMouse. A host that cannot draw ends
// the command as a cancelled edit.
void SetTopographyByMouse(MainState& state, DataEditHost& host);

// A closed mouse-drawn line (x, z in the model frame, z down): with at least 3 points
// its heights become the editor's elevations ("Fixed X" on) and "Edit topography" runs.
// Nothing happens unless the mouse topography mode is up.
void FinishTopographyByMouse(MainState& state, DataEditHost& host, const arofcomplexM& line);

// The background picture bent to the surface of the section: each pixel column moves
// down by the surface's drop below the top there. (x0, z0) and (x1, z1) are the
// picture's corners in section units, z1 already raised by the relief. A placement
// without height, or one that would need an unreasonably tall picture, gives the
// picture unchanged.
RasterImage inserttopography(const RasterImage& picture, const ModelSectionData& section, double x0,
                             double x1, double z0, double z1);

// The small handlers: "Topo coefficient", "Strike", "Shift line", "X factor". Text that
// is no number (or out of bounds) changes nothing.
void SetTopoCoefficient(MainState& state, DataEditHost& host);
void SetStrikeAngle(MainState& state, DataEditHost& host);
void ShiftLine(MainState& state, DataEditHost& host);
void ScaleLine(MainState& state, DataEditHost& host);

}  // namespace qv
