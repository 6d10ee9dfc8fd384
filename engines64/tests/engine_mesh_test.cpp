#include "engines64/engine_mesh.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engines64/assembly64.h"
#include "engines64/electrode_nodes.h"

namespace qv::engine64 {
namespace {

// A model of 5 x 4 nodes (4 x 3 cells), 1 m columns, with three electrodes and one
// record A-B; the padding counts of the task are wrong on purpose.
EngineState SmallModel(double strike = 0.0) {
  EngineState st;
  SetEngineDefaults(st);
  st.ThreadCount = 2;
  st.ModelX = arofdoubleM{0.0, 1.0, 2.0, 3.0, 4.0};
  st.ModelZ = arofdoubleM{0.0, 0.5, 1.0, 1.6};
  st.ModelTopo = arofdoubleM(5);
  st.ParamGrid = MakeMatrix<arofdoubleM>(4, 3);
  for (arofdoubleM& column : st.ParamGrid)
    for (double& v : column) v = 100.0;
  st.StrikeAngle = strike;
  st.PadX = 3;
  st.GrowX = 2.0;
  st.WaterLevels[0] = NoValue;
  st.ElectrodeList = elecarray(3);
  for (int i = 0; i < 3; ++i) {
    st.ElectrodeList[i].x = 1.0 + i;
    st.ElectrodeList[i].OnSurface = 1;
  }
  Source s;
  s.AElectrode = 0;
  s.BElectrode = 2;
  s.MElectrodes = arofintM{1};
  s.NElectrodes = arofintM{-1};
  s.Receivers = DynArray<grpar>(1);
  st.SourceList = Asource{s};
  return st;
}

TEST(EngineMesh, SizesPaddingAndStrike) {
  EngineState st = SmallModel();
  BuildPaddedGrid(st);
  BuildNodesAndElements(st);
  const MeshState& m = st.Mesh;
  EXPECT_EQ(m.MeshNX, 5 + 18);
  EXPECT_EQ(m.MeshNZ, 4 + 9);
  EXPECT_EQ(m.NodeCount, 23 * 13);
  EXPECT_EQ(m.ElementCount, 22 * 12);
  EXPECT_EQ(st.PadX, 9);
  EXPECT_EQ(st.GrowX, 1.15);
  // The first padding spacing is 1.15 s, the next 1.15^3 s (each the one before times
  // 1.15^j), on both sides.
  EXPECT_DOUBLE_EQ(m.MeshX[8], -1.15);
  EXPECT_DOUBLE_EQ(m.MeshX[7], -1.15 - std::pow(1.15, 3));
  EXPECT_DOUBLE_EQ(m.MeshX[14], 4.0 + 1.15);
  EXPECT_DOUBLE_EQ(m.MeshX[15], 4.0 + 1.15 + std::pow(1.15, 3));
  EXPECT_DOUBLE_EQ(m.MeshZ[4], 1.6 + 1.15 * 0.6);
  EXPECT_EQ(st.Assembly.SystemBand.Length(), m.NodeCount);
  EXPECT_EQ(st.Assembly.SystemBand[0].Length(), m.MeshNZ + 2);
  EXPECT_TRUE(st.Forward.FactorBand.SharesWith(st.Assembly.SystemBand));
  EXPECT_EQ(st.DataCount, 1);

  // Flat ground: every row flat at its depth; kinds on the sides and the bottom.
  for (int i = 0; i < m.MeshNX; ++i)
    for (int j = 0; j < m.MeshNZ; ++j) EXPECT_EQ(m.Nodes[i * m.MeshNZ + j].z, m.MeshZ[j]);
  EXPECT_EQ(m.Nodes[0].boundaryKind, SideNode);
  EXPECT_EQ(m.Nodes[m.MeshNZ - 1].boundaryKind, CornerNode);
  EXPECT_EQ(m.Nodes[2 * m.MeshNZ - 1].boundaryKind, BottomNode);
  EXPECT_EQ(m.Nodes[2 * m.MeshNZ].boundaryKind, InteriorNode);
  // Padding cells take the nearest model cell.
  EXPECT_EQ(m.Elements[0].cell[0], 0);
  EXPECT_EQ(m.Elements[m.ElementCount - 1].cell[0], 3);
  EXPECT_EQ(m.Elements[m.ElementCount - 1].cell[1], 2);

  // Element matrices: stiffness rows sum to 0 (a constant has no gradient), the mass
  // sums to the area, and the areas to the whole mesh.
  double total = 0.0;
  for (const triangle& t : m.Elements) {
    double mass = 0.0;
    for (int a = 0; a < 4; ++a) {
      double row = 0.0;
      for (int b = 0; b < 4; ++b) {
        row += t.stiffness[a][b];
        mass += t.mass[a][b];
      }
      EXPECT_NEAR(row, 0.0, 1e-12 * std::abs(t.stiffness[a][a]));
    }
    EXPECT_NEAR(mass, t.area, 1e-12 * t.area);
    total += t.area;
  }
  const double width = m.MeshX.back() - m.MeshX[0], depth = m.MeshZ.back();
  EXPECT_NEAR(total, width * depth, 1e-9 * width * depth);

  EngineState strike = SmallModel(60.0);
  BuildPaddedGrid(strike);
  BuildNodesAndElements(strike);
  for (int i = 0; i < m.MeshNX; ++i)
    EXPECT_DOUBLE_EQ(strike.Mesh.Nodes[i * m.MeshNZ].x, 0.5 * m.MeshX[i]);
  // The electrodes compare in the unscaled frame: the same nodes as without strike.
  for (int e = 0; e < 3; ++e)
    EXPECT_EQ(strike.ElectrodeList[e].NodeWeights[0].re, st.ElectrodeList[e].NodeWeights[0].re);
}

TEST(EngineMesh, TopographyWaterRowsAndTable) {
  EngineState st = SmallModel();
  st.ModelTopo = arofdoubleM{0.0, 0.2, 0.4, 0.6, 0.8};
  st.TopoDamping = 0.5;
  BuildPaddedGrid(st);
  EXPECT_EQ(st.MaxTopo, 0.8);
  // Under high ground the rows stretch towards the flat level MaxTopo + d.
  const double d = st.Mesh.MeshZ[2];
  EXPECT_DOUBLE_EQ(NodeDepth(st, 9, 2), std::min(0.0 + d * (1 + 0.5 * 0.8 / 1.6), 0.8 + d));
  EXPECT_EQ(NodeDepth(st, 13, 2), 0.8 + d);
  // Rows above the ground: d = -1 on the water level s, collapsing where the ground is
  // above it.
  st.WaterLevels[1] = 0.3;
  EXPECT_DOUBLE_EQ(ModelDepthAt(st, 4, -1.0), 0.3);
  EXPECT_DOUBLE_EQ(ModelDepthAt(st, 4, -0.5), 0.55);
  EXPECT_EQ(ModelDepthAt(st, 0, -1.0), 0.0);

  st.UseTopoTable = 1;
  st.TopoTable = arofcomplexM{{0.0, 1.0}, {4.0, 3.0}};
  BuildPaddedGrid(st);
  EXPECT_EQ(st.Mesh.MeshTopo[0], 1.0);
  EXPECT_DOUBLE_EQ(st.Mesh.MeshTopo[10], 1.5);
  EXPECT_EQ(st.Mesh.MeshTopo.back(), 3.0);
}

TEST(EngineMesh, ElectrodeNodes) {
  EngineState st = SmallModel();
  st.ElectrodeList = elecarray(6);
  struct Placement {
    double x, z;
    bool surface;
  };
  const Placement places[6] = {{2.0, 0.0, true},   {-1000.0, 0.0, true}, {1000.0, 0.0, true},
                               {2.25, 0.0, true},  {3.00005, 0.50005, false}, {1.5, 0.25, false}};
  for (int i = 0; i < 6; ++i) {
    st.ElectrodeList[i].x = places[i].x;
    st.ElectrodeList[i].MeshZ = places[i].z;
    st.ElectrodeList[i].OnSurface = places[i].surface;
  }
  BuildPaddedGrid(st);
  BuildNodesAndElements(st);
  const int R = st.Mesh.MeshNZ;
  auto weights = [&](int e) { return st.ElectrodeList[e].NodeWeights; };
  // On a node column: one node with weight 1 (the 0 entry is dropped).
  ASSERT_EQ(weights(0).Length(), 1);
  EXPECT_EQ(weights(0)[0].re, 11 * R);
  EXPECT_EQ(weights(0)[0].im, 1.0);
  EXPECT_EQ(st.ElectrodeList[0].NearestNode, 11 * R);
  // Left of the mesh node 0, right of it the last column's top node.
  ASSERT_EQ(weights(1).Length(), 1);
  EXPECT_EQ(weights(1)[0].re, 0.0);
  EXPECT_EQ(st.ElectrodeList[1].NearestNode, -1);
  EXPECT_EQ(weights(2)[0].re, (st.Mesh.MeshNX - 1) * R);
  // Between two columns: linear in x.
  ASSERT_EQ(weights(3).Length(), 2);
  EXPECT_DOUBLE_EQ(weights(3)[0].im, 0.75);
  EXPECT_DOUBLE_EQ(weights(3)[1].im, 0.25);
  // A buried electrode within 1e-4 of a cell's top corner: that node alone.
  ASSERT_EQ(weights(4).Length(), 1);
  EXPECT_EQ(weights(4)[0].re, 12 * R + 1);
  // In a cell's centre, on both diagonals: a quarter at every corner.
  ASSERT_EQ(weights(5).Length(), 4);
  for (const complex& w : weights(5)) EXPECT_NEAR(w.im, 0.25, 1e-6);
  arofcomplexM list;
  PointNodeWeights(st, list, 10 * (R - 1) + 0, 1.5, 0.25);
  ASSERT_EQ(list.Length(), 4);
  for (const complex& w : list) EXPECT_NEAR(w.im, 0.25, 1e-12);
  // A point on a corner node: that node alone.
  PointNodeWeights(st, list, 10 * (R - 1) + 0, 1.0, 0.0);
  ASSERT_EQ(list.Length(), 1);
  EXPECT_DOUBLE_EQ(list[0].im, 1.0);
  EXPECT_EQ(FindNodeColumn(st.Mesh.MeshX, NoValue), -1);
  EXPECT_EQ(FindNodeColumn(st.Mesh.MeshX, 2.005), 11);
}

// The boundary term goes on the side and bottom edges only: an inner cell's matrix is
// stiffness + k^2 mass exactly, a corner cell's has more on its outer nodes.
TEST(EngineMesh, BoundaryTermOnlyOnTheOuterEdges) {
  EngineState st = SmallModel();
  BuildPaddedGrid(st);
  BuildNodesAndElements(st);
  st.Assembly.CurrentK = 0.3;
  const int R = st.Mesh.MeshNZ;
  const int inner = 10 * (R - 1) + 2;
  ElementMatrix4 e{};
  AssembleElementLocal(st, inner, e);
  const triangle& t = st.Mesh.Elements[inner];
  for (int a = 0; a < 4; ++a)
    for (int b = 0; b < 4; ++b) EXPECT_EQ(e[a][b], t.stiffness[a][b] + 0.09 * t.mass[a][b]);
  const int corner = R - 2;  // first column, bottom row
  AssembleElementLocal(st, corner, e);
  const triangle& c = st.Mesh.Elements[corner];
  EXPECT_GT(e[1][1], c.stiffness[1][1] + 0.09 * c.mass[1][1]);  // on both outer edges
  EXPECT_EQ(e[2][2], c.stiffness[2][2] + 0.09 * c.mass[2][2]);  // top right: inner
  EXPECT_EQ(e[0][2], c.stiffness[0][2] + 0.09 * c.mass[0][2]);  // the top edge: none
}

}  // namespace
}  // namespace qv::engine64
