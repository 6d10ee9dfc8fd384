#pragma once

#include "engine/res_forward_invers.h"
#include "tdip/res_forward_invers_td.h"

// The resistivity engine's set-up of the current data set, carried over into the
// time-domain object before a full-waveform calculation: its mesh, electrodes,
// wavenumbers, cell parameters and flatness filter, the inversion settings it holds and
// one time-domain record per record of its data set. Everything is copied, so that the
// time-domain object never writes into the engine's arrays.
namespace qv {

// calc has built its mesh, wavenumbers, cell map and flatness filter for the data set.
void TakeOverResistivitySetup(const ResForwardInvers& calc, ResForwardInversTD& td);

}  // namespace qv
