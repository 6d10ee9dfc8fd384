#pragma once

#include "mainwindow/project_codec.h"
#include "state/other_methods.h"

// The records of the other methods' stores in the project file, field by field in the
// file's order. `synthetic` (save mode 1, model with calculated data) writes the
// calculated values in the places of the observed ones.

namespace qv {

// Least reals one record of each kind takes in the file: a count above the rest of the
// file divided by this is impossible.
inline constexpr std::size_t kGravityPointReals = 36;
inline constexpr std::size_t kSPPointReals = 9;
inline constexpr std::size_t kMTStationReals = 23;
inline constexpr std::size_t kRefractionReals = 4;
inline constexpr std::size_t kTEMStationReals = 18;

void WriteGravityPoint(RealWriter& out, const obs& p, bool synthetic);
obs ReadGravityPoint(RealReader& in);

void WriteSPPoint(RealWriter& out, const sppoint& p, bool synthetic);
sppoint ReadSPPoint(RealReader& in);

void WriteMTStation(RealWriter& out, const MTStation& s, bool synthetic);
// Files before 133 have no tipper: the station gets (no value, no value) pairs and
// weights 1.0, as many as it has calculated first-mode values.
MTStation ReadMTStation(RealReader& in, int version);

void WriteRefractionRecord(RealWriter& out, const aasource& r, bool synthetic);
aasource ReadRefractionRecord(RealReader& in, int version);

// The station's fields and their order: project_method_records.cpp.
void WriteTEMStation(RealWriter& out, const tem::StationData& s, bool synthetic);
tem::StationData ReadTEMStation(RealReader& in, int version);

}  // namespace qv
