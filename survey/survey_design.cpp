/*
 * Finds the electrode arrays that fit on the cable, arranges them as a table of levels and dipole
 * columns, and turns the active cells into records. BuildLevels makes the table, SetDefaultActive
 * or FillByMaxCoeff marks cells in it, BuildPattern moves each marked array along the cable, and
 * ToSurveyDesign rounds the result to electrode indices. Each step reads the members the earlier
 * one left, so the order matters, and the array type must stay the same throughout.
 */
#include "survey/survey_design.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/arrays.h"
#include "numeric/number_text.h"

namespace qv {

namespace {

// Also the slack at the cable ends in BuildPattern, where thirds of a Wenner level can fall a hair
// outside.
constexpr double kSame = 1e-7;

// Adds x unless an element lies within 1e-7 of it.
void AddValue(std::vector<double>& list, double x) {
  for (double v : list)
    if (std::fabs(v - x) < kSame) return;
  list.push_back(x);
}

// The first element within 1e-7 of x, -1 when none.
int FindValue(const std::vector<double>& list, double x) {
  for (size_t i = 0; i < list.size(); ++i)
    if (std::fabs(list[i] - x) < kSame) return static_cast<int>(i);
  return -1;
}

bool InMultiples(double w) {
  return FindValue({SurveyDesigner::DipoleMultiples.begin(), SurveyDesigner::DipoleMultiples.end()},
                   w) >= 0;
}

// A placement of the array at cable position 0, in spacings; -1 is an unused electrode.
struct Candidate {
  double a = 0, b = -1, m = -1, n = -1;
  // value picks the row and key the column of Levels; step becomes the shift between successive
  // records of the cell.
  double value = 0, key = 0;
  int step = 1;
};

// Calls emit for every placement of the array type that fits on the cable.
template <typename Emit>
void ForEachCandidate(int type, int subType, int ne, Emit emit) {
  auto below = [ne](double x) { return x < ne; };
  switch (type) {
    case kPolePole:
      for (int m = 1; m < ne; ++m) emit(Candidate{0, -1, double(m), -1, m / 2.0, 0, 1});
      break;
    case kPoleDipole:
      for (int w = 1; w < ne; ++w) {
        if (!InMultiples(w)) continue;
        // The gap from A to M is at least the dipole length w. For w = 2 and m = 4 the pair is 4 6
        // and the level value is its midpoint, 5.
        for (int m = w; m < ne; ++m)
          if (below(m + w))
            emit(Candidate{0, -1, double(m), double(m + w), (2.0 * m + w) / 2, double(w), w});
      }
      break;
    case kDipoleDipole:
      for (int w = 1; w < ne; ++w) {
        if (!InMultiples(w)) continue;
        for (int m = w; m < ne; ++m)
          if (below(2 * w + m))
            emit(Candidate{0, double(w), double(w + m), double(2 * w + m), double(m + w), double(w),
                           w});
      }
      break;
    case kWenner:
      for (int w = 1; 3 * w < ne; ++w) {
        Candidate c{0, -1, -1, -1, 1.5 * w, 1, 1};
        if (subType == 1) {
          c.b = w, c.m = 2 * w, c.n = 3 * w;
        } else if (subType == 2) {
          c.m = w, c.b = 2 * w, c.n = 3 * w;
        } else {
          c.m = w, c.n = 2 * w, c.b = 3 * w;
        }
        emit(c);
      }
      break;
    case kSchlumberger:
      for (int w = 1; w < ne; ++w) {
        if (!InMultiples(w)) continue;
        for (int m = 1; m < ne; ++m) {
          const int b = 2 * m + w;
          // Keeps M N to at most a third of A B: for w = 2 the smallest b is 6, with M N at 2 4.
          if (3 * w <= b && below(b))
            emit(Candidate{0, double(b), double(m), double(m + w), b / 2.0, double(w), w});
        }
      }
      break;
    case kGradient:
      for (int i = 1; i < ne; ++i) {
        if (!InMultiples(i)) continue;
        const int b = 10 * i;
        if (!below(b)) continue;
        for (int m = 1; m < ne; ++m) {
          const int n = m + i;
          if (!below(n)) continue;
          const bool inside = m > 0 && m < b;
          if (!(inside || (subType == 1 && m > b))) continue;
          if (m == b || n == b) continue;
          // Both potential electrodes must lie on the same side of B.
          if ((m < b) != (n < b)) continue;
          const double o = (m + n) / 2.0;
          const double value = std::min(o, b - o);
          // The pair's midpoint must be further than one dipole length from the nearer current
          // electrode. With i = 1 and b = 10, the pairs 4 5 and 5 6 both have the value 4.5 and
          // share a level.
          if (!(i < value)) continue;
          emit(Candidate{0, double(b), double(m), double(n), value, double(i), i});
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Positions are in spacings, so the sum is divided by the spacing to give a factor in its unit. A
// negative b, m or n drops its terms. For 0 1 2 3 at spacing 5 the sum is -1/3 and the result 30
// pi, about 94.2.
double GeometricFactor(double a, double b, double m, double n, double spacing) {
  double s = 0;
  if (m >= 0) s += 1 / std::fabs(a - m);
  if (n >= 0) s -= 1 / std::fabs(a - n);
  if (b >= 0 && m >= 0) s -= 1 / std::fabs(b - m);
  if (b >= 0 && n >= 0) s += 1 / std::fabs(b - n);
  return std::fabs(2 * std::numbers::pi / (s / spacing));
}

void SurveyDesigner::BuildLevels(int arrayType, int subType) {
  std::vector<double> values, keys;
  // Two passes are needed: the rows and columns must be known and sorted before a cell can be
  // addressed.
  ForEachCandidate(arrayType, subType, ElectrodeCount, [&](const Candidate& c) {
    AddValue(values, c.value);
    AddValue(keys, c.key);
  });
  std::sort(values.begin(), values.end());
  std::sort(keys.begin(), keys.end());
  if (arrayType == kWenner && keys.size() > 1) keys.resize(1);

  Levels.assign(values.size(), alevel{});
  for (size_t i = 0; i < values.size(); ++i) {
    Levels[i].value = values[i];
    Levels[i].cells.assign(keys.size(), sublevel{});
  }
  ForEachCandidate(arrayType, subType, ElectrodeCount, [&](const Candidate& c) {
    const int level = FindValue(values, c.value), column = FindValue(keys, c.key);
    if (level < 0 || column < 0) return;
    // Mirrored gradient pairs meet in one cell; their factors agree by symmetry, so it does not
    // matter which is written last.
    sublevel& cell = Levels[level].cells[column];
    cell.exists = true;
    cell.mult = keys[column];
    cell.step = c.step;
    cell.k = GeometricFactor(c.a, c.b, c.m, c.n, Spacing);
  });

  ColumnShades.assign(keys.size(), ColumnShade{});
  for (size_t j = 0; j < keys.size(); ++j) {
    ColumnShade& shade = ColumnShades[j];
    for (size_t i = 0; i < Levels.size(); ++i)
      if (Levels[i].cells[j].exists) {
        shade.firstLevel = static_cast<int>(i);
        break;
      }
    const int n =
        static_cast<int>(std::lround(DipoleMultiples[std::min(j, DipoleMultiples.size() - 1)]));
    for (int t = 0; t <= n; ++t) {
      // Runs from white, 255, to 192 in n steps: n = 2 gives 255, 224 and 192.
      const int grey = static_cast<int>(std::lround(255 - (255 - 192) * double(t) / n));
      shade.colours.push_back({grey, grey, grey});
    }
  }
}

void SurveyDesigner::SetDefaultActive(int arrayType) {
  // These types start with every cell active, even cells that do not exist; BuildPattern skips
  // those.
  const bool all = arrayType == kPolePole || arrayType == kWenner || arrayType == kGradient;
  for (alevel& level : Levels)
    for (sublevel& cell : level.cells) cell.active = all;
  if (all) return;
  // The last level value taken. It is carried from column to column, so a wider dipole starts no
  // shallower than the narrower one stopped; -100 lets the first cell pass.
  double b = -100;
  bool haveC = false;
  double c = 0;
  for (int j = 0; j < ColumnCount(); ++j) {
    int activeInColumn = 0, lastActive = -1;
    for (size_t i = 0; i < Levels.size(); ++i) {
      sublevel& cell = Levels[i].cells[j];
      const double value = Levels[i].value;
      if (!cell.exists || cell.mult == 0 || !(std::fabs(value / cell.mult) < 10)) continue;
      // Within a column the levels are at least one dipole length apart; a new column may start at
      // the value reached. If column 1 ends at 9.5, column 2 can take 10, 12, 14 and so on, below
      // 20.
      const double gap = (haveC && cell.mult == c) ? cell.mult : 0;
      if (b + gap <= value) {
        cell.active = true;
        b = value;
        c = cell.mult;
        haveC = true;
        ++activeInColumn;
        lastActive = static_cast<int>(i);
      }
    }
    // A column left with a single level is dropped, but b keeps the value that level set.
    if (activeInColumn == 1) Levels[lastActive].cells[j].active = false;
  }
}

void SurveyDesigner::FillByMaxCoeff(bool full, double threshold) {
  for (alevel& level : Levels)
    for (int j = 0; j < static_cast<int>(level.cells.size()); ++j) {
      level.cells[j].active = false;
    }
  for (alevel& level : Levels)
    for (int j = 0; j < static_cast<int>(level.cells.size()); ++j) {
      sublevel& cell = level.cells[j];
      // Each level gets at most one cell, the first from the left that exists and stays under the
      // threshold. Columns are sorted by dipole length, so this is the shortest.
      if (cell.exists && cell.k < threshold) {
        cell.active = true;
        // The step set here is the shift BuildPattern uses: without full, column 2 moves 5
        // electrodes at a time.
        cell.step = full ? 1 : 2 * j + 1;
        break;
      }
    }
}

void SurveyDesigner::BuildPattern(int arrayType, int subType) {
  Pattern.clear();
  Pattern.reserve(kPatternCapacity);
  const double last = ElectrodeCount - 1;
  // A start placement (NaN marks an unused electrode) shifted by k * step.
  auto emit = [&](std::array<double, 4> start, int direction, int step, int level, int column) {
    for (int k = 0; k < ElectrodeCount; ++k) {
      const double shift = double(direction) * k * step;
      std::array<double, 4> e{};
      bool inside = true;
      for (int t = 0; t < 4; ++t) {
        // NaN and not -1 marks an unused electrode, because a start position may itself be
        // negative and come onto the cable only after some shifts.
        if (std::isnan(start[t])) {
          e[t] = -1;
          continue;
        }
        e[t] = start[t] + shift;
        if (e[t] < -kSame || e[t] > last + kSame) inside = false;
      }
      if (inside) Pattern.push_back({e[0], e[1], e[2], e[3], double(level), double(column)});
    }
  };
  const double none = std::nan("");
  for (int i = 0; i < static_cast<int>(Levels.size()); ++i) {
    const double v = Levels[i].value;
    for (int j = 0; j < static_cast<int>(Levels[i].cells.size()); ++j) {
      const sublevel& cell = Levels[i].cells[j];
      if (!cell.exists || !cell.active) continue;
      const double w = cell.mult;
      const int st = cell.step;
      // For the pole and dipole types subType is the direction: 0 forward, 1 reversed from the far
      // end, 2 both. For Wenner it picks the electrode order, for gradient the extra pairs.
      const bool fwd = subType == 0 || subType == 2, rev = subType == 1 || subType == 2;
      switch (arrayType) {
        case kPolePole:
          if (fwd) emit({0, none, 2 * v, none}, 1, st, i, j);
          if (rev) emit({last, none, last - 2 * v, none}, -1, st, i, j);
          break;
        case kPoleDipole:
          if (fwd) emit({0, none, v - w / 2, v + w / 2}, 1, st, i, j);
          if (rev) emit({last, none, last - (v - w / 2), last - (v + w / 2)}, -1, st, i, j);
          break;
        case kDipoleDipole:
          if (fwd) emit({0, w, v, v + w}, 1, st, i, j);
          if (rev) emit({last, last - w, last - v, last - w - v}, -1, st, i, j);
          break;
        // The level value is 1.5 w, so 2v/3 gives back the electrode distance w.
        case kWenner:
          if (subType == 1)
            emit({0, 2 * v / 3, 4 * v / 3, 2 * v}, 1, st, i, j);
          else if (subType == 2)
            emit({0, 4 * v / 3, 2 * v / 3, 2 * v}, 1, st, i, j);
          else
            emit({0, 2 * v, 2 * v / 3, 4 * v / 3}, 1, st, i, j);
          break;
        case kSchlumberger:
          emit({0, 2 * v, v - w / 2, v + w / 2}, 1, st, i, j);
          break;
        case kGradient:
          emit({0, 10 * w, v - w / 2, v + w / 2}, 1, st, i, j);
          // Adds the mirrored pair, which has the same level value: w = 1 and v = 4.5 give 4 5 and
          // 5 6. At v = 5w the pair is centred and its mirror would repeat it.
          if (std::fabs(5 * w - v) >= kSame)
            emit({0, 10 * w, 10 * w - (v + w / 2), 10 * w - (v - w / 2)}, 1, st, i, j);
          // Pairs outside A B, at the same distance v before A and beyond B. Those before A start
          // negative, here -5 and -4, and fit once shifted by 5 or more.
          if (subType == 1) {
            emit({0, 10 * w, -v - w / 2, w / 2 - v}, 1, st, i, j);
            emit({0, 10 * w, 10 * w + v - w / 2, 10 * w + v + w / 2}, 1, st, i, j);
          }
          break;
        default:
          break;
      }
    }
  }
  Pattern.shrink_to_fit();
}

SurveyDesign SurveyDesigner::ToSurveyDesign() const {
  SurveyDesign design;
  design.electrodeSpacing = Spacing;
  design.cableShift = CableShift;
  design.numberOfShifts = ShiftCount;
  design.patterns.reserve(Pattern.size());
  // Positions come from floating-point arithmetic, so they are rounded; truncation would turn
  // 3.9999999 into electrode 3.
  auto index = [](double x) { return x < 0 ? -1 : static_cast<int>(std::lround(x)); };
  for (const PatternRecord& r : Pattern)
    design.patterns.push_back({index(r.a), index(r.b), index(r.m), index(r.n)});
  return design;
}

bool ParseFillThreshold(std::string_view text, double& value) {
  const double x = StrToValue(text, 10, 10000, true);
  // On failure value keeps what the caller had in it.
  if (x == NoValue) return false;
  value = x;
  return true;
}

}  // namespace qv
