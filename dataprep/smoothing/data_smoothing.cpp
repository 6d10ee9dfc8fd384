/*
 * Smooths measured resistances by fitting a model in which every reading is a signed sum over its
 * current-potential electrode pairs, with one unknown resistivity per pair. testprocessing builds
 * the sorted list of current electrodes and their partners, numbers the unknowns, and then lets
 * AddConstraintRows tie each pair to neighbouring pairs through the search functions. It solves
 * for the logarithms of the unknowns in repeated linearised steps, each handed to SmoothingSystem,
 * and finally writes the modelled values back into the sources. Sorting must precede the
 * numbering, and the numbering must precede the constraint rows, because rows refer to unknowns by
 * number.
 */
#include "dataprep/smoothing/data_smoothing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <set>

#include "numeric/array_helpers.h"
#include "numeric/fvector.h"
#include "numeric/interpolation.h"
#include "numeric/number_text.h"

namespace qv {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// The limit applies to the vector passed in. testprocessing passes one vector per record, so the
// up to four pairs of a reading share it.
constexpr size_t kMaxRows = 26;

int Sign(double v) {
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

// Weights of a point between a left and a right neighbour.
std::pair<double, double> Between(double xl, double x, double xr) {
  // Linear interpolation: the nearer neighbour gets the larger weight. For 0, 1 and 4 the weights
  // are 0.75 and 0.25. Coincident neighbours share equally, which avoids a division by zero.
  const double span = std::abs(xr - xl);
  if (span == 0.0) return {0.5, 0.5};
  return {std::abs(xr - x) / span, std::abs(xl - x) / span};
}

int PartnerNear(const SmoothingCurrent& c, double x, double tol) {
  for (size_t i = 0; i < c.partners.size(); ++i)
    if (std::abs(c.partners[i].position - x) < tol) return static_cast<int>(i);
  return -1;
}
// Offsets are signed and carry a factor of 2 pi, so a tolerance of 0.1 is about 0.016 in position.
int PartnerWithOffset(const SmoothingCurrent& c, double o, double tol) {
  for (size_t i = 0; i < c.partners.size(); ++i)
    if (std::abs(c.partners[i].offset - o) < tol) return static_cast<int>(i);
  return -1;
}
bool HasPartner(const SmoothingCurrent& c, int electrode) {
  for (const SmoothingPartner& p : c.partners)
    if (p.electrode == electrode) return true;
  return false;
}

// The entry nearest to c on one side (dir -1 left, +1 right) passing `ok`, within `reach`.
template <class Ok>
int NearestOnSide(const std::vector<SmoothingCurrent>& list, int c, int dir, double reach, Ok ok) {
  const double xc = list[static_cast<size_t>(c)].position;
  // Entry c itself, and others at its position, have sign 0 and never match dir. On equal
  // distances the earlier entry stays, and the reach is exclusive.
  int best = -1;
  double bestDist = 0.0;
  for (int e = 0; e < static_cast<int>(list.size()); ++e) {
    const double x = list[static_cast<size_t>(e)].position;
    if (Sign(x - xc) != dir || !ok(list[static_cast<size_t>(e)])) continue;
    const double d = std::abs(x - xc);
    if (best < 0 || d < bestDist) best = e, bestDist = d;
  }
  return best >= 0 && bestDist < reach ? best : -1;
}

// Adds v for parameter k to a row (scaled by the row weight).
void AddEntry(ConstraintRow& row, int k, double v) {
  // row.weight must be set before the first call, because it is multiplied in here. Contributions
  // to one parameter are summed, so a row holds each parameter once.
  for (SmoothingEntry& e : row.entries)
    if (e.parameter == k) {
      e.coefficient += v * row.weight;
      return;
    }
  row.entries.push_back({v * row.weight, k});
}

// 1 / |ln(D0 / D1) - ln(D0 / D2)|; 0 when the two distances are equal.
double LogRatioWeight(double d0, double d1, double d2) {
  // The expression equals 1 / |ln(D2 / D1)|, so D0 cancels: distances 10 and 20 give 1 / 0.693 =
  // 1.44. Equal distances divide by zero, and the resulting 0 makes the callers drop the row.
  const double w = 1.0 / std::abs(std::log(d0 / d1) - std::log(d0 / d2));
  return std::isfinite(w) ? w : 0.0;
}

// Second difference of the partners u-1, u, u+1 of one list; nothing when the span is 10 s
// or more. centre is the parameter that takes the middle entry.
bool PartnerDirectionRow(const SmoothingCurrent& cur, int u, double s, double lambda,
                         double rowWeight, int centre, double sign, ConstraintRow& row) {
  // Needs 1 <= u <= size - 2 and partners sorted by position. The middle entry is compared with
  // the value interpolated between its neighbours, so the coefficients sum to zero and a uniform
  // resistivity is not penalised.
  const auto& p = cur.partners;
  double gl = std::abs(p[u - 1].position - p[u].position);
  double gr = std::abs(p[u + 1].position - p[u].position);
  double span = std::abs(p[u + 1].position - p[u - 1].position);
  if (!(10.0 * s > span) || rowWeight == 0.0) return false;
  // All three partners coincide: the neighbours count half each, and a span of 1 keeps q finite.
  if (span == 0.0) span = 1.0, gl = 0.5, gr = 0.5;
  // At even spacing the span is 2 s and q is 1/8. With s = 10 and partners at 0, 10 and 30, q is
  // (20/30)^2 / 8 = 0.056, and the neighbours take 2/3 and 1/3 of it.
  const double q = (2.0 * s / span) * (2.0 * s / span) / 8.0;
  row.weight = rowWeight;
  AddEntry(row, p[u - 1].parameter, -sign * lambda * q * gr / span);
  AddEntry(row, centre, sign * lambda * q);
  AddEntry(row, p[u + 1].parameter, -sign * lambda * q * gl / span);
  return true;
}

void PointRow(const std::vector<SmoothingCurrent>& list, const NeighbourSearch& n, int k0,
              double lambda, double divisor, double weight, std::vector<ConstraintRow>& rows) {
  // A search without result, a zero weight or a full vector adds nothing, so callers can pass
  // search results on unchecked.
  if (!n.found || weight == 0.0 || !std::isfinite(n.q) || rows.size() >= kMaxRows) return;
  ConstraintRow row;
  row.weight = weight;
  for (const NeighbourPoint& p : n.points) {
    if (p.weight == 0.0) continue;
    // Each point adds v to k0 and takes v from itself, so the row sums to zero. With lambda, q and
    // row weight 1, point weights of 0.5 and divisor 8, k0 gets 0.125 and each neighbour -0.0625.
    const double v = lambda * n.q * p.weight / divisor;
    AddEntry(row, k0, v);
    AddEntry(
        row,
        list[static_cast<size_t>(p.current)].partners[static_cast<size_t>(p.partner)].parameter,
        -v);
  }
  rows.push_back(std::move(row));
}

double Distance(const SmoothingCurrent& c, const NeighbourPoint& p,
                const std::vector<SmoothingCurrent>& list) {
  (void)c;
  return list[static_cast<size_t>(p.current)].partners[static_cast<size_t>(p.partner)].distance;
}

}  // namespace

// Keeps the potential electrode and moves the current electrode: the nearest current electrodes
// left and right that were also measured with this partner, each closer than 5 s, interpolate the
// value at c. Both must exist.
NeighbourSearch CurrentNeighbourPoints(const std::vector<SmoothingCurrent>& list, int c, int j,
                                       double s) {
  NeighbourSearch out;
  const SmoothingCurrent& cur = list[static_cast<size_t>(c)];
  const SmoothingPartner& partner = cur.partners[static_cast<size_t>(j)];
  auto hasP = [&](const SmoothingCurrent& e) { return HasPartner(e, partner.electrode); };
  const int b = NearestOnSide(list, c, -1, 5.0 * s, hasP);
  const int c2 = NearestOnSide(list, c, +1, 5.0 * s, hasP);
  if (b < 0 || c2 < 0) return out;
  const double xp = partner.position, xc = cur.position;
  const double xb = list[static_cast<size_t>(b)].position,
               xc2 = list[static_cast<size_t>(c2)].position;
  // The three current electrodes must lie on the same side of the potential electrode; across it
  // the distance would pass through zero and interpolation would mean nothing.
  if (Sign(xc - xp) != Sign(xb - xp) || Sign(xc - xp) != Sign(xc2 - xp)) return out;
  const auto [wb, wc2] = Between(xb, xc, xc2);
  const int jb = PartnerNear(list[static_cast<size_t>(b)], xp, 0.001);
  const int jc2 = PartnerNear(list[static_cast<size_t>(c2)], xp, 0.001);
  if (jb < 0 || jc2 < 0) return out;
  out.points = {{b, jb, wb}, {c2, jc2, wc2}};
  // Wide brackets count less: neighbours 2 s apart give 1, neighbours 4 s apart give 0.25.
  out.q = std::pow(2.0 * s / std::abs(xb - xc2), 2);
  out.found = true;
  return out;
}

// Moves the whole pair along the line: the bracketing current electrodes must have a partner at
// the same signed offset, so a partner on the other side does not match. The reach is 3 s here.
NeighbourSearch SameOffsetPoints(const std::vector<SmoothingCurrent>& list, int c, int j,
                                 double s) {
  NeighbourSearch out;
  const SmoothingCurrent& cur = list[static_cast<size_t>(c)];
  const double o = cur.partners[static_cast<size_t>(j)].offset;
  auto hasOffset = [&](const SmoothingCurrent& e) { return PartnerWithOffset(e, o, 0.1) >= 0; };
  const int l = NearestOnSide(list, c, -1, 3.0 * s, hasOffset);
  const int r = NearestOnSide(list, c, +1, 3.0 * s, hasOffset);
  if (l < 0 || r < 0) return out;
  const double xl = list[static_cast<size_t>(l)].position,
               xr = list[static_cast<size_t>(r)].position;
  const auto [wl, wr] = Between(xl, cur.position, xr);
  const int jl = PartnerWithOffset(list[static_cast<size_t>(l)], o, 0.1);
  const int jr = PartnerWithOffset(list[static_cast<size_t>(r)], o, 0.01);
  if (jl < 0 || jr < 0) return out;
  out.points = {{l, jl, wl}, {r, jr, wr}};
  out.q = std::pow(2.0 * s / std::abs(xl - xr), 2);
  out.found = true;
  return out;
}

// Estimates the pair with its roles exchanged. Two list entries f and g bracket the potential
// electrode's position, and in each of them two adjacent partners bracket the current electrode,
// which gives four points in all.
NeighbourSearch ReciprocalPoints(const std::vector<SmoothingCurrent>& list, int c, int j,
                                 double s) {
  NeighbourSearch out;
  const SmoothingCurrent& cur = list[static_cast<size_t>(c)];
  const double xc = cur.position, xp = cur.partners[static_cast<size_t>(j)].position;
  // A partner at the current electrode's own position gives 0; no entry can then qualify and the
  // result is not found.
  const int e = Sign(xp - xc);
  const int n = static_cast<int>(list.size());
  int f = -1, g = -1;
  double df = 0, dg = 0;
  for (int k = 0; k < n; ++k) {
    const double x = list[static_cast<size_t>(k)].position;
    if (k == c || x == xc || Sign(x - xc) != e || !(x <= xp)) continue;
    if (f < 0 || std::abs(x - xc) < df) f = k, df = std::abs(x - xc);
  }
  if (f < 0 || !(df < 5.0 * s)) return out;
  for (int k = 0; k < n; ++k) {
    const double x = list[static_cast<size_t>(k)].position;
    if (k == c || k == f || x == xc || Sign(x - xc) != e || !(x >= xp)) continue;
    if (g < 0 || std::abs(x - xp) < dg) g = k, dg = std::abs(x - xp);
  }
  if (g < 0 || !(dg < 5.0 * s)) return out;
  const double xf = list[static_cast<size_t>(f)].position,
               xg = list[static_cast<size_t>(g)].position;
  const auto [wf, wg] = Between(xf, xp, xg);
  // Two partners on one side of the entry that enclose the current electrode.
  auto enclosing = [&](int entry, double w) -> bool {
    const SmoothingCurrent& en = list[static_cast<size_t>(entry)];
    for (size_t i = 0; i + 1 < en.partners.size(); ++i) {
      const double a = en.partners[i].position, b = en.partners[i + 1].position;
      if (Sign(a - en.position) != Sign(b - en.position)) continue;
      if (std::min(a, b) <= xc && xc <= std::max(a, b)) {
        // The entry's weight w is divided between its two partners by nearness to xc, so the four
        // points together keep a weight of 1. With partners at 0 and 10 and xc at 2, they get 0.8
        // w and 0.2 w.
        const double wa = a == b ? w / 2 : w * std::abs(b - xc) / std::abs(b - a);
        const double wb = a == b ? w / 2 : w * std::abs(a - xc) / std::abs(b - a);
        out.points.push_back({entry, static_cast<int>(i), wa});
        out.points.push_back({entry, static_cast<int>(i + 1), wb});
        return true;
      }
    }
    return false;
  };
  // If g fails after f has succeeded, two points are already stored; they are removed so that the
  // result is empty.
  if (!enclosing(f, wf) || !enclosing(g, wg)) {
    out.points.clear();
    return out;
  }
  out.q = std::pow(s / std::abs(xf - xg), 2);
  // Entries at one position make q infinite, which counts as not found.
  out.found = std::isfinite(out.q);
  return out;
}

// Adds up to five kinds of rows that hold the pair c0, j0 to its surroundings. A kind whose
// neighbours are absent is left out, so a pair at the edge of the survey gets fewer rows. The
// parameters in the list must be numbered already.
void AddConstraintRows(const std::vector<SmoothingCurrent>& list, int c0, int j0, double s,
                       double lambda, std::vector<ConstraintRow>& rows) {
  const SmoothingCurrent& cur = list[static_cast<size_t>(c0)];
  const SmoothingPartner& term = cur.partners[static_cast<size_t>(j0)];
  const int k0 = term.parameter;
  const double d0 = term.distance;
  // Reads exactly the first two points, so it suits the two-point searches and not
  // ReciprocalPoints.
  auto logWeight = [&](const NeighbourSearch& ns) {
    return ns.found ? LogRatioWeight(d0, Distance(cur, ns.points[0], list),
                                     Distance(cur, ns.points[1], list))
                    : 0.0;
  };

  // 1. Along the current electrodes.
  NeighbourSearch cn = CurrentNeighbourPoints(list, c0, j0, s);
  PointRow(list, cn, k0, lambda, 8.0, logWeight(cn), rows);

  // 2. Along the partners, centred one position inwards at the ends (signs reversed).
  const int n = static_cast<int>(cur.partners.size());
  int u = j0;
  bool moved = false;
  // With five partners, j0 = 0 is centred on 1 and j0 = 4 on 3. With fewer than three partners, u
  // falls outside 1 to n - 2 and no row is made.
  if (j0 == 0) u = 1, moved = true;
  if (j0 == n - 1) u = n - 2, moved = true;
  if (u >= 1 && u <= n - 2 && rows.size() < kMaxRows) {
    const auto& p = cur.partners;
    const double lo = std::min(p[u - 1].position, p[u + 1].position);
    const double hi = std::max(p[u - 1].position, p[u + 1].position);
    // The row is made only if the current electrode lies outside the stretch between the outer two
    // partners, so that all three are on one side of it.
    if (cur.position < lo || cur.position > hi) {
      ConstraintRow row;
      const double w = LogRatioWeight(p[u].distance, p[u - 1].distance, p[u + 1].distance);
      // The centre is the parameter of partner u, which at the ends is not k0. The reversed sign
      // does not change the solution, because a row enters the system multiplied by itself.
      if (PartnerDirectionRow(cur, u, s, lambda, w, p[u].parameter, moved ? -1.0 : 1.0, row))
        rows.push_back(std::move(row));
    }
  }

  // 3. Same offset.
  PointRow(list, SameOffsetPoints(list, c0, j0, s), k0, lambda, 32.0, 0.5, rows);

  // 4. Through the reciprocal pair.
  bool reciprocal = false;
  for (int e = 0; e < static_cast<int>(list.size()); ++e) {
    const SmoothingCurrent& en = list[static_cast<size_t>(e)];
    if (en.electrode != term.electrode) continue;
    const int ne = static_cast<int>(en.partners.size());
    for (int v = 0; v < ne; ++v) {
      if (en.partners[static_cast<size_t>(v)].electrode != cur.electrode) continue;
      // Set as soon as the exchanged pair exists, even if it yields no rows, so the interpolated
      // substitute in step 5 is used only when the pair was never measured that way.
      reciprocal = true;
      PointRow(list, SameOffsetPoints(list, e, v, s), k0, lambda, 32.0, 0.5, rows);
      // Entry en needs a partner on each side of v for the two kinds that follow.
      if (v < 1 || v > ne - 2) continue;
      const auto& p = en.partners;
      if (Sign(p[v - 1].position - en.position) == Sign(p[v + 1].position - en.position) &&
          rows.size() < kMaxRows) {
        ConstraintRow row;
        const double w = LogRatioWeight(d0, p[v - 1].distance, p[v + 1].distance);
        // k0 can serve as centre because a pair and its reciprocal share one parameter.
        if (PartnerDirectionRow(en, v, s, lambda, w, k0, 1.0, row)) rows.push_back(std::move(row));
      }
      NeighbourSearch rn = CurrentNeighbourPoints(list, e, v, s);
      PointRow(list, rn, k0, lambda, 8.0, logWeight(rn), rows);
    }
  }

  // 5. An interpolated reciprocal when the survey has none.
  if (!reciprocal) PointRow(list, ReciprocalPoints(list, c0, j0, s), k0, lambda, 16.0, 1.0, rows);
}

double SmoothnessOfTrackBar(int position) {
  // The scale is logarithmic: position 0 gives 0.05, 20 gives 20, and the middle position 10 gives
  // their geometric mean, 1.
  return std::exp(LinInterp(position, 0.0, 20.0, std::log(0.05), std::log(20.0)));
}

namespace {

double SignedLn(double a, double v) {
  // A logarithm that accepts zero and negative values: nearly linear while |v| is small against a,
  // logarithmic above. With a = 1, 99 gives 4.605 and -99 gives -4.605. a must be positive.
  return (v >= 0 ? 1.0 : -1.0) * std::log(std::abs(v) / a + 1.0);
}

using Row = std::vector<SmoothingEntry>;

struct Term {
  int current, partner;
  // This distance is the plain one, whereas SmoothingPartner::distance includes the factor 2 pi.
  double sign, distance;
};

struct Record {
  // flat numbers all receivers in data-set order, skipped ones included, so that it indexes
  // inversionWeights.
  int source, receiver, flat;
  std::vector<Term> terms;
  // k is the magnitude of the geometric factor, observed the magnitude of the apparent
  // resistivity, and scale evens out records with large coefficients.
  double k = 1.0, scale = 1.0, observed = 0.0, weight = 1.0;
  Row data;
  std::vector<ConstraintRow> constraints;
};

double Dot(const TSSEVector& a, const TSSEVector& b, int n) {
  // The sum is kept in double although the vectors are filled with floats.
  double s = 0.0;
  for (int i = 0; i < n; ++i) s += static_cast<double>(a.GetValue(i)) * b.GetValue(i);
  return s;
}

double RowDot(const Row& row, const TSSEVector& v) {
  double s = 0.0;
  for (const SmoothingEntry& e : row) s += e.coefficient * v.GetValue(e.parameter);
  return s;
}
void RowSpread(const Row& row, double x, TSSEVector& out) {
  for (const SmoothingEntry& e : row)
    out.SetValue(e.parameter, static_cast<float>(out.GetValue(e.parameter) + e.coefficient * x));
}

// Represents the normal equations, data part plus constraint part, without ever forming the
// matrix. It keeps references, so the caller can refill the rows between solves, and both vectors
// must outlive it.
class SmoothingSystem {
 public:
  SmoothingSystem(const std::vector<Row>& j, const std::vector<const ConstraintRow*>& c, int u)
      : j_(j), c_(c), u_(u) {}

  void Apply(const TSSEVector& v, TSSEVector& out) const {
    out.Clear();
    // Each row is multiplied with v and spread back by the same coefficients, which gives the
    // transpose product row by row.
    for (const Row& row : j_) RowSpread(row, RowDot(row, v), out);
    for (const ConstraintRow* row : c_) RowSpread(row->entries, RowDot(row->entries, v), out);
  }

  // BiCGStab; returns the iteration number of the returned iterate (0 for a zero step).
  int SolveSmoothingSystem(const std::vector<double>& b, const std::vector<double>& lnRho,
                           int maxIter, std::vector<double>& step) const {
    auto vec = [&] { return std::make_unique<TSSEVector>(u_); };
    auto g = vec(), x = vec(), r = vec(), rh = vec(), p = vec(), ap = vec(), sv = vec(), t = vec(),
         best = vec(), ln = vec();
    g->Clear();
    for (size_t i = 0; i < j_.size(); ++i) RowSpread(j_[i], b[i], *g);
    for (int i = 0; i < u_; ++i) ln->SetValue(i, static_cast<float>(lnRho[static_cast<size_t>(i)]));
    // Subtracting the constraints' effect on the present ln rho makes them act on the updated
    // resistivities, not merely on the size of the step.
    for (const ConstraintRow* row : c_) RowSpread(row->entries, -RowDot(row->entries, *ln), *g);
    step.assign(static_cast<size_t>(u_), 0.0);
    const double g2 = Dot(*g, *g, u_);
    // A right side that is zero or not finite leaves the step at zero.
    if (!(g2 > 0.0) || !std::isfinite(g2)) return 0;
    x->Clear();
    // The start is x = 0, so the first residual is the right side itself.
    r->Assign(*g);
    rh->Assign(*g);
    p->Assign(*g);
    best->Clear();
    double previous = 1e40, smallest = 1e30;
    int stagnation = 0, kBest = 0;
    for (int k = 1; k <= maxIter; ++k) {
      Apply(*p, *ap);
      const double rr = Dot(*r, *rh, u_), den = Dot(*ap, *rh, u_);
      if (den == 0.0) break;
      const double alpha = rr / den;
      sv->Assign(*r);
      sv->AddScaled(*ap, static_cast<float>(-alpha));
      Apply(*sv, *t);
      const double tt = Dot(*t, *t, u_);
      if (tt == 0.0) break;
      const double omega = Dot(*t, *sv, u_) / tt;
      x->AddScaled(*p, static_cast<float>(alpha));
      x->AddScaled(*sv, static_cast<float>(omega));
      r->Assign(*sv);
      r->AddScaled(*t, static_cast<float>(-omega));
      // rr still belongs to the previous residual, so beta must be taken after r is updated and
      // before the next round.
      const double beta = Dot(*r, *rh, u_) / rr * alpha / omega;
      // p = r + beta (p - omega Ap)
      p->AddScaled(*ap, static_cast<float>(-omega));
      p->ScaleAdd(*r, static_cast<float>(beta));
      const double q = Dot(*r, *r, u_) / g2;
      if (q > previous) {
        // Gives up after more than ten rises of the residual in a row.
        if (++stagnation > 10) break;
      } else {
        stagnation = 0;
      }
      previous = q;
      // The residual of BiCGStab can rise again, so the iterate with the smallest one is kept and
      // returned instead of the last.
      if (q < smallest && std::isfinite(q)) {
        smallest = q;
        best->Assign(*x);
        kBest = k;
      }
      if (q <= 0.0 || !std::isfinite(beta)) break;
    }
    for (int i = 0; i < u_; ++i) step[static_cast<size_t>(i)] = best->GetValue(i);
    return kBest;
  }

 private:
  const std::vector<Row>& j_;
  const std::vector<const ConstraintRow*>& c_;
  int u_;
};

}  // namespace

// Returns false, with the sources untouched, when there are fewer than four distinct electrode
// positions, no electrode pair to solve for, or no usable reading. The results are written only at
// the end of the last pass.
bool testprocessing(Asource& sources, const elecarray& electrodes, bool useInversionWeights,
                    const std::vector<double>& inversionWeights, double smoothness,
                    const SmoothingProgress& progress) {
  const int ne = electrodes.Length();
  auto pos = [&](int e) { return electrodes[e].xRead; };
  auto valid = [&](int e) { return e >= 0 && e < ne; };

  // Typical spacing.
  std::vector<double> xs;
  for (int e = 0; e < ne; ++e) xs.push_back(pos(e));
  std::sort(xs.begin(), xs.end());
  std::vector<double> distinct;
  for (double x : xs)
    if (distinct.empty() || std::abs(x - distinct.back()) > 0.00001) distinct.push_back(x);
  if (distinct.size() < 4) return false;
  arofdoubleM gaps;
  for (size_t i = 1; i < distinct.size(); ++i) gaps.Append(distinct[i] - distinct[i - 1]);
  // s is the unit for the reaches (3 s, 5 s, 10 s) and for the row factors, so the smoothing
  // adapts to the scale of the survey.
  const double s = TrimmedMeanValid(gaps);

  // Uses x and surface height, so topography enters the distance, whereas neighbours are ordered
  // by xRead alone.
  auto dist = [&](int a, int b) {
    return std::hypot(electrodes[a].x - electrodes[b].x,
                      electrodes[a].surfaceZ - electrodes[b].surfaceZ);
  };
  auto usable = [&](double res) { return res != NoValue && res != 0.0 && std::isfinite(res); };

  // Current list and partner lists.
  std::map<int, std::set<int>> partnersOf;
  for (int si = 0; si < sources.Length(); ++si) {
    const source& src = sources[si];
    for (int cur : {src.aIndex, src.bIndex}) {
      // A remote current electrode gets no list entry; its terms are later left out, as if it were
      // at infinity.
      if (!valid(cur) || IsRemote(electrodes[cur])) continue;
      std::set<int>& set = partnersOf[cur];
      for (int r = 0; r < src.receivers.Length(); ++r) {
        // Only usable readings create partners, so an unknown is not made for a pair that no
        // reading supports.
        if (r >= src.resObs.Length() || !usable(src.resObs[r])) continue;
        for (int pe : {src.mIndex[r], src.nIndex[r]})
          if (valid(pe)) set.insert(pe);
      }
    }
  }
  std::vector<SmoothingCurrent> list;
  for (auto& [cur, set] : partnersOf) {
    SmoothingCurrent c;
    c.electrode = cur;
    c.position = pos(cur);
    for (int pe : set)
      c.partners.push_back(
          {pe, pos(pe), -1, kTwoPi * (pos(pe) - pos(cur)), kTwoPi * dist(cur, pe)});
    // The constraint rows take partners u - 1 and u + 1 as spatial neighbours, which relies on
    // this order.
    std::stable_sort(c.partners.begin(), c.partners.end(),
                     [](const auto& a, const auto& b) { return a.position < b.position; });
    list.push_back(std::move(c));
  }
  std::stable_sort(list.begin(), list.end(),
                   [](const auto& a, const auto& b) { return a.position < b.position; });
  // Built after the sort, because the values are places in the sorted list.
  std::map<int, int> entryOf;
  for (int c = 0; c < static_cast<int>(list.size()); ++c)
    entryOf[list[static_cast<size_t>(c)].electrode] = c;
  auto partnerIndex = [&](int c, int electrode) {
    const auto& ps = list[static_cast<size_t>(c)].partners;
    for (size_t j = 0; j < ps.size(); ++j)
      if (ps[j].electrode == electrode) return static_cast<int>(j);
    return -1;
  };
  int u = 0;
  for (int c = 0; c < static_cast<int>(list.size()); ++c)
    for (SmoothingPartner& p : list[static_cast<size_t>(c)].partners) {
      auto it = entryOf.find(p.electrode);
      // A pair measured in both directions gets one unknown. If entry 0 is electrode 3 and its
      // partner 7 has parameter 2, the later entry for electrode 7 reuses 2 for its partner 3. The
      // test for an earlier entry ensures that the number is already set.
      if (it != entryOf.end() && it->second < c) {
        const int back = partnerIndex(it->second, list[static_cast<size_t>(c)].electrode);
        if (back >= 0) {
          p.parameter =
              list[static_cast<size_t>(it->second)].partners[static_cast<size_t>(back)].parameter;
          continue;
        }
      }
      p.parameter = u++;
    }
  if (u == 0) return false;

  // Starting value: the geometric mean of the positive apparent resistivities.
  double lnSum = 0.0;
  int lnCount = 0;
  for (int si = 0; si < sources.Length(); ++si)
    for (int r = 0; r < sources[si].appObs.Length(); ++r) {
      const double v = sources[si].appObs[r];
      if (v != NoValue && v > 0.0 && std::isfinite(v)) lnSum += std::log(v), ++lnCount;
    }
  const double rho0 = lnCount > 0 ? std::exp(lnSum / lnCount) : 1.0;

  // Records, their terms, data rows and constraint rows.
  std::vector<Record> recs;
  std::set<std::pair<int, int>> seen;
  int flat = 0;
  for (int si = 0; si < sources.Length(); ++si) {
    const source& src = sources[si];
    for (int r = 0; r < src.receivers.Length(); ++r, ++flat) {
      if (r >= src.resObs.Length() || !usable(src.resObs[r])) continue;
      Record rec;
      rec.source = si;
      rec.receiver = r;
      rec.flat = flat;
      const int m = r < src.mIndex.Length() ? src.mIndex[r] : -1;
      const int n = r < src.nIndex.Length() ? src.nIndex[r] : -1;
      // Signs of the four-electrode sum: AM and BN count positive, AN and BM negative.
      const std::pair<int, int> pairs[4][2] = {{{src.aIndex, m}, {1, 0}},
                                               {{src.aIndex, n}, {-1, 0}},
                                               {{src.bIndex, m}, {-1, 0}},
                                               {{src.bIndex, n}, {1, 0}}};
      bool degenerate = false;
      double cb = 0.0;
      for (const auto& pr : pairs) {
        const int a = pr[0].first, p = pr[0].second;
        if (!valid(a) || !valid(p) || IsRemote(electrodes[a])) continue;
        // The entry exists: the loop that filled partnersOf made one for each valid current
        // electrode that is not remote.
        const int c = entryOf.at(a);
        const int j = partnerIndex(c, p);
        const double d = dist(a, p);
        if (j < 0 || !(d > 0.0)) {
          degenerate = true;
          break;
        }
        rec.terms.push_back({c, j, static_cast<double>(pr[1].first), d});
        cb += pr[1].first / d;
      }
      if (degenerate) continue;  // coincident electrodes: the reading takes no part
      // For one pair at distance 10, cb is 0.1 and k is 62.8. For A, M, N, B spaced 10 apart, 1/10
      // - 1/20 - 1/20 + 1/10 is 0.1 again. A sum of zero has no factor, and 1 stands in.
      rec.k = cb != 0.0 ? std::abs(kTwoPi / cb) : 1.0;
      double meanCoef = 0.0;
      for (const Term& t : rec.terms) {
        // Constraints are made once per pair for the whole survey, by the first record that uses
        // it; otherwise a pair in many readings would be smoothed more strongly.
        if (seen.insert({t.current, t.partner}).second)
          AddConstraintRows(list, t.current, t.partner, s, smoothness, rec.constraints);
        const int k =
            list[static_cast<size_t>(t.current)].partners[static_cast<size_t>(t.partner)].parameter;
        // With positive cb the coefficients sum to 1, so equal resistivities in all pairs are
        // modelled as that resistivity. The spacing of 10 above gives 1, -0.5, -0.5 and 1.
        const double coef = t.sign * rec.k / (kTwoPi * t.distance);
        meanCoef += std::abs(coef) / static_cast<double>(rec.terms.size());
        auto it = std::find_if(rec.data.begin(), rec.data.end(),
                               [&](const SmoothingEntry& e) { return e.parameter == k; });
        if (it != rec.data.end())
          it->coefficient += coef;
        else
          rec.data.push_back({coef, k});
      }
      // The inverse of the mean coefficient size: for 1, 0.5, 0.5 and 1 the mean is 0.75 and the
      // scale 1.33.
      rec.scale = meanCoef > 0.0 ? 1.0 / meanCoef : 1.0;
      rec.observed = std::abs(src.resObs[r] * rec.k);
      recs.push_back(std::move(rec));
    }
  }
  if (recs.empty()) return false;

  // Given weights need one pass. Without them, a first pass derives weights from its misfits and a
  // second one uses them.
  const int passes = useInversionWeights ? 1 : 2;
  if (useInversionWeights) {
    double mean = 0.0;
    for (Record& rec : recs) {
      const double w = rec.flat < static_cast<int>(inversionWeights.size())
                           ? inversionWeights[static_cast<size_t>(rec.flat)]
                           : 1.0;
      // A weight that is absent, negative or not finite counts as 1.
      rec.weight = std::isfinite(w) && w != NoValue && w >= 0.0 ? w : 1.0;
      mean += rec.weight / static_cast<double>(recs.size());
    }
    // Scaled to a mean of 1, so the balance between data and smoothness does not depend on the
    // size of the weights: 1 and 3 become 0.5 and 1.5.
    for (Record& rec : recs) rec.weight = mean > 0.0 ? rec.weight / mean : 1.0;
  }

  // Points into the records, so recs must not grow or move from here on.
  std::vector<const ConstraintRow*> constraints;
  for (const Record& rec : recs)
    for (const ConstraintRow& row : rec.constraints) constraints.push_back(&row);
  const size_t nr = recs.size();
  std::vector<Row> jrows(nr);
  std::vector<double> b(nr), rho(static_cast<size_t>(u)), bestRho, lnRho(static_cast<size_t>(u)),
      step, model(nr), d(nr), a(nr), sr(nr);
  // Refreshes model, a and d from rho, and has to be called again whenever rho changes.
  auto modelled = [&] {
    for (size_t i = 0; i < nr; ++i) {
      double s2 = 0.0;
      for (const SmoothingEntry& e : recs[i].data)
        s2 += e.coefficient * rho[static_cast<size_t>(e.parameter)];
      model[i] = s2;
      // The logarithm's threshold is 1 percent of the reading, or 10 percent when the model is not
      // positive. For an observed 50 and a modelled 40, a is 0.5 and d is ln 101 - ln 81 = 0.22.
      a[i] = s2 > 0 ? recs[i].observed / 100.0 : recs[i].observed / 10.0;
      d[i] = SignedLn(a[i], recs[i].observed) - SignedLn(a[i], s2);
    }
  };
  const SmoothingSystem system(jrows, constraints, u);
  double done = 0.0, shown = 0.0;
  auto report = [&](double pct) {
    if (progress) progress(FormatValue(std::round(pct), 0, false) + "% processed");
  };
  for (int pass = 0; pass < passes; ++pass) {
    // The first of two passes halves the data rows but not the constraints, so it fits more
    // smoothly.
    const double h = passes == 2 && pass == 0 ? 0.5 : 1.0;
    std::fill(rho.begin(), rho.end(), rho0);
    bestRho = rho;
    double best = 1e30;
    int work = 0, l = 0, m = 0;
    // work adds up solver iterations; the loop ends once it exceeds 5000, or after 151 rounds.
    for (int it = 0; it <= 150 && work <= 5000; ++it) {
      modelled();
      double meanS = 0.0;
      for (size_t i = 0; i < nr; ++i) {
        // Large misfits get less influence: a weighted misfit of 0 gives 3.16, one of 0.9 gives 1.
        // The 0.1 keeps the root away from zero, and the division by the mean below restores an
        // average of 1.
        sr[i] = 1.0 / std::sqrt(std::abs(d[i] * recs[i].weight) + 0.1);
        meanS += sr[i] / static_cast<double>(nr);
      }
      double f = 0.0;
      for (size_t i = 0; i < nr; ++i) {
        sr[i] /= meanS;
        const double e = d[i] * recs[i].weight * sr[i] * (model[i] > 0 ? 1.0 : 2.0);
        f += e * e;
        const double factor = recs[i].weight * recs[i].scale * h * sr[i];
        jrows[i] = recs[i].data;
        // Derivative with respect to ln rho: the slope of SignedLn is 1 / (|model| + a), and the
        // factor rho comes from the logarithm of the unknown.
        for (SmoothingEntry& en : jrows[i])
          en.coefficient *=
              rho[static_cast<size_t>(en.parameter)] / (std::abs(model[i]) + a[i]) * factor;
        b[i] = d[i] * factor;
      }
      if (f < best) {
        // An improvement of 0.01 percent or less is kept as the best but does not reset the stall
        // counter l.
        if (std::abs(f - best) / std::max(f, best) > 0.0001) l = 0;
        best = f;
        bestRho = rho;
      }
      for (int k = 0; k < u; ++k)
        lnRho[static_cast<size_t>(k)] = std::log(rho[static_cast<size_t>(k)]);
      // The first steps are solved roughly, with at most 6 iterations, because the linearisation
      // still changes much; later ones may take 50.
      int kStar = system.SolveSmoothingSystem(b, lnRho, work < 25 ? 6 : 50, step);
      if (kStar > 2)
        l = m = 0;
      else
        ++l, ++m;
      for (int k = 0; k < u; ++k) {
        // Updating the logarithm keeps the resistivities positive. A value that overflows or falls
        // to zero keeps its former one.
        const double next = std::exp(lnRho[static_cast<size_t>(k)] + step[static_cast<size_t>(k)]);
        if (std::isfinite(next) && next > 0.0) rho[static_cast<size_t>(k)] = next;
      }
      // l counts small solves since the last real improvement, m small solves in a row. The large
      // number ends the loop by pushing work past its limit, while inc is capped so that progress
      // does not jump beyond it.
      if (l > 10 || m > 25) kStar = 100000;
      const int inc = std::min(work + kStar, 5000) - work;
      work += kStar;
      done += inc;
      const double pct = std::min(done / 5000.0 / passes * 100.0, 100.0);
      if (pct > shown + 5) shown = pct, report(shown);
    }
    // The last update was never evaluated, so the model is recomputed from the best resistivities
    // found.
    rho = bestRho;
    modelled();
    std::vector<double> res(nr);
    for (size_t i = 0; i < nr; ++i) {
      res[i] = std::abs(d[i]);
      if (model[i] <= 0) res[i] = std::sqrt(res[i]);
    }
    if (pass == passes - 1) {
      for (size_t i = 0; i < nr; ++i) {
        source& src = sources[recs[i].source];
        const int r = recs[i].receiver;
        double resistance = src.resObs[r];
        // A model that is not positive leaves the resistance as measured; the apparent value is
        // still recomputed from geomFactor.
        if (model[i] > 0) resistance = model[i] / recs[i].k;
        const double app = resistance * src.receivers[r].geomFactor;
        if (!std::isfinite(resistance) || !std::isfinite(app)) continue;
        src.resObs[r] = resistance;
        if (r < src.appObs.Length()) src.appObs[r] = app;
      }
    } else {
      double sumAbs = 0.0, sumSqrt = 0.0;
      for (double r : res) sumAbs += std::abs(r), sumSqrt += std::sqrt(std::abs(r));
      // Robust scale from the misfits: for 0.01, 0.01 and 1 it is 1.02 / 1.2 = 0.85. Weights are
      // capped at 1, so only the third record is lowered, to 0.85.
      const double sRobust = sumSqrt > 0 ? sumAbs / sumSqrt : 0.0;
      for (size_t i = 0; i < nr; ++i) {
        recs[i].weight = 1.0;
        if (res[i] != 0.0 && std::isfinite(res[i]))
          recs[i].weight = std::min(1.0, sRobust / std::abs(res[i]));
      }
      shown = 50;
      report(shown);
    }
  }
  if (progress) progress("");
  return true;
}

}  // namespace qv
