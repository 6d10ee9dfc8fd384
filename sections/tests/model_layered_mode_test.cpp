#include <algorithm>
#include <cmath>
#include <vector>

#include "sections/model_section_data.h"

#include <gtest/gtest.h>

// The layered model in a model section, headless.
namespace qv {
namespace {

constexpr std::int32_t kBlack = 0;

struct LayeredHost : HeadlessModelSectionHost {
  int ParameterMode() const override { return mode; }
  bool LayersTransparent() const override { return transparent; }
  int LayeredParameterKind() const override { return chosen; }
  int mode = 0;
  bool transparent = false;
  int chosen = 0;
};

// A layer whose upper boundary runs through (x, z) nodes, with resistivities.
layer MakeLayer(std::initializer_list<complex> boundary, std::initializer_list<double> values) {
  layer L;
  L.Boundary = arofcomplexM(boundary);
  L.BoundaryFixed = arofboolM(L.Boundary.Length(), false);
  L.Values[0] = arofdoubleM(values);
  L.ValueFixed[0] = arofboolM(L.Values[0].Length(), false);
  return L;
}

// A flat section 0..40 × 0..40 with three layers: 120 above z = 15, 20 → 700 along x
// down to z = 30, then 50, 60, 70.
struct LayeredFixture : ::testing::Test {
  LayeredFixture() {
    s.Host = &host;
    s.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20, 30, 40}, {}, 100);
    s.Layers = alayers{MakeLayer({{0, 0}, {20, 0}, {40, 0}}, {120}),
                       MakeLayer({{0, 15}, {20, 15}, {40, 15}}, {20, 700}),
                       MakeLayer({{0, 30}, {20, 30}, {40, 30}}, {50, 60, 70})};
    s.Layers[1].Values[1] = {5, 6};
    s.LayeredMode = true;
    s.SmoothMode = true;
    s.SizeImage(400, 400);
  }
  std::int32_t TexelOf(double v) const {
    return s.Palette.ColorTable[static_cast<int>(std::floor(s.ScalePosition(v) * 1024))];
  }
  // The pixel shows the texel of v or a neighbour of it (the texture coordinate is
  // interpolated between the corners).
  bool NearTexel(std::int32_t pixel, double v) const {
    const int texel = static_cast<int>(std::floor(s.ScalePosition(v) * 1024));
    for (int d = -1; d <= 1; ++d)
      if (pixel == s.Palette.ColorTable[std::clamp(texel + d, 0, 1023)]) return true;
    return false;
  }
  // The value at x of values spaced evenly over 0..40, interpolated in the logarithm.
  static double LogAlong(std::initializer_list<double> values, double x) {
    const arofdoubleM v(values);
    const double t = x / 40 * (v.Length() - 1);
    const int k = std::min(static_cast<int>(t), v.Length() - 2);
    return std::exp(std::log(v[k]) + (std::log(v[k + 1]) - std::log(v[k])) * (t - k));
  }
  LayeredHost host;
  ModelSectionData s;
};

TEST_F(LayeredFixture, ValueAtAPointIsThatOfTheLayerBetweenItsBoundaries) {
  struct Case {
    double x, z;
    int layer;
    double value;
  } cases[] = {
      {20, 5, 0, 120},
      {20, 15, 0, 120},  // on a boundary: the layer above
      {10, 20, 1, 20 + 680 * 0.25},
      {40, 29, 1, 700},
      {30, 35, 2, 65},
      {5, 80, 2, 52.5},  // below the section: still the last layer
  };
  for (const Case& c : cases) {
    int layer = -7;
    double value = 0;
    EXPECT_TRUE(s.LayerValueAt(c.x, c.z, layer, value)) << c.x << " " << c.z;
    EXPECT_EQ(layer, c.layer) << c.x << " " << c.z;
    EXPECT_NEAR(value, c.value, 1e-9) << c.x << " " << c.z;
  }
  int layer = 0;
  double value = 0;
  EXPECT_FALSE(s.LayerValueAt(20, -1, layer, value));  // above the top boundary
  EXPECT_EQ(layer, -1);
  // The value is that of the kind chosen in the layered-model window.
  host.chosen = 1;
  EXPECT_TRUE(s.LayerValueAt(40, 20, layer, value));
  EXPECT_EQ(value, 6);
}

TEST_F(LayeredFixture, HitTestFindsNodesWithin4PixelsAndLabelsWithin5) {
  // 10 chart pixels per metre, shifted as on a chart.
  const ModelSectionData::PixelOfPoint toPixel = [](double x, double z, double& px, double& py) {
    px = 25 + 10 * x;
    py = 1 + 10 * z;
  };
  struct Case {
    double px, py;
    bool hit;
    int kind, layer, index;
  } cases[] = {
      {225, 151, true, 0, 1, 1},     // on node (20, 15)
      {228.9, 151, true, 0, 1, 1},   // 3.9 pixels away
      {225, 155.1, false, 0, 0, 0},  // 4.1 pixels: neither node nor label
      {25, 301, true, 0, 2, 0},      // layers below the first: their nodes count
      {225, 1, false, 0, 0, 0},      // nodes of the top boundary do not
      {233, 78, true, 1, 0, 0},      // the one label of layer 0 at (20, 7.5): sqrt(16 + 2)
      {225, 82.9, true, 1, 0, 0},    // 6.9 rows off: sqrt(0.5 · 47.6) = 4.88
      {225, 84, false, 0, 0, 0},     // 8 rows off: 5.66
      {425, 226, true, 1, 1, 1},     // the last label of layer 1 at (40, 22.5)
      {225, 351, true, 1, 2, 1},     // the middle label of the last layer at (20, 35)
  };
  for (const Case& c : cases) {
    int index = -1, layer = -1, kind = -1;
    const bool hit = s.HitTestLayers(c.px, c.py, toPixel, index, layer, kind);
    EXPECT_EQ(hit, c.hit) << c.px << " " << c.py;
    if (!hit || !c.hit) continue;
    EXPECT_EQ(kind, c.kind) << c.px << " " << c.py;
    EXPECT_EQ(layer, c.layer) << c.px << " " << c.py;
    EXPECT_EQ(index, c.index) << c.px << " " << c.py;
  }
}

TEST_F(LayeredFixture, LabelsSitInTheMiddleOfTheirLayersClampedToTheAxis) {
  std::vector<LayerLabel> labels = s.LayerLabels(40);
  ASSERT_EQ(labels.size(), 6u);
  // A layer with one value is labelled once, in the middle of the section.
  EXPECT_EQ(labels[0].X, 20);
  EXPECT_EQ(labels[0].Z, 7.5);
  EXPECT_EQ(labels[0].Align, LabelAlign::Centre);
  EXPECT_EQ(labels[1].X, 0);
  EXPECT_EQ(labels[1].Align, LabelAlign::Left);
  EXPECT_EQ(labels[1].Z, 22.5);
  EXPECT_EQ(labels[2].Align, LabelAlign::Right);
  EXPECT_EQ(labels[2].Value, 700);
  EXPECT_EQ(labels[4].X, 20);
  EXPECT_EQ(labels[4].Z, 35);
  // Zoomed so that the axis ends at 25: the layers below it are labelled at its end.
  labels = s.LayerLabels(25);
  EXPECT_EQ(labels[1].Z, 20);
  EXPECT_EQ(labels[4].Z, 25);
  // A locked value, and the values of the kind chosen: layer 1 only has them.
  EXPECT_TRUE(s.ToggleLayerValueLock(2, 1));
  EXPECT_TRUE(s.LayerLabels(40)[4].Locked);
  host.chosen = 1;
  labels = s.LayerLabels(40);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].Layer, 1);
  EXPECT_EQ(labels[1].Value, 6);
  EXPECT_FALSE(labels[1].Locked);
  EXPECT_TRUE(s.ToggleLayerValueLock(1, 1));  // the locks grow with the values
  EXPECT_TRUE(s.LayerLabels(40)[1].Locked);
  EXPECT_TRUE(s.SetLayerValue(1, 0, 7.5));
  EXPECT_EQ(s.Layers[1].Values[1][0], 7.5);
  EXPECT_FALSE(s.SetLayerValue(1, 2, 1));
  EXPECT_FALSE(s.ToggleLayerValueLock(3, 0));
  EXPECT_TRUE(s.ToggleBoundaryNodeLock(2, 2));
  EXPECT_TRUE(s.Layers[2].BoundaryFixed[2]);
  EXPECT_FALSE(s.ToggleBoundaryNodeLock(2, 3));
}

TEST_F(LayeredFixture, LayersAreShadedAlongXAndOutlinedByTheirTopLines) {
  s.DrawCells();
  EXPECT_EQ(s.ModelImage.Pixel(200, 75), TexelOf(120));
  // Along x the values are interpolated in their logarithm on a logarithmic scale.
  EXPECT_TRUE(NearTexel(s.ModelImage.Pixel(317, 350), LogAlong({50, 60, 70}, 31.75)));
  for (int x : {10, 150, 390})
    EXPECT_TRUE(NearTexel(s.ModelImage.Pixel(x, 220), LogAlong({20, 700}, (x + 0.5) / 10))) << x;
  for (int x = 0; x < 400; x += 9) {
    EXPECT_EQ(s.ModelImage.Pixel(x, 0), kBlack) << x;  // the surface
    EXPECT_EQ(s.ModelImage.Pixel(x, 150), kBlack) << x;
    EXPECT_EQ(s.ModelImage.Pixel(x, 300), kBlack) << x;
  }
  // The polarisability is shown in the polarisability mode.
  host.mode = 1;
  s.ScaleMode = 0;
  s.ScaleMin = 0;
  s.ScaleMax = 10;
  s.DrawCells();
  EXPECT_TRUE(NearTexel(s.ModelImage.Pixel(5, 220), 5 + 0.55 / 40));  // linearly
  EXPECT_EQ(s.ModelImage.Pixel(200, 75), SectionImageClearColor);     // layer 0 has none
}

TEST_F(LayeredFixture, TransparentLayersShowTheCellsUnderTheirLines) {
  host.transparent = true;
  for (int c = 0; c <= s.LastColumn; ++c)
    for (int r = 0; r <= s.LastRow; ++r) s.ValueLayers[0][c][r] = 250;
  s.DrawCells();
  EXPECT_EQ(s.ModelImage.Pixel(200, 75), TexelOf(250));  // the cells
  EXPECT_EQ(s.ModelImage.Pixel(200, 220), TexelOf(250));
  EXPECT_EQ(s.ModelImage.Pixel(200, 150), kBlack);
  // Imported layers never show cells.
  s.ImportedLayers = true;
  s.DrawCells();
  EXPECT_EQ(s.ModelImage.Pixel(200, 75), SectionImageClearColor);
  EXPECT_EQ(s.ModelImage.Pixel(200, 150), kBlack);
}

TEST_F(LayeredFixture, DraggedNodesStayBetweenTheirNeighbours) {
  const auto drag = [&](int layer, int node, double z, bool whole) {
    s.LayerHitKind = 0;
    s.LayerHitLayer = layer;
    s.LayerHitIndex = node;
    const bool moved = s.ReleaseLayerNode(z, whole);
    EXPECT_EQ(s.LayerHitKind, -1);
    return moved;
  };
  EXPECT_TRUE(drag(1, 1, 20, false));
  EXPECT_EQ(s.Layers[1].Boundary[1].im, 20);
  EXPECT_EQ(s.Layers[1].Boundary[0].im, 15);
  EXPECT_FALSE(drag(1, 1, 30, false));  // onto the next boundary
  EXPECT_FALSE(drag(2, 0, 14, false));  // above the boundary over it
  EXPECT_TRUE(drag(2, 0, 39, false));
  EXPECT_FALSE(drag(2, 0, 40, false));  // the bottom of the section
  // The whole boundary moves by the node's displacement, all nodes or none.
  EXPECT_TRUE(drag(1, 0, 10, true));
  EXPECT_EQ(s.Layers[1].Boundary[0].im, 10);
  EXPECT_EQ(s.Layers[1].Boundary[1].im, 15);
  EXPECT_EQ(s.Layers[1].Boundary[2].im, 10);
  EXPECT_FALSE(drag(1, 0, 26, true));  // node 1 would reach 31, past the boundary below
  EXPECT_EQ(s.Layers[1].Boundary[1].im, 15);
  EXPECT_FALSE(drag(1, 1, -1, true));
  // Only a grabbed node moves.
  s.LayerHitKind = 1;
  EXPECT_FALSE(s.ReleaseLayerNode(20, false));
}

TEST(ModelLayeredMode, TheFirstBoundaryMayNotRiseAboveTheSurfaceAtAnyMeshNode) {
  ModelSectionData s;
  s.ReferenceElevation = 100;
  // A valley 8 m deep at x = 10 between boundary nodes at x = 0 and 20.
  s.SetMesh({0, 10, 20, 30, 40}, {0, 10, 20, 30, 40}, {{0, 100}, {10, 92}, {20, 100}, {40, 100}},
            100);
  ASSERT_EQ(s.SurfaceDepth[1], 8);
  s.Layers = alayers{MakeLayer({{0, 0}, {20, 0}, {40, 0}}, {100}),
                     MakeLayer({{0, 15}, {20, 15}, {40, 15}}, {10})};
  const auto drag = [&](int node, double z, bool whole) {
    s.LayerHitKind = 0;
    s.LayerHitLayer = 1;
    s.LayerHitIndex = node;
    return s.ReleaseLayerNode(z, whole);
  };
  EXPECT_FALSE(drag(0, -1, false));   // above the surface at its own x
  EXPECT_FALSE(drag(0, 0.5, false));  // below it there, but (0.5 + 15) / 2 < 8 at x = 10
  EXPECT_EQ(s.Layers[1].Boundary[0].im, 15);
  EXPECT_TRUE(drag(0, 2, false));  // 8.5 at x = 10
  EXPECT_FALSE(drag(1, 5, true));  // the whole boundary up by 10: 2 - 10 < 0
  EXPECT_TRUE(drag(1, 25, true));
  EXPECT_EQ(s.Layers[1].Boundary[0].im, 12);
  EXPECT_FALSE(drag(1, 49, true));  // below the bottom of the section (48)
}

TEST(ModelLayeredMode, DistinctSortedPositions) {
  arofdoubleM v;
  for (double x : {3.0, 1.0, 3.000001, NoValue, 2.0, 1.00002}) AddDistinctValue(v, 0.00001, x);
  SortValues(v);
  EXPECT_EQ(v.ToVector(), (std::vector<double>{1.0, 1.00002, 2.0, 3.0}));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Layered models come from project files: odd ones must draw and edit without harm.
TEST(ModelLayeredMode, DamagedLayersDrawAndEditWithoutHarm) {
  LayeredHost host;
  ModelSectionData s;
  s.Host = &host;
  s.SetMesh({0, 10, 20}, {0, 10, 20}, {}, 100);
  s.SizeImage(50, 40);
  s.LayeredMode = true;
  layer noNodes;  // no boundary, no values
  layer odd = MakeLayer({{0, 5}, {20, 1e300}}, {0, -3, std::nan("")});
  odd.ValueFixed[0] = arofboolM();  // shorter than its values
  layer fewer = MakeLayer({{10, 12}}, {1e308});
  s.Layers = alayers{noNodes, odd, fewer};
  s.DrawCells();
  (void)s.LayerLabels(20);
  int layer = 0, index = 0, kind = 0;
  double value = 0;
  (void)s.LayerValueAt(5, 15, layer, value);
  const ModelSectionData::PixelOfPoint toPixel = [](double x, double z, double& px, double& py) {
    px = x;
    py = z;
  };
  (void)s.HitTestLayers(3, 4, toPixel, index, layer, kind);
  // Boundaries of unequal node counts are not moved against each other.
  s.LayerHitKind = 0;
  s.LayerHitLayer = 1;
  s.LayerHitIndex = 0;
  EXPECT_FALSE(s.ReleaseLayerNode(8, false));
  s.LayerHitKind = 0;
  s.LayerHitLayer = 2;
  s.LayerHitIndex = 3;
  EXPECT_FALSE(s.ReleaseLayerNode(15, false));
  EXPECT_TRUE(s.ToggleLayerValueLock(1, 2));
  EXPECT_TRUE(s.Layers[1].ValueFixed[0][2]);
  host.mode = 99;  // a parameter mode beyond the kinds
  s.DrawCells();
}

}  // namespace
}  // namespace qv
