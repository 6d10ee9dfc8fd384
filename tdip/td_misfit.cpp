/*
 * Turns stored channel values into the form being fitted and measures how far calculated values
 * are from observed ones. KindValue does the conversion for both sides, so ObservedValue and
 * CalculatedValue can be compared directly. FitMisfit averages over the fitted values in that form
 * and gives the figure Invert tests against its target, while CalcMisfit works on the unconverted
 * channels and produces the figures for display.
 */
#include <algorithm>
#include <cmath>

#include "numeric/number_text.h"
#include "numeric/relative_misfit.h"
#include "tdip/res_forward_invers_td.h"
#include "tdip/td_inversion_terms.h"

namespace qv {

namespace {
bool Missing(double v) {
  return v == NoValue;
}

bool ValidIndex(int i, int length) {
  return i >= 0 && i < length;
}
}  // namespace

// Converts one channel according to DataKind: 0 and 1 return it as it is, 2 gives a scaled
// difference from its reference channel, 3 a ratio to the receiver's first reference channel. A
// bad index or a missing value gives 0, so callers that must tell missing from zero have to test
// the stored value themselves.
double ResForwardInversTD::KindValue(const arofdoubleM& v, int record, int receiver,
                                     int channel) const {
  if (!ValidIndex(record, Data.Length())) return 0.0;
  const td::source& s = Data[record];
  if (!ValidIndex(channel, v.Length())) return 0.0;
  const double value = v[channel];
  if (Missing(value)) return 0.0;
  if (DataKind == 0 || DataKind == 1) return value;
  if (DataKind != 2 && DataKind != 3) return 0.0;
  if (!ValidIndex(receiver, s.RefChannel.Length())) return 0.0;
  const arofintM& refs = s.RefChannel[receiver];
  if (DataKind == 2) {
    if (!ValidIndex(channel, refs.Length())) return 0.0;
    const int r = refs[channel];
    if (!ValidIndex(r, v.Length()) || Missing(v[r])) return 0.0;
    if (std::abs(channel - r) == 1)
      return ValidIndex(channel, TDDiffFactors.Length()) ? (value - v[r]) * TDDiffFactors[channel]
                                                         : 0.0;
    if (!ValidIndex(channel, Times.Length()) || !ValidIndex(r, Times.Length())) return 0.0;
    const double tl = Times[channel], tr = Times[r];
    if (tl == tr) return 0.0;
    // The difference is scaled by the mean time over the time gap: values 10 and 16 at times 5 and
    // 3 give -6 * 8 / 4 = -12. A channel that is its own reference has already returned 0 above.
    return (value - v[r]) * (tl + tr) / (2.0 * std::fabs(tl - tr));
  }
  if (refs.IsEmpty()) return 0.0;
  const int r0 = refs[0];
  if (!ValidIndex(r0, v.Length()) || Missing(v[r0]) || v[r0] == 0.0) return 0.0;
  // Only the size of the reference divides, so the sign of the value survives: -4 over a reference
  // of -2 gives -2.
  return value / std::fabs(v[r0]);
}

double ResForwardInversTD::ObservedValue(int record, int receiver, int channel) const {
  if (!ValidIndex(record, Data.Length()) || !ValidIndex(receiver, Data[record].ChannelObs.Length()))
    return 0.0;
  return KindValue(Data[record].ChannelObs[receiver], record, receiver, channel);
}

double ResForwardInversTD::CalculatedValue(int record, int receiver, int channel) const {
  if (!ValidIndex(record, Data.Length()) ||
      !ValidIndex(receiver, Data[record].ChannelCalc.Length()))
    return 0.0;
  return KindValue(Data[record].ChannelCalc[receiver], record, receiver, channel);
}

// Collects one decay per receiver, in the form the fit uses, for EstimateLogCoeffOf. Skipped
// channels leave no gap, so the values on either side of one become neighbours.
double ResForwardInversTD::EstimateDataLogCoeff() const {
  std::vector<std::vector<double>> decays;
  const bool relative = DataKind == 1 || DataKind == 2;
  const bool derived = DataKind == 2 || DataKind == 3;
  for (int rec = 0; rec < Data.Length(); ++rec) {
    const td::source& s = Data[rec];
    // Before the forward has numbered the data (the engine's task) every channel counts.
    for (int j = 0; j < s.ChannelObs.Length(); ++j) {
      const bool numbered = !s.DataIndex.IsEmpty();
      if (numbered && j >= s.DataIndex.Length()) break;
      double norm = 1.0;
      if (relative) {
        // A receiver without a usable direct-current value cannot be normalised and is left out as
        // a whole.
        norm = ValidIndex(j, s.DCObs.Length()) ? std::fabs(s.DCObs[j]) : 0.0;
        if (norm == 0.0 || norm == NoValue) continue;
      }
      std::vector<double> values;
      const arofdoubleM& obs = s.ChannelObs[j];
      for (int l = 0; l < obs.Length(); ++l) {
        if (numbered && (l >= s.DataIndex[j].Length() || s.DataIndex[j][l] == -1)) continue;
        if (Missing(obs[l])) continue;
        values.push_back((derived ? ObservedValue(rec, j, l) : obs[l]) / norm);
      }
      decays.push_back(std::move(values));
    }
  }
  return EstimateLogCoeffOf(decays);
}

// Averages the relative misfit, in percent, over values whose base weight is above 0, so later
// reweighting does not change which values count. Returns NoValue before the base weights exist or
// when nothing can be compared.
double ResForwardInversTD::FitMisfit() const {
  if (DataWeights0.Length() != DataCount) return NoValue;
  double sum = 0.0;
  int count = 0;
  ForEachInvertedValue([&](int i, int rec, int j, int l) {
    if (i >= DataCount || !(DataWeights0[i] > 0.0)) return;
    const td::source& s = Data[rec];
    double obs, calc;
    if (l < 0) {
      obs = ValidIndex(j, s.DCObs.Length()) ? s.DCObs[j] : NoValue;
      calc = ValidIndex(j, s.DCCalc.Length()) ? s.DCCalc[j] : NoValue;
    } else {
      const bool both =
          ValidIndex(j, s.ChannelObs.Length()) && ValidIndex(j, s.ChannelCalc.Length()) &&
          ValidIndex(l, s.ChannelObs[j].Length()) && ValidIndex(l, s.ChannelCalc[j].Length());
      // The stored values are tested before conversion, because KindValue would turn a missing one
      // into 0 and it would be counted as a real value.
      if (!both || Missing(s.ChannelObs[j][l]) || Missing(s.ChannelCalc[j][l])) return;
      obs = ObservedValue(rec, j, l);
      calc = CalculatedValue(rec, j, l);
    }
    if (Missing(obs) || Missing(calc)) return;
    sum += SignHalvedRelativeMisfit(obs, calc);
    ++count;
  });
  return count > 0 ? sum / count * 100.0 : NoValue;
}

// Stores three figures and their joined text: direct current, the selected channel, and the
// channels whose kind is not 4. The return value is the direct-current figure.
double ResForwardInversTD::CalcMisfit(const MisfitOptions& options) {
  double dcSum = 0.0;
  int dcCount = 0;
  struct Sum {
    double Value = 0.0;
    int Count = 0;
  } selected, ip;
  const arofintM& kinds = window_.ChannelKinds;
  auto kindOf = [&](int c) { return ValidIndex(c, kinds.Length()) ? kinds[c] : 0; };
  // A selected channel of kind 4 is measured relatively even when percent output is off.
  const bool selectedPercent = options.MisfitInPercents || kindOf(options.SelChannel) == 4;
  auto addChannel = [&](Sum& sum, double o, double c, double dcObs, bool percent) {
    if (Missing(o) || Missing(c)) return;
    ++sum.Count;
    if (percent)
      sum.Value += SignHalvedRelativeMisfit(o, c);
    else if (dcObs != 0.0 && !Missing(dcObs))  // no normaliser: weight 0
      sum.Value += std::fabs(o - c) / std::fabs(dcObs) * 100.0;
  };
  for (const td::source& s : Data) {
    const int receivers = s.DCObs.Length();
    for (int j = 0; j < receivers; ++j) {
      ++dcCount;
      const double o = s.DCObs[j];
      const double c = ValidIndex(j, s.DCCalc.Length()) ? s.DCCalc[j] : NoValue;
      const double w = ValidIndex(j, s.Weights.Length()) ? s.Weights[j] : 1.0;
      if (!Missing(o) && !Missing(c)) dcSum += SignHalvedRelativeMisfit(o, c) * w;
      if (!ValidIndex(j, s.ChannelObs.Length()) || !ValidIndex(j, s.ChannelCalc.Length())) continue;
      const arofdoubleM& obs = s.ChannelObs[j];
      const arofdoubleM& calc = s.ChannelCalc[j];
      const int channels = std::min(obs.Length(), calc.Length());
      if (ValidIndex(options.SelChannel, channels))
        addChannel(selected, obs[options.SelChannel], calc[options.SelChannel], o, selectedPercent);
      for (int l = 0; l < channels; ++l)
        if (kindOf(l) != 4) addChannel(ip, obs[l], calc[l], o, options.MisfitInPercents);
    }
  }
  auto finish = [&](const Sum& sum, bool percent) {
    if (sum.Count == 0) return NoValue;
    // Relative sums are still fractions and need the factor 100; the others were scaled when added
    // and take only the unit factor.
    return percent ? sum.Value / sum.Count * 100.0 : sum.Value * options.IPUnitFactor / sum.Count;
  };
  MisfitDC = dcCount == 0 ? NoValue : dcSum / dcCount * 100.0;
  MisfitChannel = finish(selected, selectedPercent);
  MisfitIP = finish(ip, options.MisfitInPercents);
  MisfitText = FormatValue(MisfitDC, 1, true) + "/" + FormatValue(MisfitChannel, 1, true) + "/" +
               FormatValue(MisfitIP, 1, true);
  return MisfitDC;
}

}  // namespace qv
