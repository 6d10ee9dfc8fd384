/*
 * Builds the table of distinct current-potential distances and the list of distinct offsets across
 * the strike. One pass over the records stores an offset index in the receiver slots for the pairs
 * AM, BM, AN and BN and collects their distances in the x-z plane. The distances are then thinned
 * out, together when no electrode lies off the line, otherwise separately for each offset. The
 * stored indexes point into StrikeOffsets, so that list must keep the order in which the offsets
 * were found.
 */
#include "dataprep/distance_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qv {
namespace {

constexpr double kOffsetTolerance = 1e-5;
constexpr double kDistanceTolerance = 0.001;  // relative
constexpr double kShortestDistance = 0.01;

struct DistancePair {
  double r;
  int offset;  // index into the strike offsets
};

// Distinct values of an ascending list: a value joins the last one kept when it is
// within the relative tolerance of it.
std::vector<double> DistinctDistances(std::vector<double> r) {
  // Sorting lets each value be compared with the last kept one alone. From 10, 10.005 and 10.012
  // the second joins 10 (0.0005 relative), but the third stays (0.0012), since it is measured
  // against 10 and not against the dropped value.
  std::sort(r.begin(), r.end());
  std::vector<double> out;
  for (double d : r) {
    if (!out.empty()) {
      const double last = out.back();
      if (std::abs(d - last) / std::max(std::abs(d), std::abs(last)) < kDistanceTolerance) continue;
    }
    out.push_back(d);
  }
  return out;
}

}  // namespace

DistanceTables BuildDistanceTables(Asource& data, const elecarray& electrodes, double strike) {
  const double angle = strike * std::numbers::pi / 180.0;
  const double cosS = strike == 0.0 ? 1.0 : std::cos(angle);
  const double sinS = strike == 0.0 ? 0.0 : std::sin(angle);

  // The strike turns the electrodes about the middle of the line.
  double xMin = 0.0, xMax = 0.0;
  // The first ordinary electrode replaces the zero start values; otherwise a line from 100 to 200
  // would get its middle at 100 instead of 150.
  bool any = false;
  for (const elecrec& e : electrodes) {
    if (IsRemote(e)) continue;
    xMin = any ? std::min(xMin, e.x) : e.x;
    xMax = any ? std::max(xMax, e.x) : e.x;
    any = true;
  }
  const double xMiddle = 0.5 * (xMin + xMax);
  auto exists = [&](int i) { return i >= 0 && i < electrodes.Length(); };
  // At a strike of 30 degrees, two electrodes with equal y and 10 apart in x end up with an offset
  // of 5.
  auto strikeY = [&](int i, double y) { return y * cosS + (electrodes[i].x - xMiddle) * sinS; };

  std::vector<double> offsets;
  auto offsetIndex = [&](double d) {
    for (std::size_t i = 0; i < offsets.size(); ++i)
      if (std::abs(offsets[i] - d) < kOffsetTolerance) return static_cast<int>(i);
    offsets.push_back(d);
    return static_cast<int>(offsets.size()) - 1;
  };
  std::vector<DistancePair> pairs;

  for (source& s : data) {
    const int a = s.aIndex, b = s.bIndex;
    const bool hasA = exists(a), hasB = exists(b);
    // A remote B still gets an offset index, but its distances stay out of the table.
    const bool bForDistance = hasB && !IsRemote(electrodes[b]);
    const double yA = hasA ? strikeY(a, s.aY) : 0.0;
    const double yB = hasB ? strikeY(b, s.bY) : 0.0;
    const int count = ReceiverCount(s);
    for (int j = 0; j < count; ++j) {
      const int m = s.mIndex[j];
      const int n = j < s.nIndex.Length() ? s.nIndex[j] : NoElectrode;
      const bool hasM = exists(m), hasN = exists(n);
      const double yM = hasM ? strikeY(m, j < s.mY.Length() ? s.mY[j] : electrodes[m].y) : 0.0;
      const double yN = hasN ? strikeY(n, j < s.nY.Length() ? s.nY[j] : electrodes[n].y) : 0.0;
      grpar dummy;
      // When the receivers array is shorter than the count, the indexes go into the dummy, while
      // the pair still adds its offset and distance.
      grpar& g = j < s.receivers.Length() ? s.receivers[j] : dummy;

      // One current-potential pair: its offset index, and its distance when the pair
      // takes part in the distance table.
      auto pair = [&](bool present, int c, double yC, int p, double yP, bool forDistance) {
        // Index 0 is also that of the first offset found, so it does not tell by itself that a
        // pair is absent.
        if (!present) return 0;
        const int index = offsetIndex(std::abs(yC - yP));
        if (forDistance) {
          const double r = std::hypot(electrodes[c].x - electrodes[p].x,
                                      electrodes[c].zModel - electrodes[p].zModel);
          // Nearly coincident electrodes add no distance but keep their offset index; this also
          // keeps zero out of the relative comparison in DistinctDistances.
          if (r > kShortestDistance) pairs.push_back({r, index});
        }
        return index;
      };
      g.offsetAM = pair(hasA && hasM, a, yA, m, yM, true);
      g.offsetBM = pair(hasB && hasM, b, yB, m, yM, bForDistance);
      g.offsetAN = pair(hasA && hasN, a, yA, n, yN, true);
      g.offsetBN = pair(hasB && hasN, b, yB, n, yN, bForDistance);
    }
  }

  DistanceTables t;
  t.StrikeOffsets = arofdoubleM::FromVector(offsets);
  t.OffLineElectrodes = offsets.size() > 1 || (offsets.size() == 1 && offsets[0] != 0.0);
  std::vector<double> table, tableOffsets;
  if (!t.OffLineElectrodes) {
    std::vector<double> r;
    for (const DistancePair& p : pairs) r.push_back(p.r);
    table = DistinctDistances(std::move(r));
    tableOffsets.assign(table.size(), 0.0);
  } else {
    // The same distance may occur once per offset: 10 under offsets 0 and 5 gives two entries.
    // Values ascend within one offset, not over the whole table.
    std::vector<std::vector<double>> byOffset(offsets.size());
    for (const DistancePair& p : pairs) byOffset[p.offset].push_back(p.r);
    for (std::size_t o = 0; o < offsets.size(); ++o) {
      for (double d : DistinctDistances(std::move(byOffset[o]))) {
        table.push_back(d);
        tableOffsets.push_back(offsets[o]);
      }
    }
  }
  // Without a usable pair a single entry stands in, so the table is never empty.
  if (table.empty()) {
    table = {0.1};
    tableOffsets = {0.0};
  }
  t.DistanceTable = arofdoubleM::FromVector(table);
  t.DistanceOffsets = arofdoubleM::FromVector(tableOffsets);
  return t;
}

}  // namespace qv
