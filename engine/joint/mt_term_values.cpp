/*
 * Turns the stations' MT values into data on the inversion's scale and writes their derivatives
 * into the joint Jacobian. NumberData gives each usable datum an index, and PrepareJointFactors
 * then sizes and fills the per-datum factors from the calculated values. WriteJacobianRows
 * combines both with the sums of one station at the current frequency. An index of -1 means no row
 * throughout. With the effective impedance the two modes share one set of rows, so the TM pass has
 * to come before the TE pass.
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
constexpr double kPhaseZone = 0.15;
constexpr double kTipperZone = 0.1;

// A station's list may be shorter than the frequency list; the frequencies past its end count as
// missing.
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

// Kinds are 0 for apparent resistivity, 1 for phase, 2 and 3 for the tipper's real and imaginary
// part. Even untransformed, a phase comes back in radians from 45 degrees: 60 degrees gives 15
// degrees, or about 0.262. With the effective impedance datumMode has no influence on kinds 0 and
// 1.
double MTForwardInvers2d::DatumValue(int kind, bool calculated, bool transformed, int f,
                                     int datumMode, int station) const {
  if (station < 0 || station >= stations.Length()) return NoValue;
  const tstation& st = stations[station];
  const int dm = datumMode == 1 ? 1 : 0;
  auto phaseValue = [&](double degrees) {
    if (degrees == NoValue) return NoValue;
    const double phi = (degrees - kPhaseOffset) * std::numbers::pi / 180.0;
    return transformed ? SignedLog10(phi, kPhaseZone) : phi;
  };
  switch (kind) {
    case 0: {
      const double rho = effectiveImpedance
                             ? AppResPhase(station, f, false, calculated)
                             : ValueOf(calculated ? st.rhoCalculated[dm] : st.rhoObserved[dm], f);
      // NoValue has to pass through unchanged, because callers compare with it to detect a missing
      // datum.
      return transformed && rho != NoValue ? std::log(rho) : rho;
    }
    case 1:
      return phaseValue(
          effectiveImpedance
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

// Rebuilds Z from the calculated curves: the modulus is sqrt(rho * omega * mu0) and the argument
// is the phase, so 45 degrees gives equal real and imaginary parts. Both curves must be filled for
// f.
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

// Either the square root of the product or minus half the sum of the two impedances. Two equal
// impedances Z give -Z in the second form, and the signs in WriteJacobianRows follow from that
// minus.
complex MTForwardInvers2d::EffImpedance(int station, int f) const {
  const complex zTM = ModeImpedance(station, f, 0), zTE = ModeImpedance(station, f, 1);
  return berdImpedance ? Scaled(ComplexAdd(zTM, zTE), -0.5) : ComplexSqrt(ComplexMul(zTM, zTE));
}

// Needs the indexes of NumberData and the factors of PrepareJointFactors for the same data. Cells
// are assigned, not added to, so a repeated call replaces its earlier values.
void MTForwardInvers2d::WriteJacobianRows(int station, const Slot& s) {
  const MTJacobianTarget& J = jacobian;
  if (J.columns.IsEmpty()) return;
  const tstation& st = stations[station];
  const int f = frequencyIndex;
  const int m = mode == kMTModeTE ? 1 : 0;
  const int P = std::min({parameterCount, J.columns.Length(), J.parameterFactors.Length()});
  // The factor list also bounds the rows: a datum past its end is not written, so an empty list
  // leaves the Jacobian untouched.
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
  // The station sums give the derivatives of the data with the opposite sign; the rows
  // of the joint Jacobian hold d(datum)/d(model variable), as the main data's rows do.
  auto writeRow = [&](int p, int d, double value) { write(p, d, -value); };
  // 1 / rho^2 of the parameter's first cell: conductivity to resistivity.
  auto conductivityFactor = [&](int p) {
    // A parameter without a valid first cell gets the factor 0 and so a zero derivative. A
    // resistivity of 10 gives 0.01.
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
      // ln rho is 2 ln|Z| plus a constant, so its derivative is the real part of 2 dZ / Z, and the
      // phase takes half the imaginary part. The minus in k cancels the one in writeRow. No
      // conductivityFactor is applied here, unlike in the TE rows.
      const complex k = RealDivComplex(-2.0, s.H);  // s.H holds Z in the TM mode
      for (int p = 0; p < P; ++p) {
        const complex Q = ComplexMul(k, s.accH[p]);
        const double F = J.parameterFactors[p];
        if (dr != -1) writeRow(p, dr, Q.re * F);
        if (dp != -1) writeRow(p, dp, -Q.im / 2.0 * F * factor(dp));
      }
      return;
    }
    const int dtr = IndexAt(st.tipperRealIndex, f), dti = IndexAt(st.tipperImagIndex, f);
    const bool tipper = tipperWanted && (dtr != -1 || dti != -1);
    const complex a = RealDivComplex(2.0, s.E), b = RealDivComplex(2.0, s.H);
    const complex h2 = ComplexMul(s.H, s.H);
    for (int p = 0; p < P; ++p) {
      // With Z = E / H, the change of ln Z is dE / E - dH / H; the factor 2 is in a and b. Without
      // twoFunctionals accH alone is taken as that combined sum.
      const complex Q = ComplexConj(
          twoFunctionals ? ComplexSub(ComplexMul(a, s.accE[p]), ComplexMul(b, s.accH[p]))
                         : s.accH[p]);
      const double Fs = J.parameterFactors[p] * conductivityFactor(p);
      if (dr != -1) writeRow(p, dr, Q.re * Fs * factor(dr));
      if (dp != -1) writeRow(p, dp, Q.im / 2.0 * Fs * factor(dp));
      if (tipper) {
        // Quotient rule for the tipper Hz / H: (H dHz - Hz dH) / H^2.
        const complex T = ComplexConj(
            ComplexDiv(ComplexSub(ComplexMul(s.H, s.accT[p]), ComplexMul(s.Hz, s.accH[p])), h2));
        if (dtr != -1) writeRow(p, dtr, T.re * Fs * factor(dtr));
        if (dti != -1) writeRow(p, dti, T.im * Fs * factor(dti));
      }
    }
    return;
  }

  // Effective impedance: the TM object leaves dZ_TM in the TM rows, the TE object (run
  // after it in the same Jacobian) turns both into the rows of Z_eff.
  const int dr = IndexAt(st.rhoIndex[0], f), dp = IndexAt(st.phaseIndex[0], f);
  // These are intermediate values, hence write without the sign change, datum factor or parameter
  // factor; the TE pass applies all three. The sign is that of the Berd form in EffImpedance.
  if (m == 0) {
    const double sign = berdImpedance ? -1.0 : 1.0;
    for (int p = 0; p < P; ++p) {
      if (dr != -1) write(p, dr, sign * s.accH[p].re);
      if (dp != -1) write(p, dp, -sign * s.accH[p].im);
    }
    return;
  }
  // NumberData applies one test to resistivity and phase here, so a frequency has both rows or
  // neither.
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
    // Quotient rule for Z_TE = E / H; sp then carries it from conductivity to resistivity.
    const complex W =
        ComplexMul(ComplexSub(ComplexMul(s.accE[p], s.H), ComplexMul(s.accH[p], s.E)), G);
    // Copies the TM pass's values before writeRow overwrites the same two cells below.
    const complex C{*cr, *cp};
    complex dZ;
    if (!berdImpedance) {
      const complex Vw{-W.re * sp, W.im * sp};
      // Derivative of sqrt(zTM * zTE): (zTE dZ_TM + zTM dZ_TE) / (2 zEff).
      dZ = ComplexMul(ComplexAdd(ComplexMul(zTE, C), ComplexMul(zTM, Vw)), half);
    } else {
      dZ = complex{(C.re + W.re * sp) / 2.0, (C.im - W.im * sp) / 2.0};
    }
    const double F = J.parameterFactors[p];
    // rho is |Z|^2 / (omega mu0), so this is d rho, and the datum factor 1 / rho makes it d ln
    // rho. The next row is the change of Z's argument, scaled by the slope of the signed log.
    writeRow(p, dr, -2.0 * (zEff.re * dZ.re + zEff.im * dZ.im) / wm * F * factor(dr));
    writeRow(p, dp, -(dZ.im * zEff.re - dZ.re * zEff.im) * norm * F * factor(dp));
  }
}

// Numbers run through block, station and frequency. Two stations with three usable frequencies in
// both modes give resistivities 0-5 and 6-11, then phases 12-17 and 18-23. With the effective
// impedance bothModes has to be false: a second block call would renumber the same list and leave
// gaps.
int MTForwardInvers2d::NumberData(bool bothModes) {
  const int nf = omegas.Length();
  const int m = mode == kMTModeTE ? 1 : 0, other = 1 - m;
  for (tstation& st : stations)
    for (arofintM* list : {&st.rhoIndex[0], &st.rhoIndex[1], &st.phaseIndex[0], &st.phaseIndex[1],
                           &st.tipperRealIndex, &st.tipperImagIndex})
      *list = arofintM(nf, -1);
  int counter = -1;
  auto weightOf = [](const arofdoubleM& w, int f) { return f < w.Length() ? w[f] : 0.0; };
  // A datum of a mode: its observed value and a weight above 0; with the effective
  // impedance all four observed values of the frequency (no weight test).
  auto block = [&](int datumMode, bool phase) {
    for (tstation& st : stations) {
      for (int f = 0; f < nf; ++f) {
        bool takes;
        if (effectiveImpedance) {
          takes = true;
          for (int k = 0; k < 2; ++k)
            takes = takes && ValueOf(st.rhoObserved[k], f) != NoValue &&
                    ValueOf(st.phaseObserved[k], f) != NoValue;
        } else {
          const arofdoubleM& values =
              phase ? st.phaseObserved[datumMode] : st.rhoObserved[datumMode];
          const arofdoubleM& weights =
              phase ? st.phaseWeights[datumMode] : st.rhoWeights[datumMode];
          // A weight list that ends before f counts as weight 0, so such a datum gets no number.
          takes = ValueOf(values, f) != NoValue && weightOf(weights, f) > 0.0;
        }
        if (!takes || FrequencyRefused(f)) continue;
        const int list = effectiveImpedance ? 0 : datumMode;
        (phase ? st.phaseIndex[list] : st.rhoIndex[list])[f] = ++counter;
      }
    }
  };
  block(m, false);
  if (bothModes) block(other, false);
  block(m, true);
  if (bothModes) block(other, true);
  if ((m == 1 || effectiveImpedance || bothModes) && tipperWanted)
    for (const bool imaginary : {false, true})
      for (tstation& st : stations)
        for (int f = 0; f < nf; ++f) {
          const double re = f < st.tipperObserved.Length() ? st.tipperObserved[f].re : NoValue;
          if (re == NoValue || !(weightOf(st.tipperWeights, f) > 0.0) || FrequencyRefused(f))
            continue;
          (imaginary ? st.tipperImagIndex : st.tipperRealIndex)[f] = ++counter;
        }
  datumCount = counter + 1;
  return datumCount;
}

// Run after NumberData, which sets datumCount, and again when the calculated values change, since
// the factors are slopes at those values. Data not set below keep the factor 1.
void MTForwardInvers2d::PrepareJointFactors(const arofdoubleM& parameterFactors) {
  jacobian.parameterFactors = parameterFactors;
  arofdoubleM D(datumCount, 1.0);
  // The slope of SignedLog10(x, a), with the constant of the original scale.
  auto slope = [](double a, double x) { return 1.0 / ((std::fabs(x) / a + 1.0) * (a * 2.3026)); };
  auto set = [&](int d, double v) {
    if (d >= 0 && d < D.Length()) D[d] = v;
  };
  const int nf = omegas.Length();
  for (int s = 0; s < stations.Length(); ++s) {
    const tstation& st = stations[s];
    for (int f = 0; f < nf; ++f) {
      for (int k = 0; k < 2; ++k) {
        // Only the effective rows start from d rho and need 1 / rho; the separate modes' sums
        // already give d ln rho.
        if (effectiveImpedance) {
          const double rho = DatumValue(0, true, false, f, k, s);
          if (rho != NoValue && rho != 0.0) set(IndexAt(st.rhoIndex[k], f), 1.0 / rho);
        }
        const int dp = IndexAt(st.phaseIndex[k], f);
        if (dp >= 0) set(dp, slope(kPhaseZone, DatumValue(1, true, false, f, k, s)));
      }
      const int dr = IndexAt(st.tipperRealIndex, f), di = IndexAt(st.tipperImagIndex, f);
      if (dr >= 0) set(dr, slope(kTipperZone, DatumValue(2, true, false, f, 1, s)));
      if (di >= 0) set(di, slope(kTipperZone, DatumValue(3, true, false, f, 1, s)));
    }
  }
  jacobian.datumFactors = D;
}

}  // namespace qv
