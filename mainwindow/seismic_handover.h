#pragma once

// The seismic first-arrival table between the working state and the calculation
// object of a joint inversion with the refraction partner.
namespace qv {

struct MainState;
class ResForwardInvers;

// The shots of the state's first-arrival table (positions, depths, observed times)
// into calc.jointRows.SRTSources.
void HandOverSeismicShots(const MainState& state, ResForwardInvers& calc);
// After a run: each pick's calculated time back into the table (where the shot and its
// receiver count still match) and the line of the deepest rays into the cut state.
void TakeSeismicResults(MainState& state, const ResForwardInvers& calc);

}  // namespace qv
