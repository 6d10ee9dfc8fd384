/*
 * Turns a list of four-electrode readings into a survey whose observed values are those of a
 * uniform half-space. A first pass over the readings collects the distinct electrode positions and
 * numbers them; a second groups the readings by current pair, and each group becomes one record
 * that refers to electrodes by those numbers. The numbering must be complete before any record is
 * built.
 */
#include "engine/testing/quadrupole_survey.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <utility>

namespace qv::fixtures {
namespace {

using Position = std::pair<double, double>;  // x, depth

}  // namespace

FlatLineSurvey BuildQuadrupoleSurvey(const std::vector<Quadrupole>& readings, double resistivity,
                                     const std::vector<BuriedElectrode>& buried) {
  auto positionOf = [&](double x) -> Position {
    if (x <= BuriedBase + 0.5 && x > BuriedBase - static_cast<double>(buried.size()) - 0.5) {
      const auto& b = buried[static_cast<std::size_t>(std::lround(BuriedBase - x))];
      return {b.x, b.depth};
    }
    return {x, 0.0};
  };

  // The set merges electrodes shared between readings and orders them by x, then depth, so an
  // electrode's index is its rank in that order.
  std::set<Position> positions;
  for (const Quadrupole& q : readings)
    for (double x : {q.a, q.b, q.m, q.n})
      if (x != NoValue) positions.insert(positionOf(x));

  FlatLineSurvey survey;
  std::map<Position, int> indexOf;
  for (const Position& p : positions) {
    elecrec e;
    e.x = e.xRead = e.x0 = p.first;
    e.depth = e.depth0 = p.second;
    e.surfaceZ = e.zModel = p.second;
    e.onSurface = e.onSurfaceEngine = p.second == 0.0;
    indexOf[p] = survey.electrodes.Length();
    survey.electrodes.Append(e);
    survey.linePositions.Append(p.first);
  }
  // The lookup throws for an unknown position, but the pass above has registered every position a
  // reading uses.
  auto indexOfX = [&](double x) { return x == NoValue ? NoElectrode : indexOf.at(positionOf(x)); };

  // The map iterates by electrode index, so this list keeps the order of first appearance. Pairs
  // are ordered: A and B swapped make a separate record.
  std::vector<std::pair<int, int>> pairs;
  std::map<std::pair<int, int>, std::vector<const Quadrupole*>> readingsOf;
  for (const Quadrupole& q : readings) {
    const std::pair<int, int> ab{indexOfX(q.a), indexOfX(q.b)};
    auto [it, inserted] = readingsOf.try_emplace(ab);
    if (inserted) pairs.push_back(ab);
    it->second.push_back(&q);
  }

  std::set<int> currents;
  int firstDatum = 0;
  for (const auto& ab : pairs) {
    const std::vector<const Quadrupole*>& list = readingsOf.at(ab);
    const int count = static_cast<int>(list.size());
    source rec;
    // Groups of 3 and 2 readings start at data 0 and 3, leaving a total of 5.
    rec.firstDatum = firstDatum;
    firstDatum += count;
    rec.aIndex = ab.first;
    rec.bIndex = ab.second;
    // A indexes the electrodes unchecked, as M does below, so neither may be NoValue; B and N may.
    rec.aX = survey.electrodes[ab.first].x;
    rec.bX = ab.second == NoElectrode ? NoValue : survey.electrodes[ab.second].x;
    currents.insert(ab.first);
    if (ab.second != NoElectrode) currents.insert(ab.second);
    for (arofintM* v : {&rec.mIndex, &rec.nIndex}) v->SetLength(count);
    for (arofdoubleM* v :
         {&rec.mX, &rec.nX, &rec.mY, &rec.nY, &rec.mYSave, &rec.nYSave, &rec.mZ, &rec.nZ, &rec.sumA,
          &rec.sumB, &rec.resObs, &rec.dvCalc, &rec.appObs, &rec.appCalc, &rec.weight})
      v->SetLength(count);
    rec.receivers.SetLength(count);
    for (int j = 0; j < count; ++j) {
      const int m = indexOfX(list[j]->m), n = indexOfX(list[j]->n);
      rec.mIndex[j] = m;
      rec.nIndex[j] = n;
      rec.mX[j] = survey.electrodes[m].x;
      rec.nX[j] = n == NoElectrode ? NoValue : survey.electrodes[n].x;
      // Only x positions enter the factor, so the depth of a buried electrode has no effect on it.
      const double k = FlatGeometricFactor(rec.aX, rec.bX, rec.mX[j], rec.nX[j]);
      rec.resObs[j] = resistivity / k;
      rec.appObs[j] = resistivity;
      rec.weight[j] = 1.0;
      grpar& g = rec.receivers[j];
      g.geomFactor = k;
      g.activeRes = g.activeIP = true;
      g.ipWeight = 1.0;
      g.pseudoDepth = NoValue;
    }
    survey.data.Append(rec);
  }
  survey.datumCount = firstDatum;
  // Current electrodes come out once each, in ascending index order.
  for (int e : currents) survey.sourceElectrodes.Append(e);
  survey.StrikeOffsets = arofdoubleM{0.0};
  return survey;
}

}  // namespace qv::fixtures
