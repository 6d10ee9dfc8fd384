#pragma once

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/survey_records.h"

// Small data sets for the tests of the data writers, made by hand.
namespace qv::testing {

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One record with its current electrodes and one receiver per (M, N) pair; every value
// slot present and NoValue, coordinates 0, weight 1, active for resistivity.
inline source Record(std::int32_t a, std::int32_t b, const std::vector<std::pair<int, int>>& mn) {
  const int n = static_cast<int>(mn.size());
  source s;
  s.aIndex = a;
  s.bIndex = b;
  s.mIndex = arofintM(n, NoElectrode);
  s.nIndex = arofintM(n, NoElectrode);
  for (int r = 0; r < n; ++r) {
    s.mIndex[r] = mn[static_cast<std::size_t>(r)].first;
    s.nIndex[r] = mn[static_cast<std::size_t>(r)].second;
  }
  for (arofdoubleM* v : {&s.resObs, &s.appObs, &s.appObsAlt, &s.dvCalc, &s.appCalc, &s.appCalcAlt})
    *v = arofdoubleM(n, NoValue);
  for (arofdoubleM* v : {&s.mY, &s.nY, &s.mZ, &s.nZ}) *v = arofdoubleM(n, 0.0);
  s.weight = arofdoubleM(n, 1.0);
  s.receivers = DynArray<grpar>(n);
  for (grpar& g : s.receivers) g.activeRes = true;
  return s;
}

// The points as "(x z)" texts, so that a comparison shows them.
inline std::vector<std::string> PointTexts(const arofcomplexM& points) {
  std::vector<std::string> texts;
  for (const complex& p : points) {
    std::ostringstream out;
    out.precision(17);
    out << "(" << p.re << " " << p.im << ")";
    texts.push_back(out.str());
  }
  return texts;
}

inline elecarray ElectrodesAt(const std::vector<double>& xs) {
  elecarray el(static_cast<int>(xs.size()));
  for (int i = 0; i < el.Length(); ++i) el[i].x = el[i].xRead = xs[static_cast<std::size_t>(i)];
  return el;
}

}  // namespace qv::testing
