/*
 * Converts cone widths between stored values and window text, checking both texts before either
 * width is changed.
 */
#include "mainwindow/tdem_cone.h"

#include <cmath>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Compared with the number as typed, before scaling: in per cent it admits fractions up to 100.
constexpr double kLargestWidth = 10000.0;

bool ReadWidth(std::string_view text, double& width) {
  const double v = StrToValue(text);
  if (v == NoValue || !std::isfinite(v) || v > kLargestWidth) return false;
  width = v;
  return true;
}

}  // namespace

std::string ConeWidthText(double width, bool inMeters) {
  return ValueToText(inMeters ? width : width * 100.0, 8);
}

bool TakeConeWidths(std::string_view top, std::string_view bottom, bool inMeters, TdemCone& cone) {
  cone.inMeters = inMeters;
  double t = 0.0, b = 0.0;
  if (!ReadWidth(top, t) || !ReadWidth(bottom, b)) return false;
  const double scale = inMeters ? 1.0 : 0.01;
  cone.top = t * scale;
  cone.bottom = b * scale;
  return true;
}

}  // namespace qv
