#include "presentation/angle_cut.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "presentation/segment_intersection.h"

namespace qv {

namespace {

constexpr double kRadians = std::numbers::pi / 180.0;
// The lines end this far below the deepest bottom point, so that they always cross it.
constexpr double kBelowBottom = 0.01;
// Probes at a given x reach this far beyond the model's top and bottom.
constexpr double kProbeMargin = 0.1;

// The lower end of a cut line from `top` at `angle` degrees from the vertical to depth
// zBot, leaning right (direction +1) or left (-1). Angles below 0 stand upright.
complex LowerEnd(complex top, double angle, double zBot, double direction) {
  const double d = zBot - top.im;
  const double s = d / std::cos(std::max(0.0, angle) * kRadians);
  return complex{top.re + direction * std::sqrt(std::max(0.0, s * s - d * d)), zBot};
}

}  // namespace

AngleCutPath TraceAngleCut(const AngleCutInput& in, const SectionOutline& o, bool cutOffForm) {
  const int n = o.n();
  const arofcomplexM& B = o.B;
  auto bottom = [&](double x) { return complex{x, o.BottomAt(x)}; };
  auto crosses = [&](complex p1, complex p2, double v, complex& c) {
    return SegmentIntersection(p1, p2, complex{v, o.zTopMin - kProbeMargin},
                               complex{v, o.zBottomMax + kProbeMargin}, c);
  };

  // Starts of the chains.
  complex SL{in.eMin, o.SurfaceAt(in.eMin)}, SR{in.eMax, o.SurfaceAt(in.eMax)};
  if (in.bounded) SL.re = std::max(in.pseudoMinX, SL.re);
  if (in.borehole) SL.re = std::min(in.buriedMinX, SL.re);
  SL.im = o.SurfaceAt(SL.re);
  if (in.bounded) SR.re = std::min(in.pseudoMaxX, SR.re);
  if (in.borehole) SR.re = std::max(in.buriedMaxX, SR.re);
  SR.im = o.SurfaceAt(SR.re);
  arofcomplexM Lc{SL}, Rc{SR};

  // The lines start at the outermost electrodes even when the chains start elsewhere.
  const double zBot = o.zBottomMax + kBelowBottom;
  const complex L0{in.eMin, o.SurfaceAt(in.eMin)};
  const complex L1 = LowerEnd(L0, in.cuttingAngle + in.slopeLeft, zBot, +1);
  const complex R0{in.eMax, o.SurfaceAt(in.eMax)};
  const complex R1 = LowerEnd(R0, in.cuttingAngle + in.slopeRight, zBot, -1);

  complex c;
  if (in.bounded && (!in.borehole || in.pseudoMinX < in.buriedMinX)) {
    if (crosses(L0, L1, in.pseudoMinX, c))
      Lc.Append(c);
    else if (in.pseudoMinX > L1.re)
      Lc.Append(bottom(in.pseudoMinX));
  }
  if (in.borehole && (!in.bounded || in.pseudoMinX <= in.buriedMinX) &&
      crosses(L0, L1, in.buriedMinX, c)) {
    Lc.Append(c);
    Lc.Append(bottom(c.re));
  }
  if (in.bounded && (!in.borehole || in.pseudoMaxX > in.buriedMaxX)) {
    if (crosses(R0, R1, in.pseudoMaxX, c))
      Rc.Append(c);
    else if (in.pseudoMaxX < R1.re)
      Rc.Append(bottom(in.pseudoMaxX));
  }
  if (in.borehole && (!in.bounded || in.pseudoMaxX >= in.buriedMaxX) &&
      crosses(R0, R1, in.buriedMaxX, c)) {
    Rc.Append(c);
    Rc.Append(bottom(c.re));
  }

  // Lines that cross above the bottom close the kept area at their crossing. Lines that
  // cross anywhere else take no bottom crossing: the area runs along the bottom nodes.
  bool linesCross = false, closedAtCrossing = false;
  complex k;
  if (!in.borehole && SegmentIntersection(R0, R1, L0, L1, k)) {
    linesCross = true;
    if (Lc.back().re < k.re && k.re < Rc.back().re && o.BottomAt(k.re) > k.im) {
      if (!in.bounded || (in.pseudoMinX <= k.re && k.re <= in.pseudoMaxX)) Lc.Append(k);
      closedAtCrossing = true;
    }
  }
  if (!linesCross) {
    for (int i = 0; i < n; ++i) {
      if (!(Lc.back().re <= B[i + 1].re) || !SegmentIntersection(L0, L1, B[i], B[i + 1], c))
        continue;
      if (cutOffForm || in.borehole || !in.bounded ||
          (in.pseudoMinX <= c.re && c.re <= in.pseudoMaxX))
        Lc.Append(c);
      if (in.borehole && Lc.back().re > in.buriedMinX) Lc.back() = bottom(in.buriedMinX);
      break;
    }
    for (int i = n - 1; i >= 0; --i) {
      if (!(Rc.back().re >= B[i].re) || !SegmentIntersection(R0, R1, B[i], B[i + 1], c)) continue;
      Rc.Append(c);
      if (in.borehole && Rc.back().re < in.buriedMaxX) Rc.back() = bottom(in.buriedMaxX);
      break;
    }
  }
  if (!closedAtCrossing && in.topoPointCount >= 1) {
    const double from = Lc.back().re, to = Rc.back().re;
    for (int i = 0; i <= n; ++i)
      if (from < B[i].re && B[i].re < to) Lc.Append(B[i]);
  }
  for (int i = Rc.High(); i >= 0; --i) Lc.Append(Rc[i]);
  return {Lc, SL, SR};
}

}  // namespace qv
