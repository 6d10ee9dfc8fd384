/*
 * Computes the values of the structural coupling terms and their derivatives by the model
 * parameters. The model vector holds the main model at 0 to P - 1 and the partner at P to 2P - 1,
 * and the operator columns follow the same numbering. A term's value and operator functions go
 * through the same helpers, which keeps values and coupling rows in step. The derivatives are
 * analytic except in the layered term, which uses central differences. Outputs are replaced, not
 * added to.
 */
#include "engine/coupling_terms.h"

#include <cmath>
#include <vector>

#include "engine/cell_parameters.h"

namespace qv {
namespace {

// Step of the difference quotients of the layered operator.
constexpr double kStep = 0.0001;
// A root of the sums at most this gives the coefficient 0.
constexpr double kLeastRoot = 1e-7;

using OperatorRows = DynArray<DynArray<CouplingEntry>>;

bool Contains(const arofintM& list, std::int32_t v) {
  for (std::int32_t x : list)
    if (x == v) return true;
  return false;
}

// A parameter beyond the end of the mask counts as excluded.
bool Included(const CouplingInput& in, int i) {
  return i < in.included.Length() && in.included[i];
}

// Out of range reads as 0, so a model vector without a partner half acts as a partner that is 0
// everywhere.
double Value(const arofdoubleM& m, int i) {
  return i >= 0 && i < m.Length() ? m[i] : 0.0;
}

// The mean of m over the list, shifted by offset; own when the list is empty.
double MeanOver(const arofintM& list, const arofdoubleM& m, int offset, double own) {
  // Falling back to the own value makes the difference towards that side 0.
  if (list.IsEmpty()) return own;
  double sum = 0.0;
  for (std::int32_t k : list) sum += Value(m, offset + k);
  return sum / list.Length();
}

// The quantities of parameter i's stencil: own, right and below values of both models.
struct Stencil {
  // m and s are the main and partner values at i; R and B mark means over the whole right and
  // below lists, not single cells.
  double m = 0, s = 0, Rm = 0, Bm = 0, Rs = 0, Bs = 0;
};

Stencil StencilAt(const CouplingInput& in, int i) {
  const confrec& n = in.neighbours[i];
  Stencil t;
  t.m = Value(in.m, i);
  t.s = Value(in.m, in.P + i);
  t.Rm = MeanOver(n.Right, in.m, 0, t.m);
  t.Bm = MeanOver(n.Below, in.m, 0, t.m);
  t.Rs = MeanOver(n.Right, in.m, in.P, t.s);
  t.Bs = MeanOver(n.Below, in.m, in.P, t.s);
  return t;
}

// StencilAt indexes the neighbour lists unchecked, so loops over stencils must stop at this count.
int StencilCount(const CouplingInput& in) {
  return std::min(in.P, in.neighbours.Length());
}

// The sums of the correlation criterion over the included parameters.
struct CorrelationSums {
  // Smm, Sss and Sms are plain sums, not divided by n, because n cancels in the ratio Sms /
  // sqrt(Smm Sss).
  int n = 0;
  double meanM = 0, meanS = 0, Sms = 0, Smm = 0, Sss = 0;
};

// Mode 3 ignores the direction of the deviations: ds = -2 and dm = 3 give 6 instead of -6, so the
// correlation cannot become negative.
double ProductTerm(double ds, double dm, int mode) {
  return mode == 3 ? std::fabs(ds) * std::fabs(dm) : ds * dm;
}

// The criterion is 0 at the wanted relation: either sign of correlation for mode 0, opposite for
// mode 2, equal for the others. For rho = -0.8 they give 0.2, 0.2 and 1.8.
double Criterion(double Sms, double Smm, double Sss, int mode) {
  const double q = std::sqrt(Smm * Sss);
  // A constant model has no correlation and gives 0; the negated test sends NaN the same way.
  if (!(std::fabs(q) > kLeastRoot)) return 0.0;
  const double rho = Sms / q;
  switch (mode) {
    case 0:
      return 1.0 - std::fabs(rho);
    case 2:
      return rho + 1.0;
    default:
      return 1.0 - rho;
  }
}

CorrelationSums SumsOf(const CouplingInput& in, int mode) {
  CorrelationSums t;
  for (int i = 0; i < in.P; ++i) {
    if (!Included(in, i)) continue;
    t.meanM += Value(in.m, i);
    t.meanS += Value(in.m, in.P + i);
    ++t.n;
  }
  // Nothing included: leave before dividing by n. The second loop needs the finished means, hence
  // two passes.
  if (t.n == 0) return t;
  t.meanM /= t.n;
  t.meanS /= t.n;
  for (int i = 0; i < in.P; ++i) {
    if (!Included(in, i)) continue;
    const double dm = Value(in.m, i) - t.meanM, ds = Value(in.m, in.P + i) - t.meanS;
    t.Sms += ProductTerm(ds, dm, mode);
    t.Smm += dm * dm;
    t.Sss += ds * ds;
  }
  return t;
}

}  // namespace

// Merges repeated contributions, so a parameter lists a coupling row at most once. This happens,
// for example, when one neighbour lies both to the right of and below the same block.
void AddToCouplingRow(DynArray<CouplingEntry>& row, std::int32_t couplingRow, double value) {
  if (value == 0.0) return;
  for (CouplingEntry& e : row) {
    if (e.row == couplingRow) {
      e.coefficient += value;
      return;
    }
  }
  row.Append(CouplingEntry{couplingRow, value});
}

// Collects neighbours by parameter, not by cell: a block's own cells are skipped and a neighbour
// touching several of its cells is listed once, so it counts once in the mean. For the map {0, 0,
// 1}, {2, 2, 1}, parameter 0 gets Right {1} and Below {2}, parameter 2 gets Right {1}, and
// parameter 1 gets nothing.
DynArray<confrec> BuildCouplingNeighbours(const ararofintM& cellParameter, int parameterCount) {
  DynArray<confrec> lists(std::max(parameterCount, 0));
  auto add = [&](arofintM& list, std::int32_t own, std::int32_t q) {
    if (q != own && q >= 0 && !Contains(list, q)) list.Append(q);
  };
  for (int r = 0; r < cellParameter.Length(); ++r) {
    const arofintM& row = cellParameter[r];
    for (int c = 0; c < row.Length(); ++c) {
      const std::int32_t i = row[c];
      if (i < 0 || i >= lists.Length()) continue;
      // Rows may differ in length, so the row below is checked for this column as well.
      if (r + 1 < cellParameter.Length() && c < cellParameter[r + 1].Length())
        add(lists[i].Below, i, cellParameter[r + 1][c]);
      if (c + 1 < row.Length()) add(lists[i].Right, i, row[c + 1]);
    }
  }
  // A neighbour beyond the parameter count is no parameter of this run.
  for (confrec& n : lists) {
    // The operators use list members directly as column indices; one at or above P would land in
    // the partner's columns or past the end.
    for (arofintM* list : {&n.Right, &n.Below}) {
      arofintM kept;
      for (std::int32_t q : *list)
        if (q < parameterCount) kept.Append(q);
      *list = kept;
    }
  }
  return lists;
}

// The sum equals (Bm - m)(Rs - s) - (Rm - m)(Bs - s), which is 0 when both models change in
// proportion. With m, Rm, Bm = 1, 3, 2 and s, Rs, Bs = 10, 14, 12 it is -2 - 6 + 8 = 0. An empty
// list on either side also gives 0. Excluded parameters keep their row, with value 0.
void CalcCrossGradientValues(const CouplingInput& in, arofdoubleM& c) {
  c = arofdoubleM(std::max(in.P, 0), 0.0);
  for (int i = 0; i < StencilCount(in); ++i) {
    if (!Included(in, i)) continue;
    const Stencil t = StencilAt(in, i);
    c[i] = t.m * (t.Bs - t.Rs) + (t.s - t.Bs) * t.Rm + (t.Rs - t.s) * t.Bm;
  }
}

// Row i of the operator holds the derivatives of c[i]. The value is linear in each model while the
// other is held, so these are exact.
void CalcCrossGradientOperator(const CouplingInput& in, OperatorRows& op) {
  const int P = std::max(in.P, 0);
  op = OperatorRows(2 * P);
  for (int i = 0; i < StencilCount(in); ++i) {
    if (!Included(in, i)) continue;
    const Stencil t = StencilAt(in, i);
    const confrec& n = in.neighbours[i];
    // Without right neighbours Rm = m and Rs = s, and ownMain becomes (Bs - s) + (s - Bs) = 0, in
    // line with a value that is then 0 for any m.
    const int nR = n.Right.Length(), nB = n.Below.Length();
    // A missing neighbour list makes its mean the parameter's own value, which then
    // carries that mean's share of the derivative too.
    const double ownMain =
        (t.Bs - t.Rs) + (nR == 0 ? t.s - t.Bs : 0.0) + (nB == 0 ? t.Rs - t.s : 0.0);
    const double ownPartner =
        (t.Rm - t.Bm) + (nR == 0 ? t.Bm - t.m : 0.0) + (nB == 0 ? t.m - t.Rm : 0.0);
    AddToCouplingRow(op[i], i, ownMain);
    // A neighbour enters through a mean over nR members, so it receives 1 / nR of that mean's
    // derivative.
    for (std::int32_t k : n.Right) AddToCouplingRow(op[k], i, (t.s - t.Bs) / nR);
    for (std::int32_t k : n.Below) AddToCouplingRow(op[k], i, (t.Rs - t.s) / nB);
    AddToCouplingRow(op[P + i], i, ownPartner);
    for (std::int32_t k : n.Right) AddToCouplingRow(op[P + k], i, (t.Bm - t.m) / nR);
    for (std::int32_t k : n.Below) AddToCouplingRow(op[P + k], i, (t.m - t.Rm) / nB);
  }
}

void CalcCorrelationValue(const CouplingInput& in, int mode, arofdoubleM& c) {
  const CorrelationSums t = SumsOf(in, mode);
  c = arofdoubleM(1, 0.0);
  if (t.n > 0) c[0] = Criterion(t.Sms, t.Smm, t.Sss, mode);
}

// Differentiates Criterion through rho, with everything in coupling row 0. In mode 0 the absolute
// value has a kink at rho = 0, where the derivative is taken as 0.
void CalcCorrelationOperator(const CouplingInput& in, int mode, OperatorRows& op) {
  const int P = std::max(in.P, 0);
  op = OperatorRows(2 * P);
  const CorrelationSums t = SumsOf(in, mode);
  if (t.n == 0) return;
  const double q = std::sqrt(t.Smm * t.Sss);
  // Same limit as in Criterion: where the value is set to 0 the columns stay empty.
  if (!(q > kLeastRoot)) return;
  const double rho = t.Sms / q;
  // The derivative of the criterion by that of rho.
  const double byRho = mode == 0 ? (rho > 0 ? -1.0 : rho < 0 ? 1.0 : 0.0) : mode == 2 ? 1.0 : -1.0;
  // With absolute deviations the means move every product term: their shares summed.
  double shareM = 0.0, shareS = 0.0;
  // Moving one parameter by d shifts the mean by d / n and so every deviation by -d / n. The
  // signed sums gathered here give the effect of that shift on the absolute products.
  if (mode == 3) {
    for (int i = 0; i < P; ++i) {
      if (!Included(in, i)) continue;
      const double dm = Value(in.m, i) - t.meanM, ds = Value(in.m, P + i) - t.meanS;
      shareM += std::fabs(ds) * (dm > 0 ? 1.0 : dm < 0 ? -1.0 : 0.0);
      shareS += std::fabs(dm) * (ds > 0 ? 1.0 : ds < 0 ? -1.0 : 0.0);
    }
  }
  auto sign = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
  for (int k = 0; k < P; ++k) {
    if (!Included(in, k)) continue;
    const double dm = Value(in.m, k) - t.meanM, ds = Value(in.m, P + k) - t.meanS;
    // The deviations sum to 0, so the following mean changes Smm, Sss and the plain
    // product sum only through the parameter's own term.
    const double dSmsByM = mode == 3 ? std::fabs(ds) * sign(dm) - shareM / t.n : ds;
    const double dSmsByS = mode == 3 ? std::fabs(dm) * sign(ds) - shareS / t.n : dm;
    // Quotient rule: Smm changes by 2 dm, and the square root in q halves that, leaving rho dm /
    // Smm.
    const double dRhoByM = dSmsByM / q - rho * dm / (t.Smm > 0 ? t.Smm : 1.0);
    const double dRhoByS = dSmsByS / q - rho * ds / (t.Sss > 0 ? t.Sss : 1.0);
    AddToCouplingRow(op[k], 0, byRho * dRhoByM);
    AddToCouplingRow(op[P + k], 0, byRho * dRhoByS);
  }
}

namespace {

double Grey(const arofdoubleM& grey, int i) {
  return i >= 0 && i < grey.Length() ? grey[i] : NoValue;
}

// The means of grey and main values over the members of a list with a grey value.
struct ImageMeans {
  double g = 0, m = 0;
  int count = 0;
};

// Averages grey and main values over the same members, those with a grey level. With none left it
// returns the own values and count 0, which the operator reads as a missing side.
ImageMeans ImageMeansOver(const arofintM& list, const arofdoubleM& grey, const arofdoubleM& m,
                          double ownGrey, double ownM) {
  ImageMeans t;
  for (std::int32_t k : list) {
    const double g = Grey(grey, k);
    if (g == NoValue) continue;
    t.g += g;
    t.m += Value(m, k);
    ++t.count;
  }
  if (t.count == 0) return {ownGrey, ownM, 0};
  t.g /= t.count;
  t.m /= t.count;
  return t;
}

}  // namespace

// The cross-gradient formula with the grey level in the partner's place. Parameters without a grey
// level keep 0 in their row.
void CalcImageCrossGradientValues(const CouplingInput& in, const arofdoubleM& grey,
                                  arofdoubleM& c) {
  c = arofdoubleM(std::max(in.P, 0), 0.0);
  for (int i = 0; i < StencilCount(in); ++i) {
    const double g = Grey(grey, i);
    if (!Included(in, i) || g == NoValue) continue;
    const double m = Value(in.m, i);
    const confrec& n = in.neighbours[i];
    const ImageMeans R = ImageMeansOver(n.Right, grey, in.m, g, m);
    const ImageMeans B = ImageMeansOver(n.Below, grey, in.m, g, m);
    c[i] = m * (B.g - R.g) + (g - B.g) * R.m + (R.g - g) * B.m;
  }
}

void CalcImageCrossGradientOperator(const CouplingInput& in, const arofdoubleM& grey,
                                    OperatorRows& op) {
  op = OperatorRows(std::max(in.P, 0));
  for (int i = 0; i < StencilCount(in); ++i) {
    const double g = Grey(grey, i);
    if (!Included(in, i) || g == NoValue) continue;
    const double m = Value(in.m, i);
    const confrec& n = in.neighbours[i];
    const ImageMeans R = ImageMeansOver(n.Right, grey, in.m, g, m);
    const ImageMeans B = ImageMeansOver(n.Below, grey, in.m, g, m);
    AddToCouplingRow(op[i], i,
                     (B.g - R.g) + (R.count == 0 ? g - B.g : 0.0) + (B.count == 0 ? R.g - g : 0.0));
    // Must skip the same members as ImageMeansOver; it also means that R.count is at least 1
    // whenever the division is reached.
    for (std::int32_t k : n.Right)
      if (Grey(grey, k) != NoValue) AddToCouplingRow(op[k], i, (g - B.g) / R.count);
    for (std::int32_t k : n.Below)
      if (Grey(grey, k) != NoValue) AddToCouplingRow(op[k], i, (R.g - g) / B.count);
  }
}

namespace {

// The parameter of window cell (column c, row r), NoParameter outside the map.
std::int32_t CellParameterAt(const ararofintM& map, int r, int c) {
  if (r < 0 || r >= map.Length() || c < 0 || c >= map[r].Length()) return NoParameter;
  return map[r][c];
}

// The sums of one column pair about the level o.
struct PairSums {
  double Sxy = 0, Sxx = 0, Syy = 0;
};

// One minus the correlation about a common level: 0 for proportional deviations, 2 for opposite
// ones. Deviations (1, 2) and (2, 4) give Sxy 10 and root sqrt(5 * 20) = 10, hence 0. A column
// lying flat on the level gives 0 as well.
double PairCoefficient(const PairSums& t) {
  const double root = std::sqrt(t.Sxx * t.Syy);
  return root <= kLeastRoot || !std::isfinite(root) ? 0.0 : 1.0 - t.Sxy / root;
}

// Walks the coupling rows of the layered term: for each (offset, lag, column) calls
// visit(row, j, lag, offset, mu).
template <class Visit>
void ForEachLayeredRow(const LayeredWindowSpec& w, const arofdoubleM& m, int P, Visit visit) {
  if (w.lastRow < w.firstRow || w.lastColumn < w.firstColumn) return;
  // The visiting order, by model, then lag, then left column, defines the row numbers, so values
  // and operator must both be built through this walk.
  int row = 0;
  const int passes = w.withPartner ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    const int offset = pass * P;
    double sum = 0.0;
    int count = 0;
    for (int r = w.firstRow; r <= w.lastRow; ++r)
      for (int c = w.firstColumn; c <= w.lastColumn; ++c) {
        // The mean runs over cells, so a parameter covering two window cells weighs twice.
        const std::int32_t p = CellParameterAt(w.cellParameter, r, c);
        if (p < 0 || p >= P) continue;
        sum += Value(m, offset + p);
        ++count;
      }
    const double mu = count > 0 ? sum / count : 0.0;
    // Columns 0 to 3 with largest lag 2 give 3 + 2 = 5 rows per model; the partner's are then 5 to
    // 9. Lags wider than the window give no rows.
    for (int lag = 1; lag <= w.largestLag; ++lag)
      for (int j = w.firstColumn; j <= w.lastColumn - lag; ++j) visit(row++, j, lag, offset, mu);
  }
}

// The window rows of a column pair where both cells hold a parameter: (x param, y param).
std::vector<std::pair<int, int>> PairCells(const LayeredWindowSpec& w, int j, int lag, int P) {
  std::vector<std::pair<int, int>> cells;
  for (int r = w.firstRow; r <= w.lastRow; ++r) {
    const std::int32_t px = CellParameterAt(w.cellParameter, r, j);
    const std::int32_t py = CellParameterAt(w.cellParameter, r, j + lag);
    if (px < 0 || px >= P || py < 0 || py >= P) continue;
    cells.emplace_back(px, py);
  }
  return cells;
}

// The level is halfway between the mean of the left column and the window mean mu: 3 and 5 give 4.
// Without cells it is mu, and the sums about it stay 0.
double PairLevel(const std::vector<std::pair<int, int>>& cells, const arofdoubleM& m, int offset,
                 double mu) {
  if (cells.empty()) return mu;
  double sum = 0.0;
  for (const auto& [px, py] : cells) sum += Value(m, offset + px);
  return (sum / static_cast<double>(cells.size()) + mu) / 2.0;
}

// Both columns are measured from the same level, not from their own means, so a constant offset
// between them affects the coefficient.
PairSums SumsAbout(const std::vector<std::pair<int, int>>& cells, const arofdoubleM& m, int offset,
                   double o) {
  PairSums t;
  for (const auto& [px, py] : cells) {
    const double x = Value(m, offset + px) - o, y = Value(m, offset + py) - o;
    t.Sxy += x * y;
    t.Sxx += x * x;
    t.Syy += y * y;
  }
  return t;
}

// Counts by running the walk itself, so the length of the values matches the row numbers handed
// out.
int LayeredRowCount(const LayeredWindowSpec& w, const arofdoubleM& m, int P) {
  int rows = 0;
  ForEachLayeredRow(w, m, P, [&](int, int, int, int, double) { ++rows; });
  return rows;
}

}  // namespace

void CalcLayeredValues(const LayeredWindowSpec& w, const arofdoubleM& m, int P, arofdoubleM& c) {
  c = arofdoubleM(LayeredRowCount(w, m, P), 0.0);
  ForEachLayeredRow(w, m, P, [&](int row, int j, int lag, int offset, double mu) {
    const auto cells = PairCells(w, j, lag, P);
    const double o = PairLevel(cells, m, offset, mu);
    c[row] = PairCoefficient(SumsAbout(cells, m, offset, o));
  });
}

// Differentiates each coefficient numerically, cell by cell, with the level o held at its value
// for the current model. A parameter found in several rows of the pair, or in both columns,
// collects its shares in one entry.
void CalcLayeredOperator(const LayeredWindowSpec& w, const arofdoubleM& m, int P,
                         OperatorRows& op) {
  op = OperatorRows((w.withPartner ? 2 : 1) * std::max(P, 0));
  ForEachLayeredRow(w, m, P, [&](int row, int j, int lag, int offset, double mu) {
    const auto cells = PairCells(w, j, lag, P);
    const double o = PairLevel(cells, m, offset, mu);
    const PairSums t = SumsAbout(cells, m, offset, o);
    for (const auto& [px, py] : cells) {
      const double x = Value(m, offset + px) - o, y = Value(m, offset + py) - o;
      // Only this window row's terms change.
      auto xMoved = [&](double d) {
        // Adjusts a copy of the sums instead of summing the pair again: for x = 2 and d = 0.0001,
        // Sxx grows by 0.00040001.
        PairSums u = t;
        u.Sxy += (x + d) * y - x * y;
        u.Sxx += (x + d) * (x + d) - x * x;
        return PairCoefficient(u);
      };
      auto yMoved = [&](double d) {
        PairSums u = t;
        u.Sxy += x * (y + d) - x * y;
        u.Syy += (y + d) * (y + d) - y * y;
        return PairCoefficient(u);
      };
      // The central difference cancels the even-order terms of the step, leaving an error of
      // second order in kStep.
      AddToCouplingRow(op[offset + px], row, (xMoved(kStep) - xMoved(-kStep)) / (2.0 * kStep));
      AddToCouplingRow(op[offset + py], row, (yMoved(kStep) - yMoved(-kStep)) / (2.0 * kStep));
    }
  });
}

}  // namespace qv
