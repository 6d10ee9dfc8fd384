#include <gtest/gtest.h>

#include <cmath>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/tests/forward_test_support.h"
#include "numeric/bessel.h"

// The building blocks of the forward solution on a small mesh: element matrices with the outer
// boundary condition, the point source, and the potential at electrodes between nodes.
namespace qv {
namespace {

struct SmallMesh {
  fixtures::FlatLineSurvey survey;
  ResForwardInvers calc{1};

  SmallMesh() {
    fixtures::FlatLineOptions o;
    o.electrodeCount = 8;
    o.spacing = 2.0;
    o.maxLevel = 1;
    survey = fixtures::BuildFlatLineSurvey(o);
    testing_support::LoadFlatLine(calc, survey, 2.0, 100.0);
    // One electrode between two columns (0.75 / 0.25) for the interpolation tests.
    elecrec between;
    between.x = between.xRead = between.x0 = 3.25;
    between.onSurface = between.onSurfaceEngine = true;
    calc.electrodes.Append(between);
    EXPECT_TRUE(calc.SetupWavenumbers(true) && calc.BuildMesh());
  }
  int Node(int column, int row) const { return column * calc.rowCount + row; }
};

// The mixed condition dV/dn + k K1(kr)/K0(kr) cos(theta) V = 0 on the outer edges,
// its coefficient linear between the end nodes, integrated by 2-point Gauss (exact for
// the cubic integrand) and compared with the element matrix.
TEST(ForwardParts, ElementMatrixAddsTheOuterBoundaryCondition) {
  SmallMesh m;
  ResForwardInvers& c = m.calc;
  c.wave = 0.3;
  const int R = c.rowCount, C = c.columnCount;
  // Bottom-left corner element (left and bottom edges) and an interior element.
  const int corner = 0 * (R - 1) + (R - 2);
  const int interior = (C / 2) * (R - 1) + 2;
  for (int element : {corner, interior}) {
    const MeshElement& el = c.elements[element];
    ElementMatrix4 e{};
    c.ElementMatrix(element, e);
    ElementMatrix4 expected{};
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        expected[a][b] = el.stiffness[StiffnessEntry(a, b)] +
                         c.wave * c.wave * (a == b ? el.massDiag : el.massOff);
    for (const auto& edge : {std::array<int, 2>{0, 1}, {1, 3}, {3, 2}}) {
      const MeshNode& p = c.nodes[el.nodeIndex[edge[0]]];
      const MeshNode& q = c.nodes[el.nodeIndex[edge[1]]];
      if (p.boundaryKind == InteriorNode || q.boundaryKind == InteriorNode) continue;
      const double length = std::hypot(q.x - p.x, q.z - p.z);
      auto alpha = [&](const MeshNode& n) {
        const double r = std::hypot(n.x - c.bcSourceX, n.z - c.bcSourceZ);
        // cos(theta): the source's distance from the edge's line over r.
        const double cosine =
            std::abs((n.x - c.bcSourceX) * (q.z - p.z) - (n.z - c.bcSourceZ) * (q.x - p.x)) /
            length / r;
        // From k r = 200 on (here the far bottom corner) the ratio is taken as 1.
        const double ratio = c.wave * r >= 200.0 ? 1.0 : BesselK1K0Ratio(c.wave * r);
        return c.wave * ratio * cosine;
      };
      const double ap = alpha(p), aq = alpha(q);
      for (double g : {0.5 - 0.5 / std::sqrt(3.0), 0.5 + 0.5 / std::sqrt(3.0)}) {
        const double phi[2] = {1.0 - g, g};
        const double coefficient = ap * phi[0] + aq * phi[1];
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j)
            expected[edge[i]][edge[j]] += 0.5 * length * coefficient * phi[i] * phi[j];
      }
    }
    for (int a = 0; a < 4; ++a)
      for (int b = 0; b < 4; ++b)
        EXPECT_NEAR(e[a][b], expected[a][b], 1e-12 * std::abs(expected[a][a]))
            << element << " (" << a << "," << b << ")";
  }
  // The corner element has boundary terms, so the two differ there.
  ElementMatrix4 e{};
  c.ElementMatrix(corner, e);
  EXPECT_GT(e[1][1], c.elements[corner].stiffness[StiffnessEntry(1, 1)] +
                         c.wave * c.wave * c.elements[corner].massDiag);

  // The self-potential problem keeps the stiffness alone.
  c.spMode = true;
  c.ElementMatrix(corner, e);
  EXPECT_EQ(e[1][3], c.elements[corner].stiffness[StiffnessEntry(1, 3)]);
}

TEST(ForwardParts, PointSourceIsHalfTheUnitCurrentAtTheElectrodeNodes) {
  SmallMesh m;
  ResForwardInvers& c = m.calc;
  arofdoubleM rhs(c.nodeCount, 7.0);
  const int between = c.electrodes.High();
  c.SourceRHS(between, rhs);
  double sum = 0.0;
  for (double v : rhs) sum += v;
  EXPECT_DOUBLE_EQ(sum, 0.5);
  EXPECT_DOUBLE_EQ(rhs[m.Node(8 + 3, 0)], 0.375);  // x = 3.25: columns at 3 and 4
  EXPECT_DOUBLE_EQ(rhs[m.Node(8 + 4, 0)], 0.125);
}

// Between nodes the potential over its K0 decay from the source is interpolated: a
// field that decays exactly so is reproduced at the electrode. Values of both signs
// interpolate on the pseudo-logarithmic scale (symmetric values give 0); an electrode
// on one node reads it; one without nodes reads 0.
TEST(ForwardParts, ReceiverPotentialBetweenNodes) {
  SmallMesh m;
  ResForwardInvers& c = m.calc;
  c.wave = 0.2;
  const int source = 0, between = c.electrodes.High();
  const elecrec& e = c.electrodes[source];
  ASSERT_EQ(c.electrodes[between].nodeWeights.Length(), 2);
  arofdoubleM solution(c.nodeCount), primary(c.nodeCount);
  for (int n = 0; n < c.nodeCount; ++n) {
    const double field = 3.0 * BesselK0(c.wave * std::hypot(c.nodes[n].x - e.x, c.nodes[n].z));
    solution[n] = 0.25 * field;
    primary[n] = 0.75 * field;
  }
  const double expected = 3.0 * BesselK0(c.wave * (3.25 - e.x));
  EXPECT_NEAR(c.ReceiverPotential(source, between, solution.data(), primary.data()), expected,
              1e-12 * expected);
  for (double& v : solution) v *= -4.0;  // all negative: the same, negative
  EXPECT_NEAR(c.ReceiverPotential(source, between, solution.data(), nullptr), -expected,
              1e-12 * expected);

  const int on = 3;  // an electrode on a column line
  ASSERT_EQ(c.electrodes[on].nodeWeights.Length(), 1);
  const int node = static_cast<int>(c.electrodes[on].nodeWeights[0].re);
  EXPECT_EQ(c.ReceiverPotential(source, on, solution.data(), primary.data()),
            solution[node] + primary[node]);

  elecrec& mixed = c.electrodes[between];
  mixed.nodeWeights = arofcomplexM{{static_cast<double>(m.Node(11, 0)), 0.5},
                                   {static_cast<double>(m.Node(12, 0)), 0.5}};
  arofdoubleM opposite(c.nodeCount);
  // Equal distances from a source half-way between: opposite values cancel.
  c.electrodes[source].x = 3.5;
  opposite[m.Node(11, 0)] = 2.0;
  opposite[m.Node(12, 0)] = -2.0;
  EXPECT_NEAR(c.ReceiverPotential(source, between, opposite.data(), nullptr), 0.0, 1e-12);

  mixed.nodeWeights = arofcomplexM();
  EXPECT_EQ(c.ReceiverPotential(source, between, solution.data(), nullptr), 0.0);
}

}  // namespace
}  // namespace qv
