/*
 * Turns the engine's stations and frequencies into plot points and a misfit for one data type and
 * polarisation, and supplies the matching captions. MTSectionPoints walks the station and
 * frequency pairs, reads the observed and calculated value of each pair it keeps through Value,
 * and gathers points and misfit in one pass. NoValue marks a gap throughout and is tested before
 * any arithmetic.
 */
#include "methods/mt_section.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv {
namespace {

constexpr double kPi = 3.14159265358979323846;

double At(const arofdoubleM& a, int j) {
  return j < a.Length() ? a[j] : NoValue;
}

double TipperModulus(const arofcomplexM& t, int j) {
  // Both parts are needed; a modulus from one alone would be too small.
  if (j >= t.Length() || t[j].re == NoValue || t[j].im == NoValue) return NoValue;
  return std::hypot(t[j].re, t[j].im);
}

// The value of `type` for the polarisation; calculated apparent resistivities carry the
// static shift of their mode (TM for the combined one).
double Value(const MTForwardInvers2d& e, int i, int j, bool calculated, int type, int mode) {
  const tstation& s = e.stations[i];
  if (type == kMTTipper)
    return TipperModulus(calculated ? s.tipperCalculated : s.tipperObserved, j);
  double v = NoValue;
  if (mode == kMTModeD) {
    // The combined value needs the observed apparent resistivity of both modes.
    if (type == kMTAppRes &&
        (At(s.rhoObserved[0], j) == NoValue || At(s.rhoObserved[1], j) == NoValue))
      return NoValue;
    v = e.AppResPhase(i, j, type == kMTPhase, calculated);
  } else if (type == kMTAppRes) {
    v = At(calculated ? s.rhoCalculated[mode] : s.rhoObserved[mode], j);
  } else {
    v = At(calculated ? s.phaseCalculated[mode] : s.phaseObserved[mode], j);
  }
  if (calculated && type == kMTAppRes && v != NoValue) {
    // The logarithm below needs a positive value. The shift is logarithmic, so it multiplies v by
    // exp(staticShift).
    if (!(v > 0)) return NoValue;
    v = std::exp(std::log(v) + s.staticShift[mode == kMTModeD ? 0 : mode]);
  }
  return v;
}

}  // namespace

int MTThinningStep(int n) {
  // 4000 values give a step of 2, 8000 a step of 3, since 8000 / 3999 is just above 2.
  return n <= kMTSectionDrawAll ? 1 : static_cast<int>(std::ceil(n / 3999.0));
}

MTSectionValues MTSectionPoints(const MTForwardInvers2d& e, bool observed, int type, int mode) {
  MTSectionValues out;
  const int ns = e.stations.Length(), nf = e.omegas.Length();
  const int k = MTThinningStep(ns * nf);
  int running = 0;
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < nf; ++j) {
      // Counts pairs with and without data alike; a step of 2 keeps the 2nd, 4th and so on.
      // Skipped pairs are left out of the misfit too.
      if (++running % k != 0) continue;
      const double obs = Value(e, i, j, false, type, mode);
      const double calc = Value(e, i, j, true, type, mode);
      const double v = observed ? obs : calc;
      if (v != NoValue && (observed || obs != NoValue) && e.omegas[j] > 0)
        out.points.push_back({e.stations[i].x, 2 * kPi / e.omegas[j], v});
      if (obs != NoValue && calc != NoValue) {
        // Relative to the larger of the two: 100 observed and 80 calculated add 20 / 100 = 0.2.
        // The small term avoids 0 / 0.
        out.misfitSum += std::fabs(calc - obs) / (std::max(std::fabs(calc), std::fabs(obs)) + 1e-7);
        ++out.misfitCount;
      }
    }
  return out;
}

std::string MTSectionTitle(bool observed, int type) {
  // Indexed by type, so the order has to follow kMTAppRes, kMTPhase, kMTTipper.
  static const char* const kinds[] = {"apparent resistivity", "phase", "tipper"};
  return std::string(observed ? "Observed " : "Calculated ") + kinds[type] + " data";
}

std::string MTColorBarTitle(int type) {
  if (type == kMTAppRes) return "<font name=symbol>r<font name=arial size=-3>a";
  if (type == kMTPhase) return "<font name=symbol>f";
  return "<font name=arial>T";
}

std::string MTWindowCaption(const MTSectionValues& values) {
  return "MT data, error=" + FormatValue(values.MisfitPercent(), 0, true);
}

}  // namespace qv
