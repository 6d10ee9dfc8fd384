/*
 * Maps resistivity and polarizability to the model variables of the inversion and back, and
 * supplies the derivatives for the chain rule. ConfigureTransforms fills both bounded transforms
 * from the settings and may refuse the run. After that the ResToModel and IPToModel families
 * choose on each call between the bounded transform and the plain logarithm or pseudo-logarithm.
 * They read the shared transforms record, so it has to be configured before the first conversion.
 */
#include "engine/param_transforms.h"

#include <cmath>
#include <string>

#include "engine/pseudo_log.h"
#include "engine/res_forward_invers.h"
#include "numeric/number_text.h"
#include "platform/messages.h"

namespace qv {
namespace {

// Infinite at z = +-1, so callers must stay strictly inside: Init evaluates it at -0.51, 0 and
// 0.51, and Forward clamps its argument first.
double Artanh(double z) {
  return 0.5 * std::log((1.0 + z) / (1.0 - z));
}

std::string LimitText(double v) {
  return v == NoValue ? std::string("not set") : FormatValue(v, 4, true);
}

}  // namespace

void BoundedTransform::Init(bool useLog, double lower, double upper, double c) {
  UseLog = useLog;
  LinLog = c;
  Squeeze = kTransformSqueeze;
  if (UseLog && c == 0.0) {
    Lower = std::log(lower);
    Upper = std::log(upper);
  } else if (UseLog) {
    Lower = PseudoLog(c, lower);
    Upper = PseudoLog(c, upper);
  } else {
    Lower = lower;
    Upper = upper;
  }
  const double d = Upper - Lower, k = Squeeze;
  auto g = [&](double v) { return Artanh(2.0 * k * (v - Lower) / d - k); };
  // The slope is fixed by the points at 20 % and 80 % of the range. With k = 0.85 they give a =
  // -0.51 and 0.51, artanh differs by about 1.125 between them, and Scale becomes 0.6 d / 1.125,
  // about 0.533 d. At the middle a is 0, so Offset is simply the midpoint.
  Scale = ((Upper - d / 5.0) - (Lower + d / 5.0)) / (g(Upper - d / 5.0) - g(Lower + d / 5.0));
  Offset = (Lower + d / 2.0) - Scale * g(Lower + d / 2.0);
}

double BoundedTransform::Inner(double x) const {
  if (!UseLog) return x;
  return LinLog == 0.0 ? std::log(x) : PseudoLog(LinLog, x);
}

double BoundedTransform::Forward(double x) const {
  const double k = Squeeze;
  // The limits themselves give a = -0.85 and 0.85, so they map to finite y. The clamp first acts
  // about 8.8 % of the range beyond a limit; it also catches x = 0 on the ln scale, where Inner is
  // minus infinity.
  double a = 2.0 * k * (Inner(x) - Lower) / (Upper - Lower) - k;
  if (a <= -kTransformClamp) a = -kTransformClamp;
  if (a >= kTransformClamp) a = kTransformClamp;
  return Artanh(a) * Scale + Offset;
}

double BoundedTransform::Inverse(double y) const {
  const double k = Squeeze;
  const double t = std::tanh((y - Offset) / Scale);
  const double m = (t * (Upper - Lower) + k * Lower + k * Upper) / (2.0 * k);
  if (!UseLog) return m;
  return LinLog == 0.0 ? std::exp(m) : PseudoLogInverse(LinLog, m);
}

double BoundedTransform::Derivative(double x) const {
  const double k = Squeeze, m = Inner(x);
  // With a as in Forward, p = -(Upper - Lower)(1 + a) and q = (Upper - Lower)(1 - a), so d reduces
  // to dm/dy = (1 - a^2)(Upper - Lower) / (2k Scale). The log scales then multiply by dx/dm, which
  // is x for ln.
  const double p = Lower - Upper + k * Lower + k * Upper - 2.0 * k * m;
  const double q = Upper - Lower + k * Lower + k * Upper - 2.0 * k * m;
  const double d = p * q / (2.0 * k * Scale * (Lower - Upper));
  if (!UseLog) return d;
  return LinLog == 0.0 ? x * d : PseudoLogDerivative(LinLog, x) * d;
}

// Bad limits show up here as non-finite numbers: ln of 0 or of a negative limit, or the division
// by d = 0 for equal ones. Limits in reversed order pass, because d and Scale both turn negative
// and the map still rises with x.
bool BoundedTransform::Usable() const {
  return std::isfinite(Lower) && std::isfinite(Upper) && Upper != Lower && std::isfinite(Scale) &&
         Scale != 0.0 && std::isfinite(Offset);
}

double ResForwardInvers::ResToModel(double x) const {
  return transforms.BoundedInversion ? transforms.ResistivityTransform.Forward(x) : std::log(x);
}

double ResForwardInvers::ModelToRes(double y) const {
  return transforms.BoundedInversion ? transforms.ResistivityTransform.Inverse(y) : std::exp(y);
}

double ResForwardInvers::ResDerivative(double x) const {
  return transforms.BoundedInversion ? transforms.ResistivityTransform.Derivative(x) : x;
}

double ResForwardInvers::IPToModel(double x) const {
  return transforms.BoundedInversion ? transforms.PolarizabilityTransform.Forward(x)
                                     : PseudoLog(ipPseudoLogCoefficient, x);
}

double ResForwardInvers::ModelToIP(double y) const {
  return transforms.BoundedInversion ? transforms.PolarizabilityTransform.Inverse(y)
                                     : PseudoLogInverse(ipPseudoLogCoefficient, y);
}

double ResForwardInvers::IPDerivative(double x) const {
  return transforms.BoundedInversion ? transforms.PolarizabilityTransform.Derivative(x)
                                     : PseudoLogDerivative(ipPseudoLogCoefficient, x);
}

bool ResForwardInvers::ConfigureTransforms() {
  const CalcSettings& s = settings_;
  const double c = ipPseudoLogCoefficient;
  transforms.BoundedInversion = s.Limbasedinv1;
  transforms.ResistivityTransform.Init(true, s.minres0, s.maxres0, 0.0);
  // NoValue selects the linear inner scale for polarizability; the coefficient 1.0 passed with it
  // is not read while UseLog is false.
  if (c != NoValue)
    transforms.PolarizabilityTransform.Init(true, s.minres1, s.maxres1, c);
  else
    transforms.PolarizabilityTransform.Init(false, s.minres1, s.maxres1, 1.0);

  // The parameters this run turns into model variables: the inverted one, the IP
  // partner of a cross-gradient run, and the other one when it is the focusing source.
  const bool otherReference = inversionStyle == 4 && setupChoice != 0;
  const bool usesIP =
      ipMode == 1 || (crossGradientJoint && PartnerIs(PartnerKind::IP)) || otherReference;
  const bool usesRes = ipMode != 1 || otherReference;

  // Without a positive coefficient the pseudo-logarithm of every IP datum is infinite.
  if (usesIP && c != NoValue && !(c > 0.0)) {
    platform::ShowMessage(
        "The IP pseudo-log coefficient must be above 0 (or choose the automatic IP scale): the "
        "inversion was not started.",
        platform::MessageKind::Error);
    return false;
  }
  if (!transforms.BoundedInversion) return true;
  auto refuse = [](const char* what, double lower, double upper, bool lnScale) {
    platform::ShowMessage(std::string("The ") + what + " limits of the bounded inversion (" +
                              LimitText(lower) + " .. " + LimitText(upper) + ") must differ" +
                              (lnScale ? " and the lower one must be above 0" : "") +
                              ": the inversion was not started.",
                          platform::MessageKind::Error);
    return false;
  };
  // Limits are checked just for the parameters this run converts, so unusable limits of the other
  // one do not stop it.
  if (usesRes && !transforms.ResistivityTransform.Usable())
    return refuse("resistivity", s.minres0, s.maxres0, true);
  if (usesIP && !transforms.PolarizabilityTransform.Usable())
    return refuse("polarizability", s.minres1, s.maxres1, c == 0.0);
  return true;
}

}  // namespace qv
