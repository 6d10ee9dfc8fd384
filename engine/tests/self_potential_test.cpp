#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/tests/forward_test_support.h"
#include "platform/messages.h"

namespace qv {
namespace {

using testing_support::LayerDepths;
using testing_support::LoadSurvey;
using testing_support::UniformModel;

// A flat 100 ohm-m model, 0.5 m cells from x = 0 to 30 and 0.5 m layers to 5 m, with
// self-potential points every metre measured against x = 0.
struct SpModel {
  fixtures::FlatLineSurvey survey;
  ResForwardInvers calc{1};

  SpModel() {
    fixtures::FlatLineOptions o;
    o.electrodeCount = 16;
    o.spacing = 2.0;
    o.maxLevel = 1;
    survey = fixtures::BuildFlatLineSurvey(o);
    arofdoubleM gridX;
    for (int i = 0; i <= 60; ++i) gridX.Append(0.5 * i);
    arofdoubleM gridDepth = LayerDepths(0.5, 1.0, 10);
    for (double step = 0.5 * 1.15; gridDepth.back() < 30.0; step *= 1.15)
      gridDepth.Append(gridDepth.back() + step);
    LoadSurvey(calc, survey.data, survey.electrodes, survey.sourceElectrodes, gridX, gridDepth);
    calc.model = UniformModel(gridX, gridDepth, 100.0);
    calc.cellFixed = MakeMatrix<arofboolM>(gridX.Length() - 1, gridDepth.Length() - 1);
    for (int i = 1; i <= 30; ++i) {
      sppoint p;
      p.mX = i;
      p.nX = 0.0;
      calc.SPPoints.Append(p);
    }
    calc.spMode = true;
    calc.spLaw = 0;
    calc.spA = 0.1;
    calc.spC = 0.3;
    EXPECT_TRUE(calc.SetupWavenumbers(false) && calc.BuildMesh());
    calc.BuildNodeCells();
  }
  int Node(int gridColumn, int gridRow) const {
    return (gridColumn + calc.padColumns) * calc.rowCount + gridRow;
  }
};

// A body from the surface down to grid row 3 between grid columns 10 and 14: its border
// nodes below the surface are sources, the surface row, its inside and the ground
// around are not.
TEST(SelfPotential, SourcesLieOnTheBodyBorderBelowTheSurface) {
  SpModel m;
  ResForwardInvers& c = m.calc;
  for (int col = 10; col < 14; ++col)
    for (int row = 0; row < 3; ++row) c.cellFixed[col][row] = true;
  EXPECT_FALSE(c.IsSourceBoundaryNode(m.Node(10, 0)));  // surface row
  EXPECT_FALSE(c.IsSourceBoundaryNode(m.Node(12, 0)));
  EXPECT_TRUE(c.IsSourceBoundaryNode(m.Node(10, 1)));   // left side
  EXPECT_TRUE(c.IsSourceBoundaryNode(m.Node(14, 2)));   // right side
  EXPECT_TRUE(c.IsSourceBoundaryNode(m.Node(12, 3)));   // bottom
  EXPECT_TRUE(c.IsSourceBoundaryNode(m.Node(10, 3)));   // corner
  EXPECT_FALSE(c.IsSourceBoundaryNode(m.Node(12, 1)));  // inside
  EXPECT_FALSE(c.IsSourceBoundaryNode(m.Node(5, 5)));   // outside
  EXPECT_FALSE(c.IsSourceBoundaryNode(m.Node(12, 4)));
  EXPECT_FALSE(c.IsSourceBoundaryNode(m.Node(-3, 2)));  // side extension: no grid line
  EXPECT_EQ(c.nodeCells[m.Node(-3, 2)].x, -1);
  EXPECT_EQ(c.nodeCells[m.Node(12, c.rowCount - 1)].y, -1);  // bottom extension

  // Linear law: spC - spA depth, depth below the flat surface.
  EXPECT_DOUBLE_EQ(c.SourceLaw(m.Node(12, 3)), 0.3 - 0.1 * 1.5);
  EXPECT_EQ(c.SourceLaw(m.Node(12, 1)), 0.0);
}

// Depth is measured from the mesh surface when the window holds a topography line,
// otherwise z itself: with the surface at z = -1 and no topography line, the node 1 m
// below it has depth 0, where the exponential law gives spA + spC.
TEST(SelfPotential, SourceLawDepth) {
  SpModel m;
  ResForwardInvers& c = m.calc;
  c.gridTopo = arofdoubleM(c.gridX.Length(), -1.0);
  for (int col = 10; col < 14; ++col)
    for (int row = 0; row < 4; ++row) c.cellFixed[col][row] = true;
  ASSERT_TRUE(c.SetupWavenumbers(false) && c.BuildMesh());
  c.BuildNodeCells();
  const int node = m.Node(10, 2);  // 1 m below the surface
  ASSERT_DOUBLE_EQ(c.nodes[node].z, 0.0);
  c.spLaw = 1;
  c.spA = 0.2;
  c.spB = 4.0;
  c.spC = -0.05;
  EXPECT_DOUBLE_EQ(c.SourceLaw(node), 0.2 + -0.05);

  CalcSettings s = c.Settings();
  s.TopoPoints = arofcomplexM{{0.0, -1.0}, {30.0, -1.0}};
  c.ApplySettings(s);
  EXPECT_DOUBLE_EQ(c.SourceLaw(node), 0.2 * std::exp(-1.0 / 4.0) - 0.05);

  c.spB = 0.0;  // no decay length: the law acts at the surface alone
  EXPECT_DOUBLE_EQ(c.SourceLaw(node), -0.05);
  c.spLaw = 2;  // no such law
  EXPECT_EQ(c.SourceLaw(node), 0.0);
}

// A source and a sink of strength s at 2 m depth in a uniform half-space (2D, natural
// conditions): at the surface V(x) = s / (pi sigma) ln(r_sink / r_source), and the
// point values are V(measuring) - V(reference).
TEST(SelfPotential, ExplicitSourcePairMatchesTheLineSourceField) {
  SpModel m;
  ResForwardInvers& c = m.calc;
  c.spExplicitSources = true;
  constexpr double s = 0.01, sigma = 0.01;
  spsource plus, minus;
  plus.column = 20;  // x = 10
  plus.row = 4;      // 2 m deep
  plus.strength = s;
  minus.column = 40;  // x = 20
  minus.row = 4;
  minus.strength = -s;
  c.spsources = spsources{plus, minus};
  int steps = 0;
  c.OnAfterCalcStep = [&](ResForwardInvers&) { ++steps; };
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scoped(messages);
  ASSERT_TRUE(c.CalcForward(false));
  EXPECT_TRUE(messages.Messages().empty());  // the singular Neumann system is grounded
  EXPECT_EQ(c.progressSteps, 1);
  EXPECT_EQ(steps, 1);
  EXPECT_FALSE(c.secondaryScheme);  // held on for the run only

  auto field = [&](double x) {
    const double rPlus = std::hypot(x - 10.0, 2.0), rMinus = std::hypot(x - 20.0, 2.0);
    return s / (std::numbers::pi * sigma) * std::log(rMinus / rPlus);
  };
  for (const sppoint& p : c.SPPoints) {
    const double exact = field(p.mX) - field(p.nX);
    EXPECT_NEAR(p.calculated, exact, 0.01 * std::abs(field(10.0) - field(0.0))) << p.mX;
  }
}

TEST(SelfPotential, NoSourceLawGivesZeroAndEmptyListsAreFine) {
  SpModel m;
  ResForwardInvers& c = m.calc;
  for (int col = 10; col < 14; ++col)
    for (int row = 1; row < 4; ++row) c.cellFixed[col][row] = true;
  c.spLaw = 2;
  arofdoubleM rhs(c.nodeCount, 1.0);
  c.SelfPotentialRHS(rhs);
  for (double v : rhs) ASSERT_EQ(v, 0.0);
  ASSERT_TRUE(c.CalcForward(false));
  for (const sppoint& p : c.SPPoints) EXPECT_EQ(p.calculated, 0.0);

  // A missing position gives a missing value; an empty list is left empty.
  c.spLaw = 0;
  c.SPPoints[3].nX = NoValue;
  ASSERT_TRUE(c.CalcForward(false));
  EXPECT_EQ(c.SPPoints[3].calculated, NoValue);
  EXPECT_NE(c.SPPoints[4].calculated, 0.0);
  c.SPPoints = SPPointList();
  EXPECT_TRUE(c.CalcForward(false));
  EXPECT_TRUE(c.SPPoints.IsEmpty());
}

}  // namespace
}  // namespace qv
