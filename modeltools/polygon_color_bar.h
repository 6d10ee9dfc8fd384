#pragma once

#include <optional>

// The colour bar beside the polygon chart: the value a click at a height of the bar
// picks, and the pixel row of the bar's marker for a value. Scale modes: 0 linear,
// 1 logarithmic; any other mode, equal limits and a logarithmic scale with a limit at
// or below zero give nothing (the bar cannot place a value then).
namespace qv {

// `fraction`: 0 at the bar's bottom edge, 1 at its top.
std::optional<double> ColorBarValueAt(int scaleMode, double minimum, double maximum,
                                      double fraction);

// The row of `value` on a bar from `top` to `bottom` (pixels, rows growing downward).
std::optional<int> ColorBarMarkerRow(int scaleMode, double value, double minimum, double maximum,
                                     int top, int bottom);

}  // namespace qv
