/*
 * Turns one receiver record into the number a pseudosection pane or a graph shows. The display
 * settings are first copied from the main state into DataViewOptions, and the value functions then
 * depend on the record and those options alone. Both look up the receiver, let a shared
 * missing-value test decide whether anything shows, and then choose by data type. The
 * pseudosection path drops the signs of apparent resistivity and resistance and can show misfits
 * or weights instead, while the graph path keeps signs.
 */
#include "presentation/data_values.h"

#include <algorithm>
#include <cmath>

#include "state/main_state.h"

namespace qv {

namespace {

// Keeps relative misfits and logarithmic values finite at zero.
constexpr double kTiny = 1e-8;

// An index outside the array reads as NoValue, so a record whose arrays are shorter than its
// receiver list counts as missing data.
double At(const arofdoubleM& values, int r) {
  return r >= 0 && r < values.Length() ? values[r] : NoValue;
}

const grpar* ReceiverOf(const source& s, int r) {
  return r >= 0 && r < s.receivers.Length() ? &s.receivers[r] : nullptr;
}

// The conditions under which a record shows nothing, on either display.
bool Missing(const source& s, int r, bool observed, const DataViewOptions& o) {
  if (observed && At(s.resObs, r) == NoValue) return true;
  if (!observed && At(s.dvCalc, r) == NoValue) return true;
  return o.HasData && At(s.appObs, r) == NoValue;
}

double Misfit(const source& s, int r, const DataViewOptions& o) {
  const bool ip = o.ParamMode == 1;
  // An absent observed value leaves nothing to compare with.
  if (!ip && At(s.appObs, r) == NoValue) return NoValue;
  if (ip && At(s.resObs, r) == NoValue) return NoValue;
  if (ip && !o.MisfitInPercents) return (At(s.appCalc, r) - At(s.appObs, r)) * o.IPUnitFactor;
  double observed, calculated;
  if (o.DataType == 0) {
    observed = At(s.appObs, r);
    calculated = At(s.appCalc, r);
  } else if (o.DataType == 1) {
    observed = At(s.resObs, r);
    calculated = At(s.dvCalc, r);
  } else {
    return 0.0;
  }
  // Dividing by the larger magnitude keeps the result within -200 to 200: 100 observed and 110
  // calculated give 100 * 10 / 110, about 9.1 percent.
  return 100.0 * (calculated - observed) /
         std::max({kTiny, std::abs(observed), std::abs(calculated)});
}

}  // namespace

DataViewOptions DataViewOptionsOf(const MainState& state) {
  DataViewOptions o;
  o.ParamMode = state.view.ParamMode;
  o.DataType = state.display.DataType;
  o.AddDataType = state.display.AddDataType;
  o.HasData = state.flags.HasData;
  o.IPUnitFactor = state.display.IPUnitFactor;
  o.MisfitInPercents = state.display.Fittinginpercents1;
  o.Norming = state.prep.ABMNNorming;
  return o;
}

double GetNormingFactor(const grpar& receiver, bool norming, bool force) {
  if (!norming && !force) return 1.0;
  return 1.0 / (receiver.sourceDipole * receiver.receiverDipole);
}

double RecordSectionValue(const source& s, int r, bool observed, const DataViewOptions& o) {
  const grpar* g = ReceiverOf(s, r);
  // The upper pane needs an observed resistance even when it shows the apparent value, since
  // Missing tests resObs whatever DataType is.
  if (!g || Missing(s, r, observed, o)) return NoValue;
  const bool ip = o.ParamMode == 1;
  if (observed) {
    if (o.DataType == 0) return ip ? At(s.appObs, r) : std::abs(At(s.appObs, r));
    if (o.DataType == 1) return std::abs(GetNormingFactor(*g, o.Norming, false) * At(s.resObs, r));
    return 0.0;
  }
  switch (o.AddDataType) {
    case 0:
      if (o.DataType == 0)
        return ip ? At(s.appCalc, r) : std::max(std::abs(At(s.appCalc, r)), kTiny);
      if (o.DataType == 1)
        return std::abs(GetNormingFactor(*g, o.Norming, false) * At(s.dvCalc, r));
      return 0.0;
    case 1:
      return Misfit(s, r, o);
    case 2:
      // NoValue is tested before scaling, as the product might no longer be recognised as missing;
      // a weight of 0.5 shows as 50.
      return At(s.weight, r) == NoValue ? NoValue : At(s.weight, r) * 100.0;
    default:
      return 0.0;
  }
}

double RecordGraphValue(const source& s, int r, bool observed, const DataViewOptions& o) {
  const grpar* g = ReceiverOf(s, r);
  if (!g || Missing(s, r, observed, o)) return NoValue;
  if (o.DataType == 0) return observed ? At(s.appObs, r) : At(s.appCalc, r);
  if (o.DataType == 1)
    return GetNormingFactor(*g, o.Norming, false) * (observed ? At(s.resObs, r) : At(s.dvCalc, r));
  return 0.0;
}

}  // namespace qv
