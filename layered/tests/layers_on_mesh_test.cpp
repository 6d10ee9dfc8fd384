#include <gtest/gtest.h>

#include <cmath>

#include "layered/layer_geometry.h"
#include "layered/layered_model.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

// Layers with flat boundaries at `depths` and constant values per layer of kinds 0
// and 1, two boundary nodes over the mesh.
alayers FlatLayers(double x0, double xN, const std::vector<double>& depths,
                   const std::vector<double>& rho, const std::vector<double>& eta) {
  alayers layers(static_cast<int>(rho.size()));
  for (int i = 0; i < layers.Length(); ++i) {
    layer& l = layers[i];
    const double z = i == 0 ? 0.0 : depths[i - 1];
    l.Boundary = arofcomplexM{{x0, z}, {xN, z}};
    l.ParNodeCount = 1;
    for (int k = 0; k < LayerParameterKinds; ++k) l.Values[k] = arofdoubleM{0.0};
    l.Values[0][0] = rho[i];
    l.Values[1][0] = eta[i];
  }
  return layers;
}

struct Mesh {
  ModelSectionData section;
  LayeredModelForm form;
  Mesh(const arofdoubleM& x, const arofdoubleM& z) {
    section.SetMesh(x, z, {}, 1.0);
    form.Section = &section;
  }
};

TEST(LayersOnMesh, CellCutInHalvesTakesTheMeanOfItsLayers) {
  Mesh m({0, 2}, {0, 2});
  m.form.Layers = FlatLayers(0, 2, {1.0}, {10, 1000}, {0, 10});
  const ararofdoubleM rho = m.form.LayersToGrid(0);
  ASSERT_EQ(rho.Length(), 1);
  EXPECT_NEAR(rho[0][0], 100.0, 1e-9);                    // geometric
  EXPECT_NEAR(m.form.LayersToGrid(1)[0][0], 5.0, 1e-12);  // arithmetic
}

TEST(LayersOnMesh, SlopedBoundaryAndLateralProfileMatchTheirIntegral) {
  // Boundary z = 0.5 + x / 2 over the cell [0, 2] x [0, 2]; above it the value 5x,
  // below it 4: (∫ 5x (0.5 + x/2) dx + 4 · 2) / 4 over 0..2 = (35/3 + 8) / 4.
  Mesh m({0, 2}, {0, 2});
  alayers layers = FlatLayers(0, 2, {0.0}, {1, 1}, {0, 4});
  layers[1].Boundary = arofcomplexM{{0, 0.5}, {2, 1.5}};
  layers[0].Values[1] = arofdoubleM{0.0, 10.0};
  layers[0].ParNodeCount = 2;
  for (int k = 0; k < LayerParameterKinds; ++k)
    if (k != 1) layers[0].Values[k] = arofdoubleM{1.0, 1.0};
  m.form.Layers = layers;
  EXPECT_NEAR(m.form.LayersToGrid(1)[0][0], (35.0 / 3 + 8) / 4, 1e-12);
}

TEST(LayersOnMesh, ThreeLayersInOneCellAndTheOuterReaches) {
  // Boundaries at 0.5 and 1.5 in a cell [0, 1] x [0, 2]: a quarter, a half, a quarter.
  Mesh m({0, 1}, {-10, 0, 2, 50});
  m.form.Layers = FlatLayers(0, 1, {0.5, 1.5}, {1, 1, 1}, {4, 8, 20});
  const ararofdoubleM eta = m.form.LayersToGrid(1);
  ASSERT_EQ(eta[0].Length(), 3);
  EXPECT_NEAR(eta[0][0], 4.0, 1e-12);  // the first layer reaches above the surface
  EXPECT_NEAR(eta[0][1], (4 * 0.25 + 8 * 0.5 + 20 * 0.25), 1e-12);
  EXPECT_NEAR(eta[0][2], 20.0, 1e-12);  // the last layer to any depth
}

TEST(LayersOnMesh, DegenerateCellsTakeTheLayerAtTheirCentre) {
  Mesh m({0, 2}, {0, 2});
  m.form.Layers = FlatLayers(0, 2, {1.0}, {10, 1000}, {0, 10});
  std::vector<arofcomplexM> profiles;
  for (const layer& l : m.form.Layers) profiles.push_back(ParameterProfile(l, 1, 0, 2));
  const arofcomplexM flat{{0, 1.5}, {2, 1.5}, {2, 1.5}, {0, 1.5}};
  EXPECT_DOUBLE_EQ(m.form.CellMeanValue(flat, profiles), 10.0);
  const arofcomplexM high{{0, 0.2}, {2, 0.2}, {2, 0.2}, {0, 0.2}};
  EXPECT_DOUBLE_EQ(m.form.CellMeanValue(high, profiles), 0.0);
}

TEST(LayersOnMesh, ConstantLayersGoToTheMeshAndComeBack) {
  Mesh m({0, 10, 20, 30}, {0, 2, 4, 6, 8});
  m.section.Layers = FlatLayers(0, 30, {4.0}, {30, 300}, {2, 7});
  m.form.Layers = m.section.Layers;
  m.form.SaveToMesh();
  const ararofdoubleM& cells = m.section.ValueLayers[0];
  EXPECT_NEAR(cells[1][1], 30.0, 1e-9);
  EXPECT_NEAR(cells[2][3], 300.0, 1e-9);
  m.form.Context.PolygonEta = m.form.LayersToGrid(1);
  // Give every layer several nodes, then estimate them back from the mesh.
  for (layer& l : m.section.Layers) {
    l.ParNodeCount = 3;
    for (arofdoubleM& v : l.Values) v = arofdoubleM(3, 1.0);
  }
  m.form.Context.PolygonRho = m.form.GetMeshGrid(0);
  m.form.Context.HasIP = true;
  ASSERT_TRUE(m.form.LoadFromMesh());
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(m.section.Layers[0].Values[0][k], 30.0, 1e-9);
    EXPECT_NEAR(m.section.Layers[1].Values[0][k], 300.0, 1e-9);
    EXPECT_NEAR(m.section.Layers[1].Values[1][k], 7.0, 1e-9);
  }
  // Without IP data the polarizability nodes become 0.
  m.form.Context.HasIP = false;
  ASSERT_TRUE(m.form.LoadFromMesh());
  EXPECT_EQ(m.section.Layers[0].Values[1][0], 0.0);
}

TEST(LayersOnMesh, LayerNoSampleReachesKeepsItsValues) {
  // A thin middle layer between 4 and 4.1 holds no sample point (1/6 .. 5/6 of a row).
  Mesh m({0, 10}, {0, 2, 4, 6});
  m.section.Layers = FlatLayers(0, 10, {4.0, 4.1}, {30, 55, 300}, {0, 0, 0});
  m.form.Context.PolygonRho = ararofdoubleM{arofdoubleM{30, 30, 300}};
  ASSERT_TRUE(m.form.LoadFromMesh());
  EXPECT_EQ(m.section.Layers[1].Values[0][0], 55.0);
  EXPECT_NEAR(m.section.Layers[2].Values[0][0], 300.0, 1e-9);
  // Kept grids that do not fit the mesh change nothing.
  m.form.Context.PolygonRho = ararofdoubleM{arofdoubleM{1, 1}};
  EXPECT_FALSE(m.form.LoadFromMesh());
  EXPECT_NEAR(m.section.Layers[2].Values[0][0], 300.0, 1e-9);
}

TEST(LayerGeometry, SegmentsPolygonsAndGrids) {
  complex at;
  EXPECT_TRUE(IntersectSegments({0, 0}, {2, 2}, {0, 2}, {2, 0}, at));
  EXPECT_DOUBLE_EQ(at.re, 1.0);
  EXPECT_DOUBLE_EQ(at.im, 1.0);
  EXPECT_FALSE(IntersectSegments({0, 0}, {1, 1}, {2, 0}, {3, 1}, at));  // apart
  EXPECT_FALSE(IntersectSegments({0, 0}, {1, 0}, {0, 1}, {1, 1}, at));  // parallel
  const arofcomplexM square{{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  EXPECT_DOUBLE_EQ(PolygonArea(square), 4.0);
  EXPECT_TRUE(PointInPolygon({1, 1}, square));
  EXPECT_FALSE(PointInPolygon({3, 1}, square));
  EXPECT_FALSE(PointInPolygon({2, 2}, square));  // a vertex is outside

  const ararofdoubleM a{arofdoubleM{0.0, 1.0}};
  struct Case {
    ararofdoubleM b;
    bool differ;
  } cases[] = {
      {ararofdoubleM{arofdoubleM{0.0, 1.0}}, false},
      {ararofdoubleM{arofdoubleM{1e-8, 1.0}}, false},  // exactly 1e-8 is no difference
      {ararofdoubleM{arofdoubleM{2e-8, 1.0}}, true},
      {ararofdoubleM{arofdoubleM{std::nan(""), 1.0}}, true},
      {ararofdoubleM{arofdoubleM{0.0}}, true},  // shorter: differ, not read past it
      {ararofdoubleM{}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(GridsDiffer(a, c.b), c.differ);
}

TEST(LayersOnMesh, FractionalRowsAndBoundarySteps) {
  Mesh m({0, 10}, {0, 2, 4, 8, 16});
  LayeredModelForm& f = m.form;
  EXPECT_DOUBLE_EQ(f.MeshRowPosition(2.0, 5), 1.0);  // on a row line: that row
  EXPECT_DOUBLE_EQ(f.MeshRowPosition(6.0, 5), 2.5);
  EXPECT_DOUBLE_EQ(f.MeshRowPosition(20.0, 5), -1.0);
  EXPECT_DOUBLE_EQ(f.MeshRowDepth(2.5, 5), 6.0);
  EXPECT_DOUBLE_EQ(f.MeshRowDepth(f.MeshRowPosition(11.0, 3), 3), 11.0);
  // The boundary at 2 between the surface (row 0) and one at 16 (row 4, more than two
  // rows away): one row down, to 4; as a thickness below the surface.
  f.Layers = FlatLayers(0, 10, {2.0, 16.0}, {1, 1, 1}, {0, 0, 0});
  EXPECT_DOUBLE_EQ(f.BoundaryStep(0, 0), 4.0);
  f.ThicknessMode = false;
  EXPECT_DOUBLE_EQ(f.BoundaryStep(0, 0), 4.0);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(LayersOnMesh, BoundaryThroughACellCornerSplitsTheCellOnce) {
  // z = 1 - x / 2 leaves the cell [0, 2] x [0, 2] through its corner (2, 0): a quarter
  // of the cell lies above it.
  ModelSectionData section;
  section.SetMesh({0, 2}, {0, 2}, {}, 1.0);
  LayeredModelForm form;
  form.Section = &section;
  form.Layers = alayers(2);
  for (int i = 0; i < 2; ++i) {
    layer& l = form.Layers[i];
    l.ParNodeCount = 1;
    for (int k = 0; k < LayerParameterKinds; ++k) l.Values[k] = arofdoubleM{0.0};
    l.Values[0][0] = i == 0 ? 10.0 : 1000.0;
    l.Boundary = i == 0 ? arofcomplexM{{0, 0}, {4, 0}} : arofcomplexM{{0, 1}, {4, -1}};
  }
  EXPECT_NEAR(form.LayersToGrid(0)[0][0], std::pow(10.0, 2.5), 1e-9);
}

}  // namespace
}  // namespace qv
