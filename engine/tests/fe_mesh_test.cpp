#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "engine/mesh_build.h"
#include "engine/res_forward_invers.h"
#include "engine/testing/flat_line_survey.h"
#include "engine/water_rows.h"
#include "platform/messages.h"

namespace qv {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

elecrec Electrode(double x, double z, bool onSurface) {
  elecrec e;
  e.x = e.xRead = e.x0 = x;
  e.zModel = e.surfaceZ = z;
  e.depth = onSurface ? 0.0 : z;
  e.onSurface = e.onSurfaceEngine = onSurface;
  return e;
}

// A line of 11 electrodes 1 m apart over a model grid with the same columns and rows at
// 0, 0.5, 1, 2 and 3 m; the test electrodes go after the survey's.
struct MeshFixture {
  fixtures::FlatLineSurvey survey;
  ResForwardInvers calc{1};
  int firstTestElectrode = 0;

  explicit MeshFixture(std::vector<elecrec> extra = {}, arofdoubleM topo = {}) {
    fixtures::FlatLineOptions o;
    o.electrodeCount = 11;
    o.maxLevel = 2;
    survey = fixtures::BuildFlatLineSurvey(o);
    firstTestElectrode = survey.electrodes.Length();
    for (const elecrec& e : extra) survey.electrodes.Append(e);
    calc.data = survey.data;
    calc.electrodes = survey.electrodes;
    calc.gridX = arofdoubleM(11);
    for (int i = 0; i < 11; ++i) calc.gridX[i] = i;
    calc.gridDepth = {0.0, 0.5, 1.0, 2.0, 3.0};
    calc.gridTopo = topo.IsEmpty() ? arofdoubleM(11) : topo;
    calc.model = MakeMatrix<arofdoubleM>(10, 4);
    for (arofdoubleM& column : calc.model)
      for (double& v : column) v = 100.0;
  }

  bool Build(const CalcSettings& settings = {}) {
    calc.ApplySettings(settings);
    return calc.SetupWavenumbers(false) && calc.BuildMesh();
  }
  const elecrec& Test(int i) const { return calc.electrodes[firstTestElectrode + i]; }
  int Node(int column, int row) const { return column * calc.rowCount + row; }
};

struct Weight {
  int node;
  double weight;
};

std::vector<Weight> WeightsOf(const elecrec& e) {
  std::vector<Weight> out;
  for (const complex& c : e.nodeWeights) out.push_back({static_cast<int>(c.re), c.im});
  return out;
}

TEST(FeMesh, NodesAndElementsFollowTheGrid) {
  MeshFixture f;
  ASSERT_TRUE(f.Build());
  ResForwardInvers& c = f.calc;
  const int C = c.columnCount, R = c.rowCount;
  ASSERT_EQ(c.nodes.Length(), C * R);
  ASSERT_EQ(c.elements.Length(), (C - 1) * (R - 1));
  for (int col = 0; col < C; ++col) {
    for (int row = 0; row < R; ++row) {
      const MeshNode& n = c.nodes[f.Node(col, row)];
      EXPECT_EQ(n.x, c.nodeX[col]);
      EXPECT_EQ(n.z, c.nodeDepth[row]);  // flat ground at 0
    }
  }
  EXPECT_EQ(c.nodes[f.Node(0, 0)].boundaryKind, SideNode);
  EXPECT_EQ(c.nodes[f.Node(C - 1, R - 1)].boundaryKind, CornerNode);
  EXPECT_EQ(c.nodes[f.Node(0, R - 1)].boundaryKind, CornerNode);
  EXPECT_EQ(c.nodes[f.Node(5, R - 1)].boundaryKind, BottomNode);
  EXPECT_EQ(c.nodes[f.Node(5, 0)].boundaryKind, InteriorNode);

  // Element (col, row): its four nodes and its model cell (the extension takes the
  // nearest edge cell).
  const MeshElement& e = c.elements[12 * (R - 1) + 2];
  EXPECT_EQ(e.nodeIndex[0], f.Node(12, 2));
  EXPECT_EQ(e.nodeIndex[1], f.Node(12, 3));
  EXPECT_EQ(e.nodeIndex[2], f.Node(13, 2));
  EXPECT_EQ(e.nodeIndex[3], f.Node(13, 3));
  EXPECT_EQ(e.cellColumn, 4);
  EXPECT_EQ(e.cellRow, 2);
  EXPECT_EQ(c.elements[0].cellColumn, 0);
  EXPECT_EQ(c.elements[(C - 2) * (R - 1) + R - 2].cellColumn, 9);
  EXPECT_EQ(c.elements[(C - 2) * (R - 1) + R - 2].cellRow, 3);
  for (const MeshElement& el : c.elements) EXPECT_GT(el.size, 0.0);

  // The boundary condition's source point: the mean of the current electrodes.
  double sum = 0.0;
  int count = 0;
  for (const source& s : c.data) {
    sum += c.electrodes[s.aIndex].x;
    ++count;
    if (s.bIndex >= 0) {
      sum += c.electrodes[s.bIndex].x;
      ++count;
    }
  }
  EXPECT_NEAR(c.bcSourceX, sum / count, 1e-12);
  EXPECT_EQ(c.bcSourceZ, 0.0);
}

TEST(FeMesh, SurfaceElectrodesInterpolateBetweenTopNodes) {
  MeshFixture f({Electrode(3.0, 0.0, true), Electrode(3.25, 0.0, true), Electrode(3.005, 0.0, true),
                 Electrode(1e6, 0.0, true), Electrode(-1e6, 0.0, true)});
  ASSERT_TRUE(f.Build());
  const int C = f.calc.columnCount;
  struct Case {
    int electrode;
    std::vector<Weight> expected;
  };
  const std::vector<Case> cases = {
      {0, {{f.Node(11, 0), 1.0}}},                          // on a column line
      {1, {{f.Node(11, 0), 0.75}, {f.Node(12, 0), 0.25}}},  // between two
      {2, {{f.Node(11, 0), 1.0}}},                          // 0.005 dropped
      {3, {{f.Node(C - 1, 0), 1.0}}},                       // beyond the last column
      {4, {{f.Node(0, 0), 1.0}}},                           // before the first
  };
  for (const Case& c : cases) {
    const std::vector<Weight> w = WeightsOf(f.Test(c.electrode));
    ASSERT_EQ(w.size(), c.expected.size()) << c.electrode;
    for (std::size_t k = 0; k < w.size(); ++k) {
      EXPECT_EQ(w[k].node, c.expected[k].node) << c.electrode;
      EXPECT_NEAR(w[k].weight, c.expected[k].weight, 1e-12) << c.electrode;
    }
  }
  EXPECT_TRUE(f.calc.unplacedElectrodes.IsEmpty());
  // The survey's own electrodes sit on their columns.
  for (int i = 0; i < f.firstTestElectrode; ++i) {
    ASSERT_EQ(f.calc.electrodes[i].nodeWeights.Length(), 1);
    EXPECT_EQ(f.calc.electrodes[i].nearestNode, f.Node(8 + i, 0));
  }
}

TEST(FeMesh, BuriedElectrodesOnNodesAndInsideElements) {
  MeshFixture f(
      {Electrode(3.0 + 5e-5, 1.0, false), Electrode(3.3, 0.7, false), Electrode(5.5, 2.6, false)});
  ASSERT_TRUE(f.Build());

  const std::vector<Weight> onNode = WeightsOf(f.Test(0));
  ASSERT_EQ(onNode.size(), 1u);
  EXPECT_EQ(onNode[0].node, f.Node(11, 2));
  EXPECT_EQ(onNode[0].weight, 1.0);

  // Inside an element the weights reproduce a linear potential at the electrode.
  for (int i : {1, 2}) {
    const elecrec& e = f.Test(i);
    const std::vector<Weight> w = WeightsOf(e);
    ASSERT_GE(w.size(), 3u) << i;
    double sum = 0.0, value = 0.0;
    for (const Weight& k : w) {
      const MeshNode& n = f.calc.nodes[k.node];
      sum += k.weight;
      value += k.weight * (2.0 + 0.5 * n.x - 3.0 * n.z);
    }
    EXPECT_NEAR(sum, 1.0, 1e-12) << i;
    EXPECT_NEAR(value, 2.0 + 0.5 * e.x - 3.0 * e.zMesh, 1e-5) << i;
    EXPECT_EQ(e.zMesh, e.zModel);
    EXPECT_EQ(e.zImage, -e.zMesh);  // mirrored at the flat surface
  }
  // The nearest node needs a column line within 0.01.
  EXPECT_EQ(f.Test(0).nearestNode, f.Node(11, 2));
  EXPECT_EQ(f.Test(1).nearestNode, -1);
}

TEST(FeMesh, StrikeScalesNodesButNotTheElectrodeMapping) {
  std::vector<std::vector<Weight>> weights;
  for (double strike : {0.0, 60.0}) {
    MeshFixture f({Electrode(3.25, 0.0, true), Electrode(3.3, 0.7, false)});
    CalcSettings s;
    s.Strike = strike;
    ASSERT_TRUE(f.Build(s));
    EXPECT_NEAR(f.calc.nodes[f.Node(20, 3)].x, f.calc.nodeX[20] * (strike == 0.0 ? 1.0 : 0.5),
                1e-12);
    for (int i = 0; i < 2; ++i) weights.push_back(WeightsOf(f.Test(i)));
  }
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(weights[i].size(), weights[i + 2].size());
    for (std::size_t k = 0; k < weights[i].size(); ++k) {
      EXPECT_EQ(weights[i][k].node, weights[i + 2][k].node);
      EXPECT_NEAR(weights[i][k].weight, weights[i + 2][k].weight, 1e-12);
    }
  }
}

TEST(FeMesh, ElectrodeOutsideTheMeshIsReportedAndKeepsNoWeights) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);
  MeshFixture f({Electrode(1e6, 5.0, false)});
  f.calc.electrodes[f.firstTestElectrode].nodeWeights = {{3.0, 1.0}};  // from an old mesh
  ASSERT_TRUE(f.Build());
  EXPECT_TRUE(f.Test(0).nodeWeights.IsEmpty());
  ASSERT_EQ(f.calc.unplacedElectrodes.Length(), 1);
  EXPECT_EQ(f.calc.unplacedElectrodes[0], f.firstTestElectrode);
  ASSERT_EQ(messages.Log().size(), 1u);
  EXPECT_EQ(messages.Log()[0].messageKind, platform::MessageKind::Warning);
  EXPECT_NE(messages.Log()[0].text.find("1000000"), std::string::npos);

  // Moved into the mesh, the next build places it.
  f.calc.electrodes[f.firstTestElectrode].x = 4.5;
  messages.Reset();
  ASSERT_TRUE(f.calc.BuildMesh());
  EXPECT_FALSE(f.Test(0).nodeWeights.IsEmpty());
  EXPECT_TRUE(f.calc.unplacedElectrodes.IsEmpty());
  EXPECT_TRUE(messages.Log().empty());
}

TEST(FeMesh, NothingToBuildOn) {
  platform::ScriptedMessages messages;
  platform::ScopedMessageHandler scope(messages);

  // No measurements: no mean current position, no mesh, and the user is told.
  MeshFixture noData;
  noData.calc.data = Asource();
  EXPECT_FALSE(noData.Build());
  EXPECT_TRUE(noData.calc.nodes.IsEmpty());
  EXPECT_TRUE(noData.calc.elements.IsEmpty());
  EXPECT_EQ(messages.Log().size(), 1u);

  // No model yet: nothing built, nothing said.
  messages.Reset();
  MeshFixture noModel;
  noModel.calc.model = ararofdoubleM();
  EXPECT_FALSE(noModel.Build());
  EXPECT_TRUE(messages.Log().empty());
}

TEST(FeMesh, LinePositionsFindTheirColumns) {
  MeshFixture f;
  f.calc.linePositions = {3.0, 3.005, 7.5, NoValue};
  ASSERT_TRUE(f.Build());
  const arofintM& columns = f.calc.linePositionColumns;
  ASSERT_EQ(columns.Length(), 4);
  EXPECT_EQ(columns[0], 11);
  EXPECT_EQ(columns[1], 11);
  EXPECT_EQ(columns[2], -1);
  EXPECT_EQ(columns[3], -1);
}

TEST(FeMesh, NodeHeights) {
  struct Case {
    double topo, d, tmax, bottom, flattening, water, expected;
  };
  const std::vector<Case> cases = {
      {2.0, 1.5, 5.0, 3.0, 0.0, 0.0, 3.5},              // rows follow the surface
      {2.0, 3.0, 5.0, 3.0, 1.0, 0.0, 8.0},              // grid bottom flat at Tmax + 3
      {2.0, 1.5, 5.0, 3.0, 1.0, 0.0, 2.0 + 1.5 * 2.0},  // stretched halfway
      {5.0, 1.5, 5.0, 3.0, 1.0, 0.0, 6.5},              // the lowest column
      {2.0, 9.0, 5.0, 3.0, 0.5, 0.0, 14.0},             // capped at Tmax + d
      {4.0, -1.0, 5.0, 3.0, 0.0, 1.0, 1.0},             // water surface
      {4.0, -0.25, 5.0, 3.0, 0.0, 1.0, 3.25},
      {0.5, -1.0, 5.0, 3.0, 0.0, 1.0, 0.5},  // ground above the water
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(NodeHeight(c.topo, c.d, c.tmax, c.bottom, c.flattening, c.water), c.expected)
        << c.topo << " " << c.d;
}

TEST(WaterRows, ThicknessesGrowAwayFromTheElectrodes) {
  struct Case {
    int rows;
    bool surfaceBuried, offSurface;
    double waterRes;
    std::vector<double> thickness;  // top to bottom
  };
  const std::vector<Case> cases = {
      {1, true, true, 10.0, {1.0}},
      {3, true, true, 10.0, {1.0, 1.15, 1.0}},
      {3, true, false, 10.0, {1.0, 1.15, 1.3225}},
      {3, false, true, 10.0, {1.3225, 1.15, 1.0}},
      {3, false, false, 10.0, {1.3225, 1.15, 1.0}},
      {3, true, true, 1e9, {2.25, 1.5, 1.0}},  // no conducting water
  };
  for (const Case& c : cases) {
    const arofdoubleM d = WaterRowDepths(c.rows, c.surfaceBuried, c.offSurface, c.waterRes);
    ASSERT_EQ(d.Length(), c.rows);
    double total = 0.0;
    for (double t : c.thickness) total += t;
    double depth = -1.0;
    for (int i = 0; i < c.rows; ++i) {
      EXPECT_NEAR(d[i], depth, 1e-12) << c.rows << " row " << i;
      depth += c.thickness[i] / total;
    }
  }
  EXPECT_TRUE(WaterRowDepths(0, true, true, 10.0).IsEmpty());
}

TEST(WaterRows, PaddedGridPutsTheWaterOnTop) {
  MeshFixture f;
  ResForwardInvers& c = f.calc;
  c.waterRows = 2;
  c.waterRes = 0.2;
  c.waterSurface = -2.0;
  c.gridTopo = arofdoubleM(11);
  c.gridTopo[0] = -3.0;  // the first column's left edge lies above the water
  c.gridTopo[1] = -3.0;
  c.cellGroups = Points(4);
  for (int i = 0; i < 4; ++i) c.cellGroups[i] = {1, i};
  c.cellFixed = MakeMatrix<arofboolM>(10, 4);
  c.cellBounds = MakeMatrix<arofcomplexM>(10, 4);
  const ararofdoubleM windowModel = c.model;
  const arofdoubleM windowDepth = c.gridDepth;
  const arofdoubleM windowColumn = c.model[3];

  c.SetupPaddedGrid(true, true);
  ASSERT_EQ(c.gridDepth.Length(), 7);
  EXPECT_EQ(c.gridDepth[0], -1.0);
  EXPECT_LT(c.gridDepth[1], 0.0);
  EXPECT_EQ(c.gridDepth[2], 0.0);
  ASSERT_EQ(c.model[3].Length(), 6);
  EXPECT_EQ(c.model[3][0], 0.2);
  EXPECT_EQ(c.model[3][2], 100.0);
  EXPECT_FALSE(c.cellFixed[3][0]);  // water over the ground: inverted within limits
  EXPECT_DOUBLE_EQ(c.cellBounds[3][1].re, std::max(0.2 / 3.0, 0.03));
  EXPECT_DOUBLE_EQ(c.cellBounds[3][1].im, 0.6);
  EXPECT_TRUE(c.cellFixed[0][0]);  // dry column: fixed
  ASSERT_EQ(c.cellGroups.Length(), 6);
  EXPECT_EQ(c.cellGroups[0].x, 10000);
  EXPECT_EQ(c.cellGroups[1].y, 0);
  EXPECT_EQ(c.cellGroups[2].y, 1);
  EXPECT_EQ(c.cellGroups[5].y, 4);
  // The window's arrays are left as they were.
  EXPECT_EQ(windowDepth.Length(), 5);
  EXPECT_EQ(windowColumn.Length(), 4);
  EXPECT_EQ(windowModel[3].Length(), 4);

  // On the mesh the water rows run from the water surface down to the ground.
  CalcSettings s;
  s.WaterLevel = -2.0;
  ASSERT_TRUE(f.Build(s));
  EXPECT_EQ(c.nodes[f.Node(12, 0)].z, -2.0);
  EXPECT_EQ(c.nodes[f.Node(12, 2)].z, 0.0);
  EXPECT_EQ(c.nodes[f.Node(8, 0)].z, -3.0);  // no water over dry ground
}

TEST(WaterRows, OneWaterRowAndAFloatingElectrode) {
  MeshFixture f({Electrode(3.5, 0.0, true)});
  ResForwardInvers& c = f.calc;
  c.waterRows = 1;
  c.waterRes = 0.3;
  c.waterLevel = -4.0;
  c.waterSurface = -4.0;
  c.SetupPaddedGrid(false, false);
  EXPECT_EQ(c.gridDepth[0], -1.0);
  CalcSettings s;
  s.WaterLevel = -4.0;
  s.SectionXNodes = c.gridX;
  s.SectionSurface = c.gridTopo;
  ASSERT_TRUE(f.Build(s));
  // A surface electrode floats on the water: between the top nodes of its columns.
  const elecrec& e = f.Test(0);
  EXPECT_EQ(e.zMesh, -4.0);
  const std::vector<Weight> w = WeightsOf(e);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].node, f.Node(11, 0));
  EXPECT_NEAR(w[0].weight, 0.5, 1e-6);
  EXPECT_EQ(w[1].node, f.Node(12, 0));
}

TEST(SecondaryScheme, FlatGroundHasNoSurfaceSegments) {
  arofdoubleM bumpy(11);
  bumpy[4] = 0.04;  // within 0.05 of flat
  MeshFixture f({Electrode(3.25, 0.0, true), Electrode(5.0, 0.0, true)}, bumpy);
  f.calc.secondaryScheme = true;
  ASSERT_TRUE(f.Build());
  EXPECT_TRUE(f.calc.surfaceSegments.IsEmpty());
  for (const elecrec& e : f.calc.electrodes) {
    EXPECT_EQ(e.spaceAngle, kTwoPi);
    EXPECT_TRUE(e.nearSegments.IsEmpty());
  }
  const int R = f.calc.rowCount;
  // Between two nodes: the one element touching both; on one node: both elements
  // below it.
  EXPECT_TRUE(SameValues(f.Test(0).nearElements, arofintM{11 * (R - 1)}));
  EXPECT_TRUE(SameValues(f.Test(1).nearElements, arofintM{12 * (R - 1), 13 * (R - 1)}));
}

TEST(SecondaryScheme, SlopingGroundHasSegmentsAndOpeningAngles) {
  // A V-shaped valley with its bottom at x = 5 (z down: the middle is lowest).
  arofdoubleM valley(11);
  for (int i = 0; i < 11; ++i) valley[i] = 5.0 - std::abs(i - 5.0);
  MeshFixture f({Electrode(5.0, 0.0, true), Electrode(2.0, 0.0, true), Electrode(2.5, 0.0, true)},
                valley);
  f.calc.secondaryScheme = true;
  ASSERT_TRUE(f.Build());
  const ResForwardInvers& c = f.calc;
  const int R = c.rowCount;
  ASSERT_EQ(c.surfaceSegments.Length(), c.columnCount - 1);
  for (int i = 0; i < c.surfaceSegments.Length(); ++i) {
    const SurfaceSegment& s = c.surfaceSegments[i];
    EXPECT_EQ(s.leftNode, i * R);
    EXPECT_EQ(s.rightNode, (i + 1) * R);
    EXPECT_EQ(s.element, i * (R - 1));
    EXPECT_NEAR(std::hypot(s.normalX, s.normalZ), 1.0, 1e-12);
    EXPECT_LT(s.normalZ, 0.0) << "the normal points up, out of the ground";
    const MeshNode& l = c.nodes[s.leftNode];
    const MeshNode& r = c.nodes[s.rightNode];
    EXPECT_NEAR(s.normalX * (r.x - l.x) + s.normalZ * (r.z - l.z), 0.0, 1e-12);
    EXPECT_NEAR(s.length, std::hypot(r.x - l.x, r.z - l.z), 1e-12);
  }

  // The valley bottom opens wider than a half-plane: 2 (3 pi / 4 + 3 pi / 4).
  EXPECT_NEAR(f.Test(0).spaceAngle, 3.0 * std::numbers::pi, 1e-12);
  // On a straight slope the ground is a half-plane.
  EXPECT_NEAR(f.Test(1).spaceAngle, kTwoPi, 1e-12);
  // One node: the segments ending at it; two nodes: the segment joining them.
  EXPECT_TRUE(SameValues(f.Test(0).nearSegments, arofintM{12, 13}));
  EXPECT_TRUE(SameValues(f.Test(2).nearSegments, arofintM{10}));
  EXPECT_EQ(f.Test(2).spaceAngle, kTwoPi) << "no node carries the electrode";
}

}  // namespace
}  // namespace qv
