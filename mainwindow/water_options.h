#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numeric/arrays.h"

// The commands of the "Underwater options" group: the water level, a tide correction of
// the whole line and the water resistivity profile along the line. The level and the
// tide change only the geometry: the data set is refreshed on it and the model stays.

namespace qv {

struct MainState;
class DataEditHost;

// "water level": asks the level; an unchanged answer, or one that is no number, does
// nothing. The electrodes floating on the water move with its surface (a first level
// moves none: there was no surface to float on), then the geometry is rebuilt.
void Waterlevel1Click(MainState& state, DataEditHost& host);

// "tide correction": asks a shift; "0", or no number, does nothing. The topography and
// the water level (when there is one) move by it, then the geometry is rebuilt.
void tidecorrection1Click(MainState& state, DataEditHost& host);

// The common end of both: the data set refreshed on the moved geometry with the model
// kept, the geometry and the model marked changed, the model view redrawn.
void RebuildWaterGeometry(MainState& state, DataEditHost& host);

// A water resistivity profile: (distance, resistivity) pairs, sorted by distance with
// equal distances kept in file order. `error` names the file and the reason when it
// could not be read (then `pairs` is empty and nothing may change).
struct WaterProfile {
  arofcomplexM pairs;
  std::string error;
};

// The largest profile file read; a line of a profile takes a few tens of bytes.
inline constexpr std::uintmax_t MaxWaterProfileBytes = 64u << 20;

// The pairs of a profile text: every line with at least two numbers (blanks and tabs
// between them, a comma read as the point) whose second is above 0; lines with a number
// that is not finite (NaN, infinity, overflow) or the no-value mark are passed over, as
// are all others.
arofcomplexM ParseWaterProfile(std::string_view text);
WaterProfile ReadWaterProfile(const std::string& fileName);

// "load res profile" with the chosen file: a profile without pairs empties the profile;
// otherwise it becomes the profile, its geometric mean the water resistivity, and the
// water resistivity is no longer inverted. A file that cannot be read changes nothing
// and is reported. Returns whether the file was read.
bool LoadWaterProfile(MainState& state, const std::string& fileName);

}  // namespace qv
