/*
 * Runs the loop over frequencies on a mesh that SetupStations and BuildMesh have prepared. For
 * each usable frequency CalcForward assembles the band matrix and right side, factorises, solves
 * in place and reads the station values from the field. systemMatrix holds first the matrix and
 * then its factors, and solution first the right side and then the field, so the sensitivities of
 * a frequency must be finished before the next Assemble. They reuse the factors, solve for each
 * station's adjoint fields and sum over the elements into a slot belonging to the worker.
 * AppResPhase stands apart and combines the stored values of both modes into one impedance.
 */
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/mt_forward.h"
#include "numeric/complex_band.h"

// The MT system of each frequency, the station values and the station sensitivities by
// the adjoint method.
namespace qv {
namespace {

complex Scaled(complex c, double x) {
  return complex{c.re * x, c.im * x};
}

// Sizes a per-frequency array to n entries, the new ones missing.
template <class T>
void SizeToFrequencies(DynArray<T>& a, int n, const T& missing) {
  // Entries that were there before keep their values when the array grows, so results of an
  // earlier run survive until they are overwritten.
  const int old = a.Length();
  if (old == n) return;
  a.SetLength(n);
  for (int i = old; i < n; ++i) a[i] = missing;
}

// A list too short for f counts as having no datum there, the same as a stored -1.
int IndexAt(const arofintM& index, int f) {
  return f >= 0 && f < index.Length() ? index[f] : -1;
}

}  // namespace

// column is a column of the padded grid. Padding columns take the edge cell: with 10 padding
// columns, grid column 3 gives model column 0. Column -1, asked for at the grid's left end, gives
// 0 too.
double MTForwardInvers2d::TopResistivity(int column) const {
  const int c = ModelColumn(column);
  return resistivity[c][0];
}

// Only the lower half is stored. The diagonal of row r lies at index B and column c at B + c - r,
// so r - c may be at most B. The widest coupling, from a node to the next column one row down, is
// Nz + 1 = B and lands at index 0.
void MTForwardInvers2d::AddBand(int r, int c, complex v) {
  if (c > r) std::swap(r, c);
  ComplexAddInPlace(systemMatrix[r][B + c - r], v);
}

// Uses omega, mode and the element matrices. The element matrices do not depend on frequency or
// resistivity, so new resistivities on the same grid need only a new assembly.
void MTForwardInvers2d::Assemble() {
  const double wm = omega * mu0;
  // The matrix still holds the factors of the previous frequency and solution its field, and
  // everything below adds to what is there.
  for (arofcomplexM& row : systemMatrix) std::fill(row.begin(), row.end(), complex{0.0, 0.0});
  std::fill(solution.begin(), solution.end(), complex{0.0, 0.0});
  const bool te = mode == kMTModeTE;
  for (const MTElement& e : elements) {
    // resistivity is indexed by column, then row. Negative rows are the TE air elements.
    const double c = e.modelRow < 0 ? kMTAirResistivity : resistivity[e.modelColumn][e.modelRow];
    const auto& K = e.matrices.stiffness;
    const auto& M = e.matrices.mass;
    // Each pair of nodes is added once, because the matrix is symmetric and AddBand stores one
    // half; running k from 0 would double the couplings.
    for (int j = 0; j < 4; ++j)
      for (int k = j; k < 4; ++k) {
        // TM scales the stiffness by the resistivity. TE scales the mass by the conductivity 1 /
        // c, left out from 1e18 upward, with the equation divided by kappa. StationSensitivities
        // differentiates these terms, so the two must change together.
        complex v;
        if (!te)
          v = {c * K[j][k], -wm * M[j][k]};
        else if (c < 1e18)
          v = {M[j][k] / c, K[j][k] / wm};
        else
          v = {0.0, K[j][k] / wm};
        AddBand(e.nodes[k], e.nodes[j], v);
      }
  }

  // Coupling of the auxiliary row to the surface and the source of the plane wave.
  const int V = vertical_;
  // No element touches the auxiliary row, row 0 in TM and V + 1 in TE, so its couplings all come
  // from this loop.
  for (int i = 0; i + 1 < Nx; ++i) {
    const double delta = paddedX[i + 1] - paddedX[i];
    const int n0 = i * Nz, n1 = (i + 1) * Nz;
    if (!te) {
      const double rho = TopResistivity(i);
      // These couplings and the source q hold the surface field at 1. With rho 100 and delta 60, b
      // is 1000, b2 is 2000 and q is 3000, and 2000 * 1 + 1000 * 1 = 3000.
      const complex b{rho * std::fabs(delta) / 6.0, 0.0};
      const complex b2 = Scaled(b, 2.0);
      ComplexSubInPlace(systemMatrix[n0 + 1][B - 1], b2);  // (n0 + 1, n0)
      ComplexSubInPlace(systemMatrix[n1 + 1][B - 1], b2);  // (n1 + 1, n1)
      AddBand(n1, n0 + 1, ComplexNeg(b));
      AddBand(n1 + 1, n0, ComplexNeg(b));
      const double q = (delta / 2.0) * rho;
      solution[n0].re -= q;
      solution[n1].re -= q;
    } else {
      // a is the bottom of the air, g the ground surface and l the auxiliary row between them. The
      // opposite signs of the a and g couplings make row l demand equal fields on both sides.
      const int a = V, l = V + 1, g = V + 2;
      const complex t{0.0, delta / (6.0 * wm)};  // (delta / 6) / kappa
      const complex t2 = Scaled(t, 2.0);
      AddBand(n0 + l, n0 + a, t2);
      AddBand(n1 + l, n1 + a, t2);
      AddBand(n1 + a, n0 + l, t);
      AddBand(n1 + l, n0 + a, t);
      AddBand(n0 + g, n0 + l, ComplexNeg(t2));
      AddBand(n1 + g, n1 + l, ComplexNeg(t2));
      AddBand(n1 + l, n0 + g, ComplexNeg(t));
      AddBand(n1 + g, n0 + l, ComplexNeg(t));
      const complex q = ComplexDiv(complex{delta / 2.0, 0.0}, Kappa());
      // The TE source acts on row 0, the top of the air.
      ComplexAddInPlace(solution[n0], q);
      ComplexAddInPlace(solution[n1], q);
    }
  }
}

bool MTForwardInvers2d::Factorise() {
  // The auxiliary rows have no diagonal of their own: they hold the constraint of the
  // plane-wave source at the surface, and a pivot put there perturbs that constraint by
  // its size against the row's couplings. A fixed 10 / sqrt(omega) outweighed the TM
  // couplings (rho dx / 6) at long periods and on fine grids (TM rho_a 94 % off at 1e-5
  // Hz on a 400 m line, 1.7 % at 0.02 Hz on a 100 m one). kMTAuxiliaryPivot times the
  // row's largest coupling is small against the couplings and still carries the
  // factorisation, which does not pivot.
  const int n = systemMatrix.Length();
  // Largest off-diagonal magnitude of each full row. A stored entry belongs to row r and, by
  // symmetry, to row c, so it counts for both.
  std::vector<double> largest(static_cast<std::size_t>(n), 0.0);
  for (int r = 0; r < n; ++r)
    for (int k = 0; k < B; ++k) {
      const int c = r - B + k;
      // The first B rows have band places left of column 0, which hold no matrix entry.
      if (c < 0) continue;
      const complex& v = systemMatrix[r][k];
      const double a = std::hypot(v.re, v.im);
      largest[static_cast<std::size_t>(r)] = std::max(largest[static_cast<std::size_t>(r)], a);
      largest[static_cast<std::size_t>(c)] = std::max(largest[static_cast<std::size_t>(c)], a);
    }
  const double fallback = 10.0 * std::pow(1.0 / omega, 0.5);
  for (int r = 0; r < n; ++r) {
    complex& d = systemMatrix[r][B];
    // Only diagonals that are exactly zero get a pivot; the others stay as assembled.
    if (d.re != 0.0 || d.im != 0.0) continue;
    const double a = largest[static_cast<std::size_t>(r)];
    d = complex{a > 0.0 ? kMTAuxiliaryPivot * a : fallback, 0.0};
  }
  // From here on systemMatrix serves the solves as factors. On failure the caller must not use
  // them.
  return FactorBandLDLT(systemMatrix).Ok();
}

void MTForwardInvers2d::StationValues() {
  const int f = frequencyIndex;
  const int m = mode == kMTModeTE ? 1 : 0;
  const int V = vertical_;
  const arofcomplexM& u = solution;
  for (tstation& st : stations) {
    const int e = st.nodeColumn;
    // A station outside the grid has nodeColumn -1 and gets no new value.
    if (e < 0 || e >= Nx) continue;
    const bool onNode = st.w1 >= 1.0;
    const int e1 = onNode ? e : e + 1;  // on a node only node e counts
    complex Z;
    if (m == 0) {
      // On a node the two neighbouring top cells are averaged; between nodes the station lies over
      // a single cell.
      const double c =
          onNode ? (TopResistivity(e) + TopResistivity(e - 1)) / 2.0 : TopResistivity(e);
      // The surface magnetic field is 1 in TM, so the auxiliary unknown times the resistivity is
      // already the impedance.
      Z = Scaled(ComplexAdd(Scaled(u[e * Nz], st.w1), Scaled(u[e1 * Nz], st.w2)), c);
    } else {
      const complex kappa = Kappa();
      // The TE auxiliary unknown divided by kappa is the horizontal magnetic field; E is read one
      // row below, at the ground surface.
      const complex H = ComplexDiv(
          ComplexAdd(Scaled(u[e * Nz + V + 1], st.w1), Scaled(u[e1 * Nz + V + 1], st.w2)), kappa);
      const complex E =
          ComplexAdd(Scaled(u[e * Nz + V + 2], st.w1), Scaled(u[e1 * Nz + V + 2], st.w2));
      complex dE{0.0, 0.0};
      // Each stencil entry packs a node number in re and its weight in im.
      for (const complex& w : st.stencil[1])
        ComplexAddInPlace(dE, Scaled(u[static_cast<int>(w.re)], w.im));
      const complex Hz = ComplexDiv(dE, kappa);
      st.tipperCalculated[f] = ComplexConj(ComplexDiv(Hz, H));
      Z = ComplexConj(ComplexDiv(E, H));
    }
    st.rhoCalculated[m][f] = (Z.re * Z.re + Z.im * Z.im) / (omega * mu0);
    // The absolute value folds the phase into 0 to 90 degrees: Z = 1 - i and Z = 1 + i both give
    // 45. A vanishing real part gives 90 without dividing.
    st.phaseCalculated[m][f] = std::fabs(Z.re) <= 1e-10
                                   ? 90.0
                                   : std::atan(std::fabs(Z.im / Z.re)) * 180.0 / std::numbers::pi;
  }
}

void MTForwardInvers2d::CalcForward(bool withSensitivities) {
  // The tipper and the effective impedance need the derivatives of E and H separately, otherwise
  // one combined adjoint field is enough.
  twoFunctionals = tipperWanted || effectiveImpedance;
  const int m = mode == kMTModeTE ? 1 : 0;
  const int nf = omegas.Length();
  // Every station gets one calculated value per frequency, whatever it held before.
  for (tstation& st : stations) {
    SizeToFrequencies(st.rhoCalculated[m], nf, NoValue);
    SizeToFrequencies(st.phaseCalculated[m], nf, NoValue);
    if (m == 1) SizeToFrequencies(st.tipperCalculated, nf, complex{NoValue, NoValue});
    // A frequency the grid cannot model has no calculated value (not an old one).
    for (int f : refusedFrequencies) {
      if (f < 0 || f >= nf) continue;
      st.rhoCalculated[m][f] = st.phaseCalculated[m][f] = NoValue;
      if (m == 1) st.tipperCalculated[f] = complex{NoValue, NoValue};
    }
  }
  // The mesh must be of this grid.
  const int columns = modelX.Length() - 1, rows = modelDepths.Length() - 1;
  // Compares counts only, so BuildMesh must follow each SetupStations. The value arrays are
  // already sized when this returns.
  if (nodeCount == 0 || static_cast<int>(nodes.size()) != nodeCount ||
      static_cast<int>(elements.size()) != elementCount || resistivity.Length() < columns ||
      std::any_of(resistivity.begin(), resistivity.end(),
                  [&](const arofdoubleM& c) { return c.Length() < rows; }))
    return;
  // BuildMesh empties the slots, so the parameter numbers of the elements are looked up once per
  // mesh and kept for later calls.
  if (withSensitivities && slots_.empty()) PrepareSensitivities();

  for (int f = 0; f < nf; ++f) {
    frequencyIndex = f;
    omega = omegas[f];
    // Written as a negation so that a NaN frequency is skipped too.
    if (!(omega > 0.0) || FrequencyRefused(f)) continue;  // stays NoValue
    Assemble();
    if (!Factorise()) continue;  // keeps this frequency's earlier values
    SolveBandLDLT(systemMatrix, solution, solution);
    StationValues();
    if (withSensitivities) {
      RunStationTasks();
      // Asked after a frequency is complete, so a stop leaves no half-written one; later
      // frequencies keep what they held.
      if (stopRequested && stopRequested()) break;
    }
  }
}

// Needs resistivity and phase of both modes at f; one missing value makes the result NoValue.
double MTForwardInvers2d::AppResPhase(int station, int f, bool phaseWanted, bool calculated) const {
  if (station < 0 || station >= stations.Length() || f < 0 || f >= omegas.Length()) return NoValue;
  const tstation& st = stations[station];
  auto value = [&](const arofdoubleM& a) { return f < a.Length() ? a[f] : NoValue; };
  double rho[2], phase[2];
  for (int k = 0; k < 2; ++k) {
    rho[k] = value(calculated ? st.rhoCalculated[k] : st.rhoObserved[k]);
    phase[k] = value(calculated ? st.phaseCalculated[k] : st.phaseObserved[k]);
    if (rho[k] == NoValue || phase[k] == NoValue) return NoValue;
  }
  // Turns resistivity back into an impedance magnitude, the reverse of the formula in
  // StationValues.
  const long double wm = static_cast<long double>(omegas[f]) * 1.2566370614359173e-06L;
  complex z[2];
  for (int k = 0; k < 2; ++k) {
    const double a = static_cast<double>(std::sqrt(static_cast<long double>(rho[k]) * wm));
    const double p = phase[k] * std::numbers::pi / 180.0;
    z[k] = complex{a * std::cos(p), a * std::sin(p)};
  }
  // The sign of the arithmetic mean does not matter, since the phase uses a ratio and the
  // resistivity a square. For equal phases and resistivities 10 and 1000 the geometric mean gives
  // 100, the arithmetic one 302.5.
  const complex Z =
      berdImpedance ? Scaled(ComplexAdd(z[0], z[1]), -0.5) : ComplexSqrt(ComplexMul(z[0], z[1]));
  if (phaseWanted) {
    double p = std::atan(Z.im / Z.re) * 180.0 / std::numbers::pi;
    // atan cannot tell opposite quadrants apart, so results are moved into -45 to 135 degrees: -80
    // becomes 100.
    if (p < -45.0) p += 180.0;
    return p;
  }
  return static_cast<double>(
      (static_cast<long double>(Z.re) * Z.re + static_cast<long double>(Z.im) * Z.im) / wm);
}

// ---- Station sensitivities

void MTForwardInvers2d::PrepareSensitivities() {
  // cellParameter is indexed by row, then column, the other way round from resistivity. Padding
  // elements carry the parameter of the edge cell they copy, so their share is counted with it;
  // air and fixed cells get -1.
  for (MTElement& e : elements) {
    e.parameter = -1;
    if (e.modelRow < 0 || e.modelColumn < 0 || e.modelRow >= cellParameter.Length()) continue;
    const arofintM& row = cellParameter[e.modelRow];
    if (e.modelColumn < row.Length() && row[e.modelColumn] >= 0) e.parameter = row[e.modelColumn];
    if (e.parameter >= parameterCount) e.parameter = -1;
  }
  // One set of scratch arrays per worker, allocated once and reused for all stations and
  // frequencies.
  const int slotCount = pool_ ? std::max(1, pool_->ThreadCount()) : 1;
  slots_.assign(static_cast<std::size_t>(slotCount), Slot{});
  for (Slot& s : slots_) {
    s.adjointH = arofcomplexM(nodeCount, complex{0, 0});
    s.adjointE = arofcomplexM(nodeCount, complex{0, 0});
    s.adjointT = arofcomplexM(nodeCount, complex{0, 0});
    s.accH = arofcomplexM(parameterCount, complex{0, 0});
    s.accE = arofcomplexM(parameterCount, complex{0, 0});
    s.accT = arofcomplexM(parameterCount, complex{0, 0});
  }
}

void MTForwardInvers2d::RunStationTasks() {
  const int n = stations.Length();
  if (!pool_ || pool_->ThreadCount() < 2 || slots_.size() < 2) {
    for (int i = 0; i < n; ++i) StationSensitivities(i, 0);
    return;
  }
  // The worker number selects the slot, which keeps stations running at the same time out of each
  // other's scratch arrays.
  pool_->Run(
      WorkerPool::UnitShape::Items, n,
      [this](int item, int, int worker) { StationSensitivities(item, worker); }, whileWaiting);
}

// For a functional g.u of the field with A u = b, the derivative is l.(db - dA u), where A l = g.
// As A is symmetric, the factors of the forward solve give l, and one solve per functional serves
// all parameters.
void MTForwardInvers2d::StationSensitivities(int station, int slotIndex) {
  if (station < 0 || station >= stations.Length() || slotIndex < 0 ||
      slotIndex >= static_cast<int>(slots_.size()))
    return;
  const tstation& st = stations[station];
  const int e = st.nodeColumn;
  if (e < 0 || e >= Nx) return;
  const int f = frequencyIndex;
  const int m = mode == kMTModeTE ? 1 : 0;
  const int im = effectiveImpedance ? 0 : m;  // the index lists of the datum
  const bool takesPart =
      IndexAt(st.rhoIndex[im], f) != -1 || IndexAt(st.phaseIndex[im], f) != -1 ||
      (m == 1 && (IndexAt(st.tipperRealIndex, f) != -1 || IndexAt(st.tipperImagIndex, f) != -1));
  // Saves the solves for a station without a datum at this frequency and mode.
  if (!takesPart) return;

  Slot& s = slots_[static_cast<std::size_t>(slotIndex)];
  const arofcomplexM& u = solution;
  const int V = vertical_;
  const bool onNode = st.w1 >= 1.0;
  const int e1 = onNode ? e : e + 1;
  std::fill(s.adjointH.begin(), s.adjointH.end(), complex{0, 0});
  std::fill(s.adjointE.begin(), s.adjointE.end(), complex{0, 0});
  std::fill(s.adjointT.begin(), s.adjointT.end(), complex{0, 0});
  // Must run before the solves, which overwrite g with the adjoint field. No conjugate is taken.
  auto dot = [&](const arofcomplexM& g) {
    complex sum{0, 0};
    for (int i = 0; i < nodeCount; ++i)
      if (g[i].re != 0.0 || g[i].im != 0.0) CMulAdd(sum, g[i], u[i]);
    return sum;
  };
  auto add = [](arofcomplexM& g, int node, complex v) { ComplexAddInPlace(g[node], v); };
  const bool tipper = m == 1 && tipperWanted;
  double c = 0.0;
  // In TM the H members carry the impedance itself, as the magnetic field is fixed at 1.
  if (m == 0) {
    c = onNode ? (TopResistivity(e) + TopResistivity(e - 1)) / 2.0 : TopResistivity(e);
    add(s.adjointH, e * Nz, complex{st.w1 * c, 0.0});
    add(s.adjointH, e1 * Nz, complex{st.w2 * c, 0.0});
    s.H = dot(s.adjointH);
  } else {
    const complex invKappa = RealDivComplex(1.0, Kappa());
    add(s.adjointH, e * Nz + V + 1, Scaled(invKappa, st.w1));
    add(s.adjointH, e1 * Nz + V + 1, Scaled(invKappa, st.w2));
    add(s.adjointE, e * Nz + V + 2, complex{st.w1, 0.0});
    add(s.adjointE, e1 * Nz + V + 2, complex{st.w2, 0.0});
    s.H = dot(s.adjointH);
    s.E = dot(s.adjointE);
    // The real part of 2 ln (E / H) is the logarithm of the apparent resistivity up to a constant.
    // H and E are taken first because adjointH is overwritten here.
    if (!twoFunctionals) {
      // One adjoint solution for the derivative of 2 ln (E / H).
      const complex a = RealDivComplex(-2.0, s.H), b = RealDivComplex(2.0, s.E);
      for (int i = 0; i < nodeCount; ++i)
        s.adjointH[i] = ComplexAdd(ComplexMul(a, s.adjointH[i]), ComplexMul(b, s.adjointE[i]));
    }
    if (tipper) {
      for (const complex& w : st.stencil[1])
        add(s.adjointT, static_cast<int>(w.re), Scaled(invKappa, w.im));
      s.Hz = dot(s.adjointT);
    }
  }
  SolveBandLDLT(systemMatrix, s.adjointH, s.adjointH);
  if (twoFunctionals && m == 1) SolveBandLDLT(systemMatrix, s.adjointE, s.adjointE);
  if (tipper) SolveBandLDLT(systemMatrix, s.adjointT, s.adjointT);

  std::fill(s.accH.begin(), s.accH.end(), complex{0, 0});
  std::fill(s.accE.begin(), s.accE.end(), complex{0, 0});
  std::fill(s.accT.begin(), s.accT.end(), complex{0, 0});
  const bool withE = twoFunctionals && m == 1;
  for (const MTElement& el : elements) {
    const int p = el.parameter;
    if (p < 0 || p >= parameterCount) continue;
    // The matrix that the cell's property multiplies in Assemble, so TM derivatives are by
    // resistivity and TE derivatives by conductivity.
    const auto& S = m == 0 ? el.matrices.stiffness : el.matrices.mass;
    complex su[4];
    for (int j = 0; j < 4; ++j) {
      su[j] = complex{0, 0};
      for (int k = 0; k < 4; ++k) ComplexAddInPlace(su[j], Scaled(u[el.nodes[k]], S[j][k]));
    }
    for (int j = 0; j < 4; ++j) {
      // Subtracts l.(dA u), element by element; su is the element matrix times the field.
      CMulSub(s.accH[p], s.adjointH[el.nodes[j]], su[j]);
      if (withE) CMulSub(s.accE[p], s.adjointE[el.nodes[j]], su[j]);
      if (tipper) CMulSub(s.accT[p], s.adjointT[el.nodes[j]], su[j]);
    }
  }
  if (m == 0) {
    // The surface coupling and the source depend on the top cells' resistivity.
    const arofcomplexM& l = s.adjointH;
    // The couplings enter Assemble with a minus sign, so -dA u turns into these additions, while
    // the source term is subtracted. Padding columns add to the edge cell's parameter.
    for (int i = 0; i + 1 < Nx; ++i) {
      const int col = ModelColumn(i);
      if (cellParameter.IsEmpty() || col >= cellParameter[0].Length()) continue;
      const int p = cellParameter[0][col];
      if (p < 0 || p >= parameterCount) continue;
      const double delta = paddedX[i + 1] - paddedX[i];
      const double a = std::fabs(delta) / 6.0;
      const int r0 = i * Nz, r1 = r0 + 1, r0n = (i + 1) * Nz, r1n = r0n + 1;
      complex sum{0, 0};
      CMulAdd(sum, l[r1], ComplexAdd(Scaled(u[r0], 2 * a), Scaled(u[r0n], a)));
      CMulAdd(sum, l[r1n], ComplexAdd(Scaled(u[r0], a), Scaled(u[r0n], 2 * a)));
      CMulAdd(sum, l[r0], ComplexAdd(Scaled(u[r1], 2 * a), Scaled(u[r1n], a)));
      CMulAdd(sum, l[r0n], ComplexAdd(Scaled(u[r1], a), Scaled(u[r1n], 2 * a)));
      ComplexSubInPlace(sum, Scaled(ComplexAdd(l[r0], l[r0n]), delta / 2.0));
      ComplexAddInPlace(s.accH[p], sum);
    }
    // Z = c (w1 u0 + w2 u1) depends on c directly.
    auto topParameter = [&](int column) {
      if (column < 0 || cellParameter.IsEmpty() || column >= cellParameter[0].Length()) return -1;
      const int p = cellParameter[0][column];
      return p < parameterCount ? p : -1;
    };
    const int lastColumn = modelX.Length() - 2;
    const int p1 = topParameter(ModelColumn(e));
    // Two different cells meet only at inner model nodes. With 10 padding columns, node 13 lies
    // between columns 3 and 2, which get half each; at a model edge or in the padding both sides
    // are the same cell, which gets the whole.
    const bool second = onNode && ModelColumn(e) - 1 >= 0 && e - padding_ <= lastColumn;
    const int p2 = second ? topParameter(ModelColumn(e) - 1) : -1;
    const complex direct = ComplexAdd(Scaled(u[e * Nz], st.w1), Scaled(u[e1 * Nz], st.w2));
    if (!second) {
      if (p1 >= 0) ComplexAddInPlace(s.accH[p1], direct);
    } else if (p1 == p2) {
      // Two cells tied to one parameter: the halves add up to the full value, and w2 is 0 on a
      // node.
      if (p1 >= 0) ComplexAddInPlace(s.accH[p1], Scaled(u[e * Nz], st.w1));
    } else {
      const complex half = Scaled(u[e * Nz], 0.5 * st.w1);
      if (p1 >= 0) ComplexAddInPlace(s.accH[p1], half);
      if (p2 >= 0) ComplexAddInPlace(s.accH[p2], half);
    }
  }
  // Comes last, once the slot holds both the functionals and their summed derivatives; the next
  // station on this worker overwrites them.
  WriteJacobianRows(station, s);
}

}  // namespace qv
