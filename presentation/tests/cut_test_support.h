#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "numeric/arrays.h"
#include "presentation/cutting_host.h"
#include "presentation/section_outline.h"
#include "state/main_state.h"

namespace qv::testing {

// Even-odd ray test: the fill rule the clip and the veil use.
inline bool InsideEvenOdd(const arofcomplexM& ring, double x, double z) {
  bool inside = false;
  for (int i = 0, j = ring.High(); i < ring.Length(); j = i++) {
    const complex& a = ring[i];
    const complex& b = ring[j];
    if ((a.im > z) != (b.im > z) && x < (b.re - a.re) * (z - a.im) / (b.im - a.im) + a.re)
      inside = !inside;
  }
  return inside;
}

// An outline with x nodes 0, 10, .., 100, the surface and the bottom given per node.
inline SectionOutline Outline(const arofdoubleM& surface, const arofdoubleM& bottom) {
  SectionOutline o;
  o.X = arofdoubleM(surface.Length());
  o.T = surface;
  o.B = arofcomplexM(surface.Length());
  o.zTopMin = 1e20;
  o.zBottomMax = -1e20;
  for (int i = 0; i < surface.Length(); ++i) {
    o.X[i] = 10.0 * i;
    o.B[i] = complex{o.X[i], bottom[i]};
    o.zTopMin = std::min(o.zTopMin, surface[i]);
    o.zBottomMax = std::max(o.zBottomMax, bottom[i]);
  }
  return o;
}

// Flat ground at z = 0 over a flat bottom at z = 30.
inline SectionOutline FlatOutline() {
  return Outline(arofdoubleM(11, 0.0), arofdoubleM(11, 30.0));
}

// Surface electrodes at the given x.
inline elecarray SurfaceElectrodes(std::initializer_list<double> xs) {
  elecarray el;
  for (double x : xs) {
    elecrec e;
    e.x = x;
    e.onSurface = true;
    el.Append(e);
  }
  return el;
}

// The engine side of the sensitivity cut, with a call count of ResetSensitivity.
class FakeCuttingHost : public HeadlessCuttingHost {
 public:
  arofcomplexM sensitivityPolygon;
  int resets = 0;
  void ResetSensitivity() override { ++resets; }
  arofcomplexM SensitivityCutPolygon() override { return sensitivityPolygon; }
};

}  // namespace qv::testing
