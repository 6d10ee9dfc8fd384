/*
 * Generates rounded contour levels, counts values into bins around them and spreads level colours
 * over palette ticks. The functions share no state; each works only on its arguments.
 */
#include "sections/contour_level_editing.h"

#include <algorithm>
#include <cmath>

namespace qv {
namespace {

// round(v / 10^e) · 10^e, halves to even; for negative e through 10^-e, which is exact,
// so that 0.5 stays 0.5 and not 0.5000000000000001.
double RoundToPower(double v, int e) {
  if (e >= 0) {
    const double p = std::pow(10.0, e);
    return std::nearbyint(v / p) * p;
  }
  const double p = std::pow(10.0, -e);
  return std::nearbyint(v * p) / p;
}

void PaletteFromColors(const arofintM& colors, TGradPalette& palette) {
  const int n = colors.Length();
  if (n == 0) return;
  palette.TickColors = colors.Clone();
  palette.TickPositions = arofdoubleM(n);
  // Positions run from 0 to 100: three colours land at 0, 50 and 100, a single one at 0.
  for (int i = 0; i < n; ++i) palette.TickPositions[i] = n > 1 ? i * 100.0 / (n - 1) : 0.0;
}

}  // namespace

bool AutomaticLevels(arofdoubleM& levels, double min, double max, bool logarithmic) {
  if (!(min < max) || max == NoValue || !std::isfinite(min) || !std::isfinite(max)) return false;
  if (logarithmic && !(min > 0)) return false;
  const int n = levels.Length();
  if (n == 0) return false;
  if (n == 1) {
    levels[0] = min;
    return true;
  }
  arofdoubleM u(n);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / (n - 1);
    u[i] = logarithmic ? std::exp(std::log(min) + (std::log(max) - std::log(min)) * t)
                       : min + (max - min) * t;
  }
  // Spacing is taken from the unrounded u, so rounding one level does not affect the next. From 0
  // to 10 in five levels, u is 0, 2.5, 5, 7.5, 10 and the power is 0, giving 0, 2, 5, 8, 10.
  for (int i = 0; i < n; ++i) {
    levels[i] = u[i];
    if (u[i] == 0) continue;  // already as short as it gets
    const double spacing = i < n - 1 ? u[i + 1] - u[i] : u[i] - u[i - 1];
    const double e = std::floor(std::min(std::log10(std::fabs(u[i])), std::log10(spacing)));
    if (std::isfinite(e)) levels[i] = RoundToPower(u[i], static_cast<int>(e));
  }
  // Works upwards on the changed levels: -10, -3, 3, 10 becomes -10, 0, 3, 10, and 3 stays because
  // the level before it is now 0.
  for (int i = 1; i < n - 1; ++i)
    if (levels[i - 1] < 0 && levels[i + 1] > 0) levels[i] = 0;
  return true;
}

arofintM BuildLevelHistogram(const arofdoubleM& levels, const arofdoubleM& values,
                             bool logarithmic) {
  const int n = levels.Length();
  if (n < 2) return {};
  const bool inLog =
      logarithmic && std::all_of(levels.begin(), levels.end(), [](double v) { return v > 0; });
  arofdoubleM e(n + 2);
  for (int i = 0; i < n; ++i) e[i + 1] = inLog ? std::log(levels[i]) : levels[i];
  // Levels 10 and 20 extend to 0 and 30, which makes 15 bins of width 2.
  e[0] = e[1] - (e[2] - e[1]);
  e[n + 1] = e[n] + (e[n] - e[n - 1]);
  const int bins = 5 * (n + 1);
  arofdoubleM edges(bins + 1);
  for (int i = 0; i <= n; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double edge = e[i] + j / 5.0 * (e[i + 1] - e[i]);
      edges[5 * i + j] = inLog ? std::exp(edge) : edge;
    }
  // The outer edges are replaced so that values far outside the levels still fall into the first
  // or last bin.
  edges[0] = -1e30;
  edges[bins] = 1e30;
  arofintM counts(bins);
  for (double v : values) {
    if (v == NoValue || !std::isfinite(v)) continue;
    // The first match wins, so a value on a shared edge counts once, in the lower bin: with levels
    // 10 and 20, the value 12 goes to the bin from 10 to 12.
    for (int j = 0; j < bins; ++j)
      if (edges[j] <= v && v <= edges[j + 1]) {
        ++counts[j];
        break;
      }
  }
  return counts;
}

void RebuildPalettes(const arofintM& intervalColors, const arofintM& isolineColors,
                     TGradPalette& imagePalette, TGradPalette& isolinePalette) {
  PaletteFromColors(intervalColors, imagePalette);
  PaletteFromColors(isolineColors, isolinePalette);
}

}  // namespace qv
