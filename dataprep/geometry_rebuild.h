#pragma once

namespace qv {

struct MainState;
class DataEditHost;

// After electrodes moved (reverse, scale, topography, remote electrodes): the data set
// rebuilt on the new geometry with its readings kept, the geometry and the model marked
// changed and the section's electrode markers cleared; the caller redraws.
void RebuildGeometryOnly(MainState& st, DataEditHost& host);

}  // namespace qv
