/*
 * Computes the stiffness, mass and size of one mesh element from its corners.
 * ComputeElementCoefficients zeroes two full matrices, lets the triangle pass fill the mass, takes
 * the stiffness from that pass or from the quadrilateral rule, and packs the result into the
 * element. Both passes add to the matrices they are given, so the caller must clear them first.
 */
#include "engine/fe_element.h"

#include <cmath>

namespace qv {
namespace {

// Gauss-Legendre points and weights of order 4 on [0, 1].
constexpr double kGaussPoint[4] = {0.0694318, 0.3300095, 0.6699905, 0.9305682};
constexpr double kGaussWeight[4] = {0.1739274, 0.3260726, 0.3260726, 0.1739274};

// Local coordinates of the corners: xi across the column, eta down the column.
constexpr double kXi[4] = {-1.0, -1.0, 1.0, 1.0};
constexpr double kEta[4] = {-1.0, 1.0, -1.0, 1.0};

using Matrix4 = ElementMatrix4;

}  // namespace

double AddBilinearStiffness(const ElementCorners& x, const ElementCorners& z, Matrix4& stiffness) {
  // For a rectangle 2 wide and 1 high, dxdxi is 1, dzdeta 0.5 and the determinant 0.5, a quarter
  // of the area.
  const double dxdxi = (x[2] + x[3] - x[0] - x[1]) / 4.0;
  const double dxdeta = (x[1] + x[3] - x[0] - x[2]) / 4.0;
  const double dzdxi = (z[2] + z[3] - z[0] - z[1]) / 4.0;
  const double dzdeta = (z[1] + z[3] - z[0] - z[2]) / 4.0;
  const double det = dxdxi * dzdeta - dxdeta * dzdxi;
  const double absDet = std::abs(det);
  // Leaves before the divisions below, with the stiffness untouched.
  if (det == 0.0) return absDet;
  // Inverse Jacobian: d(xi, eta)/d(x, z).
  const double dxidx = dzdeta / det, dxidz = -dxdeta / det;
  const double detadx = -dzdxi / det, detadz = dxdxi / det;
  for (int p = 0; p < 4; ++p) {
    const double xi = 2.0 * kGaussPoint[p] - 1.0;
    for (int q = 0; q < 4; ++q) {
      const double eta = 2.0 * kGaussPoint[q] - 1.0;
      // The weights sum to 1 on [0, 1]; stretching both axes to [-1, 1] doubles each, hence the 4.
      const double factor = 4.0 * kGaussWeight[p] * kGaussWeight[q] * absDet;
      double gx[4], gz[4];
      for (int a = 0; a < 4; ++a) {
        const double dNdxi = kXi[a] * (1.0 + eta * kEta[a]) / 4.0;
        const double dNdeta = kEta[a] * (1.0 + xi * kXi[a]) / 4.0;
        gx[a] = dNdxi * dxidx + dNdeta * detadx;
        gz[a] = dNdxi * dxidz + dNdeta * detadz;
      }
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) stiffness[a][b] += factor * (gx[a] * gx[b] + gz[a] * gz[b]);
    }
  }
  return absDet;
}

double AddSplitTriangles(const ElementCorners& x, const ElementCorners& z, bool withStiffness,
                         Matrix4& stiffness, Matrix4& mass) {
  double size = 0.0;
  for (const auto& tri : kSplitTriangles) {
    const int i = tri[0], j = tri[1], k = tri[2];
    const double area = 0.5 * std::abs(TwiceSignedArea(x[i], z[i], x[j], z[j], x[k], z[k]));
    // The four triangles cover the element twice: in a unit square each has area 0.5, and four
    // halves of that sum to 1.
    size += 0.5 * area;
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q) mass[tri[p]][tri[q]] += p == q ? area / 12.0 : area / 24.0;
    // A collapsed triangle has no gradients to speak of; it adds no stiffness.
    if (!withStiffness || area == 0.0) continue;
    // b and c divided by twice the area are the gradients of the corner functions. Squared, times
    // the area and halved for the two splits, that gives the divisor 8 * area.
    const double b[3] = {z[j] - z[k], z[k] - z[i], z[i] - z[j]};
    const double c[3] = {x[k] - x[j], x[i] - x[k], x[j] - x[i]};
    for (int p = 0; p < 3; ++p)
      for (int q = 0; q < 3; ++q)
        stiffness[tri[p]][tri[q]] += (b[p] * b[q] + c[p] * c[q]) / (8.0 * area);
  }
  return size;
}

// The split triangles come out negative in an upright element (top-left, bottom-left, top-right of
// a unit square give -1), so AddSplitTriangles takes the absolute value.
double TwiceSignedArea(double px, double pz, double qx, double qz, double rx, double rz) {
  return (qx - px) * (rz - pz) - (rx - px) * (qz - pz);
}

void ComputeElementCoefficients(const ElementCorners& x, const ElementCorners& z,
                                bool triangleSplit, MeshElement& element) {
  Matrix4 stiffness{};
  Matrix4 mass{};
  // The flag keeps triangle stiffness out when the quadrilateral rule is to supply it; otherwise
  // the two would add up.
  const double triangleSize = AddSplitTriangles(x, z, triangleSplit, stiffness, mass);
  element.size = triangleSplit ? triangleSize : AddBilinearStiffness(x, z, stiffness);
  for (int a = 0; a < 4; ++a)
    for (int b = a; b < 4; ++b) element.stiffness[StiffnessEntry(a, b)] = stiffness[a][b];
  // In a parallelogram the four triangles have equal areas, so these two entries represent the
  // whole mass matrix: 0.125 and about 0.0417 for a unit square.
  element.massDiag = mass[0][0];
  element.massOff = mass[0][1];
}

}  // namespace qv
