#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/number_text.h"

// The data misfit the program and both engines show of a run: the mean, in percent, of
// every fitted datum's misfit relative to the larger of its observed and calculated value.
// The runs in the program and in the engines measure the same way, so that the figures
// of one task compare.
namespace qv {

// |o - c| / max(|o|, |c|, 1e-8): two zeros give 0.
inline double RelativeMisfit(double observed, double calculated) {
  return std::abs(observed - calculated) /
         std::max({std::abs(observed), std::abs(calculated), 1e-8});
}

// The same, halved where the two differ in sign (the full-waveform misfits).
inline double SignHalvedRelativeMisfit(double observed, double calculated) {
  return RelativeMisfit(observed, calculated) * (observed * calculated > 0.0 ? 1.0 : 0.5);
}

// The figure of a status text: "misfit 3.2 %", "misfit *" without a value (NoValue).
inline std::string MisfitFigure(double percent) {
  const std::string value = FormatValue(percent, 1, true);
  return "misfit " + value + (value == "*" ? "" : " %");
}

}  // namespace qv
