#include <algorithm>
#include <cmath>

#include "engine/res_forward_invers.h"
#include "numeric/relative_misfit.h"

// The misfit of each datum, their mean (the "RMS" the program shows, not a root of
// squares) and the mean misfit per electrode.
namespace qv {
namespace {

// The receiver's slots that the misfits read all exist.
bool HasReceiver(const source& s, int j) {
  return j >= 0 && j < s.receivers.Length() && j < s.resObs.Length() && j < s.appObs.Length() &&
         j < s.appCalc.Length() && j < s.dvCalc.Length() && j < s.weight.Length();
}

bool Usable(double observed) {
  return observed != NoValue && std::isfinite(observed);
}

}  // namespace

bool ResForwardInvers::MisfitInPercent() const {
  return settings_.ParamMode != 1 || settings_.Fittinginpercents1;
}

bool ResForwardInvers::DatumCounted(int s, int j) const {
  if (s < 0 || s >= data.Length()) return false;
  const source& rec = data[s];
  if (!HasReceiver(rec, j)) return false;
  const grpar& g = rec.receivers[j];
  // Readings and weights that are not finite numbers are left out like missing ones.
  if (!std::isfinite(rec.weight[j])) return false;
  if (settings_.ParamMode == 1) return g.activeIP && Usable(rec.appObs[j]);
  if (!fitResistance && !std::isfinite(rec.appObs[j])) return false;
  return g.activeRes && Usable(rec.resObs[j]);
}

double ResForwardInvers::DatumMisfit(bool percent, int s, int j) const {
  if (s < 0 || s >= data.Length() || !HasReceiver(data[s], j)) return 0.0;
  const source& rec = data[s];
  const grpar& g = rec.receivers[j];
  const bool ip = settings_.ParamMode == 1;
  const bool active = ip ? g.activeIP : g.activeRes;
  const double w = active && rec.resObs[j] != NoValue ? rec.weight[j] : 0.0;
  if (ip) {
    if (!percent) return std::abs(rec.appObs[j] - rec.appCalc[j]);
    return RelativeMisfit(rec.appObs[j], rec.appCalc[j]) * w;
  }
  if (!fitResistance) return RelativeMisfit(rec.appObs[j], rec.appCalc[j]) * w;
  double misfit = RelativeMisfit(rec.resObs[j], rec.dvCalc[j]) * w;
  // A resistance of the wrong sign is half as bad as its size says.
  if ((rec.resObs[j] < 0.0) != (rec.dvCalc[j] < 0.0)) misfit /= 2.0;
  return misfit;
}

double ResForwardInvers::CalcRMS() const {
  return MeanMisfit(MisfitInPercent());
}

double ResForwardInvers::RelativeRMS() const {
  return MeanMisfit(true);
}

double ResForwardInvers::MeanMisfit(bool percent) const {
  double sum = 0.0;
  int count = 0;
  for (int s = 0; s < data.Length(); ++s) {
    for (int j = 0; j < data[s].appCalc.Length(); ++j) {
      if (!DatumCounted(s, j)) continue;
      sum += DatumMisfit(percent, s, j);
      ++count;
    }
  }
  // No datum to fit: the window shows "*" for the no-value mark.
  if (count == 0) return NoValue;
  return sum / count * (percent ? 100.0 : settings_.IPUnitFactor);
}

void ResForwardInvers::ElectrodeMisfits(arofdoubleM& misfits) const {
  const int electrodeCount = electrodes.Length();
  misfits = arofdoubleM(electrodeCount);
  arofintM counts(electrodeCount);
  const bool percent = MisfitInPercent();
  for (int s = 0; s < data.Length(); ++s) {
    const source& rec = data[s];
    for (int j = 0; j < rec.dvCalc.Length(); ++j) {
      if (!DatumCounted(s, j)) continue;
      const double m = DatumMisfit(percent, s, j);
      const int used[4] = {rec.aIndex, rec.bIndex, j < rec.mIndex.Length() ? rec.mIndex[j] : -1,
                           j < rec.nIndex.Length() ? rec.nIndex[j] : -1};
      for (int e : used) {
        if (e < 0 || e >= electrodeCount) continue;
        misfits[e] += m;
        ++counts[e];
      }
    }
  }
  const double scale = percent ? 100.0 : settings_.IPUnitFactor;
  for (int e = 0; e < electrodeCount; ++e)
    misfits[e] = counts[e] == 0 ? 100.0 : misfits[e] / counts[e] * scale;
}

}  // namespace qv
