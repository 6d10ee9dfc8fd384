/*
 * Normalises the points, tabulates the basis once, then repeats damped steps: weighted residuals,
 * sums per level, scaled normal matrix, solve, new surface, robust weights. The sums are kept per
 * level because points of a level share their level factors. The level misfits of the first pass
 * become the base weights of the second, and those of the second give the weights handed back.
 * Level indices and normalised positions must be written before the fit object is built, since its
 * tables come from them.
 */
#include "dataprep/smoothing/pseudosection_smoothing.h"

#include <algorithm>
#include <cmath>

#include "numeric/ldlt_solver.h"
#include "numeric/number_text.h"

namespace qv {

// The 1e-18 keeps 0 against 0 from dividing by zero, so the lowest level, normalised to 0, matches
// itself and is stored once. A match leaves the stored value as it is.
int AddUniqueLevel(std::vector<double>& list, double v) {
  for (size_t i = 0; i < list.size(); ++i)
    if (std::abs(list[i] - v) / (std::max(std::abs(list[i]), v) + 1e-18) < 1e-6)
      return static_cast<int>(i);
  list.push_back(v);
  return static_cast<int>(list.size()) - 1;
}

// Both branches give 0.5 at |fitted| = 2 rms. With rms 1, a fitted 4 gets 0.5 + (1 - 2/4) / 2 =
// 0.75 and a fitted 1 gets 1/4 = 0.25. The early return keeps a zero rms out of the divisions.
double SignalToNoiseWeight(double fitted, double rms) {
  if (rms == 0.0) return 1.0;
  const double s = 2.0 * rms, f = std::abs(fitted);
  return f >= s ? 0.5 + (1.0 - s / f) / 2.0 : f / (2.0 * s);
}

namespace {

constexpr int kPositionOrders = 50;
constexpr int kNk = kPositionOrders + 1;

// The basis factorises: function (i, k) at a point is TL[level][i] * TP[point][k], and
// every point of a level shares TL, so the normal matrix is summed level by level.
class SurfaceFit {
 public:
  SurfaceFit(const std::vector<SmoothingPoint>& pts, const std::vector<double>& levels,
             int levelOrders)
      : pts_(pts), nl_(levelOrders + 1), nf_(nl_ * kNk), nlev_(static_cast<int>(levels.size())) {
    tl_.assign(static_cast<size_t>(nlev_ * nl_), 0.0);
    for (int l = 0; l < nlev_; ++l)
      for (int i = 0; i < nl_; ++i)
        tl_[static_cast<size_t>(l * nl_ + i)] = ChebyshevT(i, levels[static_cast<size_t>(l)]);
    tp_.assign(pts.size() * kNk, 0.0);
    // Index k stands for Chebyshev orders 0 to 3 and then for 3k: k = 4 is order 12 and k = 50 is
    // order 150, so 51 functions reach fine detail without every order between.
    for (size_t p = 0; p < pts.size(); ++p)
      for (int k = 0; k < kNk; ++k)
        tp_[p * kNk + k] = ChebyshevT(k <= 3 ? k : 3 * k, pts[p].normalisedPosition);
  }

  int Functions() const { return nf_; }
  double TL(int level, int i) const { return tl_[static_cast<size_t>(level * nl_ + i)]; }
  const double* TP(size_t p) const { return &tp_[p * kNk]; }

  // Per level, the 51 x 51 sums of w^2 TP TP and the 51 sums of w TP e.
  void LevelSums(const std::vector<double>& w, const std::vector<double>& e,
                 std::vector<double>& pp, std::vector<double>& pe) const {
    pp.assign(static_cast<size_t>(nlev_) * kNk * kNk, 0.0);
    pe.assign(static_cast<size_t>(nlev_) * kNk, 0.0);
    for (size_t p = 0; p < pts_.size(); ++p) {
      const int l = pts_[p].levelIndex;
      const double* t = TP(p);
      double* m = &pp[static_cast<size_t>(l) * kNk * kNk];
      const double w2 = w[p] * w[p];
      for (int a = 0; a < kNk; ++a) {
        const double ta = w2 * t[a];
        for (int b = 0; b <= a; ++b) m[a * kNk + b] += ta * t[b];
        // The residual e already carries one factor w from the caller; the second one here gives
        // pe the same w^2 as pp.
        pe[static_cast<size_t>(l) * kNk + a] += w[p] * t[a] * e[p];
      }
    }
  }

  // N (row-major, lower triangle filled) and g of the scaled basis.
  void Normal(const std::vector<double>& pp, const std::vector<double>& pe,
              const std::vector<double>& sigma, std::vector<double>& N,
              std::vector<double>& g) const {
    N.assign(static_cast<size_t>(nf_) * nf_, 0.0);
    g.assign(static_cast<size_t>(nf_), 0.0);
    for (int l = 0; l < nlev_; ++l) {
      const double* m = &pp[static_cast<size_t>(l) * kNk * kNk];
      for (int i = 0; i < nl_; ++i) {
        const double ti = TL(l, i);
        for (int k = 0; k < kNk; ++k)
          g[static_cast<size_t>(i * kNk + k)] += ti * pe[static_cast<size_t>(l) * kNk + k];
        for (int i2 = 0; i2 <= i; ++i2) {
          const double tt = ti * TL(l, i2);
          // Odd Chebyshev polynomials vanish at level 0, where the lowest level lies, so a whole
          // 51 x 51 block can be skipped there.
          if (tt == 0.0) continue;
          for (int k = 0; k < kNk; ++k) {
            double* row = &N[static_cast<size_t>(i * kNk + k) * nf_ + i2 * kNk];
            // A diagonal block stops at k to stay in the lower triangle of N, while the blocks
            // left of it are needed in full.
            const int kmax = i2 == i ? k : kNk - 1;
            // Since m holds its lower half only, k = 2, k2 = 5 reads the mirrored element m[5 * 51
            // + 2].
            for (int k2 = 0; k2 <= kmax; ++k2)
              row[k2] += tt * (k >= k2 ? m[k * kNk + k2] : m[k2 * kNk + k]);
          }
        }
      }
    }
    // Scaling rows and columns by sigma makes the diagonal 1 when all weights are 1, so a single
    // lambda damps every function alike.
    for (int j = 0; j < nf_; ++j) {
      g[static_cast<size_t>(j)] *= sigma[static_cast<size_t>(j)];
      for (int j2 = 0; j2 <= j; ++j2)
        N[static_cast<size_t>(j) * nf_ + j2] *=
            sigma[static_cast<size_t>(j)] * sigma[static_cast<size_t>(j2)];
    }
  }

  // Expects coefficients of the unscaled basis, that is, with sigma already multiplied in.
  std::vector<double> EvaluateBasisModel(const std::vector<double>& c) const {
    std::vector<double> f(pts_.size(), 0.0);
    std::vector<double> ck(kNk);
    for (size_t p = 0; p < pts_.size(); ++p) {
      const int l = pts_[p].levelIndex;
      const double* t = TP(p);
      double s = 0.0;
      for (int i = 0; i < nl_; ++i) {
        const double ti = TL(l, i);
        const double* ci = &c[static_cast<size_t>(i * kNk)];
        for (int k = 0; k < kNk; ++k) s += ci[k] * ti * t[k];
      }
      f[p] = s;
    }
    return f;
  }

  // One over the unweighted norm of each basis function over the points. A function that is zero
  // at every point gets scale 1 instead of an infinite one.
  std::vector<double> ColumnScales() const {
    std::vector<double> sq(static_cast<size_t>(nlev_) * kNk, 0.0);
    for (size_t p = 0; p < pts_.size(); ++p)
      for (int k = 0; k < kNk; ++k)
        sq[static_cast<size_t>(pts_[p].levelIndex) * kNk + k] += TP(p)[k] * TP(p)[k];
    std::vector<double> sigma(static_cast<size_t>(nf_));
    for (int i = 0; i < nl_; ++i)
      for (int k = 0; k < kNk; ++k) {
        double s = 0.0;
        for (int l = 0; l < nlev_; ++l)
          s += TL(l, i) * TL(l, i) * sq[static_cast<size_t>(l) * kNk + k];
        sigma[static_cast<size_t>(i * kNk + k)] = s > 0.0 ? 1.0 / std::sqrt(s) : 1.0;
      }
    return sigma;
  }

 private:
  // Held by reference: the caller's vector must outlive this object and keep its order, because
  // tp_ is indexed by point.
  const std::vector<SmoothingPoint>& pts_;
  int nl_, nf_, nlev_;
  std::vector<double> tl_, tp_;
};

// Mean square misfit per level; -1 for a level without points.
std::vector<double> LevelMeanSquares(const std::vector<SmoothingPoint>& pts,
                                     const std::vector<double>& f, int levels) {
  // Takes plain misfits without the robust weights, so an outlier still raises its level's mean
  // square and lowers that level's weight in the second pass.
  std::vector<double> sum(static_cast<size_t>(levels), 0.0), n(static_cast<size_t>(levels), 0.0);
  for (size_t p = 0; p < pts.size(); ++p) {
    const double d = f[p] - pts[p].value;
    sum[static_cast<size_t>(pts[p].levelIndex)] += d * d;
    n[static_cast<size_t>(pts[p].levelIndex)] += 1.0;
  }
  for (size_t l = 0; l < sum.size(); ++l) sum[l] = n[l] > 0 ? sum[l] / n[l] : -1.0;
  return sum;
}

}  // namespace

void SmoothPseudosection(std::vector<SmoothingPoint>& pts, const SmoothingProgress& progress) {
  if (pts.empty()) return;
  double lmin = 1e30, lmax = -1e30, xmin = 1e30, xmax = -1e30;
  for (const SmoothingPoint& p : pts) {
    lmin = std::min(lmin, p.level), lmax = std::max(lmax, p.level);
    xmin = std::min(xmin, p.position), xmax = std::max(xmax, p.position);
  }
  const double lrange = lmax > lmin ? lmax - lmin : 1.0;
  const double xrange = xmax > xmin ? xmax - xmin : 1.0;
  std::vector<double> levels;
  for (SmoothingPoint& p : pts) {
    // Levels 5, 10 and 25 become 0, 0.225 and 0.9. Nearly equal levels get one index and one
    // stored value, which the shared level factors rely on.
    p.levelIndex = AddUniqueLevel(levels, (p.level - lmin) / lrange * 0.9);
    p.normalisedLevel = levels[static_cast<size_t>(p.levelIndex)];
    p.normalisedPosition = (p.position - xmin) / xrange - 0.5;
  }
  const int nlev = static_cast<int>(levels.size());
  // The level order is held between 15 and 35: 8 levels give order 15, hence 16 * 51 = 816
  // unknowns. These can outnumber the points, and the damping is what keeps the system solvable.
  const SurfaceFit fit(pts, levels, std::max(std::min(35, nlev), 15));
  const int nf = fit.Functions();
  const size_t n = pts.size();

  std::vector<double> w0(n), v(n);
  for (size_t p = 0; p < n; ++p) w0[p] = pts[p].weight, v[p] = pts[p].value;
  const std::vector<double> sigma = fit.ColumnScales();
  double best = 1e30;
  int counter = 0;
  std::vector<double> coef, saved(static_cast<size_t>(nf), 0.0), f, pp, pe, N, g, h, w, e(n);
  for (int pass = 0; pass < 2; ++pass) {
    coef.assign(static_cast<size_t>(nf), 0.0);
    h.assign(n, 1.0);
    w = w0;
    f.assign(n, 0.0);
    double lambda = 0.0;
    const int iterations = pass == 0 ? 10 : 15;
    for (int t = 1; t <= iterations; ++t) {
      ++counter;
      double l1 = 0.0;
      for (size_t p = 0; p < n; ++p) e[p] = (v[p] - f[p]) * w[p], l1 += std::abs(e[p]);
      // l1 belongs to the coefficients before this iteration's step, so they are copied before
      // coef changes.
      if (l1 < best) best = l1, saved = coef;
      fit.LevelSums(w, e, pp, pe);
      fit.Normal(pp, pe, sigma, N, g);
      // The starting damping is a tenth of the geometric mean of the diagonal, set once per pass.
      // It then falls by 1.5 per step, so the tenth step uses about 1/38 of it.
      if (t == 1) {
        double logs = 0.0;
        for (int j = 0; j < nf; ++j) {
          const double d = N[static_cast<size_t>(j) * nf + j];
          if (d > 0.0) logs += std::log(d);
        }
        lambda = std::exp(logs / nf) / 10.0;
      }
      for (int j = 0; j < nf; ++j) N[static_cast<size_t>(j) * nf + j] += lambda;
      if (t < 20) lambda /= 1.5;
      // The right side is built from residuals, so delta is a correction to add; sigma takes it
      // back to the unscaled basis.
      const std::vector<double> delta = SolveLDLT(N, g);
      for (int j = 0; j < nf; ++j)
        coef[static_cast<size_t>(j)] +=
            sigma[static_cast<size_t>(j)] * delta[static_cast<size_t>(j)];
      f = fit.EvaluateBasisModel(coef);
      if (t >= 2) {
        double s1 = 0.0, s2 = 0.0;
        for (size_t p = 0; p < n; ++p) {
          if (pts[p].group != 0) continue;
          const double r = std::abs(f[p] - v[p]);
          s1 += std::sqrt(h[p]) * r;
          s2 += std::pow(h[p], 0.25) * std::sqrt(r);
        }
        if (s2 > 0.0) {
          // With h = 1 and misfits 1 and 4, ratio = 5 / 3. The misfit 4 gets tau = 0.417 and its h
          // drops to that; the misfit 1 gets 1.67 and keeps h = 1. Within a pass h can only fall.
          const double ratio = s1 / s2;
          for (size_t p = 0; p < n; ++p) {
            const double r = std::abs(f[p] - v[p]);
            // Points of other groups keep their base weight, and an exact fit would divide by
            // zero.
            if (pts[p].group != 0 || r == 0.0) continue;
            const double tau = std::sqrt(h[p]) / r * ratio;
            if (tau < h[p]) h[p] *= tau, w[p] = w0[p] * h[p];
          }
        }
      }
      // The 25 is the 10 + 15 iterations of both passes and must change with them; the first pass
      // ends at 40%.
      if (progress)
        progress(FormatValue(std::round(counter / 25.0 * 100.0), 0, false) + "% processed");
    }
    coef = saved;
    // f still belongs to the last step, so it is recomputed for the restored coefficients before
    // misfits are taken.
    f = fit.EvaluateBasisModel(coef);
    const std::vector<double> ms = LevelMeanSquares(pts, f, nlev);
    if (pass == 0) {
      // m^(-1/4), with an exactly fitted level held to the weight of a level whose misfit
      // is a millionth of the largest, so that no level's weight is infinite.
      const double largest = *std::max_element(ms.begin(), ms.end());
      // The floor limits a level's weight to 1e6^(1/4), about 31.6 times that of the worst level.
      // If every level fits exactly, the floor of 1 gives equal weights.
      const double floor = largest > 0.0 ? largest * 1e-6 : 1.0;
      double mean = 0.0;
      for (size_t p = 0; p < n; ++p) {
        const double m = ms[static_cast<size_t>(pts[p].levelIndex)];
        w0[p] = std::pow(std::max(m, floor), -0.25);
        mean += w0[p] / static_cast<double>(n);
      }
      // Dividing by the mean over the points makes the average weight 1, whatever the unit of the
      // values.
      for (double& x : w0) x /= mean;
    } else {
      for (size_t p = 0; p < n; ++p) {
        pts[p].fitted = f[p];
        pts[p].weight = SignalToNoiseWeight(
            f[p], std::sqrt(std::max(ms[static_cast<size_t>(pts[p].levelIndex)], 0.0)));
      }
    }
  }
  if (progress) progress("");
}

}  // namespace qv
