/*
 * Turns the readings into two point series over the geometric factor, coloured by position along
 * the line. BuildResistancePlot goes over the sources twice: the first pass finds the extent of
 * the positions, the second scales each position to a colour index and adds the points. A reading
 * can appear in one series and be missing from the other.
 */
#include "presentation/resistance_plot.h"

#include <algorithm>
#include <cmath>

#include "numeric/interpolation.h"

namespace qv {

namespace {

constexpr int kRed = 0x0000FF, kYellow = 0x00FFFF, kBlue = 0xFF0000;

bool Plottable(double v) {
  return v != NoValue && std::isfinite(v) && v > 0.0;
}

// The value of receiver r of an array that may be shorter than the receiver list.
double At(const arofdoubleM& values, int r) {
  return r < values.Length() ? values[r] : NoValue;
}

}  // namespace

arofintM ResistancePlotColors() {
  return InterpolateColors(100, arofintM{kRed, kYellow, kBlue}, 2);
}

ResistancePlot BuildResistancePlot(const Asource& sources) {
  ResistancePlot plot;
  double lo = 1e10, hi = -1e10;
  for (const source& s : sources)
    for (int r = 0; r < std::min(ReceiverCount(s), s.receivers.Length()); ++r) {
      lo = std::min(lo, s.receivers[r].pseudoX);
      hi = std::max(hi, s.receivers[r].pseudoX);
    }
  const arofintM colors = ResistancePlotColors();
  for (const source& s : sources)
    for (int r = 0; r < std::min(ReceiverCount(s), s.receivers.Length()); ++r) {
      const grpar& g = s.receivers[r];
      // Stays 1 when all positions coincide; otherwise the first position maps to 1 and the last
      // to 1 + 97 = 98.
      int index = 1;
      if (hi > lo)
        index = static_cast<int>(std::nearbyint(1.0 + 97.0 * (g.pseudoX - lo) / (hi - lo)));
      index = std::clamp(index, 0, colors.Length() - 1);
      if (!Plottable(g.geomFactor)) continue;
      const double obs = At(s.resObs, r), calc = At(s.dvCalc, r);
      if (Plottable(obs)) plot.observed.push_back({g.geomFactor, obs, index, colors[index]});
      if (Plottable(calc)) plot.calculated.push_back({g.geomFactor, calc, index, colors[index]});
    }
  return plot;
}

}  // namespace qv
