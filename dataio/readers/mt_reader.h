#pragma once

// Magnetotelluric station files (".m2d", ".mdf"): a header up to the line of periods
// (seconds, the first line of more than three numbers), then one block per station
// between "{" and "}": an optional name line, the position line (kilometres along the
// line, an unused number, optionally map X and Y in kilometres) and labelled data lines
// of one value per period. On the way the stations may be projected onto the profile,
// shifted, reviewed and dropped, and the first or last periods dropped.

#include <optional>
#include <string>

#include "dataio/import_context.h"
#include "engine/mt_station.h"

namespace qv {

struct MTFileImport {
  tstations stations;
  arofdoubleM omegas;       // 2 pi / T per period
  int polarisation = 1;     // 0 TM when a resistivity or phase label names no "te", else 1 TE
  bool modesNamed = false;  // some label holds "_te" or "_tm"
  bool effEnabled = false;  // some station holds a TM and some a TE value
  bool effTicked = false;   // enabled, and the modes were not named
};

// Reads the file and runs its questions through `host` (projection, shift, review).
// Stations outside [meshFirstX, meshLastX] are removed (when that range is empty, only
// the unticked ones). A file that cannot be used gives a message naming the file and the
// line and std::nullopt, so the stations held before stay.
std::optional<MTFileImport> ReadMTFile(const std::string& fileName, ImportContext& host,
                                       double meshFirstX, double meshLastX);

// The most periods a file may list.
inline constexpr int kMaxMTPeriods = 10000;

}  // namespace qv
