#include "engine/refraction_joint.h"

#include <algorithm>
#include <cmath>

#include "engine/res_forward_invers.h"

// Seismic refraction as the cross-gradient partner: the calculation object's side of the
// term (engine/joint/refraction_term.h), and the shared positions of its shots.
namespace qv {

int FindOrAddPoint(arofcomplexM& points, double x, double depth, double tolerance) {
  if (x == NoValue) return -1;
  for (int i = points.High(); i >= 0; --i)
    if (std::abs(points[i].re - x) < tolerance && std::abs(points[i].im - depth) < tolerance)
      return i;
  points.Append(complex{x, depth});
  return points.High();
}

void ResForwardInvers::SetupRefractionJoint() {
  PartnerGrid grid = TermGrid(true);
  grid.range = PartnerRange;
  grid.relativeToBackground = BackgroundVelocityOff;
  grid.dataWeight = settings_.SeismicDataWeight;
  SeismicTerm()->Setup(grid, *host_);
}

void ResForwardInvers::RunRefractionForward(bool rebuild) {
  RefractionTerm& term = *SeismicTerm();
  if (!term.Solver()) return;
  term.SetSlowness(seismicSlowness);
  term.Trace(rebuild);
  RayCuttingPolygon = term.RayLine();
}

}  // namespace qv
