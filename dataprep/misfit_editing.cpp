/*
 * Compares observed with calculated values record by record, and edits the data set from the
 * result. ComputeRecordMisfits takes the percentiles for the colours first, then fills a
 * [source][receiver] table that RemoveRecordsAboveThreshold reads with the same indexes, so the
 * records must keep their places in between. A source's value arrays may be shorter than its
 * receiver count, which the small helpers absorb by treating the absent entries as NoValue. The
 * weight functions pair items with records by order alone.
 */
#include "dataprep/misfit_editing.h"

#include <algorithm>
#include <cmath>

#include "engine/survey_records.h"
#include "numeric/array_helpers.h"

namespace qv {

namespace {

double At(const arofdoubleM& a, int j) {
  return j < a.Length() ? a[j] : NoValue;
}

void SetMissing(arofdoubleM& a, int j) {
  if (j < a.Length()) a[j] = NoValue;
}

bool Present(double v) {
  return v != NoValue && std::isfinite(v);
}

// Shared by CollectWeightItems and ApplyWeightItems, which stay in step only because both use this
// one test. It also ensures that receivers[j] and resObs[j] exist.
bool WeightCandidate(const source& s, int j) {
  if (j >= s.receivers.Length()) return false;
  const double k = s.receivers[j].geomFactor;
  return Present(k) && k != 0.0 && Present(At(s.resObs, j));
}

}  // namespace

bool MisfitPercentiles(const Asource& data, double& low, double& high) {
  low = high = NoValue;
  arofdoubleM values;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      const double v = At(s.resObs, j);
      if (Present(v) && v > 0.0) values.Append(v);
    }
  if (values.IsEmpty()) return false;
  SortDoubles(values);
  const int n = values.Length();
  // The nearest rank is taken without interpolation: 21 values give indexes 1 and 19, and a single
  // value serves as both percentiles.
  low = values[static_cast<int>(std::nearbyint(0.05 * (n - 1)))];
  high = values[static_cast<int>(std::nearbyint(0.95 * (n - 1)))];
  return true;
}

int MisfitColourIndex(double value, double low, double high) {
  // This also catches the two NoValue percentiles if NoValue is not positive; the logarithms below
  // need positive bounds.
  if (!(low > 0.0) || !(high > 0.0)) return 0;
  const double v = std::clamp(std::abs(value), low, high);
  // For low 1, high 1000 and value 10 this is a third of the span, colour 33.
  const double t = (std::log(v) - std::log(low)) / (std::log(high) - std::log(low)) * 99.0;
  // low = high gives 0 / 0: no span, no colour step.
  if (!std::isfinite(t)) return 0;
  return std::clamp(static_cast<int>(std::nearbyint(t)), 0, 100);
}

double RecordMisfit(double observed, double calculated, const MisfitOptions& options) {
  double o = observed, c = calculated;
  if (options.paramMode != 1) {
    if (!options.signedResistance) {
      o = std::abs(o);
      c = std::abs(c);
    }
    // Dividing by the sum bounds the result to 100 either way: 3 against 1 gives 2 / 4, or 50 %.
    // The floor avoids 0 / 0 when both are zero.
    return (o - c) / std::max(1e-12, std::abs(o) + std::abs(c)) * 100.0;
  }
  if (!options.inPercent) return (o - c) * options.ipUnitFactor;
  double m = (o - c) / std::max(1e-5, std::abs(o) + std::abs(c)) * 100.0;
  // With opposite signs |o - c| equals |o| + |c|, so above the floor the quotient is 100 %
  // whatever the sizes; 2 against -2 ends at 50.
  if ((o < 0.0) != (c < 0.0)) m /= 2.0;
  return m;
}

std::vector<MisfitPoint> ComputeRecordMisfits(const Asource& data, const MisfitOptions& options,
                                              ararofdoubleM& misfits) {
  double low = NoValue, high = NoValue;
  MisfitPercentiles(data, low, high);
  const bool ip = options.paramMode == 1;
  std::vector<MisfitPoint> points;
  misfits = ararofdoubleM(data.Length());
  for (int i = 0; i < data.Length(); ++i) {
    const source& s = data[i];
    // Records lacking a value keep this 0, which no threshold of zero or more removes.
    misfits[i] = arofdoubleM(ReceiverCount(s), 0.0);
    for (int j = 0; j < ReceiverCount(s); ++j) {
      const double o = ip ? At(s.appObs, j) : At(s.resObs, j);
      const double c = ip ? At(s.appCalc, j) : At(s.dvCalc, j);
      if (!Present(o) || !Present(c)) continue;
      const double m = RecordMisfit(o, c, options);
      misfits[i][j] = m;
      const double k = j < s.receivers.Length() ? s.receivers[j].geomFactor : NoValue;
      // The colour follows the observed resistance, not the misfit, in IP mode too.
      points.push_back({i, j, std::abs(k), m, MisfitColourIndex(At(s.resObs, j), low, high)});
    }
  }
  return points;
}

int RemoveRecordsAboveThreshold(Asource& data, const ararofdoubleM& misfits, double threshold,
                                int paramMode, bool withIP) {
  int removed = 0;
  for (int i = 0; i < data.Length() && i < misfits.Length(); ++i) {
    source& s = data[i];
    for (int j = 0; j < ReceiverCount(s) && j < misfits[i].Length(); ++j) {
      // Written as a negated comparison so that a NaN misfit leaves its record alone.
      if (!(std::abs(misfits[i][j]) > threshold)) continue;
      ++removed;
      SetMissing(s.resObs, j);
      SetMissing(s.appObs, j);
      const bool channels = paramMode == 1 || withIP;
      if (paramMode != 1 && withIP) {
        SetMissing(s.appObsAlt, j);
        SetMissing(s.resObsAlt, j);
      }
      if (channels && j < s.receivers.Length())
        for (double& v : s.receivers[j].channels) v = NoValue;
    }
  }
  return removed;
}

void CopyCalculatedToMeasured(Asource& data) {
  for (source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      // The calculated resistance alone decides whether the record is copied; arrays too short for
      // it are not extended.
      if (!Present(At(s.dvCalc, j))) continue;
      if (j < s.appObs.Length()) s.appObs[j] = At(s.appCalc, j);
      if (j < s.resObs.Length()) s.resObs[j] = s.dvCalc[j];
      if (j < s.weight.Length()) s.weight[j] = 1.0;
    }
}

std::vector<WeightItem> CollectWeightItems(const Asource& data) {
  std::vector<WeightItem> items;
  for (const source& s : data)
    for (int j = 0; j < ReceiverCount(s); ++j) {
      if (!WeightCandidate(s, j)) continue;
      const grpar& r = s.receivers[j];
      // The working weight is the active parameter's (swapped with the IP weight).
      const double w = At(s.weight, j);
      // The new weight starts as the present one, so an item left untouched gives its record the
      // same weight back.
      items.push_back({r.geomFactor, s.resObs[j], w, r.current, w});
    }
  return items;
}

void ApplyWeightItems(Asource& data, const std::vector<WeightItem>& items) {
  size_t k = 0;
  for (source& s : data)
    for (int j = 0; j < ReceiverCount(s) && k < items.size(); ++j) {
      if (!WeightCandidate(s, j)) continue;
      // An item is used up for each qualifying record, even where there is no weight entry to
      // write. K and resistance must not change between collecting and applying, or later weights
      // would land on other records.
      const double w = items[k++].newWeight;
      if (j < s.weight.Length()) s.weight[j] = w;
      s.receivers[j].ipWeight = w;
    }
}

}  // namespace qv
