#pragma once

#include <memory>

// What the 3D sections viewer takes from the rest of the program for its view tools: the
// aerial map behind its plan (zone dialog and map service) and the survey information
// table of its print preview.

namespace qv {

class MapBackground;
class TMainForm;
class Tsect3dfrm;

// Sets the viewer's map and information hooks. `map` is the viewer plan's map layer,
// made here on first use (or anew when the viewer's plan is another chart).
void LinkViewerTools(TMainForm& form, Tsect3dfrm& viewer, std::unique_ptr<MapBackground>& map);

}  // namespace qv
