// Gravity and magnetics of the layered model: every layer cut into pieces between its
// boundaries, each piece a two-dimensional polygon body of the layer's density and
// susceptibility at the piece's middle, and the scales that bring the two methods to
// the units of the other data of the joint inversion.

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "layered/layered_inversion.h"
#include "numeric/interpolation.h"
#include "platform/messages.h"
#include "sections/model_section_data.h"

namespace qv {

namespace {

// Each piece takes one density and one susceptibility, so this number sets how finely their change
// along the layer is followed. The work grows in proportion to it.
constexpr int kPiecesPerInterval = 9;
constexpr double kStationLift = 0.001;  // keeps stations off the surface nodes
// The observation settings read here.
constexpr int kInclination = 0, kDeclination = 1, kField = 2, kAzimuth = 3, kAddField = 6,
              kGravityBase = 8;

bool Set(double v) {
  return v != NoValue;
}

// The four settings needed for the field direction and strength are inclination, declination,
// field and azimuth, which must stay consecutive for this loop.
bool FieldComplete(const arofdoubleM& s) {
  if (s.Length() < 4) return false;
  for (int i = kInclination; i <= kAzimuth; ++i)
    if (!Set(s[i])) return false;
  return true;
}

// The incident field added to the calculated total-field values.
bool AddsField(const arofdoubleM& s) {
  // The length is tested first because the settings array may be shorter. The switch is rounded,
  // so 1.4 counts as on and 1.6 does not.
  return s.Length() > kAddField && Set(s[kAddField]) && std::nearbyint(s[kAddField]) == 1.0 &&
         Set(s[kField]);
}

bool AddsGravityBase(const arofdoubleM& s) {
  return s.Length() > kGravityBase && Set(s[kGravityBase]);
}

// The parameter profile of kind over the layer's nodes spread over [x0, xN], linear.
double LayerValueAt(const layer& l, int kind, double x0, double xN, double x) {
  const arofdoubleM& v = l.Values[kind];
  const int n = v.Length();
  // A layer without values gives 0, which the caller skips as a body without effect; a single
  // value holds over the whole width.
  if (n == 0) return 0.0;
  if (n == 1) return v[0];
  arofdoubleM xs(n);
  for (int k = 0; k < n; ++k) xs[k] = ParameterNodeX(k, n, x0, xN);
  return InterpolateXY(xs, v, x);
}

}  // namespace

// Takes the line's ends from the boundary of layer 1, or of layer 0 when it is the only one. On
// false a and b are untouched.
bool LayeredInversion::LineExtent(double& a, double& b) const {
  const alayers& layers = Form.Layers;
  if (layers.IsEmpty()) return false;
  const arofcomplexM& nodes = layers[layers.Length() > 1 ? 1 : 0].Boundary;
  if (nodes.IsEmpty()) return false;
  a = nodes[0].re;
  b = nodes[nodes.High()].re;
  return true;
}

// Decides which points take part, for the collected data and for the scales alike. A point exactly
// at either end of the line is used. The test expects the boundary's nodes to run from left to
// right.
bool LayeredInversion::GMPointUsed(const obs& p, int kind) const {
  double a = 0, b = 0;
  if (!LineExtent(a, b) || p.Pos < a || p.Pos > b) return false;
  const double v = kind == 0 ? p.GravObs : p.MagObs;
  return v != NoValue && std::isfinite(v);
}

// The values follow the order of the points, with unused points left out, so an index in v is not
// a point index.
void LayeredInversion::CollectGravMagData(int kind, arofdoubleM& v) const {
  v = arofdoubleM();
  if (!GMStore) return;
  for (const obs& p : GMStore->GMPoints)
    if (GMPointUsed(p, kind)) v.Append(kind == 0 ? p.GravCalc : p.MagCalc);
}

// Overwrites the calculated gravity and magnetic values of all points. Negative arguments select
// everything; otherwise only the chosen layer, or the pieces touching the chosen boundary node,
// are summed, and the result is a partial response. The field and the gravity base are added at
// the end in either case.
void LayeredInversion::CalcLayeredGravMag(int layerIndex, int parameter) {
  const ModelSectionData* section = Form.Section;
  const alayers& layers = Form.Layers;
  if (!GMStore || !section || section->XNodes.IsEmpty() || layers.Length() < 2) return;
  survey& store = *GMStore;
  DynArray<obs>& points = store.GMPoints;
  const arofdoubleM& xn = section->XNodes;
  const double x0 = xn[0], xN = xn[xn.High()];
  const double w = std::fabs(x0 - xN);

  // The surface line over the mesh x nodes.
  arofcomplexM surface;
  for (const double x : xn) surface.Append({x, Form.SurfaceAt(x)});
  bool bent = false;
  for (const complex& s : surface) bent = bent || s.im != surface[0].im;
  for (obs& p : points) p.Z = InterpolatePairs(surface, p.Pos);

  double cH = 0, cV = 0, hx = 0, hz = 0;
  if (store.MagneticSurvey) {
    // The settings can be supplied at this point, so they are tested again afterwards. If they are
    // still incomplete the field terms stay 0.
    if (!FieldComplete(store.GMFieldSettings)) Calculators->ShowObservationSettings();
    const arofdoubleM& s = store.GMFieldSettings;
    if (FieldComplete(s)) {
      constexpr double rad = std::numbers::pi / 180.0;
      const double inc = s[kInclination] * rad, dec = s[kDeclination] * rad;
      // cH and cV are the parts of the field direction along the line and downward. For an
      // inclination of 90 degrees cH is practically 0 and cV is 1, so a field of 50000 gives hz 5.
      cH = std::cos(inc) * std::cos(s[kAzimuth] * rad - dec);
      cV = std::sin(inc);
      hx = s[kField] * cH * 1e-4;
      hz = s[kField] * cV * 1e-4;
    }
  }
  for (obs& p : points) p.GravCalc = p.MagCalc = 0.0;

  const arofcomplexM& nodes = layers[1].Boundary;
  const int n = nodes.Length();
  const int last = layers.Length() - 1;
  // The last layer has no lower boundary, so its bodies end a tenth of the model width below the
  // model: bottom 30 and width 100 give 40.
  const double zb = Form.ModelBottom() + 0.1 * w;
  for (int c = 0; c <= last; ++c) {
    if (layerIndex >= 0 && c != layerIndex) continue;
    const layer& l = layers[c];
    for (int d = 0; d + 1 < n; ++d) {
      // Depth parameters are numbered boundary by boundary from layer 1, with n nodes each. With n
      // 5, parameter 7 is node 2 of layer 2's top, so it touches intervals 1 and 2 of layer 2 and,
      // as their bottom, of layer 1. Layer 0 has no movable top and the last layer no movable
      // bottom.
      const int t = n * (c - 1) + d, b = n * c + d;
      if (parameter >= 0) {
        const bool top = c >= 1 && (parameter == t || parameter == t + 1);
        const bool bottom = c < last && (parameter == b || parameter == b + 1);
        if (!top && !bottom) continue;
      }
      const double xl = nodes[d].re, xr = nodes[d + 1].re;
      const auto topAt = [&](double x) {
        return c == 0 ? InterpolatePairs(surface, x) : InterpolatePairs(l.Boundary, x);
      };
      const auto bottomAt = [&](double x) {
        return c == last ? zb : InterpolatePairs(layers[c + 1].Boundary, x);
      };
      for (int f = 0; f < kPiecesPerInterval; ++f) {
        // Both edges are computed from the interval's ends, so neighbouring pieces share exactly
        // the same x and leave no gap.
        const double g = xl + (xr - xl) * f / kPiecesPerInterval;
        const double h = xl + (xr - xl) * (f + 1) / kPiecesPerInterval;
        const bool leftEnd = w != 0 && d == 0 && f == 0;
        const bool rightEnd = w != 0 && d + 2 == n && f + 1 == kPiecesPerInterval;
        // The top left to right, then the bottom right to left; the outermost pieces
        // reach a model width further out.
        arofcomplexM ring;
        if (leftEnd) ring.Append({g - w, topAt(g - w)});
        ring.Append({g, topAt(g)});
        // The surface may bend inside a piece, so its nodes are added to the ring. The strict
        // comparisons keep the corners g and h from being entered twice.
        if (c == 0 && bent)
          for (const complex& s : surface)
            if (s.re > g && s.re < h) ring.Append(s);
        ring.Append({h, topAt(h)});
        if (rightEnd) ring.Append({h + w, topAt(h + w)});
        if (rightEnd) ring.Append({h + w, bottomAt(h + w)});
        ring.Append({h, bottomAt(h)});
        ring.Append({g, bottomAt(g)});
        if (leftEnd) ring.Append({g - w, bottomAt(g - w)});

        const double middle = (g + h) / 2;
        const double rho = LayerValueAt(l, 3, x0, xN, middle);
        const double kappa = LayerValueAt(l, 4, x0, xN, middle);
        for (int m = 0; m <= 1; ++m) {
          const double value = m == 0 ? rho : kappa;
          if (value == 0) continue;
          for (obs& p : points) {
            // A point without an observation is passed over and keeps a calculated value of 0.
            if ((m == 0 ? p.GravObs : p.MagObs) == NoValue) continue;
            const bool gradient = (m == 0 ? p.GravComponent : p.MagComponent) == 1;
            const double base = gradient ? (m == 0 ? p.GravBase : p.MagBase) : 0.0;
            const double height = m == 0 ? p.GravHeight : p.MagHeight;
            // A gradient point is the lower sensor minus the upper one, a distance base apart.
            // With z downward, Z 10, height 2 and base 1 they lie at 8.5 and 7.5, before the small
            // lift.
            for (int sensor = 0; sensor < (gradient ? 2 : 1); ++sensor) {
              const double sigma = sensor == 0 ? 1.0 : -1.0;
              const double zs = p.Z - height + sigma * base / 2.0 - kStationLift;
              double sumG = 0, sumM = 0;
              for (int e = 0; e < ring.Length(); ++e) {
                // The remainder joins the last corner to the first, closing the ring. Edges of no
                // length are skipped.
                const complex p1 = ring[e], p2 = ring[(e + 1) % ring.Length()];
                if (p1.re == p2.re && p1.im == p2.im) continue;
                double eg = 0, em = 0;
                Calculators->GMEdgeTerm(p.Pos, zs, p1.re, p1.im, p2.re, p2.im, hx, hz, cH, cV, eg,
                                        em);
                sumG += eg;
                sumM += em;
              }
              if (m == 0)
                p.GravCalc -= sigma * rho * sumG;
              else
                p.MagCalc += sigma * kappa * sumM;
            }
          }
        }
      }
    }
  }

  const arofdoubleM& s = store.GMFieldSettings;
  for (obs& p : points) {
    // Gradient points get no constant, since it cancels in the difference of two sensors.
    if (AddsField(s) && p.MagComponent != 1 && p.MagObs != NoValue) p.MagCalc += s[kField];
    if (AddsGravityBase(s) && p.GravComponent != 1 && p.GravObs != NoValue)
      p.GravCalc += s[kGravityBase];
  }
}

// Runs the model once with density and susceptibility 1 in every layer and compares that response
// with the observations. Form.Layers must already hold the model to be inverted. A method that
// cannot be scaled has its flag cleared, which the caller has to respect; its scales then stay 1.
void LayeredInversion::CalcGravMagScales(LayeredMethods& flags) {
  DensityParamScale = MagneticParamScale = GravityDataScale = MagneticDataScale = 1.0;
  if (!GMStore) {
    flags.Gravity = flags.Magnetic = false;
    return;
  }
  alayers& layers = Form.Layers;
  // The points' calculated values come back afterwards: the unit run leaves no trace.
  std::vector<std::array<double, 2>> keptCalc;
  for (const obs& p : GMStore->GMPoints) keptCalc.push_back({p.GravCalc, p.MagCalc});
  std::vector<std::array<arofdoubleM, 2>> kept;
  for (layer& l : layers) {
    // The values are cloned because the loop below overwrites them in place.
    kept.push_back({l.Values[3].Clone(), l.Values[4].Clone()});
    for (int kind : {3, 4})
      for (double& v : l.Values[kind]) v = 1.0;
  }
  CalcLayeredGravMag(-1, -1);
  for (int i = 0; i < layers.Length(); ++i) {
    layers[i].Values[3] = kept[i][0];
    layers[i].Values[4] = kept[i][1];
  }

  const arofdoubleM& s = GMStore->GMFieldSettings;
  const auto scale = [&](int kind, bool& flag, double& paramScale, double& dataScale) {
    if (!flag) return;
    double unit = 0, observed = 0, lo = 1e300, hi = -1e300;
    int count = 0;
    for (const obs& p : GMStore->GMPoints) {
      if (!GMPointUsed(p, kind)) continue;
      double v = kind == 0 ? p.GravObs : p.MagObs;
      const double u = kind == 0 ? p.GravCalc : p.MagCalc;
      if (kind == 0 && AddsGravityBase(s) && p.GravComponent != 1) v -= s[kGravityBase];
      if (kind == 1 && AddsField(s) && p.MagComponent != 1) v -= s[kField];
      unit += u * u;
      observed += v * v;
      lo = std::min(lo, v);
      hi = std::max(hi, v);
      ++count;
    }
    unit = std::sqrt(unit);
    observed = std::sqrt(observed);
    // Without a datum, with no spread in the data or without a response nothing can be
    // fitted, and a scale of 0 would divide.
    if (count == 0 || !(hi > lo) || !(unit > 0) || !(observed > 0) || !std::isfinite(unit)) {
      flag = false;
      const char* method = kind == 0 ? "gravity" : "magnetic";
      const std::string why =
          count == 0 ? "there is no " + std::string(method) + " datum on the line"
          : !(hi > lo)
              ? "all " + std::string(method) + " data are equal"
              : "the layered model has no " + std::string(method) + " response at the points";
      platform::ShowMessage(
          "The " + std::string(method) + " data are left out of the inversion: " + why + ".",
          platform::MessageKind::Warning);
      return;
    }
    // With a unit response norm of 10, an observed norm of 5 and 4 points, the parameter scale is
    // 4. The data's root mean square is 2.5, so the data scale is 0.8 and the scaled data have a
    // root mean square of 2.
    paramScale = 2 * unit / observed;
    dataScale = 2 / std::sqrt(observed * observed / count);
  };
  scale(0, flags.Gravity, DensityParamScale, GravityDataScale);
  scale(1, flags.Magnetic, MagneticParamScale, MagneticDataScale);
  for (int k = 0; k < GMStore->GMPoints.Length(); ++k) {
    GMStore->GMPoints[k].GravCalc = keptCalc[k][0];
    GMStore->GMPoints[k].MagCalc = keptCalc[k][1];
  }
}

}  // namespace qv
