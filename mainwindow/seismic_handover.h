#pragma once

// The seismic first-arrival table between the working state and the calculation
// object of a joint inversion with the refraction partner.
#include "numeric/arrays.h"

namespace qv {

struct MainState;
class ResForwardInvers;

// The shots of the state's first-arrival table (positions, depths, observed times)
// into calc.jointRows.SRTSources.
void HandOverSeismicShots(const MainState& state, ResForwardInvers& calc);
// After a run: each pick's calculated time back into the table (where the shot and its
// receiver count still match) and the line of the deepest rays into the cut state.
void TakeSeismicResults(MainState& state, const ResForwardInvers& calc);

// The automatic 1D velocity profile of the picks, one velocity (m/ms) per depth interval
// of `depthNodes`; empty when the picks do not give one.
arofdoubleM SeismicVelocityProfile(const MainState& state, const arofdoubleM& depthNodes);
// The velocities the seismic partner of a joint inversion starts from, on `columns` x
// `rows` cells ([column][row]): with "Gradient auto" the picks' profile row by row, else
// (or without a profile) the gradient from `top` in the first row to `bottom` in the last.
ararofdoubleM SeismicStartVelocities(const MainState& state, const arofdoubleM& depthNodes,
                                     int columns, int rows, double top, double bottom);

}  // namespace qv
