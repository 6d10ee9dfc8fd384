#pragma once

#include <cstdint>
#include <vector>

#include "dataio/raw_import.h"
#include "engine/survey_records.h"

// The electrode list of the data set: every distinct electrode position of the raw
// table once, ordered by x and then by depth, and the search that maps a position of a
// record back to its electrode.

namespace qv {

// Two positions are one electrode when x and depth differ by less than this.
inline constexpr double ElectrodeTolerance = 0.00001;

// The first electrode found in four passes over the list in index order: (1) a remote
// electrode whose x and depth lie within the tolerance of (x, z) and whose y differs
// from y by less than 0.5; (2) the same with the along-surface position in place of x;
// (3) an ordinary electrode whose x and depth lie within the tolerance; (4) the same
// with the along-surface position. -1 when none.
int FindElectrode(const elecarray& electrodes, double x, double z, double tolerance, double y);

// FindElectrode for one electrode slot of a reading: an ordinary slot tries the
// ordinary passes first, so that a remote electrode and an ordinary one at the same
// place each keep their own readings.
int FindSlotElectrode(const elecarray& electrodes, double x, double z, double tolerance, double y,
                      bool remoteSlot);

// Bit k set: slot k (C1, C2, P1, P2) of the row was stored as a remote electrode.
using RemoteSlotMask = std::uint8_t;

// Builds the electrode list from the rows of the cleaned raw table. When a remote-column
// mark is set, the remote electrodes move to their real x (kind 911), and so do the
// remote x values of the rows; `remoteSlots` then tells, per row, which slots they were.
elecarray BuildElectrodeList(RawImport& raw, std::vector<RemoteSlotMask>& remoteSlots);

}  // namespace qv
