/*
 * Checks how the layer form builds a start model, shows it as a grid of text cells, takes edits
 * back and rejects malformed models. Layers[i].Boundary is the top of layer i, so grid row i + 1
 * shows the lower boundary of that layer, taken from the next one, and the last layer has none.
 * Edits reach the model either through the cell validation or by writing to Cells and calling
 * NewLayeredModel. The section receives copies, so form and section do not share arrays.
 */
#include "layered/layered_model.h"

#include <gtest/gtest.h>

#include <cmath>

#include "numeric/interpolation.h"
#include "sections/model_section_data.h"

namespace qv {
namespace {

// A section with the given mesh; `surface` (one depth per x node) bends it.
void SetSection(ModelSectionData& s, const arofdoubleM& x, const arofdoubleM& z,
                const arofdoubleM& surface = {}) {
  // An empty surface leaves the section flat; otherwise there must be one depth for each x node.
  s.SetMesh(x, z, {}, 100.0);
  if (!surface.IsEmpty()) {
    s.SurfaceDepth = surface;
    s.HasTopography = true;
  }
}

// The form points into the section beside it, so an object of this type must not be copied: the
// copy's form would still use the first section.
struct Built {
  ModelSectionData section;
  LayeredModelForm form;
  Built(const arofdoubleM& x, const arofdoubleM& z, const arofdoubleM& surface = {}) {
    SetSection(section, x, z, surface);
    form.Section = &section;
  }
};

// Flat mesh 0..100, deepest node 40: start thickness 4, then 10.
struct FlatModel : Built {
  FlatModel() : Built({0, 25, 50, 75, 100}, {0, 10, 20, 30, 40}) {
    form.ApplyLayerMode();
    form.BuildLayers();
  }
};

TEST(LayeredStartModel, BuildsThreeLayersUnderAFlatSurface) {
  FlatModel b;
  LayeredModelForm& f = b.form;
  ASSERT_EQ(f.Layers.Length(), 3);
  EXPECT_DOUBLE_EQ(f.StartThickness, 4.0);
  for (const complex& node : f.Layers[1].Boundary) EXPECT_DOUBLE_EQ(node.im, 4.0);
  for (const complex& node : f.Layers[2].Boundary) EXPECT_DOUBLE_EQ(node.im, 14.0);
  EXPECT_EQ(f.Layers[1].Boundary.Length(), 10);
  EXPECT_DOUBLE_EQ(f.Layers[1].Boundary[9].re, 100.0);
  const double velocities[] = {0.3, 0.6, 0.9};
  // Half and twice the thickness of each layer: 4 gives 2 to 8, 10 gives 5 to 20. The last layer
  // has no lower boundary but still carries the next thickness, 25, and so 12.5 to 50.
  const double limits[][2] = {{2, 8}, {5, 20}, {12.5, 50}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(f.Layers[i].Values[2][0], velocities[i]);
    EXPECT_DOUBLE_EQ(f.Layers[i].BoundaryMin, limits[i][0]);
    EXPECT_DOUBLE_EQ(f.Layers[i].BoundaryMax, limits[i][1]);
    EXPECT_EQ(f.Layers[i].ParNodeCount, i == 0 ? 5 : 3);
  }
  EXPECT_TRUE(LayeredModelFault(f.Layers).empty());

  f.FillLayerGrid(0);
  // Cells are addressed as row, then column, with the headers in row 0; three layers therefore
  // need four rows.
  ASSERT_EQ(f.Cells.size(), 4u);
  EXPECT_EQ(f.Cells[1][4], "4");
  EXPECT_EQ(f.Cells[2][4], "10");
  EXPECT_EQ(f.Cells[3][4], "*");
  EXPECT_EQ(f.Cells[3][6], "*");
  EXPECT_EQ(f.Cells[1][5], "2");
  EXPECT_EQ(f.Cells[2][6], "20");
  EXPECT_EQ(f.Headers[4], "H");

  // Setting the field is not enough; the click handler rewrites headers and cells. Row 2 then
  // shows the depth 4 + 10 = 14 instead of the thickness 10.
  f.ForZ = true;
  f.CheckBox1Click();
  EXPECT_EQ(f.Headers[4], "Z");
  EXPECT_EQ(f.Headers[5], "Zmin");
  EXPECT_EQ(f.Headers[6], "Zmax");
  EXPECT_EQ(f.Cells[1][4], "4");
  EXPECT_EQ(f.Cells[2][4], "14");
  // The stored limits are not converted between the units.
  EXPECT_EQ(f.Cells[2][6], "20");
}

TEST(LayeredStartModel, FirstBoundaryKeepsTheStartThicknessWhereTheSurfaceBends) {
  Built b({0, 5, 10}, {0, 5, 10}, {0, 3, 0});
  LayeredModelForm& f = b.form;
  f.SpinEdit3 = 4;
  f.StartThickness = 1.0;
  f.BuildLayers();
  // At x = 10/3 and 20/3 the surface lies at 2, so a thickness of 1 would put both nodes at 3. The
  // straight line between them would then touch the surface peak of 3 at x = 5. Both are lowered
  // to 4, which leaves exactly 1 there.
  const double expected[][2] = {{0, 1}, {10.0 / 3, 4}, {20.0 / 3, 4}, {10, 1}};
  for (int j = 0; j < 4; ++j) {
    EXPECT_NEAR(f.Layers[1].Boundary[j].re, expected[j][0], 0.01);
    EXPECT_NEAR(f.Layers[1].Boundary[j].im, expected[j][1], 0.01);
  }
  // Deeper boundaries follow their layer tops node by node.
  EXPECT_NEAR(f.Layers[2].Boundary[1].im, f.Layers[1].Boundary[1].im + 2.5, 1e-12);
}

TEST(LayeredStartModel, EndNodeOffByRoundingStillEndsTheLowering) {
  // Six nodes over 0.1 .. 13.3 put the last one a hair left of the last mesh node, where
  // the surface dips: no node brackets that mesh x.
  Built b({0.1, 6.7, 13.3}, {0, 2, 4}, {0, 0, 500});
  LayeredModelForm& f = b.form;
  f.SpinEdit3 = 6;
  f.StartThickness = 1.0;
  f.BuildLayers();
  // Getting this far already shows that the lowering came to an end.
  ASSERT_EQ(f.Layers.Length(), 3);
  for (double xm : b.section.XNodes)
    EXPECT_FALSE(1.0 > InterpolatePairs(f.Layers[1].Boundary, xm) - f.SurfaceAt(xm)) << xm;
}

TEST(LayeredStartModel, OneParameterNodeSitsInTheMiddle) {
  // A single node has no spacing to spread over, so it takes the centre; with several, the first
  // and last sit on the ends of the range.
  EXPECT_DOUBLE_EQ(ParameterNodeX(0, 1, 0, 100), 50.0);
  EXPECT_DOUBLE_EQ(ParameterNodeX(2, 3, 10, 110), 110.0);
  int lower, upper;
  const arofcomplexM nodes{{0, 0}, {5, 0}, {10, 0}};
  // Between two nodes both indices are given. Exactly on a node only the lower one is set and the
  // upper is -1, and outside the nodes the lower is -1, so callers must test both before indexing.
  FindBracketingNodes(nodes, 7, lower, upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 2);
  FindBracketingNodes(nodes, 5, lower, upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, -1);
  FindBracketingNodes(nodes, 11, lower, upper);
  EXPECT_EQ(lower, -1);
}

TEST(LayeredStartModel, GridEditsAreValidated) {
  FlatModel b;
  LayeredModelForm& f = b.form;
  f.FillLayerGrid(0);
  // The cases run in order on one form, and accepted edits stay. Row 3 refuses columns 4 to 6
  // because the last layer has no lower boundary. A minimum of 5 fails against the thickness 4 of
  // row 1, and a maximum of 5 against the thickness 10 of row 2, where 15 is fine.
  struct Case {
    int column, row, kind;
    const char* text;
    bool accepted;
  } cases[] = {
      {1, 1, 0, "0.001", true}, {1, 1, 0, "0.0009", false}, {1, 1, 0, "1e8", true},
      {1, 1, 0, "abc", false},  {1, 2, 1, "-5", true},      {1, 2, 1, "101", false},
      {2, 1, 2, "0.1", true},   {3, 1, 2, "9.5", false},    {4, 3, 0, "30", false},
      {5, 3, 0, "1", false},    {6, 3, 0, "1", false},      {5, 1, 0, "5", false},
      {6, 2, 0, "5", false},    {6, 2, 0, "15", true},
  };
  for (const Case& c : cases) {
    // The validation depends on the kind, so selection and grid have to be switched together
    // before the edit.
    f.ComboIndex = c.kind;
    f.FillLayerGrid(c.kind);
    EXPECT_EQ(f.AdvStringGrid1CellValidate(c.column, c.row, c.text), c.accepted)
        << c.column << " " << c.row << " " << c.text;
  }
  // An accepted value widens the limits beside it.
  f.ComboIndex = 0;
  f.FillLayerGrid(0);
  ASSERT_TRUE(f.AdvStringGrid1CellValidate(1, 2, "50000"));
  EXPECT_DOUBLE_EQ(f.Layers[1].ParLimits[0].im, 50000.0);
  // An accepted edit goes to the section at once, but as a copy.
  EXPECT_DOUBLE_EQ(b.section.Layers[1].Values[0][0], 50000.0);
  EXPECT_FALSE(b.section.Layers.SharesWith(f.Layers));

  // Depths: not above the boundary above, not below the one below.
  f.ForZ = true;
  f.CheckBox1Click();
  // The boundaries lie at 4 and 14: 3 would rise above the first, 20 would sink below the second,
  // and 12 fits between.
  EXPECT_FALSE(f.AdvStringGrid1CellValidate(4, 2, "3"));
  EXPECT_FALSE(f.AdvStringGrid1CellValidate(4, 1, "20"));
  EXPECT_TRUE(f.AdvStringGrid1CellValidate(4, 2, "12"));
  EXPECT_DOUBLE_EQ(f.Layers[2].Boundary[3].im, 12.0);
}

TEST(LayeredStartModel, ThicknessModeCarriesDeeperBoundariesDepthModeDoesNot) {
  {
    FlatModel b;
    b.form.FillLayerGrid(0);
    // The first thickness grows from 4 to 6, and the second layer keeps its 10, so its lower
    // boundary moves from 14 to 16.
    ASSERT_TRUE(b.form.AdvStringGrid1CellValidate(4, 1, "6"));
    EXPECT_DOUBLE_EQ(b.form.Layers[1].Boundary[0].im, 6.0);
    EXPECT_DOUBLE_EQ(b.form.Layers[2].Boundary[0].im, 16.0);
  }
  {
    FlatModel b;
    LayeredModelForm& f = b.form;
    f.ThicknessMode = false;
    f.FillLayerGrid(0);
    // Writing the cell directly goes round the validation, which would refuse a depth past the
    // next boundary.
    f.Cells[1][4] = "20";  // typed past the boundary below, which stays
    f.NewLayeredModel(0);
    EXPECT_DOUBLE_EQ(f.Layers[1].Boundary[5].im, 20.0);
    EXPECT_DOUBLE_EQ(f.Layers[2].Boundary[5].im, 14.0);
  }
}

TEST(LayeredStartModel, ChangedCountsResampleAndAppendLayers) {
  FlatModel b;
  LayeredModelForm& f = b.form;
  f.FillLayerGrid(0);
  // New numbers of layers, parameter nodes and boundary nodes; they take effect when
  // NewLayeredModel runs.
  f.SpinEdit1 = 5;
  f.SpinEdit4 = 2;
  f.SpinEdit3 = 4;
  f.NewLayeredModel(0);
  ASSERT_EQ(f.Layers.Length(), 5);
  EXPECT_TRUE(LayeredModelFault(f.Layers).empty()) << LayeredModelFault(f.Layers);
  EXPECT_EQ(f.Layers[1].ParNodeCount, 2);
  EXPECT_EQ(f.Layers[3].Boundary.Length(), 4);
  // Each appended layer starts the last thickness below the last top and is the
  // thickness factor thicker.
  EXPECT_DOUBLE_EQ(f.Layers[3].Boundary[0].im, 14.0 + 25.0);
  EXPECT_DOUBLE_EQ(f.Layers[3].Thickness, 62.5);
  EXPECT_DOUBLE_EQ(f.Layers[4].Boundary[0].im, 39.0 + 62.5);
  // An appended layer takes over the velocity of the last existing one.
  EXPECT_DOUBLE_EQ(f.Layers[4].Values[2][0], 0.9);
  f.SpinEdit1 = 2;
  f.NewLayeredModel(0);
  EXPECT_EQ(f.Layers.Length(), 2);
}

TEST(LayeredStartModel, BuildUsesTheKindLimitsAndHandsACopyToTheSection) {
  FlatModel b;
  LayeredModelForm& f = b.form;
  f.FillLayerGrid(0);
  // A typed lower limit that has not been applied; building afresh must take the limit of the kind
  // instead of this 7.
  f.Cells[1][2] = "7";
  f.ComboIndex = 0;
  ASSERT_TRUE(f.SpeedButton1Click());
  EXPECT_DOUBLE_EQ(f.Layers[0].ParLimits[0].re, f.KindLimits[0].re);
  ASSERT_EQ(b.section.Layers.Length(), 3);
  EXPECT_FALSE(b.section.Layers[0].Values[0].SharesWith(f.Layers[0].Values[0]));
  // A kind without data falls back to resistivity.
  f.ComboIndex = 2;
  f.ComboBox1Change(true);
  EXPECT_EQ(f.ComboIndex, 0);
  // With refraction data present the same choice is kept, and the grid is refilled with
  // velocities.
  f.Context.HasSRT = true;
  f.ComboIndex = 2;
  f.ComboBox1Change(true);
  EXPECT_EQ(f.GridKind, 2);
  EXPECT_EQ(f.Cells[3][1], "0.9");
}

TEST(LayeredStartModel, PolarizabilityIsShownInDisplayUnits) {
  FlatModel b;
  LayeredModelForm& f = b.form;
  f.Context.IPDisplayFactor = 10.0;
  // The array must have ParNodeCount entries, because a model whose node count and values disagree
  // is rejected.
  for (layer& l : f.Layers) l.Values[1] = arofdoubleM(l.ParNodeCount, 2.0);
  f.FillLayerGrid(1);
  EXPECT_EQ(f.Cells[1][1], "20");
  // The display factor works both ways: a stored 2 is shown as 20, and a typed 50 is stored as 50
  // / 10 = 5.
  f.Cells[2][1] = "50";
  f.NewLayeredModel(1);
  EXPECT_DOUBLE_EQ(f.Layers[1].Values[1][0], 5.0);
}

TEST(LayeredModelChecks, HostileModelsAreNamed) {
  FlatModel b;
  const alayers good = b.form.Layers;
  struct Case {
    const char* what;
    void (*damage)(alayers&);
  } cases[] = {
      {"one layer", [](alayers& l) { l.SetLength(1); }},
      {"ragged boundary", [](alayers& l) { l[2].Boundary.SetLength(3); }},
      {"node count unlike values", [](alayers& l) { l[1].ParNodeCount = 7; }},
      {"values of one kind short", [](alayers& l) { l[1].Values[4].SetLength(1); }},
      {"NaN limit", [](alayers& l) { l[0].ParLimits[2].im = std::nan(""); }},
      {"NaN boundary", [](alayers& l) { l[1].Boundary[2].im = std::nan(""); }},
      {"x not ascending", [](alayers& l) { l[1].Boundary[2].re = -1; }},
      {"negative resistivity", [](alayers& l) { l[0].Values[0][0] = -1; }},
      {"locks too long", [](alayers& l) { l[0].BoundaryFixed.SetLength(20); }},
  };
  for (const Case& c : cases) {
    // Each case damages its own deep copy; plain assignment could share arrays and carry the
    // damage over to the next case.
    alayers bad = CopyLayers(good);
    c.damage(bad);
    EXPECT_FALSE(LayeredModelFault(bad).empty()) << c.what;
    // The operations on such a model stop before indexing it.
    LayeredModelForm& f = b.form;
    f.Layers = bad;
    f.FillLayerGrid(0);
    EXPECT_TRUE(f.LayersToGrid(0).IsEmpty()) << c.what;
    // LoadFromMesh works on the layers of the section, so the damaged model has to be placed there
    // as well.
    b.section.Layers = bad;
    EXPECT_FALSE(f.LoadFromMesh()) << c.what;
  }
  // Empty locks are valid, unlike locks whose length does not fit the boundary.
  alayers unlocked = CopyLayers(good);
  for (layer& l : unlocked) l.BoundaryFixed = arofboolM();
  EXPECT_TRUE(LayeredModelFault(unlocked).empty());
}

}  // namespace
}  // namespace qv
