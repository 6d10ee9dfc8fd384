/*
 * Lists the electrode separations that a survey uses. One pass over the records turns the
 * crossline coordinates towards the strike, stores the offset indexes in the receivers and
 * collects the electrode pairs. The choice between a table of plain distances and one of
 * distance-offset pairs comes after that pass, because it needs the complete list of offsets.
 * Either table is sorted by distance at the end, with its offsets kept parallel.
 */
#include "engine/distance_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <vector>

#include "numeric/list_helpers.h"

namespace qv {
namespace {

constexpr double kOffsetTolerance = 1e-5;
constexpr double kInLineTolerance = 0.001;  // relative
constexpr double kShortestInLine = 0.01;
constexpr double kPairTolerance = 0.0001;
constexpr double kFallbackPairTolerance = 0.1;

// One current-potential electrode pair of a receiver.
struct ElectrodePair {
  double distance;  // in the plane of the section
  double offset;    // crossline, with the turned coordinates
  bool remoteB;     // the current electrode is a remote B
};

// The index of the element (searching from the last) within the tolerance of value;
// else value is appended and its new index returned.
int AddUniqueValueIndex(std::vector<double>& values, double tolerance, double value) {
  for (int i = static_cast<int>(values.size()) - 1; i >= 0; --i)
    if (std::abs(values[static_cast<std::size_t>(i)] - value) < tolerance) return i;
  // New values go to the end and the list is not sorted afterwards: receivers already hold indexes
  // into it.
  values.push_back(value);
  return static_cast<int>(values.size()) - 1;
}

// Appends (distance, offset) unless a listed pair agrees within the tolerance in both.
void AddUniqueValuePair(std::vector<double>& distances, std::vector<double>& offsets,
                        double tolerance, double offset, double distance) {
  if (distance == NoValue) return;
  // Both values must agree: distance 10 with offset 0 and distance 10 with offset 5 stay two
  // entries.
  for (std::size_t i = distances.size(); i-- > 0;)
    if (std::abs(distances[i] - distance) < tolerance && std::abs(offsets[i] - offset) < tolerance)
      return;
  distances.push_back(distance);
  offsets.push_back(offset);
}

// Sorts a list of positions and rebuilds both lists from it, so that each offset stays with its
// distance. Entries of equal distance keep the order in which they were found.
void SortByDistance(std::vector<double>& distances, std::vector<double>& offsets) {
  std::vector<std::size_t> order(distances.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return TotalLess(distances[a], distances[b]);
  });
  std::vector<double> d, o;
  for (std::size_t i : order) {
    d.push_back(distances[i]);
    o.push_back(offsets[i]);
  }
  distances = std::move(d);
  offsets = std::move(o);
}

}  // namespace

DistanceTables BuildDistanceTables(Asource& data, const elecarray& electrodes, double strike) {
  const double angle = strike * std::numbers::pi / 180.0;
  const double cosS = std::cos(angle), sinS = std::sin(angle);
  const double xMiddle =
      electrodes.IsEmpty() ? 0.0 : (electrodes[electrodes.High()].x + electrodes[0].x) / 2;
  auto exists = [&](int i) { return i >= 0 && i < electrodes.Length(); };
  // With strike 30, an electrode at y 2 and 10 to the right of the middle gets 2 * 0.866 + 10 *
  // 0.5 = 6.73. The index must have passed exists before.
  auto turned = [&](int i, double y) { return y * cosS + (electrodes[i].x - xMiddle) * sinS; };

  std::vector<double> offsets;
  std::vector<ElectrodePair> pairs;
  for (source& s : data) {
    s.aYSave = s.aY;
    s.bYSave = s.bY;
    s.mYSave = s.mY.Clone();
    s.nYSave = s.nY.Clone();
    const int a = s.aIndex, b = s.bIndex;
    const bool hasA = exists(a), hasB = exists(b);
    const bool remoteB = hasB && IsRemote(electrodes[b]);
    const double yA = hasA ? turned(a, s.aY) : NoValue;
    const double yB = hasB ? turned(b, s.bY) : NoValue;
    for (int j = 0; j < ReceiverCount(s); ++j) {
      const int m = s.mIndex[j];
      const int n = j < s.nIndex.Length() ? s.nIndex[j] : NoElectrode;
      const bool hasM = exists(m), hasN = exists(n);
      const double yM = hasM ? turned(m, j < s.mY.Length() ? s.mY[j] : electrodes[m].y) : NoValue;
      const double yN = hasN ? turned(n, j < s.nY.Length() ? s.nY[j] : electrodes[n].y) : NoValue;
      grpar dummy;
      // A receiver without a record of its own writes its indexes to the dummy, but its pairs
      // still enter the tables.
      grpar& g = j < s.receivers.Length() ? s.receivers[j] : dummy;

      // The offset index of one pair; the pair is kept for the distance tables.
      auto pair = [&](bool present, int c, double yC, int p, double yP, bool isB) {
        // 0 is also the index of the first real offset, so the index alone does not tell whether
        // the pair exists.
        if (!present) return 0;
        const double offset = std::abs(yC - yP);
        const double distance = std::hypot(electrodes[c].x - electrodes[p].x,
                                           electrodes[c].zModel - electrodes[p].zModel);
        // Only the in-line table looks at the remote flag. The offset of a remote B is listed like
        // the others and takes part in the off-line decision.
        pairs.push_back({distance, offset, isB && remoteB});
        return AddUniqueValueIndex(offsets, kOffsetTolerance, offset);
      };
      g.offsetAM = pair(hasA && hasM, a, yA, m, yM, false);
      g.offsetAN = pair(hasA && hasN, a, yA, n, yN, false);
      g.offsetBM = pair(hasB && hasM, b, yB, m, yM, true);
      g.offsetBN = pair(hasB && hasN, b, yB, n, yN, true);
    }
  }

  DistanceTables t;
  t.StrikeOffsets = arofdoubleM::FromVector(offsets);
  // A straight profile with y 0 has the single offset 0 at strike 0. At strike 30, two of its
  // electrodes 5 apart in x get the offset 2.5, and the survey counts as off-line.
  t.OffLineElectrodes = offsets.size() > 1 || (offsets.size() == 1 && offsets[0] != 0.0);
  std::vector<double> table, tableOffsets;
  if (!t.OffLineElectrodes) {
    arofdoubleM distinct;
    for (const ElectrodePair& p : pairs)
      if (!p.remoteB && p.distance > kShortestInLine)
        AddUniqueRelative(distinct, kInLineTolerance, p.distance);
    table = distinct.ToVector();
    if (table.empty()) table = {0.1};
    tableOffsets.assign(table.size(), 0.0);
  } else {
    for (const ElectrodePair& p : pairs)
      if (p.distance > 0)
        AddUniqueValuePair(table, tableOffsets, kPairTolerance, p.offset, p.distance);
    // Reached when no pair has an in-plane distance above 0, as with electrodes that differ only
    // in y. With the distance fixed at 1.0 the offset alone separates the entries: 5.0 and 5.05
    // become one, 5.2 another. An off-line survey has at least one pair, so the table does not
    // stay empty.
    if (table.empty())
      for (const ElectrodePair& p : pairs)
        AddUniqueValuePair(table, tableOffsets, kFallbackPairTolerance, p.offset, 1.0);
  }
  SortByDistance(table, tableOffsets);
  t.DistanceTable = arofdoubleM::FromVector(table);
  t.DistanceOffsets = arofdoubleM::FromVector(tableOffsets);
  return t;
}

}  // namespace qv
