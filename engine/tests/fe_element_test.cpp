#include "engine/fe_element.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace qv {
namespace {

using Matrix4 = std::array<std::array<double, 4>, 4>;

Matrix4 Stiffness(const MeshElement& e) {
  Matrix4 k{};
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) k[a][b] = e.stiffness[StiffnessEntry(a, b)];
  return k;
}

double Energy(const Matrix4& k, const std::array<double, 4>& u) {
  double sum = 0.0;
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) sum += u[a] * k[a][b] * u[b];
  return sum;
}

// Area of the quadrilateral 0, 2, 3, 1 (corners in element order).
double Area(const ElementCorners& x, const ElementCorners& z) {
  const int ring[4] = {0, 2, 3, 1};
  double twice = 0.0;
  for (int i = 0; i < 4; ++i) {
    const int p = ring[i], q = ring[(i + 1) % 4];
    twice += x[p] * z[q] - x[q] * z[p];
  }
  return std::abs(twice) / 2.0;
}

struct Shape {
  std::string name;
  ElementCorners x, z;  // corners 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right
  bool parallelogram;   // the centre Jacobian is the Jacobian everywhere
};

const std::vector<Shape>& Shapes() {
  static const std::vector<Shape> shapes = {
      {"rectangle", {0.0, 0.0, 2.0, 2.0}, {0.0, 0.5, 0.0, 0.5}, true},
      {"sheared", {1.0, 1.3, 3.0, 3.3}, {0.2, 1.2, -0.4, 0.6}, true},
      {"trapezoid", {0.0, 0.0, 1.5, 1.5}, {0.0, 1.0, -0.6, 1.2}, false},
  };
  return shapes;
}

TEST(ElementCoefficients, RectangleMatchesTheAnalyticBilinearMatrix) {
  const double w = 2.0, h = 0.5;
  MeshElement e;
  ComputeElementCoefficients({0.0, 0.0, w, w}, {0.0, h, 0.0, h}, false, e);
  // K_ij = h/(4w) xi_i xi_j (1 + eta_i eta_j / 3) + w/(4h) eta_i eta_j (1 + xi_i xi_j / 3).
  const double xi[4] = {-1, -1, 1, 1}, eta[4] = {-1, 1, -1, 1};
  const Matrix4 k = Stiffness(e);
  for (int a = 0; a < 4; ++a) {
    for (int b = 0; b < 4; ++b) {
      const double analytic = h / (4 * w) * xi[a] * xi[b] * (1 + eta[a] * eta[b] / 3) +
                              w / (4 * h) * eta[a] * eta[b] * (1 + xi[a] * xi[b] / 3);
      EXPECT_NEAR(k[a][b], analytic, 1e-6 * std::abs(analytic) + 1e-12) << a << b;
    }
  }
  EXPECT_DOUBLE_EQ(e.size, w * h / 4.0);  // |J|, a quarter of the area
  EXPECT_DOUBLE_EQ(e.massDiag, w * h / 8.0);
  EXPECT_DOUBLE_EQ(e.massOff, w * h / 24.0);
}

TEST(ElementCoefficients, BothKindsAreConsistent) {
  for (const Shape& s : Shapes()) {
    for (bool split : {true, false}) {
      SCOPED_TRACE(s.name + (split ? " split" : " bilinear"));
      MeshElement e;
      ComputeElementCoefficients(s.x, s.z, split, e);
      const Matrix4 k = Stiffness(e);
      const double area = Area(s.x, s.z);

      // A constant potential carries no current: every row sums to 0.
      double scale = 0.0;
      for (int a = 0; a < 4; ++a) scale = std::max(scale, std::abs(k[a][a]));
      for (int a = 0; a < 4; ++a)
        EXPECT_NEAR(k[a][0] + k[a][1] + k[a][2] + k[a][3], 0.0, 1e-12 * scale) << a;

      // A linear potential u = 0.7 x - 1.3 z has the energy area |grad u|^2 (exact for
      // the triangles always, for the bilinear element with a constant Jacobian).
      if (split || s.parallelogram) {
        std::array<double, 4> u{};
        for (int a = 0; a < 4; ++a) u[a] = 0.7 * s.x[a] - 1.3 * s.z[a];
        EXPECT_NEAR(Energy(k, u), area * (0.49 + 1.69), 1e-6 * area);
      }

      EXPECT_NEAR(e.size, split ? area : area / 4.0, 1e-12);
      // The lumped mass form (every diagonal massDiag, every off-diagonal massOff)
      // integrates 1 over the element: its 16 entries sum to the area.
      if (s.parallelogram) {
        EXPECT_NEAR(4.0 * e.massDiag + 12.0 * e.massOff, area, 1e-12);
      }
      EXPECT_GT(e.massDiag, e.massOff);
    }
  }
}

TEST(ElementCoefficients, CollapsedElementHasNoStiffness) {
  for (bool split : {true, false}) {
    MeshElement e;
    ComputeElementCoefficients({1.0, 1.0, 1.0, 1.0}, {0.0, 1.0, 0.0, 1.0}, split, e);
    for (double v : e.stiffness) EXPECT_EQ(v, 0.0);
    EXPECT_EQ(e.size, 0.0);
    EXPECT_EQ(e.massDiag, 0.0);
  }
}

TEST(ElementCoefficients, StiffnessEntriesAreTheUpperTriangleInRowOrder) {
  const int expected[4][4] = {{0, 1, 2, 3}, {1, 4, 5, 6}, {2, 5, 7, 8}, {3, 6, 8, 9}};
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) EXPECT_EQ(StiffnessEntry(a, b), expected[a][b]);
}

}  // namespace
}  // namespace qv
