/*
 * Turns each transmitter waveform into a list of current steps and then, for every channel, into
 * one weight per angular frequency. TEMPrepareWaveforms drives this: it puts the time-domain
 * frequencies in place, rebuilds the steps when they are out of date, finds the channel's gate and
 * waveform, and sums the time-filter weights of the steps that lie before the channel time.
 * Finished weight vectors sit in the shared TEMPulseFilters, and an item keeps only their indices.
 * The frequencies must be set first, because weights for the field itself are divided by them at
 * the end.
 */
#include "engine/tem/tem_waveforms.h"

#include <algorithm>
#include <cmath>

#include "engine/tem/tem_complex.h"
#include "engine/tem/tem_gauss.h"

namespace qv::tem {

namespace {

// The time of the transform weights that stand for the field of a current still on.
constexpr double kOnTimeSample = 1e-8;

bool Finite(double v) {
  return std::isfinite(v);
}

// The current is 1 up to time 0 and drops by 1 there. With this single point CurrentAt gives 1 at
// whatever time it is asked.
void MakeStep(timerecord& w) {
  w.WaveKind = kStepWave;
  w.Impulses = {MakeComplex(0.0, 1.0)};
  w.CurrentPoints = {MakeComplex(0.0, 1.0)};
}

// Impulses come from pairs of neighbouring points, so fewer than two give none, and a value that
// is not finite would spread into the weights.
bool UsableTable(const arofcomplexM& points) {
  if (points.Length() < 2) return false;
  for (const complex& p : points) {
    if (!Finite(p.re) || !Finite(p.im)) return false;
  }
  return true;
}

// The impulse list of one waveform: each current drop at the middle of its segment,
// pulses going back in time, alternating in sign unless unipolar.
void BuildImpulses(timerecord& w) {
  if (w.WaveKind != kTableWave) {
    // The negated comparison is also true for NaN, so an unset (-1), NaN or overlong pulse becomes
    // a step. WaveKind itself is overwritten, so a later rebuild gives a step again.
    if (!(w.OnTime >= 0.0) || w.OnTime > 10000.0) {
      w.OnTime = 0.0;
      w.WaveKind = kStepWave;
    }
    if (!(w.OffTime >= 0.0)) w.OffTime = w.OnTime;
    if (!Finite(w.RampOn)) w.RampOn = 0.0;
    if (!Finite(w.RampOff)) w.RampOff = 0.0;
  } else if (!UsableTable(w.CurrentPoints)) {
    MakeStep(w);  // a table needs a first and a last point
  }
  if (w.WaveKind != kTrapezoidWave && w.WaveKind != kTableWave) {
    MakeStep(w);
    return;
  }
  if (w.WaveKind == kTrapezoidWave) {
    if (w.RampOn != 0.0 || w.RampOff != 0.0) {
      // A positive ramp runs from 0 to RampOff, a negative one from RampOff to 0. With RampOff =
      // 6e-6 the seven points lie 1e-6 apart, which gives six drops of 1/6 at 0.5e-6, 1.5e-6 and
      // so on.
      const double a = std::max(w.RampOff, 0.0);
      const double off = std::abs(w.RampOff);
      w.CurrentPoints = {MakeComplex(a - w.OnTime, 0.0),
                         MakeComplex(a - w.OnTime + w.RampOn / 2, 0.5),
                         MakeComplex(a - w.OnTime + w.RampOn, 1.0)};
      for (int k = 0; k <= 6; ++k)
        w.CurrentPoints.Append(MakeComplex(a - off + k * off / 6, 1.0 - k / 6.0));
    } else {
      // Both ramps are zero here, so the points coincide in pairs and the current jumps: OnTime =
      // 4 gives (-4, 0), (-4, 1), (0, 1), (0, 0).
      w.CurrentPoints = {MakeComplex(-w.OnTime, 0.0), MakeComplex(w.RampOn - w.OnTime, 1.0),
                         MakeComplex(0.0, 1.0), MakeComplex(w.RampOff, 0.0)};
    }
  }
  const arofcomplexM& p = w.CurrentPoints;
  const double period = (Finite(w.OnTime) ? w.OnTime : 0.0) + (Finite(w.OffTime) ? w.OffTime : 0.0);
  // A count of zero or less still builds one pulse.
  const int pulses = std::clamp(w.PulseCount, 1, kTEMMaxPulses);
  w.Impulses = {};
  double h = 0.0, sign = 1.0;
  for (int pulse = 0; pulse < pulses; ++pulse) {
    // Earlier minus later current makes a drop positive. OnTime = 4 without ramps gives 1 at 0, 0
    // at -2 and -1 at -4.
    for (int k = p.High(); k >= 1; --k) {
      w.Impulses.Append(
          MakeComplex(h + (p[k].re + p[k - 1].re) / 2, (p[k - 1].im - p[k].im) * sign));
    }
    w.Impulses.Append(MakeComplex(h + p[0].re, 0.0));
    // With OnTime = OffTime = 4 the next pulse lies 8 earlier and, when the signs alternate,
    // carries -1 at -8 and 1 at -12.
    h -= period;
    if (w.Unipolar == 0) sign = -sign;
  }
}

// The current at t, linear between the points, the end values outside them.
double CurrentAt(const arofcomplexM& p, double t) {
  // Reads the first point unchecked, so the list must not be empty.
  if (t <= p[0].re) return p[0].im;
  if (t >= p.back().re) return p.back().im;
  for (int i = 0; i + 1 < p.Length(); ++i) {
    // The half-open test passes over segments of zero length, so the division below never has a
    // zero divisor.
    if (t >= p[i].re && t < p[i + 1].re) {
      const double f = (t - p[i].re) / (p[i + 1].re - p[i].re);
      return p[i].im + f * (p[i + 1].im - p[i].im);
    }
  }
  return p.back().im;
}

// Adds factor x the transform weights at time s to sum; the run's frequencies are set by
// the first design.
void AddTransform(TEMTables& tables, arofdoubleM& sum, bool sine, double s, double factor) {
  arofdoubleM omega, v;
  if (!TimeFilterAtLog(tables.Filters, kTEMFrequencyCount, kTEMFrequencyCount, omega, v, sine, s,
                       kTEMOmegaHigh, kTEMOmegaLow)) {
    // A time the filter design refuses adds nothing, and sum keeps what it had.
    return;
  }
  for (int j = 0; j < sum.Length() && j < v.Length(); ++j) sum[j] += v[j] * factor;
}

}  // namespace

void EnsureTimeDomainFrequencies(TEMTables& tables) {
  TEMFilterCaches& f = tables.Filters;
  // Abscissae that are already there stay, since the cached filters belong to them.
  if (f.TimeFilterAbscissae.IsEmpty()) {
    f.TimeFilterAbscissae = LogSpaced(kTEMFrequencyCount, kTEMOmegaLow, kTEMOmegaHigh);
  }
  // Frequency-domain stations replace the list by their own; the time domain takes
  // back the filters' frequencies that its weights belong to.
  if (!SameValues(tables.TEMFrequencies, f.TimeFilterAbscissae)) {
    tables.TEMFrequencies = f.TimeFilterAbscissae.Clone();
  }
}

// If the times stay at -1, BuildImpulses turns the record into a unit step.
void DefaultTimerecord(timerecord& record) {
  record.WaveKind = kTrapezoidWave;
  record.OnTime = -1.0;
  record.OffTime = -1.0;
  record.PulseCount = 1;
  record.Unipolar = 0;
  record.RampOn = 0.0;
  record.RampOff = 0.0;
  record.Impulses = {};
  record.CurrentPoints = {};
}

// The kept impulses match the old waveform until BuildImpulses runs, which needs a changed channel
// list or a configuration that is not marked prepared.
void CopyTimerecord(const timerecord& source, timerecord& target) {
  target.WaveKind = source.WaveKind;
  target.OnTime = source.OnTime;
  target.OffTime = source.OffTime;
  target.PulseCount = source.PulseCount;
  target.Unipolar = source.Unipolar;
  target.RampOn = source.RampOn;
  target.RampOff = source.RampOff;
  target.CurrentPoints = source.CurrentPoints.Clone();
}

void TEMPrepareWaveforms(TEMTables& tables, multireceiver& config, int itemIndex, bool timeDomain) {
  if (!timeDomain) return;
  EnsureTimeDomainFrequencies(tables);
  ABCDMNOPrecords& item = config.Items[itemIndex];
  // At least one waveform must exist, because index 0 is the fallback for channels below.
  if (item.Waveforms.IsEmpty()) {
    timerecord step;
    DefaultTimerecord(step);
    item.Waveforms = {step};
  }
  if (!SameValues(item.Times, item.PreparedTimes) || !config.Prepared) {
    item.PreparedTimes = item.Times.Clone();
    for (timerecord& w : item.Waveforms) BuildImpulses(w);
  }
  const int channels = item.Times.Length();
  if (item.Gates.IsEmpty()) {
    item.Gates.SetLength(channels);
    for (int c = 0; c < channels; ++c) item.Gates[c] = TEMGate{item.Times[c], 1.0, 0.0, 0};
  }
  // Keys tell apart channels of equal time, but only when there is one per channel; otherwise the
  // time alone decides.
  const bool keyed = item.ChannelKeys.Length() == channels && channels > 0;
  item.PulseIndex = arofintM(channels, 0);
  item.WaveformIndex = arofintM(channels, 0);
  const int frequencies = kTEMFrequencyCount;
  for (int c = 0; c < channels; ++c) {
    const double T = item.Times[c];
    int gate = -1;
    for (int g = 0; g < item.Gates.Length() && gate < 0; ++g) {
      // Times are compared exactly, and the first matching gate wins.
      if (item.Gates[g].Time == T && (!keyed || item.Gates[g].Key == item.ChannelKeys[c])) gate = g;
    }
    if (gate >= 0) {
      const int wi = item.Gates[gate].WaveformIndex;
      item.WaveformIndex[c] = (wi >= 0 && wi < item.Waveforms.Length()) ? wi : 0;
    } else {
      // Without a match the channel takes its width from the first gate and keeps waveform 0.
      gate = 0;
    }
    timerecord& w = item.Waveforms[item.WaveformIndex[c]];
    const TEMGate& g = item.Gates[gate];

    double times[5], weights[5];
    int samples = 1;
    times[0] = T;
    weights[0] = 1.0;
    if (g.Width != 0.0) {
      // A gate with a width is averaged over five Gauss points: T = 1e-3 and Width = 2e-4 sample
      // between 0.9e-3 and 1.1e-3.
      samples = 5;
      for (int k = 0; k < 5; ++k) {
        times[k] = (T - g.Width / 2) + g.Width * GaussPoint01(5, k);
        weights[k] = GaussWeight01(5, k);
      }
    }
    int entry = -1;
    bool built = false;
    for (int k = 0; k < samples; ++k) {
      const double t = times[k];
      if (w.WaveKind == kTrapezoidWave && w.RampOff != 0.0) {
        // The ramp-off alone: the part of it passed by t, as a six-point rule.
        w.Impulses.SetLength(6);
        // While t is still inside the ramp the list depends on t, so it is refilled for each
        // sample. With RampOff = 4e-6 and t = 1e-6 the points lie between 0 and 1e-6 and their
        // weights are scaled by 0.25.
        for (int i = 0; i < 6; ++i) {
          const double y = GaussPoint01(6, i), v = GaussWeight01(6, i);
          w.Impulses[i] = w.RampOff <= t ? MakeComplex(w.RampOff * (1 - y), v)
                                         : MakeComplex(t * (1 - y), std::abs(t / w.RampOff) * v);
        }
      }
      if (k == 0) {
        // The search has to follow the ramp step above, because the impulses are part of the key.
        for (int f = 0; f < tables.TEMPulseFilters.Length() && entry < 0; ++f) {
          const timepulserecord& e = tables.TEMPulseFilters[f];
          if (e.DbDt == item.DbDt && e.Time == T && SameComplexes(e.Impulses, w.Impulses))
            entry = f;
        }
        // A stored entry already holds its full sum; adding to it again would count the samples
        // twice.
        if (entry >= 0) break;
        tables.TEMPulseFilters.Append(
            timepulserecord{w.Impulses.Clone(), item.DbDt, T, arofdoubleM(frequencies, 0.0)});
        entry = tables.TEMPulseFilters.High();
        built = true;
      }
      arofdoubleM& sum = tables.TEMPulseFilters[entry].Weights;
      for (const complex& impulse : w.Impulses) {
        const double s = t - impulse.re;
        // Only steps before t act, and the time filter needs a time above zero. The closing point
        // of each pulse has no height and is skipped.
        if (impulse.im != 0.0 && s > 0.0)
          AddTransform(tables, sum, item.DbDt, s, impulse.im * weights[k]);
      }
      if (!item.DbDt && !w.CurrentPoints.IsEmpty() && w.CurrentPoints.back().re > t) {
        // The part of the current still flowing adds its steady field: 1e-6 into a ramp of 4e-6
        // that is 0.75, beside the 0.25 already switched off.
        const double current = CurrentAt(w.CurrentPoints, t);
        if (current != 0.0) AddTransform(tables, sum, false, kOnTimeSample, current * weights[k]);
      }
    }
    item.PulseIndex[c] = entry;
    // The filter for the field works on Im F / ω while the kernel supplies Im F, so 1/ω goes into
    // the weights. A reused entry has been divided already and must not be divided again.
    if (built && !item.DbDt) {
      arofdoubleM& sum = tables.TEMPulseFilters[entry].Weights;
      for (int j = 0; j < frequencies && j < tables.TEMFrequencies.Length(); ++j) {
        sum[j] /= tables.TEMFrequencies[j];
      }
    }
  }
}

}  // namespace qv::tem
