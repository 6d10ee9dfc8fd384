/*
 * Converts TEM settings between dialog text and stored numbers, and rates how far calculated TEM
 * values lie from observed ones. Each entry function parses first and writes only when the parse
 * succeeds, so a rejected text leaves the setting alone.
 */
#include "methods/tem_commands.h"

#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"

namespace qv::tem {

std::string TEMConeText(const TEMConeSettings& cone, double width) {
  return FormatValue(cone.TEMConeInMeters ? width : width * 100, 0, true);
}

bool ApplyTEMConeEntry(TEMConeSettings& cone, const std::string& top, const std::string& bottom,
                       bool meters) {
  const double t = StrToValue(top, 1, 10000, true);
  const double b = StrToValue(bottom, 1, 10000, true);
  if (t == NoValue || b == NoValue) return false;
  cone.TEMConeInMeters = meters;
  // The range was checked on the number as typed; a percent is stored as a fraction, so 50 becomes
  // 0.5.
  cone.TEMConeTop = meters ? t : t / 100;
  cone.TEMConeBottom = meters ? b : b / 100;
  return true;
}

bool ApplyTEMDataFactorEntry(double& factor, const std::string& text) {
  const double v = StrToValue(text, 0.001, 1000, true);
  if (v == NoValue) return false;
  factor = v;
  return true;
}

bool ApplyTEMWeightEntry(double& weight, const std::string& text) {
  const double v = StrToValue(text);
  if (v == NoValue) return false;
  weight = v;
  return true;
}

double TEMPlotMisfit(const TEMData& data, int& pairs) {
  pairs = 0;
  double sum = 0;
  for (const StationData& st : data.TEMProfile.TEMStations) {
    if (st.ObservedValues[1].IsEmpty() || st.CalculatedValues[1].IsEmpty()) continue;
    const arofdoubleM& obs = st.ObservedValues[1][0];
    const arofdoubleM& calc = st.CalculatedValues[1][0];
    for (int k = 0; k < obs.Length() && k < calc.Length(); ++k) {
      if (obs[k] == NoValue || calc[k] == NoValue) continue;
      // Dividing by the larger magnitude treats both values alike: 3 against 1 gives 2/3 either
      // way round. The 1e-7 avoids 0/0 when both are zero.
      sum += std::fabs(obs[k] - calc[k]) / (std::max(std::fabs(obs[k]), std::fabs(calc[k])) + 1e-7);
      ++pairs;
    }
  }
  // A result of 0 can also mean that nothing was compared; pairs tells the two apart.
  return pairs > 0 ? sum / pairs : 0;
}

}  // namespace qv::tem
