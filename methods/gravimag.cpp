/*
 * Computes the gravity and magnetic values that a model of two-dimensional polygons produces at
 * the observation points, and fits the polygons' densities or susceptibilities to the observed
 * values. Each polygon becomes closed rings whose edge terms are summed; one loop yields either
 * the response or, per unit value, the sensitivity matrix. The inversion builds normal equations
 * from that matrix and searches for a damping in each iteration. The search and its objective
 * share member state that InvertPolygonGM must have filled first.
 */
#include "methods/gravimag.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "numeric/array_helpers.h"
#include "numeric/interpolation.h"
#include "numeric/linear_algebra.h"

namespace qv {

namespace {

constexpr double kGravityConstant = 0.0066732;  // 6.6732e-11 in mGal, m and g/cm3
constexpr double kStationShift = 0.001;         // keeps stations off the surface nodes

double Sign(double v) {
  return v > 0.0 ? 1.0 : (v < 0.0 ? -1.0 : 0.0);
}

bool Present(double v) {
  return v != NoValue;
}

double Observed(const obs& p, int kind) {
  return kind == 0 ? p.GravObs : p.MagObs;
}

// A numeric parameter, or NoValue when it holds no number.
double NumericParam(const PolygonParam& v) {
  if (const auto* d = std::get_if<double>(&v)) return *d;
  if (const auto* i = std::get_if<std::int32_t>(&v)) return *i;
  return NoValue;
}

bool BoundSet(double bound) {
  return bound != NoValue && std::fabs(bound) != NoValue;
}

// Moves a boundary node outward by its kind.
complex Extended(const Tnode& n, double w) {
  // z grows downward, so the bottom kinds gain depth, a tenth of w. With w = 1000 a BottomLeft
  // node at (0, 200) goes to (-1000, 300).
  switch (n.kind) {
    case nodekind::Left:
      return {n.x - w, n.z};
    case nodekind::BottomLeft:
      return {n.x - w, n.z + 0.1 * w};
    case nodekind::Bottom:
      return {n.x, n.z + 0.1 * w};
    case nodekind::BottomRight:
      return {n.x + w, n.z + 0.1 * w};
    case nodekind::Right:
      return {n.x + w, n.z};
    default:
      return {n.x, n.z};
  }
}

// Both kinds must lie in 1 to 5 and be equal or adjacent, or be the pair 2 and 4. The order of the
// ends does not matter: 4 and 2 pass, 1 and 3 do not.
bool EdgeExtended(int kl, int kn) {
  const int lo = std::min(kl, kn), hi = std::max(kl, kn);
  if (lo < 1 || hi > 5) return false;
  return hi - lo <= 1 || (lo == 2 && hi == 4);
}

// The rings of one polygon: its own outline, then one ring per extended edge.
DynArray<arofcomplexM> PolygonRings(const Polygon& polygon, const Tnodes& nodes, double w) {
  DynArray<arofcomplexM> rings;
  arofcomplexM own;
  for (const std::int32_t k : polygon.ring)
    if (k >= 0 && k < nodes.Length()) own.Append({nodes[k].x, nodes[k].z});
  rings.Append(own);
  if (w <= 0.0) return rings;
  const int n = polygon.ring.Length();
  for (int i = 0; i < n; ++i) {
    const int l = polygon.ring[i], nx = polygon.ring[(i + 1) % n];
    if (l < 0 || l >= nodes.Length() || nx < 0 || nx >= nodes.Length()) continue;
    const Tnode& pl = nodes[l];
    const Tnode& pn = nodes[nx];
    if (!EdgeExtended(pl.kind, pn.kind)) continue;
    // The new ring runs the shared edge backwards, from pn to pl. EdgeTerm changes sign with the
    // direction, so this edge cancels its twin in the polygon's own ring, and body and extension
    // act as one.
    rings.Append(arofcomplexM{{pn.x, pn.z}, {pl.x, pl.z}, Extended(pl, w), Extended(pn, w)});
  }
  return rings;
}

}  // namespace

void EnsureGMFieldSettings(survey& store) {
  if (store.GMFieldSettings.IsEmpty())
    store.GMFieldSettings = arofdoubleM(gmsetting::Count, NoValue);
}

// (s, c) is the edge's unit normal, p the signed distance of its line from the station, wp twice
// the signed angle the edge spans and vp twice the logarithm of the distance ratio. For a station
// at (0, 0) and an edge from (-1, 1) to (1, 1), s = 0, c = -1, p = -1, theta = pi/2 and wp = pi,
// so G = 0.0066732 * pi, about 0.021.
GMEdgeTerm EdgeTerm(double xs, double zs, double x1, double z1, double x2, double z2, double hx,
                    double hz, double cH, double cV) {
  const double a1 = x1 - xs, b1 = z1 - zs, a2 = x2 - xs, b2 = z2 - zs;
  const double r1 = std::sqrt(a1 * a1 + b1 * b1), r2 = std::sqrt(a2 * a2 + b2 * b2);
  // The term's limit for a station on a vertex is 0 (the logarithm and the angle are
  // bounded by the vanishing distance from the edge's line).
  if (r1 == 0.0 || r2 == 0.0) return {};
  const double len = std::sqrt((b2 - b1) * (b2 - b1) + (a1 - a2) * (a1 - a2));
  // An edge of length 0 has no direction; the 1 only avoids a division by zero, as its logarithm
  // is 0 and its angle vanishes.
  const double s = len == 0.0 ? 1.0 : (b2 - b1) / len;
  const double c = len == 0.0 ? 1.0 : (a1 - a2) / len;
  const double p = a1 * s + b1 * c;
  const double u = (a1 / r1) * (a2 / r2) + (b1 / r1) * (b2 / r2);
  // Rounding can push u just past 1 when both ends lie in line with the station, and acos would
  // then return NaN.
  const double theta = std::acos(Sign(u) * std::min(std::fabs(u), 1.0));
  const double wp = -2.0 * Sign(p) * theta;
  const double vp = 2.0 * std::log(r2 / r1);
  GMEdgeTerm t;
  t.G = kGravityConstant * p * (c * wp - s * vp);
  const double xp = s * hx + c * hz;
  t.M = (s * wp + c * vp) * xp * cH + (c * wp - s * vp) * xp * cV;
  return t;
}

void GravMagModule::Note(const std::string& text) {
  if (std::find(Notes.begin(), Notes.end(), text) == Notes.end()) Notes.push_back(text);
}

// Density (10) or susceptibility (11); an empty value counts as 0 and is noted.
double GravMagModule::PolygonValue(const Polygon& polygon, int index) {
  const double v = NumericParam(polygon.params[index]);
  if (v != NoValue) return v;
  Note(index == polyparam::Density ? "A polygon without a density is computed with density 0."
                                   : "A polygon without a susceptibility is computed with "
                                     "susceptibility 0.");
  return 0.0;
}

// Rows and columns are counted by the same tests that size J: the frame is skipped, and so are
// points without an observed value. InvertPolygonGM fills m_ and d_ in that order too, so a change
// to what is skipped has to be made in all these places.
void GravMagModule::CalcPolygonGravMag(bool refresh, ararofdoubleM& J, int kind, int mode) {
  DynArray<obs>& points = store_.GMPoints;
  if (points.IsEmpty()) return;

  // Evaluated again after the settings dialog, which may have filled in the missing values.
  auto fieldComplete = [&] {
    const arofdoubleM& s = store_.GMFieldSettings;
    if (s.Length() < 4) return false;
    for (int i = 0; i <= gmsetting::Azimuth; ++i)
      if (!Present(s[i])) return false;
    return true;
  };
  if (store_.MagneticSurvey && !fieldComplete() && ShowObservationSettings)
    ShowObservationSettings();

  if (refresh) {
    GMPolygons = Model.polygons;
    GMNodes = Model.nodes;
  }
  const arofdoubleM& xn = Model.xNodes;
  const double w = xn.IsEmpty() ? 0.0 : std::fabs(xn[0] - xn[xn.High()]);

  for (obs& p : points) p.Z = InterpolatePairs(Model.surface, p.Pos);

  double cH = 0.0, cV = 0.0, hx = 0.0, hz = 0.0;
  if (store_.MagneticSurvey) {
    if (fieldComplete()) {
      const arofdoubleM& s = store_.GMFieldSettings;
      constexpr double rad = std::numbers::pi / 180.0;
      const double inc = s[gmsetting::Inclination] * rad, dec = s[gmsetting::Declination] * rad;
      const double azi = s[gmsetting::Azimuth] * rad, f = s[gmsetting::Field];
      // cH and cV are the parts of the field's unit vector along the line and downward. With an
      // inclination of 60 degrees and the line along the declination, cH = 0.5 and cV = 0.866;
      // 50000 nT then gives hx = 2.5 and hz = 4.33.
      cH = std::cos(inc) * std::cos(azi - dec);
      cV = std::sin(inc);
      hx = f * cH * 1e-4;
      hz = f * cV * 1e-4;
    } else {
      Note("The geomagnetic field is not set: the magnetic response is 0.");
    }
  }

  int polygonCount = 0;
  for (int g = 0; g < GMPolygons.Length(); ++g)
    polygonCount += GMPolygons[g].Length() - (g == 0 && !GMPolygons[g].IsEmpty() ? 1 : 0);

  if (mode == 0) {
    // The loop below accumulates, so both start at 0; a point without an observed value keeps that
    // 0.
    for (obs& p : points) p.GravCalc = p.MagCalc = 0.0;
  } else {
    int columns = 0;
    for (const obs& p : points)
      if (Present(Observed(p, kind))) ++columns;
    J = MakeMatrix<arofdoubleM>(polygonCount, columns);
  }

  int row = -1;
  for (int g = 0; g < GMPolygons.Length(); ++g) {
    for (int k = 0; k < GMPolygons[g].Length(); ++k) {
      if (g == 0 && k == 0) continue;
      ++row;
      const Polygon& polygon = GMPolygons[g][k];
      const DynArray<arofcomplexM> rings = PolygonRings(polygon, GMNodes, w);
      const double rho = mode == 0 ? PolygonValue(polygon, polyparam::Density) : 0.0;
      const double kappa = mode == 0 ? PolygonValue(polygon, polyparam::Susceptibility) : 0.0;
      for (int m = 0; m <= 1; ++m) {
        if (mode == 1 && m != kind) continue;
        int c = -1;
        for (obs& p : points) {
          if (!Present(Observed(p, m))) continue;
          ++c;
          // A gradient is the lower sensor's value minus the upper one's, not divided by their
          // distance.
          const bool gradient = (m == 0 ? p.GravComponent : p.MagComponent) == 1;
          const double base = gradient ? (m == 0 ? p.GravBase : p.MagBase) : 0.0;
          const double h = m == 0 ? p.GravHeight : p.MagHeight;
          for (int sensor = 0; sensor < (gradient ? 2 : 1); ++sensor) {
            const double sigma = sensor == 0 ? 1.0 : -1.0;
            const double xs = p.Pos;
            // The height is subtracted because z grows downward. A surface at 10, a height of 2
            // and a base of 1 put the sensors at 8.499 and 7.499.
            const double zs = p.Z - h + sigma * base / 2.0 - kStationShift;
            double sumG = 0.0, sumM = 0.0;
            for (const arofcomplexM& ring : rings) {
              const int n = ring.Length();
              for (int b = 0; b < n; ++b) {
                const complex p1 = ring[b], p2 = ring[(b + 1) % n];
                const GMEdgeTerm t = EdgeTerm(xs, zs, p1.re, p1.im, p2.re, p2.im, hx, hz, cH, cV);
                sumG += t.G;
                sumM += t.M;
              }
            }
            // A counter-clockwise ring below the station has a negative sumG, so subtracting makes
            // a positive density raise gravity. The rectangle from (-1, 1) to (1, 2) seen from (0,
            // 0) sums to about -0.016.
            if (mode == 0 && m == 0) p.GravCalc -= sigma * rho * sumG;
            if (mode == 0 && m == 1) p.MagCalc += sigma * kappa * sumM;
            if (mode == 1 && m == 0) J[row][c] -= sigma * sumG;
            if (mode == 1 && m == 1) J[row][c] += sigma * sumM;
          }
        }
      }
    }
  }

  const arofdoubleM& s = store_.GMFieldSettings;
  if (mode == 0 && kind == 1 && s.Length() > gmsetting::AddField &&
      std::nearbyint(s[gmsetting::AddField]) != 0.0 && Present(s[gmsetting::Field])) {
    for (obs& p : points)
      if (Present(p.MagObs)) p.MagCalc += s[gmsetting::Field];
  }
}

// Each call resets and recomputes both kinds, so the magnetic one has to come last: a gravity call
// after it would replace MagCalc with values that lack the incident field.
void GravMagModule::ComputeGMResponse() {
  ararofdoubleM unused;
  CalcPolygonGravMag(true, unused, 0, 0);
  CalcPolygonGravMag(true, unused, 1, 0);
}

double GravMagModule::GMObjective(double lambda) {
  const int n = A_.Length();
  // The diagonal already carries lambdaCur_, so only the difference is added: going from 2 to 5
  // adds 3. Matrix and lambdaCur_ must change together.
  for (int i = 0; i < n; ++i) A_[i][i] += lambda - lambdaCur_;
  lambdaCur_ = lambda;
  const arofdoubleM delta = SolveSvd(A_, g_, 1e-12);
  for (int i = 0; i < n; ++i) m_[i] = m0_[i] + delta[i];
  double sum = 0.0;
  for (int c = 0; c < d_.Length(); ++c) {
    double q = 0.0;
    for (int r = 0; r < n; ++r) q += J_[r][c] * m_[r];
    sum += (q - d_[c]) * (q - d_[c]);
  }
  // The squared size of the model joins the squared misfit, so large values that hardly improve
  // the fit count against a damping.
  for (int r = 0; r < n; ++r) sum += m_[r] * m_[r];
  return sum;
}

// Samples the logarithm of the objective at 15 evenly spaced values of ln lambda, smooths it, lays
// a cubic spline through it and takes the lowest of 26 spline points, so the result can fall
// between two samples.
double GravMagModule::GMDampingSearch(double lo, double hi) {
  constexpr int kSamples = 15, kPoints = 26;
  arofdoubleM l(kSamples), y(kSamples);
  for (int i = kSamples - 1; i >= 0; --i) {
    if (ProcessMessages) ProcessMessages();
    l[i] = lo + (hi - lo) * i / (kSamples - 1);
    y[i] = std::log(GMObjective(std::exp(l[i])));
  }
  arofdoubleM ys(kSamples);
  ys[0] = (2.0 * y[0] + y[1]) / 3.0;
  for (int i = 1; i < kSamples - 1; ++i) ys[i] = (2.0 * y[i] + y[i - 1] + y[i + 1]) / 4.0;
  ys[kSamples - 1] = (2.0 * y[kSamples - 1] + y[kSamples - 2]) / 3.0;
  arofdoubleM b, c, d;
  CubicSplineCoefficients(l, ys, b, c, d);
  double best = lo, smallest = 1e19;
  for (int j = 0; j < kPoints; ++j) {
    const double u = lo + (hi - lo) * j / (kPoints - 1);
    const double v = CubicSplineEvaluate(l, ys, b, c, d, u);
    if (v < smallest) {
      smallest = v;
      best = u;
    }
  }
  // The last sample left m_ and the damping at lo; this call brings both to the chosen value, and
  // the next iteration starts from that m_.
  GMObjective(std::exp(best));
  return std::exp(best);
}

void GravMagModule::InvertPolygonGM(bool magnetic, int iterations) {
  const int kind = magnetic ? 1 : 0;
  d_ = arofdoubleM();
  for (const obs& p : store_.GMPoints)
    if (Present(Observed(p, kind))) d_.Append(Observed(p, kind));
  if (d_.IsEmpty()) return;
  CalcPolygonGravMag(true, J_, kind, 1);
  const int n = J_.Length();
  if (n == 0) return;

  A_ = MakeMatrix<arofdoubleM>(n, n);
  // Stays 0 when no polygon affects any datum, as in a magnetic inversion without a field, where
  // J_ holds only zeros.
  double largest = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      for (int c = 0; c < d_.Length(); ++c) sum += J_[i][c] * J_[j][c];
      A_[i][j] = sum;
      largest = std::max(largest, std::fabs(sum));
    }
  // No sensitivity: the damping range would start at ln 0.
  if (largest == 0.0) return;

  const int param = magnetic ? polyparam::Susceptibility : polyparam::Density;
  m_ = arofdoubleM(n);
  {
    int row = -1;
    for (int g = 0; g < GMPolygons.Length(); ++g)
      for (int k = 0; k < GMPolygons[g].Length(); ++k)
        if (g != 0 || k != 0) m_[++row] = PolygonValue(GMPolygons[g][k], param);
  }
  // A_ was just built without damping; a value kept from an earlier run would be wrongly
  // subtracted from its diagonal.
  lambdaCur_ = 0.0;
  double lmin = 0.0, lmax = 0.0;
  for (int it = 1; it <= iterations; ++it) {
    // The response is linear in the polygon values, so J_ and A_ hold for all iterations and only
    // this projection of the residual is redone.
    g_ = arofdoubleM(n);
    for (int r = 0; r < n; ++r) {
      double sum = 0.0;
      for (int c = 0; c < d_.Length(); ++c) {
        double q = 0.0;
        for (int k = 0; k < n; ++k) q += J_[k][c] * m_[k];
        sum += J_[r][c] * (d_[c] - q);
      }
      g_[r] = sum;
    }
    // The first range comes from the still undamped diagonal. Entries from 2 to 100 give max(0.01,
    // 0.2) = 0.2 up to 2000; the floor of 1e-4 times the largest keeps the logarithm finite if an
    // entry is 0.
    if (it == 1) {
      lmin = A_[0][0];
      lmax = A_[0][0];
      for (int i = 1; i < n; ++i) {
        lmin = std::min(lmin, A_[i][i]);
        lmax = std::max(lmax, A_[i][i]);
      }
      lmin = std::max(lmax * 1e-4, lmin * 0.1);
      lmax = 20.0 * lmax;
    }
    // The arrays share their storage on assignment and GMObjective writes into m_, so without the
    // clone the start model would move along with every sample.
    m0_ = m_.Clone();
    const double lambda = GMDampingSearch(std::log(lmin), std::log(lmax));
    // The next search covers one decade on either side of the damping just found.
    lmin = 0.1 * lambda;
    lmax = 10.0 * lambda;
  }

  // Write back into the model's own polygons, within the bounds.
  const int lowIndex = magnetic ? polyparam::SusceptibilityLow : polyparam::DensityLow;
  int row = -1;
  for (int g = 0; g < Model.polygons.Length(); ++g)
    for (int k = 0; k < Model.polygons[g].Length(); ++k) {
      if (g == 0 && k == 0) continue;
      if (++row >= n) break;
      Polygon& polygon = Model.polygons[g][k];
      double v = m_[row];
      const double low = NumericParam(polygon.params[lowIndex]);
      const double high = NumericParam(polygon.params[lowIndex + 1]);
      // Bounds act only after the last iteration. The upper one is applied second, so it wins if
      // the two cross.
      if (BoundSet(low)) v = std::max(v, low);
      if (BoundSet(high)) v = std::min(v, high);
      polygon.params[param] = v;
    }
  ararofdoubleM unused;
  CalcPolygonGravMag(true, unused, 0, 0);
  if (DrawPolygons) DrawPolygons();
}

// The mean is taken over all valid values before any is changed; with fewer than three the data
// stay as they are and nothing is redrawn.
void GravMagModule::SubtractGMMedian(int kind) {
  arofdoubleM values;
  for (const obs& p : store_.GMPoints) {
    const double v = Observed(p, kind);
    if (std::fabs(v) != NoValue) values.Append(v);
  }
  if (values.Length() < 3) return;
  const double r = TrimmedMeanValid(values);
  for (obs& p : store_.GMPoints) {
    double& v = kind == 0 ? p.GravObs : p.MagObs;
    if (std::fabs(v) != NoValue) v -= r;
  }
  DrawGMData();
}

void GravMagModule::DrawGMData() {
  if (!Curves) return;
  Curves->ClearCurves();
  bool any[4] = {false, false, false, false};
  auto add = [&](int curve, double x, double y) {
    Curves->AddPoint(curve, x, y);
    any[curve] = true;
  };
  for (const obs& p : store_.GMPoints) {
    if (Present(p.GravObs)) {
      add(gmcurve::GravObserved, p.Pos, p.GravObs);
      if (Present(p.GravCalc)) add(gmcurve::GravCalculated, p.Pos, p.GravCalc);
    }
    if (Present(p.MagObs)) {
      add(gmcurve::MagObserved, p.Pos, p.MagObs);
      if (Present(p.MagCalc)) add(gmcurve::MagCalculated, p.Pos, p.MagCalc);
    }
  }
  // Set for all four curves, so an entry from an earlier drawing disappears once its curve is
  // empty.
  for (int i = 0; i < 4; ++i) Curves->ShowInLegend(i, any[i]);
}

void GravMagModule::ClearGMData() {
  store_.GMPoints = DynArray<obs>();
  if (CloseWindow) CloseWindow();
}

}  // namespace qv
