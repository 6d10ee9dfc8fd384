#pragma once

// The main window's MT commands without the window: taking an imported station file
// into the MT store, the checks of the "MT data" menu's inversion switches, which
// follow the data present, and the two MT weights.

#include <string>
#include <string_view>

#include "dataio/readers/mt_reader.h"
#include "state/other_methods.h"

namespace qv {

// The import replaces the store's stations and frequencies (the second MT object's lists
// share them), its mode, and the "Eff inversion" switch: enabled when both modes hold
// values, ticked (and on) when the file named no mode.
void TakeMTImport(MTStore& mt, bool& effInversion, const MTFileImport& import);

// Observed values present in some station, looked for at as many frequencies as the
// station's TM apparent-resistivity array holds.
bool HoldsTMValues(const MTStore& mt);
bool HoldsTEValues(const MTStore& mt);
bool HoldsTipperValues(const MTStore& mt);

// "TM inversion", "TE inversion": toggled with data of the mode, else unchecked; when it
// goes on, "Eff inversion" loses its check (the switch itself stays).
void ToggleTMInversion(MTStore& mt);
void ToggleTEInversion(MTStore& mt);
// "Eff inversion": toggled with data of both modes (then both modes are checked when it
// goes on), else off.
void ToggleEffInversion(MTStore& mt, bool& effInversion);
// "Tipper inversion": toggled with tipper and TE data, else unchecked.
void ToggleTipperInversion(MTStore& mt);

// "Set weight of MT": the text the input box shows, and the answer taken (the first
// number the common weight, the second the apparent-resistivity weight, each when given).
std::string MTWeightsText(const MTStore& mt);
void TakeMTWeights(MTStore& mt, std::string_view answer);

// The MT window's polarisation for the data: 2 ("D") with "Eff inversion", else the
// store's mode.
int MTWindowMode(const MTStore& mt, bool effInversion);

}  // namespace qv
