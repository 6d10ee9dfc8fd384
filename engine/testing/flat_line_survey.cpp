/*
 * Makes a synthetic data set for a line of surface electrodes over a uniform half-space, using the
 * analytic geometric factor instead of a forward solver. GenerateReadings lists the readings in
 * provisional slots; BuildFlatLineSurvey sorts the electrodes, translates slots to list indices,
 * groups the readings by current pair and fills one record per pair. The translation has to follow
 * the sort, because a remote electrode can land before the line and shift its indices.
 */
#include "engine/testing/flat_line_survey.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>

namespace qv::fixtures {
namespace {

// Electrode slots while the data are generated: a position on the line, or one of the
// two remote electrodes, or none.
constexpr int kNone = -1;
// Negative values cannot collide with the line positions, which count up from 0.
constexpr int kRemoteB = -2;
// N has a remote slot of its own because sharing B's electrode would make BN zero in the geometric
// factor of a pole-pole reading.
constexpr int kRemoteN = -3;

struct Reading {
  int a, b, m, n;  // slots
  ArrayType type;
};

// Array-kind codes of the data preparation for the arrays built here.
int ArrayKindCode(ArrayType type) {
  switch (type) {
    case ArrayType::PolePole:
      return 8;  // forward: M after A
    case ArrayType::PoleDipole:
      return 1;  // forward
    case ArrayType::DipoleDipole:
      return 3;  // forward: receiver dipole after the source dipole
    case ArrayType::Wenner:
    case ArrayType::Schlumberger:
      return 5;  // symmetric
  }
  return 0;
}

// The nesting of array, level and start position fixes the order of the readings, and with it the
// order of records and receivers in the survey.
std::vector<Reading> GenerateReadings(const FlatLineOptions& o) {
  const bool remote = o.remoteX != NoValue;
  const int poleB = remote ? kRemoteB : kNone;
  const int poleN = remote ? kRemoteN : kNone;
  const int count = o.electrodeCount;
  std::vector<Reading> readings;
  for (ArrayType type : o.arrays) {
    for (int n = 1; n <= o.maxLevel; ++n) {
      for (int i = 0; i < count; ++i) {
        Reading r{kNone, kNone, kNone, kNone, type};
        int highest = 0;
        switch (type) {
          case ArrayType::Wenner:
            r = {i, i + 3 * n, i + n, i + 2 * n, type};
            highest = i + 3 * n;
            break;
          case ArrayType::Schlumberger:
            r = {i, i + 2 * n + 1, i + n, i + n + 1, type};
            highest = i + 2 * n + 1;
            break;
          case ArrayType::DipoleDipole:
            r = {i, i + 1, i + 1 + n, i + 2 + n, type};
            highest = i + 2 + n;
            break;
          case ArrayType::PoleDipole:
            r = {i, poleB, i + n, i + n + 1, type};
            highest = i + n + 1;
            break;
          case ArrayType::PolePole:
            r = {i, poleB, i + n, poleN, type};
            highest = i + n;
            break;
        }
        // highest is the rightmost slot in use, so readings that run off the line are dropped
        // here. With 16 electrodes, Wenner at n = 3 needs i + 9 < 16 and keeps i = 0 to 6.
        if (highest < count) readings.push_back(r);
      }
    }
  }
  return readings;
}

elecrec SurfaceElectrode(double x) {
  elecrec e;
  e.xRead = x;
  e.x = x;
  e.x0 = x;
  e.onSurface = true;
  e.onSurfaceEngine = true;
  return e;
}

// A remote electrode as a reader delivers it (x minus the remote shift), then marked.
elecrec RemoteElectrode(double x) {
  elecrec e = SurfaceElectrode(x - RemoteShift);
  ApplyRemoteMark(e);
  return e;
}

double Distance(double p, double q) {
  return std::abs(p - q);
}

}  // namespace

// For Wenner with A, M, N, B at 0, 1, 2, 3 the sum is 1 - 1/2 - 1/2 + 1 = 1 and the factor 2π.
double FlatGeometricFactor(double aX, double bX, double mX, double nX) {
  double sum = 1.0 / Distance(aX, mX);
  if (nX != NoValue) sum -= 1.0 / Distance(aX, nX);
  if (bX != NoValue) sum -= 1.0 / Distance(bX, mX);
  if (bX != NoValue && nX != NoValue) sum += 1.0 / Distance(bX, nX);
  // Coinciding electrodes make a term infinite, and a receiver pair with equal potentials makes
  // the sum zero; neither has a usable factor.
  if (sum == 0.0 || !std::isfinite(sum)) return UnsetReceiverSlot;
  // The sign is dropped: a dipole-dipole reading at 0, 1, 2, 3 sums to 1/2 - 1/3 - 1 + 1/2 = -1/3
  // and gives 6π, not -6π.
  return std::abs(2.0 * std::numbers::pi / sum);
}

FlatLineSurvey BuildFlatLineSurvey(const FlatLineOptions& o) {
  FlatLineSurvey survey;

  // Electrodes: the line, the remote electrodes (on opposite sides of the line), sorted
  // by x then depth as the data preparation orders them.
  struct Slot {
    int slot;
    elecrec e;
  };
  std::vector<Slot> slots;
  for (int i = 0; i < o.electrodeCount; ++i)
    slots.push_back({i, SurfaceElectrode(o.firstX + i * o.spacing)});
  if (o.remoteX != NoValue) {
    const double centre = o.firstX + 0.5 * (o.electrodeCount - 1) * o.spacing;
    slots.push_back({kRemoteB, RemoteElectrode(o.remoteX)});
    // N mirrors B about the middle of the line: for 16 electrodes from 0 at spacing 1 the centre
    // is 7.5, so remoteX = 1000 puts N at -985.
    slots.push_back({kRemoteN, RemoteElectrode(2.0 * centre - o.remoteX)});
  }
  std::stable_sort(slots.begin(), slots.end(), [](const Slot& p, const Slot& q) {
    return p.e.x < q.e.x || (p.e.x == q.e.x && p.e.depth < q.e.depth);
  });
  std::map<int, int> indexOfSlot;
  // A missing electrode gets an entry too, so the at() lookups below work for it; at() throws for
  // a slot that was never created.
  indexOfSlot[kNone] = NoElectrode;
  survey.electrodes.SetLength(static_cast<int>(slots.size()));
  survey.linePositions.SetLength(static_cast<int>(slots.size()));
  for (int k = 0; k < static_cast<int>(slots.size()); ++k) {
    survey.electrodes[k] = slots[k].e;
    survey.linePositions[k] = slots[k].e.x;
    indexOfSlot[slots[k].slot] = k;
  }
  const elecarray& electrodes = survey.electrodes;
  // NoValue is also what FlatGeometricFactor takes as a missing B or N, so the result can be
  // passed on directly.
  auto xOf = [&](int index) { return index == NoElectrode ? NoValue : electrodes[index].x; };

  // Records: one per current-electrode pair in order of first appearance; a reading
  // that repeats a receiver of its record is left out.
  struct Receiver {
    int m, n;
    ArrayType type;
  };
  // The map iterates in key order, so this list is what keeps the order of first appearance.
  std::vector<std::pair<int, int>> pairs;
  std::map<std::pair<int, int>, std::vector<Receiver>> receiversOf;
  for (const Reading& r : GenerateReadings(o)) {
    const std::pair<int, int> ab{indexOfSlot.at(r.a), indexOfSlot.at(r.b)};
    const Receiver rec{indexOfSlot.at(r.m), indexOfSlot.at(r.n), r.type};
    auto [it, inserted] = receiversOf.try_emplace(ab);
    if (inserted) pairs.push_back(ab);
    const bool repeated = std::any_of(it->second.begin(), it->second.end(),
                                      [&](const auto& x) { return x.m == rec.m && x.n == rec.n; });
    // Array type plays no part in the comparison: Wenner and Schlumberger at n = 1 both give A, B,
    // M, N = i, i + 3, i + 1, i + 2, and the array listed first keeps the reading.
    if (!repeated) it->second.push_back(rec);
  }

  std::set<int> currentElectrodes;
  survey.data.SetLength(static_cast<int>(pairs.size()));
  int firstDatum = 0;
  for (int s = 0; s < static_cast<int>(pairs.size()); ++s) {
    const auto [a, b] = pairs[s];
    const std::vector<Receiver>& list = receiversOf.at(pairs[s]);
    const int count = static_cast<int>(list.size());
    source& rec = survey.data[s];
    // Running offset of the record's first reading in the whole data set: records with 3 and 2
    // receivers start at 0 and 3, and the final 5 becomes datumCount.
    rec.firstDatum = firstDatum;
    firstDatum += count;
    rec.aIndex = a;
    rec.bIndex = b;
    rec.aX = xOf(a);
    rec.bX = xOf(b);
    currentElectrodes.insert(a);
    if (b != NoElectrode) currentElectrodes.insert(b);

    for (arofintM* v : {&rec.mIndex, &rec.nIndex}) v->SetLength(count);
    for (arofdoubleM* v :
         {&rec.mX, &rec.nX, &rec.mY, &rec.nY, &rec.mYSave, &rec.nYSave, &rec.mZ, &rec.nZ, &rec.sumA,
          &rec.sumB, &rec.resObs, &rec.dvCalc, &rec.appObs, &rec.appCalc, &rec.weight})
      v->SetLength(count);
    if (o.withIP) {
      for (arofdoubleM* v : {&rec.resObsAlt, &rec.dvCalcAlt, &rec.appObsAlt, &rec.appCalcAlt})
        v->SetLength(count);
    }
    rec.receivers.SetLength(count);

    for (int j = 0; j < count; ++j) {
      const Receiver& r = list[j];
      const double xa = rec.aX, xb = rec.bX, xm = xOf(r.m), xn = xOf(r.n);
      const double k = FlatGeometricFactor(xa, xb, xm, xn);
      rec.mIndex[j] = r.m;
      rec.nIndex[j] = r.n;
      rec.mX[j] = xm;
      rec.nX[j] = xn;
      rec.resObs[j] = o.resistivity / k;
      rec.appObs[j] = o.resistivity;
      rec.weight[j] = 1.0;
      if (o.withIP) {
        rec.appObsAlt[j] = o.chargeability;
        // The chargeability is a percentage and has to stay below 100, where the divisor reaches
        // zero. At 5% the value is the plain one divided by 0.95.
        rec.resObsAlt[j] = rec.resObs[j] / (1.0 - o.chargeability / 100.0);
      }

      grpar& g = rec.receivers[j];
      g.geomFactor = k;
      g.arrayKind = ArrayKindCode(r.type);
      g.activeRes = true;
      g.activeIP = true;
      g.pseudoDepth = NoValue;
      g.resRead = rec.resObs[j];
      g.etaRead = o.withIP ? o.chargeability : NoValue;
      g.ipWeight = 1.0;
      g.receiverPair = {xm, xn};
      // Remote electrodes count as absent for the geometry of the displays.
      const bool hasB = b != NoElectrode && !IsRemote(electrodes[b]);
      const bool hasN = r.n != NoElectrode && !IsRemote(electrodes[r.n]);
      const double am = Distance(xa, xm);
      if (!hasB && !hasN) {
        // Pole-pole: plotted midway between A and M with half of AM as spacing. There is no dipole
        // to measure, so both lengths are set to 1.
        g.pseudoX = 0.5 * (xm + xa);
        g.secondX = g.pseudoX;
        g.spacing = 0.5 * am;
        g.receiverDipole = 1.0;
        g.sourceDipole = 1.0;
        // A remote N has left its x in the pair, so it is cleared here.
        g.receiverPair.im = NoValue;
      } else if (!hasB) {
        g.pseudoX = 0.5 * (xm + xn);
        g.secondX = xa;
        // With M and N on the same side of A this is the distance from A to the dipole's midpoint:
        // A = 0, M = 3, N = 4 gives 1.5 + 2 = 3.5.
        g.spacing = 0.5 * am + 0.5 * Distance(xa, xn);
        g.receiverDipole = Distance(xm, xn);
        g.sourceDipole = 1.0;
      } else if (g.arrayKind == 5) {
        g.pseudoX = 0.5 * (xm + xn);
        g.secondX = xa;
        // For a symmetric array the same sum is half of AB: A, M, N, B at 0, 1, 2, 3 give 0.5 + 1
        // = 1.5.
        g.spacing = 0.5 * am + 0.5 * Distance(xa, xn);
        g.receiverDipole = Distance(xm, xn);
        g.sourceDipole = Distance(xa, xb);
      } else {
        g.pseudoX = 0.25 * (xa + xb + xm + xn);
        g.secondX = g.pseudoX;
        // Distance between the two dipole midpoints: A, B, M, N at 0, 1, 2, 3 give |0.5 - 2.5| =
        // 2, plotted at x = 1.5.
        g.spacing = std::abs(0.5 * (xa + xb) - 0.5 * (xm + xn));
        g.receiverDipole = Distance(xm, xn);
        g.sourceDipole = Distance(xa, xb);
      }
    }
  }
  survey.datumCount = firstDatum;

  survey.sourceElectrodes.SetLength(static_cast<int>(currentElectrodes.size()));
  int k = 0;
  // The set has already removed repeats and sorted the indices, so copying it in order gives the
  // ascending list.
  for (int e : currentElectrodes) survey.sourceElectrodes[k++] = e;
  survey.StrikeOffsets = arofdoubleM{0.0};
  return survey;
}

}  // namespace qv::fixtures
