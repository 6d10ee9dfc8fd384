#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/cole_cole.h"
#include "platform/messages.h"
#include "tdip/res_forward_invers_td.h"

namespace qv {

complex ResForwardInversTD::ColeColeResistivity(double rho0, double m, double tau, double c) const {
  return ColeColeComplexResistivity(Omega, rho0, m, tau, c);
}

bool ResForwardInversTD::BoundedScale(int kind) const {
  (void)kind;
  return TDLimitBased;
}

// Without "Lim based inv" every kind steps on the logarithmic scale of the time-domain
// engine. The plain scales leave chargeability, time constant and exponent linear (or on
// a signed logarithm that is linear about 0): a step past a limit is clamped onto it,
// and the dipole-dipoles, which see the ground above and beside a chargeable body with
// negative weight, hold those cells at m = 0. The bounded scale keeps them off the
// limit only while the smoothness term holds the steps short; once the decays are
// weighed as the engine weighs them it too lets them reach it.
double ResForwardInversTD::ToModelParam(int kind, double x) const {
  if (BoundedScale(kind)) return ParamTransforms[kind].Forward(x);
  return ColeColeLogParam(kind, x);
}

double ResForwardInversTD::FromModelParam(int kind, double p) const {
  if (BoundedScale(kind)) return ParamTransforms[kind].Inverse(p);
  return ColeColeFromLogParam(kind, p);
}

double ResForwardInversTD::ModelParamDerivative(int kind, double x) const {
  if (BoundedScale(kind)) return ParamTransforms[kind].Derivative(x);
  return ColeColeLogParamSlope(kind, x);
}

bool ResForwardInversTD::SetupParamTransforms() {
  bool ok = true;
  for (int kind = 0; kind < kColeColeKinds; ++kind) {
    const bool logFlag = kind == KindResistivity || !TDLinearParams;
    const double linearZone = kind == KindResistivity || TDLinearParams ? 0.0 : 1.0;
    // The range over every group's start value: for absolute limits that is the limits
    // themselves, for relative ones the widest of the bounds they give.
    double lower = 0.0, upper = 0.0;
    bool any = false;
    for (int g = 0; g < ParamCells.Length(); ++g) {
      const Points& cells = ParamCells[g];
      const ararofdoubleM& grid = GridOfKind(kind);
      if (cells.IsEmpty()) continue;
      const IntPoint c = cells[0];
      if (c.x < 0 || c.x >= grid.Length() || c.y < 0 || c.y >= grid[c.x].Length()) continue;
      const td::boundpair b = LimitBoundsAround(kind, grid[c.x][c.y]);
      lower = any ? std::min(lower, b.Lower) : b.Lower;
      upper = any ? std::max(upper, b.Upper) : b.Upper;
      any = true;
    }
    if (!any) {
      // No group to take a start value from: a relative limit gives no range.
      const td::boundpair b = LimitBoundsAround(kind, 0.0);
      lower = b.Lower;
      upper = b.Upper;
    }
    const bool usable = ParamTransforms[kind].Init(logFlag, linearZone, lower, upper);
    if (!usable && InvertsKind(kind) && TDLimitBased) {
      platform::ShowMessage("The limits of the " + std::string(ColeColeKindName(kind)) +
                                " give no range to invert in: the lower limit must lie "
                                "below the upper one" +
                                (kind == KindResistivity ? " and above 0." : "."),
                            platform::MessageKind::Error);
      ok = false;
    }
  }
  return ok;
}

}  // namespace qv
