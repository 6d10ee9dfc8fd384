/*
 * Forms the 4 x 4 matrix of one cell at a given wavenumber and the mixed-boundary term of an outer
 * edge. ComplexCellMatrix overwrites a, so it has to run before AddEdgeTerm, which only adds to
 * it.
 */
#include "engine/complex_cell.h"

#include <cmath>

#include "numeric/bessel.h"

namespace qv {

namespace {

// Symmetric lookup into the packed triangle: (1, 2) and (2, 1) both give 5.
constexpr int kUpper[4][4] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 5, 7, 8}, {3, 6, 8, 9}};

}  // namespace

void ComplexCellMatrix(const double stiffness[10], double massDiagonal, double massOffDiagonal,
                       double k, double a[16]) {
  const double k2 = k * k;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      a[4 * i + j] = stiffness[kUpper[i][j]] + k2 * (i == j ? massDiagonal : massOffDiagonal);
}

double BoundaryEdgeTerm(double xa, double za, double xb, double zb, double cx, double cz,
                        double k) {
  const double dxa = xa - cx, dza = za - cz;
  const double dxb = xb - cx, dzb = zb - cz;
  const double r = std::hypot(0.5 * (dza + dzb), 0.5 * (dxa + dxb));
  const double kr = r * k;
  // Negated so that NaN leaves here too; r = 0 must not reach the division below.
  if (!(kr > 0.0)) return 0.0;
  const double beta = kr >= 200.0 ? 1.0 : BesselK1K0Ratio(kr);
  const double o = std::fabs((dxa + dxb) * (dza - dzb) - (dxa - dxb) * (dza + dzb));
  return beta / (12.0 * r) * k * o;
}

void AddEdgeTerm(int ca, int cb, double e, double a[16]) {
  a[4 * ca + cb] += e;
  a[4 * cb + ca] += e;
  a[4 * ca + ca] += 2.0 * e;
  a[4 * cb + cb] += 2.0 * e;
}

}  // namespace qv
