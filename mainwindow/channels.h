#pragma once

#include <string>
#include <vector>

#include "numeric/arrays.h"

// The active data channel of time-lapse and IP data: the entries of the channel box,
// loading one channel's values into the working values of the records, and storing
// them back.

namespace qv {

struct MainState;
class ModelSectionData;

// The channel box as the window shows it: its entries, the selected one (-1 none) and
// whether it and the "Time lapse/domain" menu are shown.
struct ChannelCombo {
  std::vector<std::string> items;
  int position = -1;
  bool visible = false;
  bool menuVisible = false;
};

// Brings the box up to date with the channel list. Without a selection the entries and
// ChannelIndex are built anew, and channels without a name are named ("res.data 1",
// "IPI chn 1", "chargeability", "Mod chn 1", "Pha chn 1"). Frequency-amplitude channels
// and channels of an unknown kind get no entry.
void FillChannelCombo(MainState& state, ChannelCombo& combo);

// The channel number of box entry `position`: -1 without entries or for a negative
// position, the first entry's channel past the end.
int ChannelIndexAt(const MainState& state, int position);

// Whether channel n can be loaded into or stored from the working values in the
// current parameter mode.
bool ChannelFitsMode(const MainState& state, int n);

// Loads channel n into every receiver's working values (a phase becomes the working
// value -tan(phase) * 100) and completes the other member of each pair through the
// geometric factor. The channel's model becomes the section's model when its size
// fits; otherwise the model is filled with the start value of the active parameter,
// unless "Next from previous" or "Time lapse inversion" keep it. False, and nothing
// changed, when the channel cannot be loaded.
bool LoadChannel(MainState& state, ModelSectionData& section, int n);

// The reverse: the working values go back into channel n (a working value w of a phase
// channel as -atan(w / 100) in degrees), with a copy of the section's model. False, and
// nothing changed, when the channel cannot be stored or no receiver holds a value.
bool StoreChannel(MainState& state, const ModelSectionData& section, int n);

}  // namespace qv
