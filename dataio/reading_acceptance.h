#pragma once

#include <string>
#include <string_view>

#include "dataio/raw_import.h"

// Whether a reading read from a file enters the data set: it needs a current and a
// potential electrode and a value an instrument can give. Every reader's readings pass
// this one rule, so a negative or impossible value is treated alike whatever the file.
//
// The sign that counts is the apparent resistivity's: ρa = K R already carries the sign
// of the geometric factor K, so a negative one is a reading no geometry explains. A
// reading given by its resistance alone may be negative where the factor of its
// electrodes is negative (M and N given in the other order): it keeps its sign, and data
// preparation exchanges M and N. Resistances of a file whose resistances carry their sign
// ("sres") are not judged by sign.

namespace qv {

// No ground has an apparent resistivity above this (ohm m): a larger value is a
// logger's overflow or a unit slip, not a measurement.
inline constexpr double LargestApparentResistivity = 1e12;

// No survey places an electrode farther than this from its origin (m), in x, y or z: a
// larger coordinate is a damaged field, and the distances, factors and pseudo-depths
// built on it would overflow or mean nothing.
inline constexpr double LargestCoordinate = 1e8;

enum class ReadingVerdict {
  Kept,
  Dropped,             // no current or potential electrode, or a value of 0
  UnexplainedSign,     // negative where no geometric factor explains it
  ImpossibleValue,     // not finite, or |ρa| (given, or K R) above the limit
  ImpossiblePosition,  // an electrode coordinate not finite or beyond LargestCoordinate
};

// The signed geometric factor 2π / (1/AM - 1/AN - 1/BM + 1/BN) of the row's electrodes
// (columns as in rawcol; distances in x, y and z, a missing or remote electrode taken as
// far away); NaN when two electrodes coincide or the sum vanishes.
double RowGeometricFactor(const arofdoubleM& row);

// Judges a filled row: first the coordinates of its electrodes (a remote one by its
// real position), then its values against the factor of those coordinates. A kept row
// with a negative apparent resistivity beside its resistance (only with
// `signedResistance`) has the apparent resistivity made positive.
ReadingVerdict JudgeReading(arofdoubleM& row, bool signedResistance);

// Counts a reading left out for a reason the user is told about.
void CountLeftOut(LeftOutReadings& counts, ReadingVerdict verdict);

// What was left out, for the user: "1 reading with a bad electrode position, 2 negative
// readings"; empty when nothing was.
std::string LeftOutText(const LeftOutReadings& left);

// True for a field that spells a number no double holds: "inf", "nan", "1e999".
bool IsNonFiniteNumberText(std::string_view field);

}  // namespace qv
