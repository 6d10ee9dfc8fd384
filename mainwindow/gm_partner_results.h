#pragma once

#include "numeric/arrays.h"

// The gravity and magnetic store between the working state and the calculation object
// of a cross-gradient inversion with a gravity or magnetic partner.
namespace qv {

struct MainState;
class ResForwardInvers;

// The store's points with an observed value of the partner's kind: the partner's data
// rows. 0 for any other partner.
int GMPartnerDatumCount(const MainState& state, int partner);
// The partner's model grid into the kept joint grids: density (kind 2) or susceptibility (3).
void TakeGMPartnerGrid(MainState& state, const ararofdoubleM& grid, int kind);
// The calculated values of the run's points with data back into the store's points, where
// the points handed over are still the store's.
void TakeGMPartnerResults(MainState& state, const ResForwardInvers& calc);

}  // namespace qv
