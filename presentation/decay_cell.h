#pragma once

#include <utility>
#include <vector>

// The small decay curve the data editor draws in place of an IP record's value: the
// channel values against the channel times, stretched over the cell.
namespace qv {

struct CellRect {
  int left = 0;
  int bottom = 0;
  int width = 0;
  int height = 0;
};

// The pixels of the polyline through the (time, value) pairs; none for fewer than two
// pairs. Pairs whose times or values are all equal have no scale: a flat line across
// the middle of the cell.
std::vector<std::pair<int, int>> DecayCellPolyline(
    const std::vector<std::pair<double, double>>& pairs, const CellRect& cell);

}  // namespace qv
