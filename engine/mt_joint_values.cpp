/*
 * Converts station values into inversion data and turns one station's accumulated field
 * derivatives into Jacobian rows. DatumValue serves the data side: it picks a calculated or
 * observed value and, on request, puts it on a log scale. WriteJacobianRows serves the derivative
 * side for the current frequency and mode, reading a worker slot and the factors in the joint
 * target. With the effective impedance the two modes share rows, so the TM pass must fill them
 * before the TE pass combines them.
 */
#include <cmath>
#include <numbers>

#include "engine/mt_forward.h"
#include "numeric/array_helpers.h"

// The MT data on the inversion's scale and the MT rows of the joint Jacobian.
namespace qv {
namespace {

// Phases are measured from 45 degrees; phase and tipper values are taken on a signed
// log scale with these linear zones.
constexpr double kPhaseOffset = 45.0;
// In radians, since it is applied after the conversion from degrees: 0.15 is about 8.6 degrees, so
// the linear zone spans roughly 36.4 to 53.6 degrees.
constexpr double kPhaseZone = 0.15;
constexpr double kTipperZone = 0.1;

// An array too short for the frequency reads as missing data instead of failing.
double ValueOf(const arofdoubleM& a, int f) {
  return f >= 0 && f < a.Length() ? a[f] : NoValue;
}

int IndexAt(const arofintM& index, int f) {
  return f >= 0 && f < index.Length() ? index[f] : -1;
}

complex Scaled(complex c, double x) {
  return complex{c.re * x, c.im * x};
}

}  // namespace

// A datumMode other than 1 selects TM; the effective impedance and the tipper ignore it. NoValue
// passes through untransformed, so callers can still test for it.
double MTForwardInvers2d::DatumValue(int kind, bool calculated, bool transformed, int f,
                                     int datumMode, int station) const {
  if (station < 0 || station >= stations.Length()) return NoValue;
  const tstation& st = stations[station];
  const int dm = datumMode == 1 ? 1 : 0;
  auto phaseValue = [&](double degrees) {
    if (degrees == NoValue) return NoValue;
    // Even untransformed phases come back in radians from 45 degrees: 60 degrees gives 15 degrees,
    // or about 0.262.
    const double phi = (degrees - kPhaseOffset) * std::numbers::pi / 180.0;
    return transformed ? SignedLog10(phi, kPhaseZone) : phi;
  };
  switch (kind) {
    case 0: {
      const double rho = effectiveImpedance
                             ? AppResPhase(station, f, false, calculated)
                             : ValueOf(calculated ? st.rhoCalculated[dm] : st.rhoObserved[dm], f);
      return transformed && rho != NoValue ? std::log(rho) : rho;
    }
    case 1:
      return phaseValue(effectiveImpedance
                            ? AppResPhase(station, f, true, calculated)
                            : ValueOf(calculated ? st.phaseCalculated[dm] : st.phaseObserved[dm], f));
    case 2:
    case 3: {
      const arofcomplexM& t = calculated ? st.tipperCalculated : st.tipperObserved;
      if (f < 0 || f >= t.Length()) return NoValue;
      const double v = kind == 2 ? t[f].re : t[f].im;
      return transformed && v != NoValue ? SignedLog10(v, kTipperZone) : v;
    }
    default:
      return NoValue;
  }
}

// Rebuilds Z from its calculated apparent resistivity and phase, using |Z| = sqrt(rho omega mu0).
// For 100 ohm-m, omega 1 and 45 degrees, |Z| is about 0.0112 and both parts about 0.0079.
complex MTForwardInvers2d::ModeImpedance(int station, int f, int datumMode) const {
  if (station < 0 || station >= stations.Length() || f < 0 || f >= omegas.Length())
    return complex{0, 0};
  const tstation& st = stations[station];
  const int dm = datumMode == 1 ? 1 : 0;
  const double rho = ValueOf(st.rhoCalculated[dm], f), phase = ValueOf(st.phaseCalculated[dm], f);
  const double a = std::sqrt(rho * omegas[f] * mu0);
  const double p = phase * std::numbers::pi / 180.0;
  return complex{a * std::cos(p), a * std::sin(p)};
}

complex MTForwardInvers2d::EffImpedance(int station, int f) const {
  const complex zTM = ModeImpedance(station, f, 0), zTE = ModeImpedance(station, f, 1);
  return berdImpedance ? Scaled(ComplexAdd(zTM, zTE), -0.5) : ComplexSqrt(ComplexMul(zTM, zTE));
}

// Values are assigned, not added. Data without an index and rows outside a column are skipped by
// the lambdas.
void MTForwardInvers2d::WriteJacobianRows(int station, const Slot& s) {
  const MTJacobianTarget& J = jacobian;
  if (J.columns.IsEmpty()) return;
  const tstation& st = stations[station];
  const int f = frequencyIndex;
  const int m = mode == kMTModeTE ? 1 : 0;
  const int P = std::min({parameterCount, J.columns.Length(), J.parameterFactors.Length()});
  const int D = J.datumFactors.Length();
  auto rowOf = [&](int d) -> int {
    if (d < 0 || d >= D) return -1;
    return J.rowOffset + d;
  };
  auto cell = [&](int p, int r) -> float* {
    const TSSEVectorRef& column = J.columns[p];
    if (!column || r < 0 || r >= column->Length()) return nullptr;
    return column->Data() + r;
  };
  auto write = [&](int p, int d, double value) {
    if (float* c = cell(p, rowOf(d))) *c = static_cast<float>(value);
  };
  // 1 / rho^2 of the parameter's first cell: conductivity to resistivity.
  auto conductivityFactor = [&](int p) {
    // A parameter without a valid cell gets 0, which removes its TE contribution; a cell of 10
    // ohm-m gives 0.01.
    if (p >= J.parameterCells.Length() || J.parameterCells[p].IsEmpty()) return 0.0;
    const IntPoint c = J.parameterCells[p][0];
    if (c.x < 0 || c.x >= resistivity.Length() || c.y < 0 || c.y >= resistivity[c.x].Length())
      return 0.0;
    const double rho = resistivity[c.x][c.y];
    return rho != 0.0 ? 1.0 / (rho * rho) : 0.0;
  };
  auto factor = [&](int d) { return d >= 0 && d < D ? J.datumFactors[d] : 1.0; };

  if (!effectiveImpedance) {
    const int dr = IndexAt(st.rhoIndex[m], f), dp = IndexAt(st.phaseIndex[m], f);
    if (m == 0) {
      // Apparent resistivity goes with |Z| squared, so its log derivative is twice the real part
      // of dZ/Z, while the phase takes the imaginary part once. Hence the 2 here and the halved
      // Q.im below, whose minus replaces the conjugate taken in the TE branch.
      const complex k = RealDivComplex(-2.0, s.H);  // s.H holds Z in the TM mode
      for (int p = 0; p < P; ++p) {
        const complex Q = ComplexMul(k, s.accH[p]);
        const double F = J.parameterFactors[p];
        if (dr != -1) write(p, dr, Q.re * F);
        if (dp != -1) write(p, dp, -Q.im / 2.0 * F * factor(dp));
      }
      return;
    }
    const int dtr = IndexAt(st.tipperRealIndex, f), dti = IndexAt(st.tipperImagIndex, f);
    const bool tipper = tipperWanted && (dtr != -1 || dti != -1);
    const complex a = RealDivComplex(2.0, s.E), b = RealDivComplex(2.0, s.H);
    const complex h2 = ComplexMul(s.H, s.H);
    for (int p = 0; p < P; ++p) {
      // With separate functionals this is 2 (dE/E - dH/H), the log derivative of (E/H) squared;
      // otherwise accH is used as it stands.
      const complex Q = ComplexConj(twoFunctionals
                                        ? ComplexSub(ComplexMul(a, s.accE[p]), ComplexMul(b, s.accH[p]))
                                        : s.accH[p]);
      const double Fs = J.parameterFactors[p] * conductivityFactor(p);
      if (dr != -1) write(p, dr, Q.re * Fs * factor(dr));
      if (dp != -1) write(p, dp, Q.im / 2.0 * Fs * factor(dp));
      if (tipper) {
        // Quotient rule for Hz/H, so accH must hold the derivative of H alone here, which is what
        // twoFunctionals provides.
        const complex T = ComplexConj(ComplexDiv(
            ComplexSub(ComplexMul(s.H, s.accT[p]), ComplexMul(s.Hz, s.accH[p])), h2));
        if (dtr != -1) write(p, dtr, T.re * Fs * factor(dtr));
        if (dti != -1) write(p, dti, T.im * Fs * factor(dti));
      }
    }
    return;
  }

  // Effective impedance: the TM object leaves dZ_TM in the TM rows, the TE object (run
  // after it in the same Jacobian) turns both into the rows of Z_eff.
  const int dr = IndexAt(st.rhoIndex[0], f), dp = IndexAt(st.phaseIndex[0], f);
  if (m == 0) {
    const double sign = berdImpedance ? -1.0 : 1.0;
    for (int p = 0; p < P; ++p) {
      // Real and imaginary parts are parked in the resistivity and phase rows without parameter or
      // datum factors; the TE pass applies those once.
      if (dr != -1) write(p, dr, sign * s.accH[p].re);
      if (dp != -1) write(p, dp, -sign * s.accH[p].im);
    }
    return;
  }
  // The TM derivative can only be read back when both of its rows exist.
  if (dr == -1 || dp == -1) return;
  const complex zEff = EffImpedance(station, f);
  const complex zTM = ModeImpedance(station, f, 0), zTE = ModeImpedance(station, f, 1);
  const complex half = RealDivComplex(0.5, zEff);
  const complex G = RealDivComplex(1.0, ComplexMul(s.H, s.H));
  const double norm = 1.0 / (zEff.re * zEff.re + zEff.im * zEff.im);
  const double wm = omega * mu0;
  const int rr = rowOf(dr), rp = rowOf(dp);
  for (int p = 0; p < P; ++p) {
    const float* cr = cell(p, rr);
    const float* cp = cell(p, rp);
    if (!cr || !cp) continue;
    const double sp = conductivityFactor(p);
    // Derivative of Z_TE = E/H by the quotient rule, still with respect to conductivity.
    const complex W =
        ComplexMul(ComplexSub(ComplexMul(s.accE[p], s.H), ComplexMul(s.accH[p], s.E)), G);
    // Copied before the writes below replace the same two cells. Repeating the TE pass without a
    // new TM pass would take finished rows for dZ_TM.
    const complex C{*cr, *cp};
    complex dZ;
    if (!berdImpedance) {
      const complex Vw{-W.re * sp, W.im * sp};
      // Derivative of sqrt(Z_TM Z_TE): (Z_TE dZ_TM + Z_TM dZ_TE) / (2 Z_eff).
      dZ = ComplexMul(ComplexAdd(ComplexMul(zTE, C), ComplexMul(zTM, Vw)), half);
    } else {
      // C was stored negated for this case, so adding the conjugate of W yields minus the mean of
      // both derivatives.
      dZ = complex{(C.re + W.re * sp) / 2.0, (C.im - W.im * sp) / 2.0};
    }
    const double F = J.parameterFactors[p];
    write(p, dr, -2.0 * (zEff.re * dZ.re + zEff.im * dZ.im) / wm * F * factor(dr));
    // Phase change is Im(dZ conj(Z)) / |Z|^2 before the sign: Z = 3 + 4i and dZ = 0.1 give -0.4 /
    // 25, written as +0.016 times the factors.
    write(p, dp, -(dZ.im * zEff.re - dZ.re * zEff.im) * norm * F * factor(dp));
  }
}

}  // namespace qv
