#include "dataprep/position_rounding.h"
#include "dataprep/electrode_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "dataprep/decimal_rounding.h"
#include "dataprep/prep_hooks.h"
#include "dataprep/raw_table_cleaning.h"
#include "engine/complex_pairs.h"
#include "numeric/list_helpers.h"
#include "state/main_state.h"

namespace qv {

namespace {

// Receivers whose gaps depart from the mean gap by less than this on average are
// regular.
constexpr double kIrregularity = 0.1;
// Gap rounding that shrinks the line by more than this factor is replaced by rounding
// from the first position.
constexpr double kShrinkLimit = 1.3;
constexpr int kSurfaceMinimum = 10;
constexpr double kDigitTolerance = 0.03;

// A position slot that takes part in the rounding.
bool Roundable(double x) {
  return std::abs(x) != NoValue && !std::isnan(x) && !IsRemoteMarked(x);
}

// The position a record moves with: its first current electrode, or the second when
// the first is missing.
double SourcePosition(const arofdoubleM& row) {
  return std::abs(row[rawcol::C1]) == NoValue ? row[rawcol::C2] : row[rawcol::C1];
}

// Rounded positions of the ascending distinct positions U: gap by gap, or (fromFirst)
// each from the first position.
arofdoubleM RoundedPositions(const arofdoubleM& u, double step, bool fromFirst) {
  arofdoubleM r(u.Length());
  r[0] = u[0];
  for (int i = 1; i < u.Length(); ++i) {
    const double origin = fromFirst ? u[0] : u[i - 1];
    const double base = fromFirst ? r[0] : r[i - 1];
    r[i] = std::nearbyint(std::abs(u[i] - origin) / step) * step + base;
  }
  return r;
}

void RoundSlots(RawImport& raw, const PrepSettings& prep) {
  const double step = prep.RoundingStep;
  const double tolerance = step / 100;
  const bool bySource = prep.RoundForSources;
  arofdoubleM u;
  for (const arofdoubleM& row : raw.RawDataTable) {
    if (bySource) {
      const double v = SourcePosition(row);
      if (Roundable(v)) AppendUniqueReal(u, tolerance, v);
      continue;
    }
    for (int slot = rawcol::C1; slot <= rawcol::P2; ++slot)
      if (Roundable(row[slot])) AppendUniqueReal(u, tolerance, row[slot]);
  }
  if (u.IsEmpty()) return;
  SortDoubles(u);

  arofdoubleM r = RoundedPositions(u, step, false);
  if (std::abs(u[u.High()] - u[0]) > kShrinkLimit * std::abs(r[r.High()] - r[0]) || bySource)
    r = RoundedPositions(u, step, true);

  for (arofdoubleM& row : raw.RawDataTable) {
    if (bySource) {
      const double v = SourcePosition(row);
      const int i = Roundable(v) ? FindNearReal(u, tolerance, v) : -1;
      if (i < 0) continue;
      const double shift = r[i] - v;
      for (int slot = rawcol::C1; slot <= rawcol::P2; ++slot)
        if (Roundable(row[slot])) row[slot] += shift;
      continue;
    }
    for (int slot = rawcol::C1; slot <= rawcol::P2; ++slot) {
      if (!Roundable(row[slot])) continue;
      const int i = FindNearReal(u, tolerance, row[slot]);
      if (i >= 0) row[slot] = r[i];
    }
  }
}

// Electrodes that float on the water stand at its surface over ground below it.
void LiftFloatingElectrodes(RawImport& raw) {
  if (!raw.ElectrodesOnWaterBottom || raw.WaterLevel == NoValue) return;
  const arofXYPairM profile = ComplexPairsToCurve(raw.TopoPoints);
  for (arofdoubleM& row : raw.RawDataTable)
    for (int slot = rawcol::C1; slot <= rawcol::P2; ++slot) {
      if (row[slot] == NoValue) continue;
      const double ground = InterpolatePairs(profile, row[slot]);
      if (ground < raw.WaterLevel) row[rawcol::FirstZ + slot] = ground - raw.WaterLevel;
    }
}

}  // namespace

double MeanFractionalMisfit(const arofdoubleM& values, double t) {
  double sum = 0;
  for (double v : values) sum += std::abs(v / t - std::nearbyint(v / t));
  return sum / values.Length();
}

void RoundRawPositions(RawImport& raw, const PrepSettings& prep) {
  // A step that is no positive number rounds nothing (it would divide by zero).
  if (prep.RoundingStep > 0 && prep.RoundingStep != NoValue) RoundSlots(raw, prep);
  LiftFloatingElectrodes(raw);
  CleanRawRows(raw, prep);
}

double EstimateReceiverSpacing(const RawImport& raw) {
  arofdoubleM p;
  for (const arofdoubleM& row : raw.RawDataTable)
    for (int slot : {rawcol::P1, rawcol::P2}) {
      const double x = row[slot];
      if (std::abs(x) == NoValue || std::isnan(x)) continue;
      AppendUniqueReal(p, ElectrodeTolerance, WithoutRemoteMark(x));
    }
  if (p.Length() < 2) return NoValue;
  SortDoubles(p);
  const double d = (p[p.High()] - p[0]) / (p.Length() - 1);
  double irregularity = 0;
  for (int i = 0; i + 1 < p.Length(); ++i)
    irregularity += std::abs(1 - std::abs(p[i + 1] - p[i]) / d);
  irregularity /= p.Length() - 1;
  return irregularity < kIrregularity ? NoValue : d;
}

void RegulariseElectrodeSpacing(elecarray& electrodes) {
  std::vector<int> surface;
  for (int i = 0; i < electrodes.Length(); ++i)
    if (electrodes[i].onSurface && !IsRemote(electrodes[i])) surface.push_back(i);
  if (static_cast<int>(surface.size()) <= kSurfaceMinimum) return;

  arofdoubleM s(static_cast<int>(surface.size()));
  for (int k = 0; k < s.Length(); ++k) s[k] = electrodes[surface[k]].xRead;
  SortDoubles(s);
  arofdoubleM gaps(s.Length() - 1);
  for (int k = 0; k < gaps.Length(); ++k) gaps[k] = std::abs(s[k] - s[k + 1]);
  SortDoubles(gaps);
  const double d = gaps[(gaps.Length() - 1) / 3];
  if (!(d > 0)) return;  // repeated positions leave no step to snap to

  double best = d;
  double misfit = MeanFractionalMisfit(gaps, d);
  if (MeanFractionalMisfit(gaps, 2 * d) == 0) {
    misfit = 0;
    best = 2 * d;
  }
  for (int i = 0; i <= 1000; ++i) {
    const double t = (1.5 * d - d / 4) * i / 1000 + d / 4;
    const double m = MeanFractionalMisfit(gaps, t);
    if (m < misfit) {
      misfit = m;
      best = t;
    }
  }

  // The coarsest decimal digit that keeps the best step within 3 %; a step too small
  // even for hundredths is taken as it is.
  double rounded = best;
  for (int k = -2; k <= 2; ++k) {
    const double q = RoundToPowerOfTen(best, k);
    if (std::abs(q - best) / std::max(q, best) > kDigitTolerance) break;
    rounded = q;
  }
  const double step = rounded / 5;

  // Each gap becomes a whole number of steps, counted from the electrode before.
  double previousOld = 0, previousNew = 0;
  bool first = true;
  for (int i : surface) {
    double& sNow = electrodes[i].xRead;
    const double old = sNow;
    double snapped = first ? step * std::nearbyint(old / step)
                           : step * std::nearbyint((old - previousOld) / step) + previousNew;
    if (std::abs(snapped) < 0.0000001) snapped = 0;
    sNow = snapped;
    previousOld = old;
    previousNew = snapped;
    first = false;
  }
}

void RoundPositionsOrEstimateSpacing(MainState& st, PrepareHost&) {
  st.mesh.IrregularReceiverSpacing = NoValue;
  if (st.prep.RoundElectrodePositions && st.prep.RoundingStep != NoValue) {
    RoundRawPositions(st.raw, st.prep);
  } else if (HasYValues(st.raw) && !st.raw.ModelFromFile) {
    st.mesh.IrregularReceiverSpacing = EstimateReceiverSpacing(st.raw);
  }
}

void RegulariseSurfaceSpacing(MainState& st, PrepareHost&) {
  RegulariseElectrodeSpacing(st.data.Electrodes);
}

}  // namespace qv
