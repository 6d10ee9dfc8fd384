#pragma once

#include "numeric/arrays.h"

// "Delete unchecked" of the channel table: the channels whose tick is off leave the
// channel list, every receiver's four per-channel arrays and the raw table's channel
// columns, so that a later rebuild of the data set reads the kept channels under their
// own names.

namespace qv {

struct MainState;

// `keep` holds one tick per channel in channel order; channels without a tick (a list
// shorter than the channel list) are kept. Returns how many channels were removed.
int RemoveUnselectedChannels(MainState& state, const arofboolM& keep);

}  // namespace qv
