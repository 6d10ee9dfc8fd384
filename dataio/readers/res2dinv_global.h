#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dataio/readers/reader_log.h"
#include "dataio/readers/res2dinv_keyword.h"
#include "numeric/arrays.h"

// The global-coordinate table of a Res2dInv file: map coordinates at distances along
// the line, used as the line's place on the map or, when the user wants it, as the
// electrodes' own coordinates.

namespace qv::res2dinv {

struct GlobalUse {
  std::vector<GlobalPoint> table;  // one point per local distance, ascending
  bool geocoord = false;           // the points become the line's map position
  bool electrodes = false;         // every electrode is written with its X and Y
  std::int32_t utmZone = 0;        // of the last point converted from degrees; 0 for none
};

// Decides what the scanned table serves for: a table in degrees is converted to UTM when
// the user agrees (in batch mode without asking); two points place the line, three or
// more may give the electrodes' coordinates when the user wants (never in batch mode).
GlobalUse DecideGlobalUse(const std::vector<GlobalPoint>& scanned, bool batch, ReaderLog& log,
                          const std::string& label);

// The map point (X in re, Y in im) at a local distance: linear between the table's
// points, along the first or last segment outside them.
complex GlobalPosition(const std::vector<GlobalPoint>& table, double local);

}  // namespace qv::res2dinv
