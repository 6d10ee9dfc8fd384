/*
 * Converts between a height on the bar and a value, in both directions, on a linear or logarithmic
 * scale. Both functions first ask Placeable, which guards the divisions and logarithms below.
 */
#include "modeltools/polygon_color_bar.h"

#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

bool Placeable(int mode, double lo, double hi) {
  if (!std::isfinite(lo) || !std::isfinite(hi) || lo == hi) return false;
  if (mode == 0) return true;
  return mode == 1 && lo > 0 && hi > 0;
}

}  // namespace

std::optional<double> ColorBarValueAt(int mode, double lo, double hi, double f) {
  if (!Placeable(mode, lo, hi) || !std::isfinite(f)) return std::nullopt;
  // Halfway up a logarithmic bar from 1 to 100 the value is 1 * 100^0.5 = 10; a linear bar gives
  // 50.5.
  const double v = mode == 0 ? lo + (hi - lo) * f : lo * std::pow(hi / lo, f);
  if (!std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<int> ColorBarMarkerRow(int mode, double v, double lo, double hi, int top,
                                     int bottom) {
  if (!Placeable(mode, lo, hi) || !std::isfinite(v)) return std::nullopt;
  if (mode == 1 && !(v > 0)) return std::nullopt;
  const double height = std::abs(bottom - top);
  const double t = mode == 0 ? (v - lo) / (hi - lo) : std::log(v / lo) / std::log(hi / lo);
  const double offset = std::nearbyint(t * height);
  // Far outside the bar there is no row to mark (and no integer to hold it).
  if (!std::isfinite(offset) || std::abs(offset) > 1e6) return std::nullopt;
  // For value 10 on that logarithmic bar with top 0 and bottom 200, t is 0.5, the offset 100 and
  // the row 100.
  return bottom - static_cast<int>(offset);
}

}  // namespace qv
