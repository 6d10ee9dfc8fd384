#pragma once

#include <string>

#include "engine/tem/tem_records.h"
#include "engine/tem/tem_tables.h"

// The source and receiver geometry of a sounding configuration turned into what the 1D
// kernel sums over: straight source segments in their own frames, Gauss points along the
// segments and over the receivers, every source-to-receiver offset with the index of its
// length in the shared distance list, the flags of the kernel rows each distance needs,
// and the loop-to-loop filters.
namespace qv::tem {

// |(b.x - a.x)(c.y - a.y) - (a.x - c.x)(a.y - b.y)| / 2.
double TEMTriangleArea(complex a, complex b, complex c);

// The index of the first entry within a relative 1e-13 of value; appended when none.
int FindOrAddDistance(arofdoubleM& list, double value);
// The index of the first equal entry; appended when none.
int FindOrAddIndex(arofintM& list, int value);

// The checked vertex counts of an item of the configuration: an empty text when the
// source and the receiver points suit their kinds, else the reason (naming the station).
std::string TEMCheckItemGeometry(const multireceiver& config, int item,
                                 const std::string& stationName);

// Sets SourceSize and ReceiverSize of every item: the loop area or wire length of the
// source, the loop area or line length of the receiver (1 for point kinds). An item
// whose points do not suit its kinds keeps the sizes 1.
void TEMSourceSizes(multireceiver& config);

// The whole preparation of a configuration: item geometry, need flags, Hankel rows of
// the new distances, loop filters. Returns an empty text on success; otherwise the
// reason, naming the station, and neither the configuration nor the tables changed.
// Segments of zero length are left out; a receiver point on a source point or on a wire
// end (an offset shorter than kTEMShortestOffset) is refused.
inline constexpr double kTEMShortestOffset = 1e-6;  // m
std::string TEMPrepareGeometry(TEMTables& tables, multireceiver& config, bool timeDomain,
                               const std::string& stationName);

// Finds or builds the loop filter of an item whose source is a wire or a loop and whose
// receiver a loop or a vertical point (UsesLoopFilter false for every other pair). The
// item's geometry must have been prepared.
void TEMLoopFilter(TEMTables& tables, multireceiver& config, int item);

}  // namespace qv::tem
