#pragma once

#include <vector>

#include "numeric/arrays.h"

// GPS fixes taken along a survey line: collected per reading, converted to map
// coordinates and interpolated at electrode positions.

namespace qv {

// One fix: latitude and longitude in degrees until converted, easting and northing in
// metres afterwards; the position along the line where it was taken.
struct GeoPoint {
  double first = 0.0;
  double second = 0.0;
  double position = 0.0;
};

// Appends the fix unless a listed fix was taken within the tolerance of its position.
void AddUniqueGeoPoint(std::vector<GeoPoint>& points, double tolerance, double latitude,
                       double longitude, double position);

// Sorts by position, ascending (fixes at one position keep their order).
void SortGeoPoints(std::vector<GeoPoint>& points);

// The map point (easting in re, northing in im) at a position of converted fixes
// sorted by position: (0, 0) without fixes, the fix itself for one; otherwise linear
// between the two fixes around the position and along the line through the first
// (last) two fixes before (beyond) them.
complex InterpolateGeoTrack(const std::vector<GeoPoint>& points, double position);

// A value in degrees and decimal minutes (ddmm.mmm) as decimal degrees.
double DegreesMinutesToDegrees(double value);

}  // namespace qv
