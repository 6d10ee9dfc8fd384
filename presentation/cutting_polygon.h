#pragma once

#include "numeric/arrays.h"
#include "presentation/section_outline.h"

// The cutting polygon: the part of the model section the data resolve, by the mode of
// the Cutting menu ("No cutting", "Cut by angle" with "Pseudosection bounded", "Cut by
// sensitivity", "User defined"). Points are (x, z) in re, im. Three forms:
// - the kept area, in the model frame (z down); empty when nothing is cut;
// - the mask: the kept area, then the model box enlarged by 1e-7 and the kept area's
//   first point again, every z negated (the plotting frame); filled with the even-odd
//   rule it covers the box minus the kept area;
// - the cut-off area, in the model frame; empty when nothing is cut.
// The polygons are rebuilt from the current state on every call.

namespace qv {

struct MainState;
class CuttingHost;
class ModelSectionData;

// closed false: the kept area; closed true: the mask (without a cut: the whole model
// outline with the box, which masks only the air above the ground). Empty when the
// outline is not usable, for a user line of fewer than two points, and for an empty
// sensitivity cut.
arofcomplexM Getintpol(const MainState& state, const SectionOutline& outline, CuttingHost& host,
                       bool closed);
arofcomplexM Getintpol(const MainState& state, const ModelSectionData& section, CuttingHost& host,
                       bool closed);

// The mask form, for the exports and the model files; the time-domain module asks for
// it under the second name.
arofcomplexM GetCuttingPolygon(const MainState& state, const ModelSectionData& section,
                               CuttingHost& host);
arofcomplexM GetCuttingPolygonTD(const MainState& state, const ModelSectionData& section,
                                 CuttingHost& host);

// The cut-off area (the veil of "Semitransparent").
arofcomplexM Getintpol2(const MainState& state, const SectionOutline& outline, CuttingHost& host);
arofcomplexM Getintpol2(const MainState& state, const ModelSectionData& section, CuttingHost& host);

}  // namespace qv
